#include "support/mappable_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(MappableTable, AViewReadsTheEntriesInPlaceUntilItIsChangedInSize) {
  std::vector<int32_t> mapped = {7, 8, 9};
  MappableTable<int32_t> table;
  table.View(mapped.data(), mapped.size());
  EXPECT_TRUE(table.Viewing());
  EXPECT_EQ(table.data(), mapped.data());
  EXPECT_EQ(std::vector<int32_t>(table.begin(), table.end()), mapped);
  // An entry written in place is written to what is viewed.
  table[1] = 80;
  EXPECT_EQ(mapped[1], 80);
  // Growing takes a copy first: the viewed entries stay as they are.
  table.push_back(10);
  EXPECT_FALSE(table.Viewing());
  EXPECT_NE(table.data(), mapped.data());
  table[0] = 70;
  EXPECT_EQ(std::vector<int32_t>(table.begin(), table.end()), (std::vector<int32_t>{70, 80, 9, 10}));
  EXPECT_EQ(mapped, (std::vector<int32_t>{7, 80, 9}));
}

TEST(MappableTable, MovedViewsStayViewsAndReleasedOnesAreEmpty) {
  std::vector<int32_t> mapped = {1, 2};
  MappableTable<int32_t> table;
  table.View(mapped.data(), mapped.size());
  MappableTable<int32_t> moved = std::move(table);
  EXPECT_TRUE(moved.Viewing());
  EXPECT_EQ(moved.data(), mapped.data());
  EXPECT_TRUE(table.empty());
  MappableTable<int32_t> copied = moved;
  EXPECT_FALSE(copied.Viewing());
  EXPECT_EQ(std::vector<int32_t>(copied.begin(), copied.end()), mapped);
  moved.Release();
  EXPECT_TRUE(moved.empty());
  EXPECT_FALSE(moved.Viewing());
  EXPECT_EQ(mapped, (std::vector<int32_t>{1, 2}));
  // A table given owned entries owns them, whatever it viewed before.
  moved.View(mapped.data(), mapped.size());
  moved = std::vector<int32_t>{5, 6, 7};
  EXPECT_FALSE(moved.Viewing());
  EXPECT_EQ(moved.size(), 3u);
}

}  // namespace
