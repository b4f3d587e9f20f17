/*
 * Checks the field editor, which lays each typed line over the current text and repeats until an
 * empty line accepts it. The scripts therefore need one line per pass. Run gives -1 when the
 * editor returns by itself and 0 when the input ends first, so a script that is too short fails
 * the test.
 */
#include <gtest/gtest.h>

#include "console_capture.h"
#include "run/field_editor.h"

namespace {

struct OverlayCase {
  std::string text, input, result;
};

// The input holds one line per pass; an empty line accepts.
TEST(FieldEditor, OverlayRules) {
  // A typed character replaces the one above it, a blank keeps it and an asterisk removes it:
  // seven blanks and "**" take "xt" off "games.txt". A lone q, h or * returns at once, which is
  // why those inputs have no second line.
  const OverlayCase cases[] = {
      {"games.txt", "\n", "games.txt"},
      {"games.txt", "c\n\n", "cames.txt"},
      {"games.txt", "       **\n\n", "games.t"},
      {"c:/data/games.txt", "new.txt\n\n", "new.txt"},
      {"games.txt", "         \n\n", "games.txt"},  // blanks only restore the start
      {"games.txt", "q\n", "Q"},
      {"games.txt", "h\n", "H"},
      {"games.txt", "*\n", "*"},
      {"games.txt", "qq\n\n", "qqmes.txt"},
      {"games.txt", "   * \n\n", "gam .txt"},  // trailing blank typed erases too
      {"ab", "abcdef\n\n", "abcdef"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console(c.input);
    std::string text = c.text;
    EXPECT_EQ(console.Run([&] { EditField("Input file", text); }), -1);
    EXPECT_EQ(text, c.result) << c.text << " / " << c.input;
  }
}

TEST(FieldEditor, PassOneLayout) {
  ConsoleCapture console("\n");
  std::string text = "games.txt";
  console.Run([&] { EditField("Input file", text); });
  EXPECT_EQ(console.Output(),
            "\n Underwrite with changes or press Enter to accept.\n"
            "\n Input file > games.txt\n"
            "            > ");
}

TEST(FieldEditor, HelpBeforePassesThreeFiveAndSeven) {
  // Seven changes and the accepting empty line make eight passes. The first has no "press Enter if
  // ok", so that text is counted seven times.
  ConsoleCapture console("x\nx\nx\nx\nx\nx\nx\n\n");
  std::string text = "abc";
  console.Run([&] { EditField("L", text); });
  const std::string out = console.Output();
  const std::string help1 = " (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
  const std::string help2 = " (fill the entire field with spaces to restore the original text)\n";
  auto count = [&](const std::string& what) {
    int n = 0;
    for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(help1), 3);
  EXPECT_EQ(count(help2), 2);
  EXPECT_EQ(count(" (press Enter if ok)"), 7);
  // The second pass, already showing the changed text, comes before any help.
  EXPECT_LT(out.find(" L > xbc (press Enter if ok)"), out.find(help1));
}

TEST(FieldEditor, EndOfInputEndsTheProgram) {
  ConsoleCapture console("");
  std::string text = "games.txt";
  EXPECT_EQ(console.Run([&] { EditField("Input file", text); }), 0);
}

// Padding sets the exact length: a smaller width cuts the string, and a width above 255 is held to
// 255.
TEST(FieldEditor, PadRight) {
  std::string s = "ab";
  PadRight(s, 4);
  EXPECT_EQ(s, "ab  ");
  PadRightWith(s, 6, '*');
  EXPECT_EQ(s, "ab  **");
  PadRight(s, 1);
  EXPECT_EQ(s, "a");
  PadRight(s, 300);
  EXPECT_EQ(s.size(), 255u);
}

}  // namespace
