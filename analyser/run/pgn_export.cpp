#include <algorithm>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "position/standard_notation.h"
#include "run/console_window.h"
#include "run/run_state.h"
#include "run/tree_export.h"
#include "tree/game_statistics.h"

namespace {

constexpr std::size_t kLineWidth = 79;

// Words joined by blanks into lines of at most kLineWidth characters; no
// blank before ")".
struct PgnLines {
  std::string* out = nullptr;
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
    *out += line;
    line.clear();
  }
};

void PutWords(PgnLines& lines, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    lines.Put(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

// A tag value with its quotes and backslashes escaped.
std::string TagValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The tags of a game; one that begins past the start sets its position up
// (fen).
void WriteTags(std::FILE* out, const std::string& gamesFileName, const std::string& fen, const std::string& result) {
  std::string base = gamesFileName.substr(gamesFileName.rfind('/') + 1);
  std::vector<std::pair<std::string, std::string>> tags = {
      {"Event", "Opening tree of " + base}, {"Site", "?"},  {"Date", "????.??.??"}, {"Round", "?"},
      {"White", "?"},                       {"Black", "?"}, {"Result", result},
  };
  if (!fen.empty()) {
    tags.emplace_back("SetUp", "1");
    tags.emplace_back("FEN", fen);
  }
  tags.emplace_back("Annotator", "Quarnel 3.3");
  for (const auto& [name, value] : tags) std::fprintf(out, "[%s \"%s\"]\n", name.c_str(), TagValue(value).c_str());
  std::fputs("\n", out);
}

std::string MoveNumber(int16_t ply) { return std::to_string((ply + 1) / 2) + (ply % 2 == 1 ? "." : "..."); }

std::string Percent(int64_t part, int64_t games) {
  return FormatReal(100.0 * static_cast<double>(part) / static_cast<double>(games), 0, 1) + "%";
}

// The move with its number (every move has one, as a comment comes before
// each), then the games that played it and their results, and the rating
// the browser shows for it.
std::string MoveWords(int16_t ply, const KeptMove& move, const MoveGames& games) {
  std::string text = MoveNumber(ply) + move.san + " {" + std::to_string(games.games) +
                     (games.games == 1 ? " game" : " games");
  if (games.games > 0) {
    text += ", White " + Percent(games.whiteWins, games.games) + ", draws " + Percent(games.draws, games.games) +
            ", Black " + Percent(games.blackWins, games.games);
  }
  const std::string rating = RatingText(move.candidate.rating, 0);
  if (!rating.empty()) text += ", rating " + rating;
  return text + "}";
}

// The games of a position that played the move to position number to.
MoveGames GamesTo(const std::vector<MoveGames>& moves, int32_t to) {
  for (const MoveGames& m : moves) {
    if (m.to == to) return m;
  }
  return MoveGames{.to = to};
}

// Where the table's walk first reached a position, which is where its moves
// are written: the position before it there (an order number; 0 at the
// start) and the move from it.
struct Place {
  int32_t parent = 0;
  std::string san;
  bool hasMoves = false;  // kept moves are written from it
  bool ownGame = false;   // they begin a game of their own
  int64_t lineBytes = 0;  // of the line to it
  int64_t bytes = 0;      // of its moves and those that follow them in its game
};
using Places = std::unordered_map<int32_t, Place>;  // by order number

// The moves from the start to position node's place, with their numbers:
// "1.d4 Nf6 2.c4 e6".
std::string LineTo(const Places& places, int32_t node) {
  std::vector<const std::string*> moves;
  for (int32_t n = node; n != 1; n = places.at(n).parent) moves.push_back(&places.at(n).san);
  std::string text;
  int16_t ply = 1;
  for (auto m = moves.rbegin(); m != moves.rend(); ++m, ++ply) {
    if (!text.empty()) text += ' ';
    if (ply % 2 == 1) text += MoveNumber(ply);
    text += **m;
  }
  return text;
}

std::string TranspositionWords(const Places& places, int32_t node) {
  return "{transposes to " + LineTo(places, node) + "}";
}

// What a game that goes on from a cut says there; room is kept for a
// number of any size.
constexpr int64_t kContinuedBytes = sizeof("{continued in game 2147483647}");

// A move as the plan sees it: where it leads and the bytes of its words.
struct PlannedMove {
  int32_t to = 0;  // order number
  int64_t bytes = 0;
};

// The table's walk, then the games: each position's place, and which places
// begin a game of their own so that no game is longer than gameBytes where
// that can be. Bottom up, a position's game holds its moves and those of the
// places below it but for the largest, which are cut off as long as it is
// too long; a game so filled from the bottom is cut into the fewest games.
Places PlanGames(PositionModel& model, std::size_t gameBytes) {
  Places places;
  std::vector<int32_t> visited;  // in the walk's order: a place before those below it
  std::vector<int64_t> firstMove{0};
  std::vector<PlannedMove> moves;
  int64_t leftOut = 0;  // counted when the moves are written
  VisitKeptPositions(model, leftOut, [&](const KeptPosition& p, const std::vector<KeptMove>& kept) {
    Place& place = places[p.node];
    place.parent = p.parent;
    place.san = p.move;
    place.hasMoves = !kept.empty();
    if (p.parent != 0) {
      const int16_t ply = static_cast<int16_t>(p.ply - 1);
      const std::size_t words = 1 + (ply % 2 == 1 ? MoveNumber(ply).size() : 0) + p.move.size();
      place.lineBytes = places.at(p.parent).lineBytes + static_cast<int64_t>(words);
    }
    const std::vector<MoveGames> games = MovesByGames(p.position);
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const Candidate& c = kept[k].candidate;
      // A blank after each word; a variation opens and closes.
      const auto words = MoveWords(p.ply, kept[k], GamesTo(games, c.destination));
      moves.push_back(PlannedMove{c.toOrder, static_cast<int64_t>(words.size()) + 1 + (k == 0 ? 0 : 2)});
    }
    visited.push_back(p.node);
    firstMove.push_back(static_cast<int64_t>(moves.size()));
  });
  const auto limit = static_cast<int64_t>(gameBytes);
  std::vector<std::pair<int64_t, int32_t>> below;  // (bytes, order number) of the places below one
  for (auto v = static_cast<int64_t>(visited.size()) - 1; v >= 0; --v) {
    const int32_t node = visited[static_cast<std::size_t>(v)];
    Place& place = places.at(node);
    below.clear();
    for (int64_t m = firstMove[static_cast<std::size_t>(v)]; m < firstMove[static_cast<std::size_t>(v) + 1]; ++m) {
      const PlannedMove& move = moves[static_cast<std::size_t>(m)];
      place.bytes += move.bytes;
      const auto reached = places.find(move.to);
      if (reached == places.end() || !reached->second.hasMoves) continue;
      if (reached->second.parent == node) {
        below.emplace_back(reached->second.bytes, move.to);
        place.bytes += reached->second.bytes;
      } else {
        place.bytes += static_cast<int64_t>(sizeof("{transposes to }")) + reached->second.lineBytes;
      }
    }
    std::sort(below.begin(), below.end(), std::greater<>());
    for (std::size_t k = 0; k < below.size() && place.bytes > limit; ++k) {
      places.at(below[k].second).ownGame = true;
      place.bytes += kContinuedBytes - below[k].first;
    }
  }
  return places;
}

// A position whose moves begin a game: the start, or a place cut off.
struct Root {
  KeptPosition at;
  int32_t fromGame = 0;  // the game that reaches it
};

// The moves from one position: the first is written at once and its line is
// gone on with once the others have been written as variations.
struct Frame {
  int16_t ply = 1;   // of the moves from this position
  int32_t node = 0;  // its order number
  std::vector<KeptMove> moves;
  std::vector<MoveGames> games;  // by the move they played
  std::size_t next = 0;
  bool closesVariation = false;
  bool firstGoesOn = false;  // the first move's position has its moves after it
};

struct PgnWriter {
  std::string text;  // the moves of the game being written
  PgnLines lines;
  PositionModel model;
  Places places;
  ExportCounts counts;
  std::deque<Root> later;  // the games still to be written, in order
  int32_t games = 1;       // the games numbered so far
  int32_t game = 1;        // the one being written
};

Frame FrameAt(PgnWriter& w, const KeptPosition& at, bool closesVariation) {
  Frame f;
  f.ply = at.ply;
  f.node = at.node;
  f.closesVariation = closesVariation;
  f.moves = KeptMoves(w.model, at.node, at.state, at.quiet, w.counts.leftOut);
  f.games = MovesByGames(at.position);
  return f;
}

KeptPosition PositionAfter(const Frame& f, const KeptMove& move) {
  const Candidate& c = move.candidate;
  return KeptPosition{c.toOrder, c.destination, static_cast<int16_t>(f.ply + 1), move.after, move.quietAfter, f.node,
                      move.san};
}

// Writes a move from the frame's position; true when the moves from the
// position it reaches follow it here.
bool Arrive(PgnWriter& w, const Frame& f, const KeptMove& move, const char* opening) {
  const Candidate& c = move.candidate;
  PutWords(w.lines, opening + MoveWords(f.ply, move, GamesTo(f.games, c.destination)));
  ++w.counts.moves;
  const auto reached = w.places.find(c.toOrder);
  if (reached == w.places.end() || !reached->second.hasMoves) return false;
  if (reached->second.parent != f.node) {
    PutWords(w.lines, TranspositionWords(w.places, c.toOrder));
    return false;
  }
  if (!reached->second.ownGame) return true;
  w.later.push_back(Root{PositionAfter(f, move), w.game});
  PutWords(w.lines, "{continued in game " + std::to_string(++w.games) + "}");
  return false;
}

// The moves from a game's first position to its end; depth-first without
// recursion, the stack holding one frame per open variation. Returns the
// game's result: a main line that ends in mate has the mate's.
std::string WriteMoves(PgnWriter& w, const KeptPosition& first) {
  std::vector<Frame> stack;
  stack.push_back(FrameAt(w, first, false));
  PlayState mainLineEnd = first.state;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.moves.empty()) {
      if (f.closesVariation) w.lines.Put(")");
      stack.pop_back();
    } else if (f.next == 0) {
      f.firstGoesOn = Arrive(w, f, f.moves[0], "");
      if (stack.size() == 1) mainLineEnd = f.moves[0].after;
      f.next = 1;
    } else if (f.next < f.moves.size()) {
      const KeptMove& move = f.moves[f.next++];
      Frame variation;
      variation.closesVariation = true;
      if (Arrive(w, f, move, "(")) variation = FrameAt(w, PositionAfter(f, move), true);
      stack.push_back(std::move(variation));
    } else if (f.firstGoesOn) {
      f = FrameAt(w, PositionAfter(f, f.moves[0]), f.closesVariation);
    } else {
      f.moves.clear();
    }
  }
  const std::string result = ResultOfMate(w.model, mainLineEnd);
  w.lines.Put(result);
  w.lines.Flush();
  return result;
}

// Writes the game of the moves from first, its tags before them.
void WriteGame(PgnWriter& w, std::FILE* out, const std::string& gamesFileName, const KeptPosition& first,
               const std::string& fen, const std::string& opening) {
  w.text.clear();
  PutWords(w.lines, opening);
  const std::string result = WriteMoves(w, first);
  WriteTags(out, gamesFileName, fen, result);
  std::fputs(w.text.c_str(), out);
}

}  // namespace

ExportCounts WriteTreePgn(std::FILE* out, const std::string& gamesFileName, std::size_t gameBytes) {
  PgnWriter w;
  w.lines.out = &w.text;
  // The moves are played again from the states of the table's walk, which
  // leave out the same ones.
  w.places = PlanGames(w.model, gameBytes);
  w.model.Reset(true);
  WriteGame(w, out, gamesFileName, KeptPosition{1, 1, 1, w.model.SaveState(), 0, 0, ""}, "",
            "{" + std::to_string(Settings().plies) + " plies, moves that at least " +
                std::to_string(Settings().minimumGames) + " games reached}");
  while (!w.later.empty()) {
    const Root root = std::move(w.later.front());
    w.later.pop_front();
    ++w.game;
    std::fputs("\n", out);
    WriteGame(w, out, gamesFileName, root.at, FenText(root.at.state, root.at.quiet),
              "{" + LineTo(w.places, root.at.node) + ", continued from game " + std::to_string(root.fromGame) + "}");
  }
  return w.counts;
}
