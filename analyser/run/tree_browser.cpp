#include "run/tree_browser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "games/game_store.h"
#include "run/board_bridge.h"
#include "run/candidate_table.h"
#include "run/console_window.h"
#include "run/explorer_table.h"
#include "run/game_list.h"
#include "run/line_export.h"
#include "run/line_positions.h"
#include "run/line_text.h"
#include "run/prompt_helpers.h"
#include "run/run_phases.h"
#include "run/run_state.h"
#include "run/startup_dialogue.h"
#include "run/command_line.h"
#include "support/error_reports.h"
#include "support/text_utils.h"

namespace {

constexpr int16_t kNoMark = kMaxLinePlies + 1;
constexpr std::size_t kEntryLimit = 31;
constexpr std::size_t kGameAnswerLimit = 127;

struct Browser {
  int32_t node = 1;  // order number of the position shown
  int16_t ply = 0;   // the ply being chosen; the line holds plies 1 to ply - 1
  std::array<std::string, kMaxLinePlies + 1> moves;  // [i]: the move of ply i
  std::array<int32_t, kMaxLinePlies + 1> positions{};  // [i]: the position it reached
  int32_t markedNode = 1;
  int16_t markedPly = kNoMark;
  int32_t game = 0;  // first game of the position reached last; 0 = none yet
  Candidates candidates;
  // B goes back to the node shown at the ply before, and to its game.
  std::array<int32_t, kMaxLinePlies + 2> nodes{};  // [i]: the node shown at ply i
  std::array<int32_t, kMaxLinePlies + 1> games{};  // [i]: game, once the move of ply i was chosen
  // The view by games (--explorer): its rows, and the line's positions
  // that name their moves.
  bool explorer = false;
  ExplorerTable table;
  std::unique_ptr<LinePositions> line;
};

// Where the main loop goes on after an entry.
enum class Step { Restart, Jump, Next, Again, Leave };

bool HasMark(const Browser& b) { return b.markedPly <= b.ply; }

Step JumpToMark(Browser& b) {
  b.node = b.markedNode;
  b.ply = static_cast<int16_t>(b.markedPly - 1);
  return Step::Jump;
}

std::string LineText(const Browser& b) { return BuildLineText(b.ply, b.moves); }

void ShowLine(const Browser& b) {
  EndLine();
  WriteText(LineText(b));
  EndLine();
}

void WriteSideLine(int16_t ply) {
  if (ply % 2 == 1) {
    WriteText(" White ");
    WriteInt(ply / 2 + 1);
    WriteText(".");
  } else {
    WriteText(" Black ");
    WriteInt(ply / 2);
    WriteText("...");
  }
  EndLine();
}

void PrintHeader(const Browser& b) {
  if (b.explorer) {
    PrintExplorerHeader();
  } else {
    PrintCandidateHeader();
  }
}

// The position number of the node shown: the line's last destination, or
// the starting position.
int32_t PositionShown(const Browser& b) { return b.ply > 1 ? b.positions[b.ply - 1] : 1; }

// The entries that choose a move: the rows of the view by games, or the
// candidates.
int32_t Choices(const Browser& b) {
  return b.explorer ? static_cast<int32_t>(b.table.rows.size()) : b.candidates.count;
}

void ShowMovesByGames(Browser& b) {
  for (ExplorerRow& row : b.table.rows) {
    row.move = StandardMoveName(*b.line, b.ply, b.candidates.entries[row.candidate]);
  }
  PrintExplorerTable(b.table);
}

void ShowPosition(Browser& b) {
  ++b.ply;
  GatherCandidates(b.node, b.candidates);
  if (b.explorer) b.table = GatherExplorerTable(PositionShown(b), b.candidates);
  // Never a table of the zeros read past the end of a tree file cut short.
  EndIfTreeFileChanged();
  EndLine();
  b.nodes[b.ply] = b.node;
  WriteSideLine(b.ply);
  if (b.explorer) {
    ShowMovesByGames(b);
    return;
  }
  for (int32_t v = 1; v <= b.candidates.count; ++v) PrintCandidateRow(v, b.candidates.entries[v]);
}

void ShowNoGame() {
  EndLine();
  WriteText(" no game selected");
  EndLine();
}

void SaveLineAndGame(const Browser& b, int32_t game) {
  if (game < 1) Terminate("LOGIC 4433");
  const GameEntry& entry = GameWithText(game);
  if (TellIfGamesFileChanged()) return;
  SaveLine(LineText(b), &entry.text);
}

// The line, a game (the selected one, or one chosen from the list of games)
// and the game prompt. A J typed here jumps only when G opened the view: at
// the end of a line the jump question follows anyway.
void ShowLineAndGame(const Browser& b, int32_t game, bool openedByG) {
  ShowLine(b);
  if (game < 1) {
    ShowNoGame();
    return;
  }
  const GameEntry& entry = GameWithText(game);
  if (TellIfGamesFileChanged()) return;
  EndLine();
  WriteText(entry.text);
  EndLine();
  EndLine();
  WriteText(" (Enter) or type s-save, d-display > ");
  FlushConsole();
  std::string answer = ReadLine(kGameAnswerLimit);
  NormaliseCommand(answer);
  switch (answer.empty() ? 'X' : answer[0]) {
    case 'S':
      SaveLineAndGame(b, game);
      break;
    case 'D':
      ShowGameBoards(game);
      break;
    case 'X':
      break;
    case 'J':
      if (openedByG) State().pendingCommand = 'J';
      break;
    default:
      Beep();
  }
}

void WriteTextLine(const std::string& text) {
  WriteText(text);
  EndLine();
}

void ShowHelp(const Browser& b) {
  const RunSettings& settings = Settings();
  EndLine();
  WriteTextLine(" Valid Options:");
  EndLine();
  WriteTextLine("   Q - Quit                    A - About");
  WriteTextLine("   L - show Line               S - Save line");
  if (b.explorer) {
    WriteTextLine("   G - list the Games          V - save line and game");
    WriteTextLine("   D - Display board           B - Back one move");
  } else {
    WriteTextLine("   G - show line and Game      V - save line and game");
    WriteTextLine("   D - Display board");
  }
  WriteTextLine("   R - Restart from move 1");
  WriteTextLine("   M - Mark");
  WriteTextLine("   J - Jump to marked");
  WriteTextLine("   1 to " + std::to_string(Choices(b)) + "  - Select next line");
  if (b.explorer) WriteTextLine("   e4, Nf3, O-O ...  - Select the move typed");
  EndLine();
  WriteTextLine(b.explorer ? " Pressing Enter without making an entry selects the most played move"
                           : " Pressing Enter without making an entry is the same as Line Choice 1");
  EndLine();
  WriteTextLine(" Current file is " + settings.inputFileName + ".  Depth,rate is " +
                std::to_string(settings.plies) + "," + std::to_string(settings.minimumGames));
  PressEnterToContinue();
  PrintHeader(b);
}

// A candidate without results leads to the end-marker position: the line
// has come to its end.
Step EndOfLine(Browser& b) {
  ShowLineAndGame(b, b.game, false);
  if (HasMark(b)) {
    EndLine();
    WriteText(" Jump to marked? y/n > ");
    FlushConsole();
    if (AskYesNo()) return JumpToMark(b);
  }
  EndLine();
  WriteTextLine(" Restarting");
  return Step::Restart;
}

Step Choose(Browser& b, int32_t v) {
  const Candidate& c = b.candidates.entries[v];
  if (GamesThrough(c) == 0) return EndOfLine(b);
  // Transpositions can join paths into a line longer than any one game.
  if (b.ply > kMaxLinePlies) {
    Beep();
    return Step::Again;
  }
  b.moves[b.ply] = c.moveText;
  b.positions[b.ply] = c.destination;
  b.game = c.firstGame;
  b.games[b.ply] = b.game;
  b.node = c.toOrder;
  if (b.line) PlayLineMove(*b.line, b.ply, c.moveText);
  return Step::Next;
}

// Back to the ply before, its node and the game its line had selected (at
// the start, the game stays, as after a restart). A mark past that ply is
// dropped: the moves it stood after are about to be chosen again.
Step Back(Browser& b) {
  if (b.ply <= 1) {
    WriteTextLine(" no move to take back");
    return Step::Again;
  }
  const auto to = static_cast<int16_t>(b.ply - 1);
  b.node = b.nodes[to];
  if (to > 1) b.game = b.games[to - 1];
  if (b.markedPly > to) b.markedPly = kNoMark;
  b.ply = static_cast<int16_t>(to - 1);  // ShowPosition raises it again
  return Step::Next;
}

// The games of the position shown, and the one asked for with the game prompt.
Step ListGames(Browser& b) {
  ShowLine(b);
  if (const int32_t game = ListGamesOf(PositionShown(b)); game != 0) ShowLineAndGame(b, game, true);
  return Step::Again;
}

// A move typed in standard notation chooses the row that names it.
Step ChooseTypedMove(Browser& b, std::string typed) {
  SqueezeBlanks(typed);
  if (const int32_t row = FindTypedMove(typed, b.table.rows); row != 0) {
    return Choose(b, b.table.rows[row - 1].candidate);
  }
  EndLine();
  WriteTextLine(" No move " + typed + " is listed here.");
  WriteTextLine(" Enter H for help.");
  return Step::Again;
}

Step RunCommand(Browser& b, char command) {
  if (b.explorer && command == 'B') return Back(b);
  if (b.explorer && command == 'G') return ListGames(b);
  switch (command) {
    case 'Q':
      return Step::Leave;
    case 'A':
      ShowBanner();
      return Step::Again;
    case 'L':
      ShowLine(b);
      return Step::Again;
    case 'S':
      EndLine();
      SaveLine(LineText(b), nullptr);
      State().lineFileChosen = true;
      return Step::Again;
    case 'G':
      ShowLineAndGame(b, b.game, true);
      return Step::Again;
    case 'V':
      EndLine();
      if (b.game < 1) {
        ShowNoGame();
        return Step::Again;
      }
      SaveLineAndGame(b, b.game);
      State().lineFileChosen = true;
      return Step::Again;
    case 'D':
      ShowLineBoards(b.ply, b.positions.data(), b.moves.data());
      return Step::Again;
    case 'R':
      return Step::Restart;
    case 'M':
      b.markedNode = b.node;
      b.markedPly = b.ply;
      WriteTextLine(" marked checkpoint");
      return Step::Again;
    case 'J':
      if (HasMark(b)) return JumpToMark(b);
      WriteTextLine(" no item marked");
      return Step::Again;
    default:
      ShowHelp(b);
      return Step::Again;
  }
}

BrowserEntry ReadEntry(const Browser& b) {
  RunState& state = State();
  if (state.pendingCommand != 0) {
    char command = static_cast<char>(state.pendingCommand);
    state.pendingCommand = 0;
    return {EntryKind::Command, 0, command, {}};
  }
  WriteText(" > ");
  FlushConsole();
  return ClassifyEntry(ReadLine(kEntryLimit), static_cast<int16_t>(Choices(b)));
}

Step Act(Browser& b, const BrowserEntry& entry) {
  switch (entry.kind) {
    case EntryKind::Choice:
      if (entry.choice == 0) return Step::Leave;
      return Choose(b, b.explorer ? b.table.rows[entry.choice - 1].candidate : entry.choice);
    case EntryKind::Command:
      return RunCommand(b, entry.command);
    case EntryKind::OutOfRange:
      EndLine();
      WriteText(" Choice must be in the range 0 to ");
      WriteInt(Choices(b));
      EndLine();
      return Step::Again;
    case EntryKind::NotSingle:
      if (b.explorer) return ChooseTypedMove(b, entry.text);
      EndLine();
      WriteTextLine(" Options must be specified with a single character.");
      WriteTextLine(" Enter ? for help.");
      return Step::Again;
  }
  return Step::Again;
}

}  // namespace

BrowserEntry ClassifyEntry(std::string entry, int16_t candidates) {
  if (entry.empty()) entry = "1";
  if (IsNumber(entry)) {
    long value = 0;  // held at a bound that no number of candidates reaches
    for (char c : entry) value = std::min(value * 10 + (c - '0'), 100000L);
    if (value <= candidates) return {EntryKind::Choice, static_cast<int16_t>(value), 0, {}};
    return {EntryKind::OutOfRange, 0, 0, {}};
  }
  if (entry.size() > 1) return {EntryKind::NotSingle, 0, 0, entry};
  return {EntryKind::Command, 0, static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0]))), {}};
}

void BrowseTree() {
  auto browser = std::make_unique<Browser>();
  Browser& b = *browser;
  b.explorer = CommandLine().explorer;
  if (b.explorer) {
    b.line = std::make_unique<LinePositions>();
    StartLinePositions(*b.line);
  }
  Step step = Step::Restart;
  for (;;) {
    switch (step) {
      case Step::Restart:
        b.node = 1;
        b.ply = 0;
        b.markedPly = kNoMark;
        [[fallthrough]];
      case Step::Jump:
        PrintHeader(b);
        break;
      case Step::Next:
        break;
      case Step::Again:
        --b.ply;  // the same ply is shown again
        break;
      case Step::Leave:
        return;
    }
    ShowPosition(b);
    step = Act(b, ReadEntry(b));
    EndIfTreeFileChanged();
  }
}
