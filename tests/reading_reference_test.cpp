// The reader against a plain reading of the rules, one character at a time, on random sources
// that cross many blocks: the same lines, and the same line buffer behind each line's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "driver/source_file.h"
#include "scanner/scanner.h"
#include "support/run_program.h"

namespace vornc {
namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kPositions = 256;  // position 0 and the 255 positions of a line

// The rules read character by character: a line is taken up to CR, LF, Ctrl-Z or the end, at
// most 255 characters; the rest up to and including CR (and one LF after it) or LF is passed.
// Each entry is the whole line buffer after the read, positions 1 to 255, and the length.
std::vector<std::pair<std::string, std::size_t>> ReadByTheRules(const std::string& bytes) {
  std::vector<std::pair<std::string, std::size_t>> reads;
  std::string buffer(kPositions, '\0');
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != kCtrlZ) {
    std::size_t length = 0;
    while (i < bytes.size() && bytes[i] != kCr && bytes[i] != kLf && bytes[i] != kCtrlZ && length < 255) {
      buffer[++length] = bytes[i++];
    }
    while (i < bytes.size() && bytes[i] != kCtrlZ) {
      const char c = bytes[i++];
      if (c == kLf) break;
      if (c == kCr) {
        if (i < bytes.size() && bytes[i] == kLf) ++i;
        break;
      }
    }
    reads.emplace_back(buffer.substr(1), length);
  }
  return reads;
}

std::vector<std::pair<std::string, std::size_t>> ReadWithSourceFile(const std::string& bytes) {
  testing_support::TempDir dir;
  auto path = dir.Write("source", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  static SourceFile source;
  source.Attach(fd, "source");
  ResetScanner();
  std::vector<std::pair<std::string, std::size_t>> reads;
  while (!source.AtEnd()) {
    source.ReadLine();
    reads.emplace_back(std::string(reinterpret_cast<const char*>(&LineBuffer.at[1]), 255),
                       static_cast<std::size_t>(LineBuffer.length));
  }
  ::close(fd);
  return reads;
}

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
    const auto expected = ReadByTheRules(bytes);
    const auto actual = ReadWithSourceFile(bytes);
    ASSERT_EQ(actual.size(), expected.size()) << "round " << round;
    for (std::size_t line = 0; line < expected.size(); ++line) {
      ASSERT_EQ(actual[line].second, expected[line].second) << "round " << round << ", line " << line + 1;
      ASSERT_EQ(actual[line].first, expected[line].first) << "round " << round << ", line " << line + 1;
    }
  }
}

}  // namespace
}  // namespace vornc
