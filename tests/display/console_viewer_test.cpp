/*
 * Runs the console viewer on typed input and compares all it writes: the drawn boards, the prompt
 * with dashes for disabled buttons, and a beep for a refused answer. Each case feeds a block of
 * boards and a string of answers through ShowBoards, which also checks the return value.
 */
#include "console_viewer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board_blocks.h"

namespace {

std::string ShowBoards(const std::vector<SquareCodes>& boards, const std::string& input) {
  std::vector<uint8_t> block = MakeBlock(boards);
  std::istringstream in(input);
  std::ostringstream out;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
  // string.
  EXPECT_EQ(RunConsoleViewer(block.data(), in, out), 1);
  return out.str();
}

const char kStart[] =
    "\n Board 1 of 1\n"
    "   a b c d e f g h\n"
    " 8 r n b q k b n r 8\n"
    " 7 p p p p p p p p 7\n"
    " 6 . . . . . . . . 6\n"
    " 5 . . . . . . . . 5\n"
    " 4 . . . . . . . . 4\n"
    " 3 . . . . . . . . 3\n"
    " 2 P P P P P P P P 2\n"
    " 1 R N B Q K B N R 1\n"
    "   a b c d e f g h\n";

TEST(ConsoleViewer, OneBoardRefusesEveryStep) {
  std::string out = ShowBoards({StartingCodes()}, "<<\n<\n>\n>>\nok\n");
  const std::string prompt = " -- - OK - -- > ";
  // A refused answer repeats only the prompt, not the board, and "ok" closes without writing more.
  EXPECT_EQ(out, kStart + prompt + "\a" + prompt + "\a" + prompt + "\a" + prompt + "\a" + prompt);
}

TEST(ConsoleViewer, StepsAndJumpsOpeningOnTheLastBoard) {
  SquareCodes start = StartingCodes(), e4 = start, e5 = start;
  Move(e4, "e2", "e4");
  e5 = e4;
  Move(e5, "e7", "e5");
  std::string out = ShowBoards({start, e4, e5}, " < \n<<\n>\nx\n>>\n\n");
  std::vector<std::string> headers, prompts;
  std::istringstream lines(out);
  // Each board starts with a line break that ends the prompt before it, so its header begins a
  // line.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(" Board ", 0) == 0) headers.push_back(line);
    if (line.rfind(" 4 ", 0) == 0) prompts.push_back(line);  // rank 4 shows the e-pawn
  }
  EXPECT_EQ(headers, (std::vector<std::string>{" Board 3 of 3", " Board 2 of 3", " Board 1 of 3",
                                               " Board 2 of 3", " Board 3 of 3"}));
  EXPECT_EQ(prompts[0], " 4 . . . . P . . . 4");
  EXPECT_EQ(prompts[2], " 4 . . . . . . . . 4");
  EXPECT_NE(out.find(" << < OK > >> > \a << < OK > >> > "), std::string::npos) << "x is refused";
  EXPECT_NE(out.find(" -- - OK > >> > "), std::string::npos) << "at the first board";
  EXPECT_EQ(out.substr(out.size() - 16), " << < OK - -- > ") << "Enter alone closes at the last board";
}

TEST(ConsoleViewer, EndOfInputCloses) {
  std::string out = ShowBoards({StartingCodes(), StartingCodes()}, "<");
  // The last answer has no line break, yet it is carried out before the viewer closes.
  EXPECT_EQ(out.substr(out.size() - 16), " -- - OK > >> > ");
}

}  // namespace
