// Label digits must be the number written out, whatever order the numbers are asked for in.
#include "common/label_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string DigitsOf(vornc::LabelDigits& labels, std::int64_t n) {
  return std::string(labels.Of(n));
}

// The pattern the statements ask in (n, n+1, n, n+1, then n+2 ...), across every carry.
TEST(LabelDigitsTest, TheStatementsPatternMatchesTheNumbers) {
  vornc::LabelDigits labels;
  for (std::int64_t n = 0; n <= 1'000'100; n += 2) {
    for (std::int64_t asked : {n, n + 1, n, n + 1}) {
      ASSERT_EQ(DigitsOf(labels, asked), std::to_string(asked)) << "asked " << asked << " at " << n;
    }
  }
}

TEST(LabelDigitsTest, NumbersInAnyOrder) {
  vornc::LabelDigits labels;
  const std::vector<std::int64_t> asked{0,
                                        1,
                                        0,
                                        9,
                                        10,
                                        10,
                                        11,
                                        99,
                                        100,
                                        98,
                                        99,
                                        999,
                                        1000,
                                        1001,
                                        5,
                                        6,
                                        7,
                                        9'223'372'036'854'775'806,
                                        9'223'372'036'854'775'807,
                                        0,
                                        1,
                                        2};
  for (std::int64_t n : asked) EXPECT_EQ(DigitsOf(labels, n), std::to_string(n)) << "asked " << n;
}

TEST(LabelDigitsTest, APieceKeepsItsSlack) {
  vornc::LabelDigits labels;
  const vornc::LinePiece piece = labels.Of(9'223'372'036'854'775'807);
  // Reading the slack behind the longest number stays inside the kept digits.
  std::string read(piece.data(), piece.size() + vornc::kPieceSlack);
  EXPECT_EQ(read.substr(0, piece.size()), "9223372036854775807");
}

}  // namespace

namespace {

// The one decimal writer, at the ends of the 64-bit range and around each carry.
TEST(DecimalTest, WritesEveryNumberAsToStringDoes) {
  std::vector<std::int64_t> numbers = {0, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (std::int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
    for (std::int64_t n : {power - 1, power, -power, 1 - power}) numbers.push_back(n);
  }
  for (std::int64_t n : numbers) {
    char digits[vornc::kMostDecimalChars];
    EXPECT_EQ(std::string(digits, vornc::WriteDecimal(digits, n)), std::to_string(n));
  }
}

}  // namespace
