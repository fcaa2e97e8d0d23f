// The reader against the plain reading of the rules, one character at a time
// (reference::ReadLines), on random sources that cross many blocks: the same lines, and the same
// line buffer behind each line's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "driver/source_file.h"
#include "reference/plain_rules.h"
#include "support/line_buffer.h"

namespace vornc {
namespace {

constexpr char kCtrlZ = 26;

// Random lines of every length up to past the cut, ended by every kind of line end, with
// TABs and other control codes, codes above 127 and, in some sources, a Ctrl-Z.
std::string RandomSource(std::mt19937& random, std::size_t size, bool with_ctrl_z) {
  const std::string ordinary = "abc xyz;=+-.0\t\x01\x1b\x19\x7f\x80\xff";
  std::string bytes;
  while (bytes.size() < size) {
    const std::size_t length = random() % 4 == 0 ? random() % 400 : random() % 30;
    for (std::size_t k = 0; k < length; ++k) bytes += ordinary[random() % ordinary.size()];
    switch (random() % 6) {
      case 0:
        bytes += "\r";
        break;
      case 1:
        bytes += "\n";
        break;
      case 2:
        bytes += "\r\r\n";
        break;
      default:
        bytes += "\r\n";
        break;
    }
  }
  if (with_ctrl_z) bytes.insert(bytes.size() - random() % 1000, 1, kCtrlZ);
  return bytes;
}

TEST(ReadingReferenceTest, RandomSourcesReadAsTheRulesSay) {
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    const std::string bytes = RandomSource(random, 150'000 + random() % 100'000, round % 3 == 0);
    const auto expected = reference::ReadLines(bytes);
    const auto actual = testing_support::ReadAllLines(bytes);
    ASSERT_EQ(actual.size(), expected.size()) << "round " << round;
    for (std::size_t line = 0; line < expected.size(); ++line) {
      ASSERT_EQ(actual[line].length, expected[line].length)
          << "round " << round << ", line " << line + 1;
      ASSERT_EQ(actual[line].positions, expected[line].positions)
          << "round " << round << ", line " << line + 1;
    }
  }
}

}  // namespace
}  // namespace vornc
