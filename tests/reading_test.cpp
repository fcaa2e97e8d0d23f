// The reading rules: line ends, Ctrl-Z, the 255-character cut, and what a short line leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "driver/source_file.h"
#include "scanner/scanner.h"
#include "support/line_buffer.h"
#include "support/run_program.h"

namespace vornc {
namespace {

// Reads bytes by the reading rules and returns the lines stored in LineBuffer.
std::vector<std::string> ReadLines(const std::string& bytes) {
  std::vector<std::string> lines;
  // The positions hold the whole line buffer, so the cut at length drops what earlier lines left
  // behind this line's end.
  for (const reference::ReadLine& read : testing_support::ReadAllLines(bytes))
    lines.push_back(read.positions.substr(0, read.length));
  return lines;
}

struct ReadCase {
  // Becomes part of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

const std::string k255(255, 'a');

// CR LF is one line end, but LF CR is two, and in CR CR LF the first CR ends a line by itself and
// leaves an empty one. A Ctrl-Z ends the source even in the part of a line that the cut drops, so
// "next" is not read there. With 65535 characters ahead, the CR has offset 65535 and the LF 65536,
// on either side of a 64 KiB boundary; with 65534 the pair ends exactly at it. The NUL case passes
// its size of 7, since a plain literal would stop at the NUL.
std::vector<ReadCase> Cases() {
  return {
      {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone_cr", "one\rtwo\r", {"one", "two"}},
      {"lone_lf", "one\ntwo\n", {"one", "two"}},
      {"lf_cr_is_two_ends", "one\n\rtwo", {"one", "", "two"}},
      {"cr_cr_lf", "one\r\r\ntwo", {"one", "", "two"}},
      {"mixed_ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"ctrl_z_after_last_end", "one\r\ntwo\r\n\x1a", {"one", "two"}},
      {"ctrl_z_ends_everything", "one\r\n\x1atwo\r\n", {"one"}},
      {"ctrl_z_inside_line", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"line_of_300_cut", std::string(300, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"cut_rest_holds_ctrl_z",
       std::string(300, 'x') + "\x1a" + "\r\nnext",
       {std::string(255, 'x')}},
      {"line_of_255_whole", k255 + "\r\nnext", {k255, "next"}},
      {"line_of_255_then_lone_lf", k255 + "\nnext", {k255, "next"}},
      {"empty_file", "", {}},
      {"last_line_without_end", "one\r\ntwo", {"one", "two"}},
      {"empty_lines", "one\r\n\r\n\r\ntwo\r\n", {"one", "", "", "two"}},
      {"only_line_ends", "\r\n\n\r", {"", "", ""}},
      {"tab_and_nul_are_ordinary", std::string("a\tb\0c\r\n", 7), {std::string("a\tb\0c", 5)}},
      {"cr_lf_across_block_boundary",
       std::string(65535, ';') + "\r\nnext",
       {std::string(255, ';'), "next"}},
      {"line_end_exactly_at_block_end",
       std::string(65534, 'k') + "\r\n" + "x\r\n",
       {std::string(255, 'k'), "x"}},
  };
}

// GoogleTest finds this by argument type and shows the case by name instead of dumping the
// object's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadingTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingTest, ReadsLines) { EXPECT_EQ(ReadLines(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Table, ReadingTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ReadCase>& case_info) {
                           return case_info.param.name;
                         });

TEST(ReadingTest, ShortLineLeavesLongerLinesCharacters) {
  testing_support::TempDir dir;
  auto path = dir.Write("source", "abcdef\r\nxy\r\n");
  int fd = ::open(path.c_str(), O_RDONLY);
  static SourceFile source;
  source.Attach(fd, "source");
  ResetScanner();
  source.ReadLine();
  // Overwrites positions 1 and 2 alone, so "cdef" of the first line must still stand at 3 to 6.
  source.ReadLine();
  EXPECT_EQ(LineBuffer.length, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&LineBuffer.at[1]), 6), "xycdef");
  // Neither line reached position 7, and the 1 at position 256 lies behind the longest line a
  // source can give, 255 characters.
  EXPECT_EQ(LineBuffer.at[7], 0);
  EXPECT_EQ(LineBuffer.at[256], 1);
  EXPECT_TRUE(source.AtEnd());
  ::close(fd);
}

TEST(ReadingTest, ReadsFromAPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes = "one\r\ntwo\nthree";
  // Written in full before the reader starts, which works on one thread because so few bytes fit
  // in the pipe. The write end must then be closed, or the reader would wait for more instead of
  // finding the end.
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  static SourceFile source;
  source.Attach(fds[0], "pipe");
  ResetScanner();
  std::vector<std::string> lines;
  while (!source.AtEnd()) {
    source.ReadLine();
    lines.emplace_back(reinterpret_cast<const char*>(&LineBuffer.at[1]), LineBuffer.length);
  }
  ::close(fds[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace vornc
