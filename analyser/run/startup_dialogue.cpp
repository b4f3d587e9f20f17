/*
 * Settles which games file to read, how deep and with which option, before anything is loaded.
 * RunStartupDialogue fills the shared settings in order: a file name from the command line, the
 * default or the prompt, then a check repeated until it names a regular file, then plies, minimum
 * games and the option. CheckRunEntry strips the option letter and tidies the entry in place, so
 * TakePliesAndMinimum meets only blanks and digits. When the command line answers the run entry,
 * that prompt is skipped. A lone Q typed at a prompt ends the run.
 */
#include "run/startup_dialogue.h"

#include <initializer_list>

#include "run/console_window.h"
#include "run/exit_codes.h"
#include "run/field_editor.h"
#include "run/prompt_helpers.h"
#include "run/run_state.h"
#include "run/command_line.h"
#include "support/file_services.h"
#include "support/text_utils.h"

namespace {

// The prompt and the substitution messages below spell these two values out as text, so they have
// to change together.
constexpr int16_t kDefaultPlies = 24;
constexpr int16_t kDefaultMinimumGames = 5;

void WriteLines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    WriteText(line);
    EndLine();
  }
}

void ShowHelpPage1() {
  WriteLines({"",
              " Plies determine the depth at which games will be examined. Typical values",
              " range from 12 (large collections) to 50 (small files). There is little",
              " need to extend it further since most all games become unique past ply 50",
              " (25 moves).",
              "",
              " Minimum games is a value used in back-solving. It sets the smallest",
              " statistical group that will be presented to show an advantage for White",
              " (ratings greater than 0.00) or Black (less than -0.00). Typical values",
              " range from 3 (granular) to 11 (smoothed). Higher values are more",
              " appropriate for a first cut and for larger collections.",
              "",
              " (if minimum games is entered, it must be preceded by plies)",
              "",
              " Sample entries",
              "",
              "   > 24      > 24,5     > 12,11     > 50,3",
              ""});
}

void ShowHelpPage2() {
  WriteLines({"",
              " Two additional options (flags which follow a regular entry)",
              "",
              "   r - remove annotations",
              "   l - looping games",
              "",
              " Opt-r starts a preprocess to remove all annotations. Any games output",
              " will have had their annotations removed. The run then continues.",
              "",
              " Opt-l is for certain game files (like those of the Ruy Lopez or Sozin",
              " Sicilian) where games are hopelessly tangled in perpetuals. It will",
              " examine the entire file within the specified ply range and find the",
              " _actual_ looping game(s)--not those that merely shared the looping",
              " position. The game numbers are displayed (locate with Lintorb) but the",
              " run does not continue.",
              "",
              " Sample entries: > r    > 24,5 r    > 38 r    > 50 l"});
}

// Removes the first of the two letters found (lower case first); true if one was.
bool RemoveOptionLetter(std::string& entry, char lower, char upper) {
  // One occurrence goes, no more: in "24 rr" the second r stays and makes the entry invalid.
  for (char letter : {lower, upper}) {
    std::size_t at = entry.find(letter);
    if (at != std::string::npos) {
      entry.erase(at, 1);
      return true;
    }
  }
  return false;
}

// True for an empty entry too, which is how a bare Enter gets through to the defaults.
bool OnlyBlanksAndDigits(const std::string& entry) {
  for (char c : entry) {
    if (c != ' ' && !IsDigit(c)) return false;
  }
  return true;
}

// A number from 1 to 1000, or 0 for anything else.
int16_t InRangeOrZero(const std::string& word) {
  if (!IsNumber(word)) return 0;
  int32_t value = ToNumberOrZero(word);
  return (value >= 1 && value <= 1000) ? static_cast<int16_t>(value) : 0;
}

void AskGamesFile(RunSettings& settings) {
  EndLine();
  // A file given on the command line is shown but not asked about; FindGamesFile still checks it.
  if (settings.fileDropped) {
    WriteText("           Dropped game file > " + settings.inputFileName);
    EndLine();
    return;
  }
  WriteText("                               > " + settings.inputFileName + " <--default");
  EndLine();
  WriteText(" Enter Filename of ASCII games > ");
  std::string name = ReadLine(255);
  // A file called just "q" cannot be named here, but "./q" can.
  CheckQuit(name);
  // Blanks typed before a name are no part of it: blanks alone are Enter.
  TrimLeft(name);
  // The default already in settings stays.
  if (name.empty()) return;
  // The dot is looked for in the whole text, folders included. A name that has one is kept as
  // typed and resolved when it is checked.
  if (name.find('.') == std::string::npos) name = TryExtensions("txtpgndoc", ResolveName(name));
  CutTo(name, kStoredNameMax);
  settings.inputFileName = name;
}

// Says why the games file cannot be read; false when it can.
bool ShowGamesFileProblem(const std::string& name) {
  // A lone "*" is the field editor's erase command: as a pattern it would
  // take whatever file sorts first.
  const FileKind kind = name == "*" ? FileKind::Missing : KindOfFile(ResolveName(name));
  // A regular file passes whatever its name looks like; IsPlainFileName below only picks the
  // message for a name that failed.
  if (kind == FileKind::Regular) return false;
  if (!IsPlainFileName(name)) {
    RefuseFileName(" not a valid filename");
    return true;
  }
  EndLine();
  WriteText(kind == FileKind::Missing ? " Could not find " + name : NotRegularFileText(name, kind));
  EndLine();
  return true;
}

// Reports the problem and lets the user edit the same name until it fits. firstTime is shared with
// AskRunEntry: once the hints here were shown, "Press Enter for defaults" is not.
void FindGamesFile(RunSettings& settings, bool& firstTime) {
  while (ShowGamesFileProblem(settings.inputFileName)) {
    // A run answered from the command line has no one to edit the name.
    if (AnswersRunEntry(CommandLine())) {
      MarkRunFailed(kExitGamesFileNotLoaded);
      CloseAndEnd();
    }
    if (firstTime) {
      EndLine();
      WriteText(" Help \"H\" is available at the following \"Plies\" prompt");
      EndLine();
      WriteText(" To quit, type \"Q\"");
      EndLine();
      firstTime = false;
    }
    // Input that ends here leaves the run without games; a Q is a quit.
    MarkRunFailed(kExitGamesFileNotLoaded);
    EditField("Input file", settings.inputFileName);
    // The edit came back, so input has not ended; the mark is withdrawn before CheckQuit may end
    // the run.
    MarkRunFailed(kExitNormal);
    CheckQuit(settings.inputFileName);
  }
  // A wildcard name is opened as the file the test above found.
  settings.inputFileName = MatchedFileName(settings.inputFileName);
}

std::string AskRunEntry(RunSettings& settings, bool& firstTime) {
  for (;;) {
    if (firstTime) {
      EndLine();
      WriteText(" Press Enter for defaults");
      EndLine();
      firstTime = false;
    }
    EndLine();
    WriteText(" (enter H for help)          > 24,5  <-default");
    EndLine();
    WriteText(" Plies,Minimum-games Options > ");
    std::string entry = ReadLine(31);
    // Gives 0 after help or an invalid entry, and the question is put again. The entry is changed
    // in place, so what is returned below has lost its commas and option letter.
    int option = CheckRunEntry(entry);
    if (option != 0) {
      settings.runOption = static_cast<int16_t>(option);
      return entry;
    }
  }
}

// The two numbers are judged apart, and a bad one costs only itself: "5000,3" gives 24 plies with
// a message and a minimum of 3, while "38" alone gives 38 and 5.
void TakePliesAndMinimum(RunSettings& settings, const std::string& entry) {
  settings.minimumGames = kDefaultMinimumGames;
  settings.plies = kDefaultPlies;
  if (entry.empty()) return;
  if (WordCount(entry) >= 2) {
    int16_t minimum = InRangeOrZero(Word(entry, 2));
    if (minimum == 0) {
      EndLine();
      WriteText(" 2nd choice invalid, substituting 5");
      EndLine();
    } else {
      settings.minimumGames = minimum;
    }
  }
  int16_t plies = InRangeOrZero(Word(entry, 1));
  if (plies == 0) {
    EndLine();
    WriteText(" Choice invalid, substituting 24");
    EndLine();
  } else {
    settings.plies = plies;
  }
}

}  // namespace

void ShowBanner() {
  EndLine();
  WriteText(" Quarnel  Version 3.3");
  EndLine();
  EndLine();
}

std::string ResolveName(const std::string& name) {
  // A name with a slash is taken as it stands. Others are joined to programDirectory with no
  // separator added, so that has to end in a slash unless it is empty.
  if (name.find('/') != std::string::npos) return name;
  std::string resolved = Settings().programDirectory + name;
  CutTo(resolved, kStoredNameMax);
  return resolved;
}

// Returns 0 when the question must be asked again, otherwise a RunOption value. "24,5 r" returns 2
// and leaves "24 5" in entry.
int CheckRunEntry(std::string& entry) {
  CheckQuit(entry);
  ReplaceChar(' ', ',', entry);
  int code = 1;
  // One option is taken, l before r. With both, as in "24 l r", the r stays behind and the entry
  // is refused. "HELP" loses its L here but still begins with H, so it opens the help.
  if (RemoveOptionLetter(entry, 'l', 'L')) {
    code = 3;
  } else if (RemoveOptionLetter(entry, 'r', 'R')) {
    code = 2;
  }
  SqueezeBlanks(entry);
  // An empty entry returns here, so entry[0] below exists.
  if (OnlyBlanksAndDigits(entry)) return code;
  if (entry[0] != 'H' && entry[0] != 'h') {
    Beep();
    EndLine();
    WriteText(" invalid entry");
    EndLine();
  }
  // An invalid entry gets the help as well, after its message.
  ShowHelpPage1();
  WriteText(" Press Enter to exit Help or type M for More > ");
  std::string answer = ReadLine(9);
  CheckQuit(answer);
  // Any answer but Enter or Q shows the second page, not just M.
  if (!answer.empty()) ShowHelpPage2();
  return 0;
}

void RunStartupDialogue() {
  RunSettings& settings = Settings();
  ShowBanner();
  bool firstTime = true;
  settings.lineFileName = "LinesQ7.txt";
  // Comes before the file prompt and check, whose ResolveName calls build on programDirectory.
  settings.fileDropped = GetCommandLineFile(CommandLine().gamesFiles, settings.inputFileName, settings.programDirectory);
  if (!settings.fileDropped) settings.inputFileName = "Trial.txt";
  AskGamesFile(settings);
  FindGamesFile(settings, firstTime);
  const CommandLineSettings& given = CommandLine();
  if (!AnswersRunEntry(given)) {
    TakePliesAndMinimum(settings, AskRunEntry(settings, firstTime));
    return;
  }
  // Checked when the command line was read: no substitution messages.
  settings.plies = given.plies > 0 ? given.plies : kDefaultPlies;
  // Zero or less stands for a value not given, so plies alone on the command line still get a
  // minimum of 5.
  settings.minimumGames = given.minimumGames > 0 ? given.minimumGames : kDefaultMinimumGames;
  settings.runOption = given.runOption > 0 ? given.runOption : int16_t{OptionNormal};
  // Reached only when the command line answered the run entry. RunQuarnel turns waiting on again
  // before the browser.
  SetPausesWait(false);
}
