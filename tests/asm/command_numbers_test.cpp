// Numbers on the command lines of vornasm and vornsim: the three spellings, the limit, what is refused.
#include <gtest/gtest.h>

#include <string_view>

#include "asm/command_numbers.h"

namespace {

struct NumberCase {
  std::string_view text;
  unsigned limit;
  bool read;
  unsigned value;
};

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
    {"$0000FFFF", 0xFFFF, true, 0xFFFF},   // eight digits still read
    {"$00000FFFF", 0xFFFF, false, 0},      // nine do not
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

TEST(CommandNumbers, ReadOrRefused) {
  for (const NumberCase& c : kCases) {
    unsigned value = 12345;
    EXPECT_EQ(mcasm::ReadCommandNumber(c.text, c.limit, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.read ? c.value : 12345u) << '"' << c.text << "\" leaves the value as it was when refused";
  }
}

}  // namespace
