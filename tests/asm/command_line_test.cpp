// The command lines of vornasm and vornsim: numbers in their three spellings, the limit and what
// is refused; option values given apart or after "=".
#include <gtest/gtest.h>

#include <string_view>

#include "asm/command_line.h"

namespace {

// One row of the table: text is read under limit. The value counts only when read is true; the 0
// in a refused row is a filler, because the test then expects its own starting number back.
struct NumberCase {
  std::string_view text;
  unsigned limit;
  bool read;
  unsigned value;
};

// Several rows stand in pairs around an edge: 255 and 256 against 0xFF, $FFFF and $10000 against
// 0xFFFF. The limit itself is accepted and the next number is refused.
constexpr NumberCase kCases[] = {
    {"0", 0xFFFF, true, 0},
    {"255", 0xFF, true, 255},
    {"256", 0xFF, false, 0},
    {"$FF", 0xFF, true, 255},
    {"$ff", 0xFF, true, 255},
    {"0x1F", 0xFFFF, true, 31},
    {"0X1f", 0xFFFF, true, 31},
    {"$FFFF", 0xFFFF, true, 0xFFFF},
    {"$10000", 0xFFFF, false, 0},
    {"$0000FFFF", 0xFFFF, true, 0xFFFF},  // eight digits still read
    {"$00000FFFF", 0xFFFF, false, 0},     // nine do not
    {"99999999", 100000, false, 0},
    {"100000", 100000, true, 100000},
    {"", 0xFFFF, false, 0},
    {"$", 0xFFFF, false, 0},
    {"0x", 0xFFFF, false, 0},
    {"1F", 0xFFFF, false, 0},  // hexadecimal digits need their "$" or "0x"
    {"$G0", 0xFFFF, false, 0},
    {"-1", 0xFFFF, false, 0},
    {" 1", 0xFFFF, false, 0},
    {"%101", 0xFFFF, false, 0},
};

TEST(CommandLine, NumbersReadOrRefused) {
  for (const NumberCase& c : kCases) {
    // No row has 12345 as its value, so a result that was never written cannot pass for one that
    // was read.
    unsigned value = 12345;
    EXPECT_EQ(mcasm::ReadCommandNumber(c.text, c.limit, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.value : 12345u)
        << '"' << c.text << "\" leaves the value as it was when refused";
  }
}

TEST(CommandLine, OptionValueApartOrAfterTheEqualsSign) {
  const char* const argv[] = {"vornsim", "--org", "$200", "--org=$300", "--org=", "--org"};
  const int argc = 6;
  int i = 1;
  std::string_view value;
  ASSERT_TRUE(mcasm::OptionValue(argc, argv, i, "--org", value));
  EXPECT_EQ(value, "$200");
  EXPECT_EQ(i, 2) << "steps over the value";
  // The value sits inside argument 3 itself, "--org=$300", so i must stay there; only a value
  // given apart moves it, as from 1 to 2 above.
  i = 3;
  ASSERT_TRUE(mcasm::OptionValue(argc, argv, i, "--org", value));
  EXPECT_EQ(value, "$300");
  EXPECT_EQ(i, 3);
  i = 4;
  ASSERT_TRUE(mcasm::OptionValue(argc, argv, i, "--org", value));
  EXPECT_EQ(value, "") << "an empty value after '=' is the caller's to refuse";
  i = 5;
  EXPECT_FALSE(mcasm::OptionValue(argc, argv, i, "--org", value))
      << "nothing follows the last option";
}

}  // namespace
