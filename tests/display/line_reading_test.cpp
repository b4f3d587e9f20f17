#include "line_reading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

#include "board_blocks.h"
#include "console_viewer.h"

// The largest single block asked of the heap since the last reset: a line
// read whole would ask for a block as long as itself.
static std::atomic<std::size_t> largestRequest{0};

void* operator new(std::size_t size) {
  std::size_t seen = largestRequest.load();
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line: inlined where gtest deletes a test, free() would meet a
// pointer from operator new, and the compiler would warn of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// One line of length bytes of 'x', made as it is read, then the text after.
class HugeLine : public std::streambuf {
public:
  HugeLine(std::size_t length, std::string after) : left_(length), after_(std::move(after)) {
    chunk_.assign(1 << 16, 'x');
  }

protected:
  int_type underflow() override {
    if (left_ > 0) {
      std::size_t n = std::min(left_, chunk_.size());
      left_ -= n;
      setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
    } else if (!after_.empty()) {
      tail_.swap(after_);
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

private:
  std::size_t left_;
  std::string after_, tail_, chunk_;
};

TEST(ReadBoundedLine, KeepsTheLimitAndDropsTheRestOfTheLine) {
  const struct {
    std::string input;
    std::size_t limit;
    std::string first;
    std::string second;
  } cases[] = {
      {"abc\nnext\n", 9, "abc", "next"},     {"abc\r\nnext\n", 3, "abc", "next"},
      {"abcdef\nnext\n", 3, "abc", "next"},  {"ab\rcd\nnext", 9, "ab\rcd", "next"},
      {"\n\n", 3, "", ""},                   {"abc\r", 9, "abc", ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::string first, second = "unread";
    EXPECT_TRUE(ReadBoundedLine(in, first, c.limit));
    EXPECT_EQ(first, c.first) << c.input;
    if (ReadBoundedLine(in, second, 9)) {
      EXPECT_EQ(second, c.second) << c.input;
    }
  }
  std::istringstream empty("");
  std::string line;
  EXPECT_FALSE(ReadBoundedLine(empty, line, 9));
}

TEST(ReadBoundedLine, AHugeLineCostsNoMemory) {
  HugeLine source(16 << 20, "\nnext\n");
  std::istream in(&source);
  std::string line, next;
  largestRequest = 0;
  ASSERT_TRUE(ReadBoundedLine(in, line, 255));
  ASSERT_TRUE(ReadBoundedLine(in, next, 255));
  EXPECT_EQ(line, std::string(255, 'x'));
  EXPECT_EQ(next, "next");
  EXPECT_LT(largestRequest.load(), 4096u);
}

TEST(ConsoleViewer, AHugeAnswerCostsNoMemory) {
  std::vector<uint8_t> block = MakeBlock({StartingCodes(), StartingCodes()});
  HugeLine source(16 << 20, "\n<\n\n");
  std::istream in(&source);
  std::ostringstream out;
  largestRequest = 0;
  EXPECT_EQ(RunConsoleViewer(block.data(), in, out), 1);
  EXPECT_LT(largestRequest.load(), 4096u);
  // The huge answer is no button: refused with a beep; "<" still steps back.
  EXPECT_NE(out.str().find("> \a << < OK - -- > \n Board 1 of 2"), std::string::npos) << out.str().substr(0, 400);
}

}  // namespace
