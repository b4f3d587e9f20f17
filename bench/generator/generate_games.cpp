// Writes a collection of generated games in standard notation: a header of
// the seven usual tags, the moves numbered and wrapped at 79 columns, the
// result. The same count and seed give the same file, whatever the number
// of threads: every game has a seed of its own.
//   generate_games [--seed N] COUNT FILE
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "random_game.h"

namespace {

// A round holds this many games per thread in memory before anything is written.
constexpr std::size_t kGamesPerBlock = 2000;
constexpr std::size_t kLineWidth = 79;

constexpr std::array<std::string_view, 24> kSurnames{
    "Almeida", "Baranov", "Castell", "Dvorak",  "Eriksen", "Fontaine", "Gallo",  "Horvath",
    "Ivanova", "Jansen",  "Kowalski", "Lindqvist", "Moreau", "Novak",   "Okafor", "Petrov",
    "Quint",   "Rossi",   "Sato",    "Tanaka",  "Urban",   "Varga",    "Weber",  "Zhou"};
constexpr std::array<std::string_view, 8> kEvents{"Club Championship", "City Open",   "Spring Rapid",
                                                  "League Match",      "Autumn Cup",  "Weekend Swiss",
                                                  "Online Blitz",      "Masters"};
constexpr std::array<std::string_view, 8> kSites{"Amsterdam", "Berlin", "Lyon",    "Madrid",
                                                 "Oslo",      "Prague", "Toronto", "Warsaw"};

template <std::size_t N>
std::string_view Pick(Random& random, const std::array<std::string_view, N>& names) {
  return names[random.Below(N)];
}

std::string PlayerName(Random& random) {
  return std::string(Pick(random, kSurnames)) + ", " + static_cast<char>('A' + random.Below(26)) + ".";
}

// The value is written as it is, without escaping, so it must hold no quote or backslash.
void AppendTag(std::string& text, std::string_view name, std::string_view value) {
  text.append("[").append(name).append(" \"").append(value).append("\"]\n");
}

// The moves wrapped at whole words, so that no move text is cut.
void AppendMoves(std::string& text, const GameRecord& game) {
  std::size_t lineStart = text.size();
  auto word = [&](const std::string& w) {
    // The 1 is the space before the word. At column 75 a word of 3 letters gives 75 + 1 + 3 = 79
    // and stays; one of 4 gives 80 and starts a new line. The first word of a line gets no space.
    if (text.size() > lineStart && text.size() - lineStart + 1 + w.size() > kLineWidth) {
      text += '\n';
      lineStart = text.size();
    } else if (text.size() > lineStart) {
      text += ' ';
    }
    text += w;
  };
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    // White's half-moves have even indices: i = 4 is written after "3.". The number is a word of
    // its own, so a line may end between it and its move.
    if (i % 2 == 0) word(std::to_string(i / 2 + 1) + ".");
    word(game.moves[i]);
  }
  word(game.result);
  text += "\n\n";
}

void AppendGame(std::string& text, uint64_t seed, uint64_t number) {
  // The product sets the seeds apart: with a plain sum, game 5 of seed 1 would be game 4 of seed
  // 2. Unsigned overflow just wraps round.
  Random random(seed * 0x2545F4914F6CDD1DULL + number);
  random.Next();
  char date[16];
  // Days stop at 28, so that the date exists in every month.
  std::snprintf(date, sizeof date, "%04d.%02d.%02d", 1990 + static_cast<int>(random.Below(35)),
                1 + static_cast<int>(random.Below(12)), 1 + static_cast<int>(random.Below(28)));
  // Header and moves draw from one generator in turn, so a draw added, removed or moved here
  // changes what follows it for the same seed.
  const std::string round = std::to_string(1 + random.Below(9));
  const std::string white = PlayerName(random);
  const std::string black = PlayerName(random);
  const std::string_view event = Pick(random, kEvents);
  const std::string_view site = Pick(random, kSites);
  // From 20 to 70 half-moves, most near 45.
  const int plies = 20 + static_cast<int>(random.Below(26) + random.Below(26));
  // Played before the tags are written, because the Result tag needs its outcome.
  const GameRecord game = PlayRandomGame(random, plies);
  AppendTag(text, "Event", event);
  AppendTag(text, "Site", site);
  AppendTag(text, "Date", date);
  AppendTag(text, "Round", round);
  AppendTag(text, "White", white);
  AppendTag(text, "Black", black);
  AppendTag(text, "Result", game.result);
  text += '\n';
  AppendMoves(text, game);
}

bool ReadCount(const char* text, uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  // strtoull would take leading spaces and a sign, so the first character must be a digit; the
  // test of end refuses trailing text such as "12x". The value is overwritten even when the answer
  // is false.
  return *text >= '0' && *text <= '9' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  uint64_t count = 0;
  bool usable = true;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      // ReadCount stands first so that it runs in any case, and a bad seed stays refused even if a
      // good one follows.
      usable = ReadCount(argv[++i], seed) && usable;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (!usable || positional.size() != 2 || !ReadCount(positional[0], count)) {
    std::fprintf(stderr, "usage: generate_games [--seed N] COUNT FILE\n");
    return 1;
  }
  std::FILE* out = std::fopen(positional[1], "wb");
  if (out == nullptr) {
    std::perror(positional[1]);
    return 1;
  }
  // hardware_concurrency may give 0 where the number is not known.
  const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> blocks(threads);
  // Rounds of one block per thread, written in order.
  for (uint64_t first = 0; first < count; first += threads * kGamesPerBlock) {
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
      // t is copied because the loop goes on changing it; first can be shared, as it stays put
      // until the workers are joined. Each worker writes only its own block.
      workers.emplace_back([&, t] {
        blocks[t].clear();
        const uint64_t begin = first + t * kGamesPerBlock;
        // Blocks past the end stay empty: for 5000 games on 2 threads, the second round starts at
        // 4000, so one worker makes 4000 to 4999 and the other, starting at 6000, none.
        for (uint64_t n = begin; n < std::min(count, begin + kGamesPerBlock); ++n) AppendGame(blocks[t], seed, n);
      });
    }
    for (std::thread& worker : workers) worker.join();
    // Blocks are written in thread order, which is game order, whichever worker finished first.
    for (const std::string& block : blocks) std::fwrite(block.data(), 1, block.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(positional[1]);
    return 1;
  }
  // Only a note: the file is complete and the exit code stays 0.
  if (RefusedMoves() != 0) {
    std::fprintf(stderr, "generate_games: legal moves passed over because the program's model refuses their text: %llu\n",
                 static_cast<unsigned long long>(RefusedMoves()));
  }
  return 0;
}
