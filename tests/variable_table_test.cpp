// The variable table: every declaration kept in order, lookups exact to the byte.
#include "variables/variable_table.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "support/test_pieces.h"

namespace {

using vornc::VariableTable;

// The table takes pieces, which have slack behind them.
void AddVariable(std::string_view name, char kind) {
  vornc::AddVariable(testing_support::PaddedPiece(name), kind);
}

// Pads the name as AddVariable above does, so both sides of a lookup reach the table in the same
// form. The vornc:: qualifier is needed: without it the call would find this wrapper again.
bool IsDeclared(std::string_view name) {
  return vornc::IsDeclared(testing_support::PaddedPiece(name));
}

class VariableTableTest : public testing::Test {
 protected:
  // The table outlives a single test, while the tests below expect names to be absent at first and
  // count entries from zero.
  void SetUp() override { vornc::ResetState(); }
};

// The declared names are 5, 32, 8 and 9 bytes long, so lengths on both sides of eight are covered.
TEST_F(VariableTableTest, LookupsAreExactToTheByte) {
  EXPECT_FALSE(IsDeclared("count"));
  AddVariable("count", vornc::kIntegerKind);
  AddVariable("a_name_longer_than_sixteen_bytes", vornc::kCharKind);
  AddVariable("eight_ch", vornc::kCharKind);
  AddVariable("nine_char", vornc::kCharKind);
  EXPECT_TRUE(IsDeclared("count"));
  EXPECT_TRUE(IsDeclared("a_name_longer_than_sixteen_bytes"));
  EXPECT_TRUE(IsDeclared("eight_ch"));
  EXPECT_TRUE(IsDeclared("nine_char"));
  // Near misses: another case, one byte fewer, one byte more or changed, and the empty name, which
  // this test never adds.
  for (const char* other : {"Count", "count ", "coun", "counts", "",
                            "a_name_longer_than_sixteen_byte", "a_name_longer_than_sixteen_bytes ",
                            "eight_c", "eight_chx", "nine_chaR", "nine_cha", "nine_char_"}) {
    EXPECT_FALSE(IsDeclared(other)) << '"' << other << '"';
  }
  // The explicit length keeps the zero bytes in the name. The last case is "count" filled with
  // zeros to eight bytes, which a comparison of zero-padded words without the length would accept.
  EXPECT_FALSE(IsDeclared(std::string("count\0", 6)));
  EXPECT_FALSE(IsDeclared(std::string("eight_ch\0", 9)));
  EXPECT_FALSE(IsDeclared(std::string("count\0\0\0", 8)));
}

TEST_F(VariableTableTest, TheEmptyNameIsANameLikeAnyOther) {
  EXPECT_FALSE(IsDeclared(""));
  AddVariable("", vornc::kIntegerKind);
  EXPECT_TRUE(IsDeclared(""));
  // One zero byte differs from the empty name only in its length.
  EXPECT_FALSE(IsDeclared(std::string("\0", 1)));
}

TEST_F(VariableTableTest, ManyNamesStayFoundAndKeepTheirOrder) {
  constexpr int kNames = 50'000;  // far past the table's first size, so it grows many times
  // Kinds alternate, v0 with 'I' and v1 with 'C', so an entry out of place shows in its kind as
  // well as its name.
  for (int i = 0; i < kNames; ++i) AddVariable("v" + std::to_string(i), i % 2 == 0 ? 'I' : 'C');
  ASSERT_EQ(VariableTable().size(), static_cast<std::size_t>(kNames));
  for (int i = 0; i < kNames; ++i) {
    ASSERT_TRUE(IsDeclared("v" + std::to_string(i))) << i;
    ASSERT_EQ(VariableTable()[static_cast<std::size_t>(i)].Name, "v" + std::to_string(i));
    ASSERT_EQ(VariableTable()[static_cast<std::size_t>(i)].Kind, i % 2 == 0 ? 'I' : 'C');
  }
  EXPECT_FALSE(IsDeclared("v" + std::to_string(kNames)));
}

TEST_F(VariableTableTest, LongNamesWithOneHeadAreToldApartByTheirRest) {
  constexpr int kNames = 5'000;
  for (int i = 0; i < kNames; ++i)
    AddVariable("shared_head_" + std::to_string(i), vornc::kIntegerKind);
  for (int i = 0; i < kNames; ++i) ASSERT_TRUE(IsDeclared("shared_head_" + std::to_string(i))) << i;
  // The numbers 5000 to 9999 give names as long as shared_head_1000 to shared_head_4999, so length
  // alone cannot reject them.
  for (int i = kNames; i < 2 * kNames; ++i)
    ASSERT_FALSE(IsDeclared("shared_head_" + std::to_string(i))) << i;
  EXPECT_FALSE(IsDeclared("shared_head_"));
  EXPECT_FALSE(IsDeclared("shared_h"));
}

// The later x goes to index 2 and leaves the kind of the first, at index 0, unchanged.
TEST_F(VariableTableTest, ARepeatedNameAddsAnEntryOfItsOwn) {
  AddVariable("x", vornc::kIntegerKind);
  AddVariable("y", vornc::kIntegerKind);
  AddVariable("x", vornc::kCharKind);
  ASSERT_EQ(VariableTable().size(), 3u);
  EXPECT_EQ(VariableTable()[2].Name, "x");
  EXPECT_EQ(VariableTable()[2].Kind, vornc::kCharKind);
  EXPECT_EQ(VariableTable()[0].Kind, vornc::kIntegerKind);
}

}  // namespace
