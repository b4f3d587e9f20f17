#include <string_view>

#include "run/console_window.h"
#include "run/run_state.h"
#include "run/tree_export.h"

namespace {

constexpr std::size_t kLineWidth = 79;

// Words joined by blanks into lines of at most kLineWidth characters; no
// blank before ")".
struct PgnLines {
  std::FILE* out;
  std::string line;

  void Put(std::string_view word) {
    const bool joined = line.empty() || word == ")";
    if (!line.empty() && line.size() + 1 + word.size() > kLineWidth) {
      Flush();
    } else if (!joined) {
      line += ' ';
    }
    line += word;
  }
  void Flush() {
    if (line.empty()) return;
    line += '\n';
    std::fputs(line.c_str(), out);
    line.clear();
  }
};

// A tag value with its quotes and backslashes escaped.
std::string TagValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void WriteTags(std::FILE* out, const std::string& gamesFileName) {
  std::string base = gamesFileName.substr(gamesFileName.rfind('/') + 1);
  const std::string tags[][2] = {
      {"Event", "Opening tree of " + base}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
      {"White", "?"},                       {"Black", "?"}, {"Result", "*"},        {"Annotator", "Quarnel 3.3"},
  };
  for (const auto& [name, value] : tags) std::fprintf(out, "[%s \"%s\"]\n", name.c_str(), TagValue(value).c_str());
  std::fputs("\n", out);
}

void PutWords(PgnLines& lines, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    lines.Put(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

// The move with its number (every move has one, as a comment comes before
// each), then its counts as the candidate table shows them.
void PutMove(PgnLines& lines, int16_t ply, const KeptMove& move, const char* opening) {
  const Candidate& c = move.candidate;
  std::string number = std::to_string((ply + 1) / 2) + (ply % 2 == 1 ? "." : "...");
  lines.Put(opening + number + move.san);
  const auto [white, drawn, black] = SharesOf(c);
  std::string comment = "{" + CountText(c.occurrences, 0) + " games, White " + FormatReal(white, 0, 1) +
                        "%, draws " + FormatReal(drawn, 0, 1) + "%, Black " + FormatReal(black, 0, 1) + "%";
  const std::string rating = RatingText(c.rating, 0);
  if (!rating.empty()) comment += ", rating " + rating;
  PutWords(lines, comment + "}");
}

// The moves from one position: the first is written at once and its line is
// gone on with once the others have been written as variations.
struct Frame {
  int16_t ply;  // of the moves from this position
  std::vector<KeptMove> moves;
  std::size_t next = 0;
  bool closesVariation = false;
};

}  // namespace

ExportCounts WriteTreePgn(std::FILE* out, const std::string& gamesFileName) {
  WriteTags(out, gamesFileName);
  PgnLines lines{out, {}};
  PutWords(lines, "{" + std::to_string(Settings().plies) + " plies, moves that at least " +
                      std::to_string(Settings().minimumGames) + " games reached}");
  ExportCounts counts;
  PositionModel model;
  const int16_t lastPly = ExportPlies();
  auto movesAfter = [&](const KeptMove& move, int16_t ply) {
    if (ply > lastPly) return std::vector<KeptMove>();
    return KeptMoves(model, move.candidate.toOrder, move.after, move.quietAfter, counts.leftOut);
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{1, KeptMoves(model, 1, model.SaveState(), 0, counts.leftOut)});
  // Depth-first without recursion: the stack holds one frame per open variation.
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.moves.empty()) {
      if (f.closesVariation) lines.Put(")");
      stack.pop_back();
    } else if (f.next == 0) {
      PutMove(lines, f.ply, f.moves[0], "");
      ++counts.moves;
      f.next = 1;
    } else if (f.next < f.moves.size()) {
      const KeptMove& move = f.moves[f.next++];
      PutMove(lines, f.ply, move, "(");
      ++counts.moves;
      Frame variation{static_cast<int16_t>(f.ply + 1), movesAfter(move, f.ply + 1), 0, true};
      stack.push_back(std::move(variation));
    } else {
      const int16_t ply = static_cast<int16_t>(f.ply + 1);
      f = Frame{ply, movesAfter(f.moves[0], ply), 0, f.closesVariation};
    }
  }
  lines.Put("*");
  lines.Flush();
  return counts;
}
