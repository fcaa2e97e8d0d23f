// vorncheck's label table: a label keeps its entry and its text while the table grows or is
// given room, and the hash and the key of a piece of the line buffer, read a word at a time from
// the slack behind it, are those of its text wherever that is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/label_table.h"
#include "support/test_pieces.h"

namespace {

using Table = vorncheck::LabelTable<int>;

TEST(LabelTable, APieceHashesAndKeysAsItsTextWhateverStandsBehindIt) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789_ABCDEFGHIJKLMNOP";
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string text = letters.substr(0, size);
    // What follows a piece in the line buffer is anything an earlier line left there.
    const std::string padded = text + std::string(vornc::kPieceSlack, '\xA5');
    const vornc::LinePiece piece = vornc::TestPieces::Of(padded, size);
    EXPECT_EQ(Table::Hash(piece), Table::Hash(std::string_view(text))) << size;
    const Table::SlotKey from_piece = Table::KeyOf(piece);
    const Table::SlotKey from_text = Table::KeyOf(std::string_view(text));
    EXPECT_EQ(from_piece.front, from_text.front) << size;
    EXPECT_EQ(from_piece.back, from_text.back) << size;
  }
  EXPECT_NE(Table::Hash(std::string_view("lbl1")), Table::Hash(std::string_view("lbl1\0", 5)));
}

// Grown step by step, or given room at once (before any label or among them), which puts
// every label already there in again.
class LabelTableGrowth : public testing::TestWithParam<int> {};

TEST_P(LabelTableGrowth, EveryLabelKeepsItsEntryWhileTheTableGrows) {
  const int reserve_at = GetParam();
  Table table;
  std::vector<std::string> texts;
  // Short texts that slots hold themselves, and long ones kept beside them.
  for (int i = 0; i < 5000; ++i)
    texts.push_back(i % 3 == 0 ? "a_long_label_number_" + std::to_string(i)
                               : "l" + std::to_string(i));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (static_cast<int>(i) == reserve_at) table.Reserve(6000);
    ASSERT_EQ(table.Intern(texts[i]), i);
    if (i % 2 == 0) table.Mark(static_cast<Table::Id>(i));
    table[static_cast<Table::Id>(i)] = static_cast<int>(i) * 7;
  }
  ASSERT_EQ(table.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto id = static_cast<Table::Id>(i);
    EXPECT_EQ(table.Find(texts[i]), id);
    EXPECT_EQ(table.Intern(texts[i]), id);
    EXPECT_EQ(table.Text(id), texts[i]);
    EXPECT_EQ(table[id], static_cast<int>(i) * 7);
    EXPECT_EQ(table.Marked(id), i % 2 == 0);
  }
  EXPECT_EQ(table.size(), texts.size());
  for (const char* absent : {"", "l", "l5000", "a_long_label_number_1", "L1"})
    EXPECT_EQ(table.Find(absent), Table::kNone) << absent;
}

INSTANTIATE_TEST_SUITE_P(StepByStepOrReserved, LabelTableGrowth, testing::Values(-1, 0, 700));

}  // namespace
