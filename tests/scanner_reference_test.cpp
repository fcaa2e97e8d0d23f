// The scanners against their plain reading, one position at a time (reference::Scan), on random
// lines stored over what earlier lines left, from random starts, with every delimiter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <random>
#include <string>

#include "driver/source_file.h"
#include "reference/plain_rules.h"
#include "scanner/scanner.h"
#include "support/line_buffer.h"
#include "support/run_program.h"

namespace vornc {
namespace {

using reference::CharAt;
using testing_support::StoreLine;

// Makes that many scans in a row from start, each with a random delimiter and scanner, and checks
// each against the rules: the piece, Cursor and the character that stopped it.
void ExpectScansByTheRules(std::mt19937& random, int start, int scans, int line_number) {
  const std::string delimiters = " ;.=";
  for (int scan = 0; scan < scans; ++scan) {
    const char delimiter = delimiters[random() % delimiters.size()];
    const bool operand = random() % 2 == 0;
    const reference::ScannedPiece expected = reference::Scan(start, delimiter, operand);
    if (operand) {
      ScanOperand(start, delimiter);
    } else {
      ScanWord(start, delimiter);
    }
    ASSERT_EQ(std::string(Token), expected.token) << "line " << line_number << " start " << start;
    ASSERT_EQ(Cursor, expected.cursor) << "line " << line_number << " start " << start;
    ASSERT_EQ(StopChar(), CharAt(Cursor - 1)) << "line " << line_number;
    start = Cursor;
  }
}

TEST(ScannerReferenceTest, RandomScansAgreeWithTheRules) {
  const std::string alphabet = "  ab01;.=+-:\"\t/\x01\x7f\x80\xff";
  std::mt19937 random(2024);
  ResetScanner();
  for (int line_number = 0; line_number < 20'000; ++line_number) {
    const std::size_t length = random() % 8 == 0 ? 240 + random() % 16 : random() % 40;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    StoreLine(line);
    int start = 1 + static_cast<int>(random() % (length + 4));
    if (random() % 16 == 0) start = 250 + static_cast<int>(random() % 12);
    ExpectScansByTheRules(random, start, 6, line_number);
    if (HasFatalFailure()) return;
  }
}

// Lines read by the source reader, which lets the scans read a usual line where it holds it:
// every scan, from inside the line or behind it (over what earlier lines left), must agree
// with the rules read from the line buffer.
TEST(ScannerReferenceTest, ScansOfReadLinesAgreeWithTheRules) {
  const std::string alphabet = "   ab01;.=+-:\"/\x7f\x80\xff";
  std::mt19937 random(77);
  std::string source;
  for (int line = 0; line < 30'000; ++line) {
    const std::size_t length = random() % 16 == 0 ? 40 + random() % 230 : random() % 40;
    for (std::size_t i = 0; i < length; ++i) source += alphabet[random() % alphabet.size()];
    source += random() % 8 == 0 ? "\n" : "\r\n";
  }
  testing_support::TempDir dir;
  const std::string path = dir.Write("source", source);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  static SourceFile reader;
  reader.Attach(fd, "source");
  ResetScanner();
  int line_number = 0;
  while (!reader.AtEnd()) {
    reader.ReadLine();
    ++line_number;
    int start = 1 + static_cast<int>(random() % (static_cast<unsigned>(LineBuffer.length) + 8));
    ExpectScansByTheRules(random, start, 5, line_number);
    if (HasFatalFailure()) return;
  }
  reader.Detach();
  ::close(fd);
  EXPECT_EQ(line_number, 30'000);
}

}  // namespace
}  // namespace vornc
