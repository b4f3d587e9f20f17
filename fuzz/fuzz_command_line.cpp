// The command line on any words (the input cut at its NUL bytes): a parse
// either takes them, with every answer in its range and no options that
// cannot go together, or refuses them with an error that points to --help;
// the same words always give the same.
#include <algorithm>

#include "fuzz_support.h"
#include "run/command_line.h"

namespace {

// Cuts at each NUL and keeps empty words: "a\0\0b" gives "a", "" and "b". The loop also runs with
// begin equal to the size, so a closing NUL adds a last empty word and an empty input still gives
// one empty word, never an empty list.
std::vector<std::string> Words(std::string_view input) {
  std::vector<std::string> words;
  for (std::size_t begin = 0; begin <= input.size();) {
    const std::size_t end = std::min(input.find('\0', begin), input.size());
    words.emplace_back(input.substr(begin, end - begin));
    // After the last word end is the size, so begin passes it and the loop ends.
    begin = end + 1;
  }
  return words;
}

bool InRange(int value, int highest) { return value >= 0 && value <= highest; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> words = Words(AsText(data, size));
  CommandLineSettings settings;
  std::string error;
  const bool taken = ParseCommandLine(words, settings, error);
  // The second parse starts from fresh settings and an empty error, so nothing the first one wrote
  // can carry over. The verdict and the error text are compared, the two settings are not.
  CommandLineSettings again;
  std::string errorAgain;
  Require(ParseCommandLine(words, again, errorAgain) == taken && errorAgain == error, "the same words parse otherwise");
  // After a refusal the form of the error is checked and the settings are left unread, whatever
  // the parse had filled in by then.
  if (!taken) {
    Require(error.starts_with("quarnel: ") && error.ends_with(" (see quarnel --help)"), "an error without its form");
    return 0;
  }
  Require(error.empty(), "words taken with an error");
  Require(InRange(settings.plies, 1000) && InRange(settings.minimumGames, 1000), "an answer out of range");
  Require(settings.runOption == 0 || settings.runOption == 2 || settings.runOption == 3, "no such run option");
  Require(settings.filter.colour == PlayerColour::Either || !settings.filter.player.empty(), "a colour without a player");
  Require(settings.filter.minimumElo >= 0 && settings.filter.minimumElo <= 99999, "a rating out of range");
  Require(settings.gamesFiles.size() <= words.size(), "more files than words");
  // Each file must equal a whole word, so a name that was trimmed, joined or cut out of an option
  // fails here.
  for (const std::string& file : settings.gamesFiles) {
    Require(std::find(words.begin(), words.end(), file) != words.end(), "a games file that was not given");
  }
  if (ExportsTree(settings)) {
    // An opened tree takes the place of the games file.
    Require((!settings.gamesFiles.empty() || !settings.treeFile.empty()) && settings.runOption != 3,
            "an export that cannot be made");
    // Two absent exports are both empty and so equal, hence the test for emptiness first.
    Require(settings.exportPgn.empty() || settings.exportPgn != settings.exportTsv, "both exports to one file");
    Require(settings.saveTree.empty() || (settings.saveTree != settings.exportPgn && settings.saveTree != settings.exportTsv),
            "the tree file and an export to one file");
    Require(settings.saveTree.empty() || settings.large, "a tree file saved without large mode");
  }
  if (!settings.treeFile.empty()) {
    Require(settings.gamesFiles.empty() && settings.plies == 0 && settings.minimumGames == 0 && settings.saveTree.empty(),
            "an opened tree with a games file, plies or a tree to save");
  }
  // Here the games files are the trees to merge. Plies must be 0, yet AnswersRunEntry must still
  // hold.
  if (!settings.mergedTree.empty()) {
    Require(!settings.gamesFiles.empty() && settings.plies == 0 && settings.exportPgn.empty() &&
                settings.exportTsv.empty() && settings.treeFile.empty(),
            "a merge without trees, or with plies, exports or an opened tree");
    Require(AnswersRunEntry(settings), "an export that waits for the plies question");
  }
  return 0;
}
