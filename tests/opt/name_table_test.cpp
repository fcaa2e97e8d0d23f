// The optimizer's table of names: every name found through the table's growth and the erasure
// of others, its characters its own, and a move keeping them.
#include "opt/name_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string NameOf(int i) { return (i % 3 == 0 ? "S" : "Lname") + std::to_string(i); }

TEST(NameTable, FindsEveryNameThroughGrowthAndErasure) {
  vornopt::NameTable<int> table;
  EXPECT_FALSE(table.contains("S1"));
  EXPECT_EQ(table.find("S1"), table.end());
  for (int i = 0; i < 2000; ++i) {
    std::string name = NameOf(i);
    EXPECT_TRUE(table.try_emplace(name, i).second);
    name.assign(name.size(), '?');  // the table keeps its own characters
  }
  EXPECT_FALSE(table.try_emplace(NameOf(7), -1).second);  // there already, and kept
  EXPECT_EQ(table.size(), 2000U);
  for (int i = 0; i < 2000; ++i) {
    const auto* found = table.find(NameOf(i));
    ASSERT_NE(found, table.end()) << NameOf(i);
    EXPECT_EQ(found->first, NameOf(i));
    EXPECT_EQ(found->second, i);
  }
  EXPECT_FALSE(table.contains(""));
  EXPECT_FALSE(table.contains("S2000"));
  table.EraseIf([](const auto& entry) { return entry.second % 2 == 1; });
  EXPECT_EQ(table.size(), 1000U);
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(table.contains(NameOf(i)), i % 2 == 0) << NameOf(i);
  // New names after an erasure, and the table moved: each found where it was entered.
  EXPECT_TRUE(table.emplace("S1", 1).second);
  vornopt::NameTable<int> moved = std::move(table);
  EXPECT_EQ(moved.find("S1")->second, 1);
  EXPECT_EQ(moved.find(NameOf(1998))->second, 1998);
  int sum = 0;
  for (const auto& entry : moved) sum += entry.second % 2 == 0 ? 1 : 0;
  EXPECT_EQ(sum, 1000);
}

}  // namespace
