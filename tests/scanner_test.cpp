// The line scanner: pieces, cursors and stop characters, including what a scan meets
// behind the end of a short line and at the guard positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/scanner.h"
#include "support/line_buffer.h"

namespace vornc {
namespace {

using testing_support::StoreLine;

// Checks ScanWord and ScanOperand against a table of stored lines. Each case resets the scanner,
// stores its earlier lines and then its own over them, and makes its scans in a row, comparing
// Token, Cursor and StopChar() after each. The line buffer and Cursor outlive a scan, so the order
// of the lines and of the scans decides the results.
enum class Scanner { kWord, kOperand };
// Real starts count from 1, so -1 cannot be mistaken for one.
constexpr int kFromCursor = -1;

struct Scan {
  Scanner scanner;
  int start;  // kFromCursor: go on from Cursor
  char delimiter;
  std::string token;
  // One past the stop character: "let" at positions 1 to 3 stops at the blank at 4 and leaves 5.
  int cursor;
  char stop;  // the character at Cursor - 1
};

struct ScanCase {
  std::string name;
  // Stored in this order before line; their characters remain wherever no later line covers them.
  std::vector<std::string> earlier_lines;
  std::string line;
  std::vector<Scan> scans;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Built by count, because a string made from the literal "\0" would be empty, and a piece can be
// one NUL.
const std::string kNul(1, '\0');
const std::string kOne(1, '\1');

// Leading blanks are skipped and the next character is taken untested, so "-5" is one operand and
// ";" can be a piece even when it is the delimiter. After that a word runs to its delimiter,
// keeping inner and trailing blanks, while an operand also stops at a blank, "+", "-" or ".". The
// line's end stops both, whatever character stands there.
std::vector<ScanCase> Cases() {
  const Scanner W = Scanner::kWord;
  const Scanner O = Scanner::kOperand;
  // A scan that starts behind the line's end takes a single character: after "defint counter;",
  // the line "var" scanned from 5 gives the "n" left there, stops at the "t" and leaves 7. Blanks
  // are skipped past the end too, so 255 of them lead to the 1 at position 256, which becomes the
  // piece; the 0 at 257 stops it and Cursor is 258.
  return {
      {"let_sum",
       {},
       "let a=b+c;",
       {{W, 1, ' ', "let", 5, ' '},
        {W, kFromCursor, '=', "a", 7, '='},
        {O, kFromCursor, ';', "b", 9, '+'},
        {W, kFromCursor, ';', "c", 11, ';'}}},
      {"let_difference",
       {},
       "let total=count-01;",
       {{W, 5, '=', "total", 11, '='},
        {O, kFromCursor, ';', "count", 17, '-'},
        {W, kFromCursor, ';', "01", 20, ';'}}},
      {"blank_before_equals_kept",
       {},
       "let x = 5;",
       {{W, 5, '=', "x ", 8, '='}, {O, kFromCursor, ';', "5", 11, ';'}}},
      {"blank_ends_operand",
       {},
       "let a=b + c;",
       {{O, 7, ';', "b", 9, ' '}, {W, kFromCursor, ';', "+ c", 13, ';'}}},
      {"blank_before_semicolon_kept", {}, "defint count ;", {{W, 8, ';', "count ", 15, ';'}}},
      {"word_runs_to_line_end", {}, "goto loop", {{W, 6, ';', "loop", 11, '\0'}}},
      {"condition",
       {},
       "if a.<.b goto x;",
       {{W, 4, '.', "a", 6, '.'},
        {W, kFromCursor, '.', "<", 8, '.'},
        {W, kFromCursor, ' ', "b", 10, ' '},
        {W, kFromCursor, ' ', "goto", 15, ' '},
        {W, kFromCursor, ';', "x", 17, ';'}}},
      {"empty_first_line", {}, "", {{W, 1, ' ', kNul, 3, '\0'}}},
      {"empty_line_sees_leftovers", {"print x;"}, "", {{W, 1, ' ', "p", 3, 'r'}}},
      {"three_blanks", {}, "   ", {{W, 1, ' ', kNul, 6, '\0'}}},
      {"all_blanks_reach_guard", {}, Repeat(' ', 255), {{W, 1, ' ', kOne, 258, '\0'}}},
      {"var_alone", {}, "var", {{W, 5, ';', kNul, 7, '\0'}}},
      {"var_alone_after_longer_line", {"defint counter;"}, "var", {{W, 5, ';', "n", 7, 't'}}},
      {"delimiter_taken_first", {}, "var ;", {{W, 5, ';', ";", 7, '\0'}}},
      {"goto_after_long_line", {Repeat('x', 200)}, "goto", {{W, 6, ';', "x", 8, 'x'}}},
      {"tab_is_no_blank", {}, "\tlet a=1;", {{W, 1, ' ', "\tlet", 6, ' '}}},
      {"operand_first_char_untested", {}, "let a=-5;", {{O, 7, ';', "-5", 10, ';'}}},
      {"operand_hex", {}, "let a=$1F;", {{O, 7, ';', "$1F", 11, ';'}}},
      {"operand_stops_at_dot", {}, "let a=b.c;", {{O, 7, ';', "b", 9, '.'}}},
      {"operand_high_codes",
       {},
       "let a=b\x80\xff"
       "c;",
       {{O, 7, ';',
         "b\x80\xff"
         "c",
         12, ';'}}},
      {"word_high_codes_and_controls", {}, "x \x01\xfe;", {{W, 2, ';', "\x01\xfe", 6, ';'}}},
      {"quote_gives_no_protection", {}, "print \"a;b\";", {{W, 7, ';', "\"a", 10, ';'}}},
      {"missing_semicolon_stop_is_nul", {}, "let a=b", {{O, 7, ';', "b", 9, '\0'}}},
      {"missing_semicolon_stop_is_leftover", {"let a=b;"}, "let a=b", {{O, 7, ';', "b", 9, ';'}}},
      {"longest_name", {}, "var " + Repeat('n', 251), {{W, 5, ';', Repeat('n', 251), 257, '\1'}}},
      {"blanks_to_guard_in_operand",
       {},
       "let a=" + Repeat(' ', 249),
       {{O, 7, ';', kOne, 258, '\0'}}},
      {"scan_from_guard_257", {}, "x", {{W, 257, ';', kNul, 259, '\0'}}},
      {"scan_from_258_and_beyond",
       {},
       "x",
       {{W, 258, ';', kNul, 260, '\0'}, {O, kFromCursor, ';', kNul, 262, '\0'}}},
      {"piece_to_position_255",
       {},
       "var " + Repeat('a', 251),
       {{W, 5, ';', Repeat('a', 251), 257, '\1'},
        {W, kFromCursor, ';', kNul, 259, '\0'},
        {W, kFromCursor, ';', kNul, 261, '\0'}}},
      {"leftover_blanks_reach_unused_position",
       {Repeat(' ', 254)},
       "goto",
       {{W, 6, ';', kNul, 257, '\1'}, {W, kFromCursor, ';', kNul, 259, '\0'}}},
      {"leftover_blanks_reach_guard",
       {Repeat(' ', 255)},
       "goto",
       {{W, 6, ';', kOne, 258, '\0'}, {W, kFromCursor, ';', kNul, 260, '\0'}}},
  };
}

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScannerTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTest, ScansAsExpected) {
  const ScanCase& c = GetParam();
  // Without this, characters left by another case would show up behind this one's short lines.
  ResetScanner();
  for (const std::string& earlier : c.earlier_lines) StoreLine(earlier);
  StoreLine(c.line);
  for (std::size_t i = 0; i < c.scans.size(); ++i) {
    const Scan& scan = c.scans[i];
    int start = scan.start == kFromCursor ? Cursor : scan.start;
    if (scan.scanner == Scanner::kWord) {
      ScanWord(start, scan.delimiter);
    } else {
      ScanOperand(start, scan.delimiter);
    }
    SCOPED_TRACE("scan " + std::to_string(i + 1));
    EXPECT_EQ(std::string(Token), scan.token);
    EXPECT_EQ(Cursor, scan.cursor);
    // Codes above 127 are negative where char is signed, so the cast brings the expected character
    // into the range 0 to 255.
    EXPECT_EQ(StopChar(), static_cast<unsigned char>(scan.stop));
  }
  // Positions 256 and 257 must keep their values through full lines of 255 characters and scans
  // that run over them, since later scans stop there.
  EXPECT_EQ(LineBuffer.at[256], 1);
  EXPECT_EQ(LineBuffer.at[257], 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ScanCase>& case_info) {
                           return case_info.param.name;
                         });

}  // namespace
}  // namespace vornc
