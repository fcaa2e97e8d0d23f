// The assembler in process: line reading, encodings, labels and every kind of assembly error.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/macros.h"
#include "asm/source_lines.h"

namespace {

using mcasm::AsmError;
using mcasm::Image;

// The image keeps an entry per address in several tables, so it lives on the heap and returning an
// Assembled moves only a pointer to it.
struct Assembled {
  std::unique_ptr<Image> image = std::make_unique<Image>();
  AsmError error;
  bool ok = false;
};

// The views borrow the characters of texts, which needs to live only until Assemble returns. Many
// callers pass a temporary vector that is gone by the time they look at the result, so nothing
// read from the result afterwards may point back into the source lines.
Assembled AssembleLines(const std::vector<std::string>& texts) {
  std::vector<std::string_view> lines(texts.begin(), texts.end());
  Assembled result;
  result.ok = mcasm::Assemble(lines, *result.image, result.error);
  return result;
}

// Copies from start up to, but not including, end. As start is the start address, bytes that lie
// before a label named by the end directive would be left out; the tests that use this helper give
// the end directive no operand. A program without bytes yields an empty vector.
std::vector<std::uint8_t> Bytes(const Image& image) {
  return {image.memory.begin() + image.start, image.memory.begin() + image.end};
}

// A CR is dropped only when an LF follows it directly. An LF closes a line rather than opening
// another, so "a\r\n" is one line, while the second LF of "a\rb\n\n" closes an empty one. Last
// text without an LF still counts as a line, and an empty text has none.
TEST(AssemblerTest, LinesEndWithLfOrCrLf) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(mcasm::SplitLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(mcasm::SplitLines("a\r\n"), (Lines{"a"}));
  EXPECT_EQ(mcasm::SplitLines("a\rb\n\n"), (Lines{"a\rb", ""})) << "a lone CR is part of its line";
  EXPECT_EQ(mcasm::SplitLines(""), Lines{});
}

// One line, followed by the end directive, and the bytes it assembles to at $0100.
struct EncodingCase {
  // A std::string and not a C string, since one case has a zero byte inside its apostrophes.
  std::string line;
  std::vector<std::uint8_t> bytes;
};

const EncodingCase kEncodingCases[] = {
    // Numbers: decimal with meaningless leading zeros, $ for hexadecimal, sums and differences.
    {"\tldx\t#010", {0xCE, 0x00, 0x0A}},
    {"\tldx\t#01+02", {0xCE, 0x00, 0x03}},
    {"\tldx\t#0-05", {0xCE, 0xFF, 0xFB}},
    {"\tldx\t#065535", {0xCE, 0xFF, 0xFF}},
    {"\tldx\t#$beef", {0xCE, 0xBE, 0xEF}},
    {"\tldaa\t#0-05", {0x86, 0xFB}},
    {"\tldaa\t#0255", {0x86, 0xFF}},
    {"\tcmpa\t#065", {0x81, 0x41}},
    {"\tcpx\t#0", {0x8C, 0x00, 0x00}},
    // Direct for an address below $100, extended otherwise; jsr and jmp are always extended.
    {"\tstx\t$80", {0xDF, 0x80}},
    {"\tldx\t$0080", {0xDE, 0x80}},
    {"\tldaa\t$81", {0x96, 0x81}},
    {"\tadda\t$83", {0x9B, 0x83}},
    {"\tsbca\t$82", {0x92, 0x82}},
    {"\tldaa\t$100", {0xB6, 0x01, 0x00}},
    {"\tstaa\t$1234", {0xB7, 0x12, 0x34}},
    {"\tjsr\t$80", {0xBD, 0x00, 0x80}},
    {"\tjmp\t$80", {0x7E, 0x00, 0x80}},
    {"\trts", {0x39}},
    {"\tint\t$23", {0x3F, 0x23}},
    {"\tint\t$38", {0x3F, 0x38}},
    // Data: texts copy their bytes, '' is one apostrophe; numbers and lists.
    {"\tdb\t'say ''hi''',0", {'s', 'a', 'y', ' ', '\'', 'h', 'i', '\'', 0}},
    {"\tdb\t'',0", {0}},
    {"\tdb\t''''", {'\''}},
    {"\tdb\t'a,b'", {'a', ',', 'b'}},
    {"\tdb\t'tab\there'", {'t', 'a', 'b', '\t', 'h', 'e', 'r', 'e'}},
    {std::string("\tdb\t'\xE9", 6) + std::string("\0'", 2), {0xE9, 0x00}},
    {"\tdb\t1,$ff,0-1", {0x01, 0xFF, 0xFF}},
    {"\tdw\t0,$1234,0-2", {0x00, 0x00, 0x12, 0x34, 0xFF, 0xFE}},
    {"count\tdw\t0", {0x00, 0x00}},
    {"", {}},
    // Hand-written code: every mode, worked from the programming reference.
    {"\tLDX\t#01", {0xCE, 0x00, 0x01}},
    {"\tclra", {0x4F}},
    {"\tNegB", {0x50}},
    {"\tdaa", {0x19}},
    {"\tswi", {0x3F}},
    {"\tldaa\t5,x", {0xA6, 0x05}},
    {"\tldaa\t,X", {0xA6, 0x00}},
    {"\tstab\t$10,x", {0xE7, 0x10}},
    {"\tsts\t255,x", {0xAF, 0xFF}},
    {"\tclr\t$80", {0x7F, 0x00, 0x80}},
    {"\tjmp\t,x", {0x6E, 0x00}},
    {"\tjsr\t2,x", {0xAD, 0x02}},
    {"\tldaa\t>$80", {0xB6, 0x00, 0x80}},
    {"\tldaa\t<$0080", {0x96, 0x80}},
    {"\tlds\t#$1234", {0x8E, 0x12, 0x34}},
    {"\tbitb\t#$0F", {0xC5, 0x0F}},
    {"\tbsr\t*", {0x8D, 0xFE}},
    {"\tbra\t*+2", {0x20, 0x00}},
    // Constants and operators.
    {"\tldaa\t#%1010", {0x86, 0x0A}},
    {"\tldaa\t#'A", {0x86, 0x41}},
    {"\tldaa\t#'A'", {0x86, 0x41}},
    {"\tldx\t#hi($1234)", {0xCE, 0x00, 0x12}},
    {"\tldx\t#lo($1234)+1", {0xCE, 0x00, 0x35}},
    {"\tldx\t#(2+3)*4", {0xCE, 0x00, 0x14}},
    {"\tldx\t#2*3+4", {0xCE, 0x00, 0x0A}},
    {"\tldx\t#-5", {0xCE, 0xFF, 0xFB}},
    {"\tldx\t#--5", {0xCE, 0x00, 0x05}},
    {"\tldx\t#7/2", {0xCE, 0x00, 0x03}},
    {"\tldx\t#-7/2", {0xCE, 0xFF, 0xFD}},
    {"\tldx\t#12/2/3", {0xCE, 0x00, 0x02}},
    {"\tldx\t#*", {0xCE, 0x01, 0x00}},
    {"\tfcb\t1,'ab',-1", {0x01, 'a', 'b', 0xFF}},
    {"\tfdb\t$1234,*", {0x12, 0x34, 0x01, 0x00}},
    {"\tfcc\t/a,b/", {'a', ',', 'b'}},
    {"\tfcc\t\"it's\"", {'i', 't', '\'', 's'}},
    // Layouts: blanks or TABs between the fields, a label on an instruction, comments.
    {"loop decb", {0x5A}},
    {"loop\tdecb", {0x5A}},
    {"lab   ldaa  #1   ; the comment", {0x86, 0x01}},
    {"  nop", {0x01}},
    {"\tnop\t; a comment", {0x01}},
    {"\tnop ;a comment", {0x01}},
    {"\tldaa #2", {0x86, 0x02}},
    {"\t\tnop", {0x01}},
    {"\tldaa\t#';' ; the ; in apostrophes is a character", {0x86, ';'}},
    {"\tfcb\t'a ;b' ; and in a text", {'a', ' ', ';', 'b'}},
    {"* a comment line", {}},
    {"; a comment line", {}},
    {"*\tnop\tis a comment too", {}},
    {" \t ", {}},
    // The Motorola conventions. The free comment field: after the operand, or after a
    // mnemonic that takes none, the rest of the line is a comment, with or without ";".
    {"\tLDAA\t#3\tLOAD", {0x86, 0x03}},
    {" LDAA #3 LOAD THE COUNT", {0x86, 0x03}},
    {"\tnop\t1", {0x01}},
    {"\trts\t0", {0x39}},
    {" CLRA CLEAR IT", {0x4F}},
    {" LDAA #'  THE BLANK", {0x86, 0x20}},
    {" FCC /A B/ TEXT", {'A', ' ', 'B'}},
    {"\tFCC\t/A B/\tTEXT", {'A', ' ', 'B'}},
    {" FCC 4,AB CD", {'A', 'B', ' ', 'C'}},
    {" ASC \"HI\"", {'H', 'I'}},
    // Lists with blanks after their commas, texts in double quotes, character constants.
    {" FCB 1, 2, 3 THREE", {0x01, 0x02, 0x03}},
    {" FDB $1234, 5", {0x12, 0x34, 0x00, 0x05}},
    {" FCB 'X'-$40", {0x18}},
    {" FCB 'A'+1,'B'", {0x42, 'B'}},
    {" FCB \"AB\",0", {'A', 'B', 0x00}},
    {" DB \"it's\"", {'i', 't', '\'', 's'}},
    // Storage that is written: zeros, or a fill.
    {" BSZ 3", {0, 0, 0}},
    {" ZMB 2", {0, 0}},
    {" DS 3,$FF", {0xFF, 0xFF, 0xFF}},
    {" RMB 2, 7", {0x07, 0x07}},
    // Numbers in every base, "." for the location counter, and the operators by precedence.
    {" LDAA #@17", {0x86, 0x0F}},
    {" LDAA #1FH", {0x86, 0x1F}},
    {" LDAA #0x1F", {0x86, 0x1F}},
    {" LDX #.", {0xCE, 0x01, 0x00}},
    {" LDX #$F0F0&$0FF0", {0xCE, 0x00, 0xF0}},
    {" LDX #$F000|$000F", {0xCE, 0xF0, 0x0F}},
    {" LDX #$F000!1", {0xCE, 0xF0, 0x01}},
    {" LDX #$FF^$0F", {0xCE, 0x00, 0xF0}},
    {" LDX #1<<8", {0xCE, 0x01, 0x00}},
    {" LDX #$1234>>4", {0xCE, 0x01, 0x23}},
    {" LDX #~0", {0xCE, 0xFF, 0xFF}},
    {" LDX #~$00FF&$F0F0", {0xCE, 0xF0, 0x00}},
    {" LDAA #<$1234", {0x86, 0x34}},
    {" LDAA #>$1234", {0x86, 0x12}},
    {" FCB >$1234,<$1234", {0x12, 0x34}},
    {" LDX #1+2<<1", {0xCE, 0x00, 0x06}},
    {" LDX #1|2&3", {0xCE, 0x00, 0x03}},
    {" LDX #6^3|8", {0xCE, 0x00, 0x0D}},
    {" LDX #2*3<<1", {0xCE, 0x00, 0x0C}},
    // The reference's synonyms, the two-field form, X alone for 0,X.
    {" BHS *", {0x24, 0xFE}},
    {" BLO *", {0x25, 0xFE}},
    {" LSLA", {0x48}},
    {" lslb", {0x58}},
    {" LSL 0,X", {0x68, 0x00}},
    {" LDA A #3", {0x86, 0x03}},
    {" STA B $80", {0xD7, 0x80}},
    {" CLR A", {0x4F}},
    {" PSH B", {0x37}},
    {" LDAA X", {0xA6, 0x00}},
    {" JMP X", {0x6E, 0x00}},
    // Labels that end in ":", in column 1 or not; a mnemonic in column 1.
    {"LOOP: NOP", {0x01}},
    {"  LOOP: NOP", {0x01}},
    {"\tLOOP:\tNOP", {0x01}},
    {"NOP", {0x01}},
    {"LDAA #1 IN COLUMN 1", {0x86, 0x01}},
    // Directives for a printed listing, which assemble nothing.
    {"\tNAM\tMY PROGRAM", {}},
    {" TTL A TITLE, WITH BLANKS", {}},
    {" PAGE", {}},
    {" SPC 2", {}},
    {" OPT L,S", {}},
    {" LIST", {}},
    {" NOLIST", {}},
};

// The end directive is added here because a program without one is an error. The rows are
// independent of each other: each gets a fresh image, and a label defined in one, such as loop,
// can be defined again in the next.
TEST(AssemblerTest, EncodesEachLineForm) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.line);
    Assembled result = AssembleLines({c.line, "\tend"});
    // A row that does not assemble ends the whole test, so later rows go unchecked until it is
    // mended; wrong bytes are only recorded and the loop goes on.
    ASSERT_TRUE(result.ok) << result.error.message;
    EXPECT_EQ(Bytes(*result.image), c.bytes);
  }
}

TEST(AssemblerTest, LabelsAndTheirAddresses) {
  Assembled result = AssembleLines({
      "\tjmp\tstartup",   // $0100
      "\tdb\t'AB'",       // $0103
      "startup",          // $0105
      "\tldx\tdata",      // $0105: a forward reference
      "\tbne\tLloop",     // $0108: forward branch
      "Lloop ",           // $010A: the blank is no part of the label
      "\tbra\tLloop",     // $010A: to itself
      "\tldx\t#data+01",  // $010C
      "\tjsr\tLloop",     // $010F
      "Loop",             // $0112: case counts, so this is another label
      "\tjmp\tLoop",      // $0112
      "data\tdw\t$0102",  // $0115
      "\tend",
      "\tnot an instruction: lines after the end directive are not read",
  });
  ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message;
  EXPECT_EQ(Bytes(*result.image),
            (std::vector<std::uint8_t>{0x7E, 0x01, 0x05, 'A',  'B',  0xFE, 0x01, 0x15,
                                       0x26, 0x00, 0x20, 0xFE, 0xCE, 0x01, 0x16, 0xBD,
                                       0x01, 0x0A, 0x7E, 0x01, 0x12, 0x01, 0x02}));
  const Image& image = *result.image;
  EXPECT_TRUE(image.instruction_start[0x0100]);
  EXPECT_FALSE(image.instruction_start[0x0101]);
  EXPECT_FALSE(image.instruction_start[0x0103]) << "data is no instruction";
  EXPECT_TRUE(image.instruction_start[0x0105]);
  EXPECT_FALSE(image.instruction_start[0x0115]);
  EXPECT_EQ(image.line_of_address[0x0104], 2);
  EXPECT_EQ(image.line_of_address[0x0116], 12);
}

TEST(AssemblerTest, BranchesReachMinus128ToPlus127) {
  // A branch at $0100 reaches $0102 + 127 = $0181 but not $0182; backward, $0102 - 128.
  std::vector<std::string> reach = {"\tbra\tthere"};
  for (int i = 0; i < 127; ++i) reach.push_back("\tdb\t0");
  reach.push_back("there");
  reach.push_back("\tend");
  EXPECT_TRUE(AssembleLines(reach).ok);
  reach.insert(reach.begin() + 1, "\tdb\t0");
  Assembled too_far = AssembleLines(reach);
  EXPECT_FALSE(too_far.ok);
  EXPECT_EQ(too_far.error.line, 1);
  EXPECT_EQ(too_far.error.message,
            "the target is 128 bytes away, beyond a branch offset (-128 to 127 bytes)");

  std::vector<std::string> back = {"here"};
  for (int i = 0; i < 126; ++i) back.push_back("\tdb\t0");
  back.push_back("\tbra\there");
  back.push_back("\tend");
  Assembled reaches_back = AssembleLines(back);
  ASSERT_TRUE(reaches_back.ok) << reaches_back.error.message;
  EXPECT_EQ(reaches_back.image->memory[0x0100 + 127], 0x80);
  back.insert(back.begin() + 1, "\tdb\t0");
  EXPECT_FALSE(AssembleLines(back).ok);
}

// A program that cannot be assembled, the line of its first error and the message.
struct ErrorCase {
  std::vector<std::string> lines;
  // Lines count from 1; 0 is used when the program has no line at all.
  int line;
  std::string message;
};

const ErrorCase kErrorCases[] = {
    {{"\tfoo\t1", "\tend"}, 1, "unknown mnemonic \"foo\""},
    {{"\tjmp\tLt", "\tend"}, 1, "undefined label \"Lt\""},
    {{"\tldx\t#S9+01", "\tend"}, 1, "undefined label \"S9\""},
    {{"a", "\trts", "a", "\tend"}, 3, "the label \"a\" is defined twice (first at line 1)"},
    {{"a", "a\tdw\t0", "\tend"}, 2, "the label \"a\" is defined twice (first at line 1)"},
    {{"x \tdw\t0", "\tend"}, 1, "\"x \" is not a valid label name"},
    {{"05\tdw\t0", "\tend"}, 1, "\"05\" is not a valid label name"},
    {{"Lmy loop ", "\tend"}, 1, "\"Lmy loop\" is not a valid label name"},
    {{"\tldx\t#1x", "\tend"}, 1, "cannot read the operand \"#1x\""},
    {{"\tldx\t#", "\tend"}, 1, "cannot read the operand \"#\""},
    {{"\tjmp\tLloop ", "Lloop", "\tend"}, 1, "cannot read the operand \"Lloop \""},
    {{"\tldx\tmy var", "\tend"}, 1, "cannot read the operand \"my var\""},
    {{"\tldx\t#01+", "\tend"}, 1, "cannot read the operand \"#01+\""},
    {{"\tdb\t'it's',0", "\tend"}, 1, "cannot read the operand \"'it's',0\""},
    {{"\tdb\t'HI' ,0", "\tend"}, 1, "cannot read the operand \"'HI' ,0\""},
    {{"\tdb\t1,", "\tend"}, 1, "cannot read the operand \"1,\""},
    {{"\tdb\t'abc", "\tend"}, 1, "the text is not closed"},
    {{"\tdb\t'abc'',0", "\tend"}, 1, "the text is not closed"},
    {{"\tldaa\t#0256", "\tend"}, 1, "the value 256 does not fit in a byte (-128 to 255)"},
    {{"\tldaa\t#0-0129", "\tend"}, 1, "the value -129 does not fit in a byte (-128 to 255)"},
    {{"\tldx\t#065536", "\tend"}, 1, "the value 65536 does not fit in a word (-32768 to 65535)"},
    {{"\tdw\t0-032769", "\tend"}, 1, "the value -32769 does not fit in a word (-32768 to 65535)"},
    {{"\tdb\t0300", "\tend"}, 1, "the value 300 does not fit in a byte (-128 to 255)"},
    {{"\tldx\t$10000", "\tend"}, 1, "the value 65536 does not fit in an address ($0000 to $FFFF)"},
    {{"\tldx\t0-01", "\tend"}, 1, "the value -1 does not fit in an address ($0000 to $FFFF)"},
    {{"\tint\t$100", "\tend"}, 1, "the value 256 does not fit in a service number ($00 to $FF)"},
    {{"\tldx\t#099999999999", "\tend"}, 1, "the number \"099999999999\" is too large"},
    {{"\tstaa\t#01", "\tend"}, 1, "staa has no immediate mode"},
    {{"\tjmp\t#S1", "S1", "\tend"}, 1, "jmp has no immediate mode"},
    {{"\tbne\t#S1", "S1", "\tend"}, 1, "bne has no immediate mode"},
    {{"\tint\t#$23", "\tend"}, 1, "int has no immediate mode"},
    {{"\tldx", "\tend"}, 1, "ldx needs an operand"},
    {{"\tdb", "\tend"}, 1, "db needs an operand"},
    {{"\tend\tstartup"}, 1, "undefined label \"startup\""},
    {{"\t\t#01", "\tend"}, 1, "a TAB with no mnemonic after it"},
    {{"\tldx\t", "\tend"}, 1, "a TAB with no operand after it"},
    {{"\tldaa\t<$100", "\tend"}, 1, "the value 256 does not fit in a direct address ($00 to $FF)"},
    {{"\tclr\t<$80", "\tend"}, 1, "clr has no direct mode"},
    {{"\tbra\t0,x", "\tend"}, 1, "bra has no indexed mode"},
    {{"\tldaa\t256,x", "\tend"}, 1, "the value 256 does not fit in an index offset (0 to 255)"},
    {{"\tequ\t5", "\tend"}, 1, "equ needs a label to define"},
    {{"x\tequ", "\tend"}, 1, "equ needs an operand"},
    {{"x\tequ\t1", "x\tequ\t2", "\tend"}, 2, "the label \"x\" is defined twice (first at line 1)"},
    {{"\torg\tlater", "later", "\tend"},
     1,
     "the operand of org uses a label that is defined only further down"},
    {{"\trmb\t$10001", "\tend"},
     1,
     "the value 65537 does not fit in a count of bytes (0 to 65536)"},
    {{"\tldx\t#1/0", "\tend"}, 1, "division by zero in \"#1/0\""},
    // A settled line whose second byte, not its first, lands on another line's: its bytes from
    // the second on were put from the line's start, one too few, and nothing was reported.
    {{"\torg\t$0501", "\tint\t$38", "\torg\t$0500", "\tint\t$38", "\tend"},
     4,
     "$0501 already holds a byte from line 2"},
    {{"\tldx\t#(1", "\tend"}, 1, "cannot read the operand \"#(1\""},
    // The reader recursed once for each parenthesis: a long enough run of them ended the stack.
    {{"\tldx\t#" + std::string(65, '(') + "1" + std::string(65, ')'), "\tend"},
     1,
     "the operand nests parentheses more than 64 deep"},
    {{"\tldaa\t#hi(" + std::string(64, '(') + "1" + std::string(65, ')'), "\tend"},
     1,
     "the operand nests parentheses more than 64 deep"},
    {{"\tldx\t# 1", "\tend"}, 1, "cannot read the operand \"# 1\""},
    {{"\tfcc\t/abc", "\tend"}, 1, "the text is not closed"},
    // vornc's data line keeps its name, whatever it begins with: this is no comment.
    {{"*\tdb\t0", "\tend"}, 1, "\"*\" is not a valid label name"},
    {{"\tfcc\t/ab/c", "\tend"}, 1, "cannot read the operand \"/ab/c\""},
    // A file that begins as vornc's output does needs its end: vornc's compile was cut short.
    {{"\tjmp\tstartup", "startup", "\tint\t$38"},
     3,
     "the program has no end directive (was its compile cut short?)"},
};

// The messages are compared whole, so a change of wording in the assembler has to be made in the
// table as well. These checks only record a failure, so one run shows each row that differs.
TEST(AssemblerTest, ReportsTheFirstErrorWithItsLine) {
  for (const ErrorCase& c : kErrorCases) {
    // The program without lines has no first line to name, and front() on an empty vector is
    // undefined.
    SCOPED_TRACE(c.lines.empty() ? "(no line)" : c.lines.front());
    Assembled result = AssembleLines(c.lines);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.line, c.line);
    EXPECT_EQ(result.error.message, c.message);
  }
}

// A program and the bytes it puts at an address.
struct ProgramCase {
  // Names the case in a failure report, as the first line alone would not tell what is being
  // tested.
  const char* what;
  std::vector<std::string> lines;
  // Where the comparison begins, which need not be the start address of the image.
  std::uint16_t address;
  std::vector<std::uint8_t> bytes;
};

const ProgramCase kProgramCases[] = {
    {"equ names a value; a direct address known before its use",
     {"port\tequ\t$40", "\tldaa\tport", "\tldaa\tport+$100", "\tend"},
     0x0100,
     {0x96, 0x40, 0xB6, 0x01, 0x40}},
    {"a forward reference is extended, even below $100",
     {"\tldaa\tport", "port\tequ\t$40", "\tend"},
     0x0100,
     {0xB6, 0x00, 0x40}},
    {"org moves the location counter, rmb reserves without writing",
     {"\torg\t$2000", "buf\trmb\t3", "\tldx\t#buf", "\tend"},
     0x2000,
     {0, 0, 0, 0xCE, 0x20, 0x00}},
    {"* is the address of the line's first byte",
     {"\torg\t$0300", "\tfdb\t*,*", "\tbra\t*", "\tend"},
     0x0300,
     {0x03, 0x00, 0x03, 0x00, 0x20, 0xFE}},
    {"labels are case-sensitive, mnemonics are not",
     {"Start\tNOP", "start\tnop", "\tJMP\tstart", "\tEnd"},
     0x0100,
     {0x01, 0x01, 0x7E, 0x01, 0x01}},
    {"parentheses nest 64 deep; minus signs come in any number (an odd count negates)",
     {"\tldaa\t#" + std::string(64, '(') + "2" + std::string(64, ')'),
      "\tldab\t#" + std::string(100001, '-') + "1", "\tend"},
     0x0100,
     {0x86, 0x02, 0xC6, 0xFF}},
};

// The Motorola conventions over several lines, each program without an end directive.
const ProgramCase kMotorolaPrograms[] = {
    {"NAME = EXPR and an indented equ",
     {"VAL = 5", "  TWO EQU 2", " LDAA #VAL", " LDAB #TWO"},
     0x0100,
     {0x86, 0x05, 0xC6, 0x02}},
    {"set may change a name's value; each use sees the one above it",
     {"CNT SET 1", " FCB CNT", "CNT SET CNT+1", " FCB CNT", " FDB CNT"},
     0x0100,
     {0x01, 0x02, 0x00, 0x02}},
    {"* = EXPR, in column 1 or not",
     {"* = $0200", " NOP", " *=$0300", "\t* =\t$0201", " CLRA"},
     0x0200,
     {0x01, 0x4F}},
    {"conditional assembly: ifeq, else, endif",
     {" IFEQ 0", " FCB 1", " ELSE", " FCB 2", " ENDIF", " FCB 3"},
     0x0100,
     {0x01, 0x03}},
    {"conditional blocks nest; a block left out defines nothing",
     {"FLAG EQU 1", " IF FLAG", " FCB 1", " IFNE 0", "GONE FCB 2", " ENDC", " ELSE", " FCB 3",
      " ENDIF", " FCB 4"},
     0x0100,
     {0x01, 0x04}},
    {"a word in column 1 that an operand uses is a label",
     {"inca", " bra inca", "clra", " ldaa #1"},
     0x0100,
     {0x20, 0xFE, 0x4F, 0x86, 0x01}},
    {"a label named X is no index register",
     {"X EQU $40", " LDAA X", " LDAA ,X"},
     0x0100,
     {0x96, 0x40, 0xA6, 0x00}},
};

TEST(AssemblerTest, MotorolaPrograms) {
  for (const ProgramCase& c : kMotorolaPrograms) {
    SCOPED_TRACE(c.what);
    Assembled result = AssembleLines(c.lines);
    ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message;
    std::vector<std::uint8_t> bytes(
        result.image->memory.begin() + c.address,
        result.image->memory.begin() + c.address + static_cast<long>(c.bytes.size()));
    EXPECT_EQ(bytes, c.bytes);
  }
}

// Every error of a program, as "LINE: MESSAGE", and every warning after them, "LINE: warning: ...".
std::vector<std::string> Reports(const std::vector<std::string_view>& lines) {
  std::vector<mcasm::SourceFile> files = {{"a.asm", lines}};
  auto image = std::make_unique<Image>();
  mcasm::Assembly assembly;
  mcasm::AssemblyOptions options;
  options.max_errors = 20;
  mcasm::Assemble(files, options, *image, assembly);
  std::vector<std::string> found;
  for (const AsmError& error : assembly.errors)
    found.push_back(std::to_string(error.line) + ": " + error.message);
  for (const AsmError& warning : assembly.warnings) {
    found.push_back(std::to_string(warning.line) + ": warning: " + warning.message);
  }
  return found;
}

// One error per line, naming the construct; a name whose definition failed makes no error of
// its uses; the column-1 reading warns where it may not be what was meant.
TEST(AssemblerTest, MotorolaErrorsAndWarnings) {
  using Found = std::vector<std::string>;
  EXPECT_EQ(Reports({"BAD EQU 1+", " LDAA #BAD", " LDAB BAD", " ORG BAD", " FCB BAD", " IF BAD",
                     " ENDIF"}),
            (Found{"1: cannot read the operand \"1+\""}));
  EXPECT_EQ(Reports({" IF 1", " NOP", " ELSE", " ELSE", " ENDIF", " ENDC", " IFEQ 0"}),
            (Found{"4: a second else for the if at line 1", "6: endc without an if above it",
                   "7: the if at line 7 has no endif"}));
  EXPECT_EQ(Reports({" IF LATER", " ENDIF", "LATER EQU 1"}),
            (Found{"1: the operand of if uses a label that is defined only further down"}));
  EXPECT_EQ(Reports({" IFEQ 1", "GONE NOP", " ENDIF", " JMP GONE"}),
            (Found{"4: undefined label \"GONE\""}));
  EXPECT_EQ(Reports({" FCC 5,AB", " DS", " SET 1", "X = ", " BSZ LATER", "LATER NOP"}),
            (Found{"1: fcc 5 needs 5 characters", "2: DS needs an operand",
                   "3: set needs a label to define", "4: = needs an operand",
                   "5: the operand of bsz uses a label that is defined only further down"}));
  EXPECT_EQ(
      Reports({"inca ldaa #1", "clra", " bra clra"}),
      (Found{"1: warning: \"inca\" in column 1 is read as a mnemonic; a label there needs a \":\"",
             "2: warning: \"clra\" in column 1 is read as a label, since an operand uses it"}));
  EXPECT_EQ(Reports({"T1 SET 1", "T1 EQU 2"}),
            (Found{"2: the label \"T1\" is defined twice (first at line 1)"}));
  EXPECT_EQ(Reports({"T1 EQU 2", "T1 SET 1", " LDAA #T1"}),
            (Found{"2: the label \"T1\" is defined twice (first at line 1)"}));
}

// The program's files with the lines of each macro's use behind them, assembled; every error
// as "FILE:LINE: MESSAGE".
struct MacroRun {
  bool ok = false;
  std::vector<std::uint8_t> bytes;  // from $0100
  std::vector<std::string> errors;
};

MacroRun AssembleWithMacros(const std::vector<std::string_view>& lines, std::size_t count) {
  std::vector<mcasm::SourceFile> files = {{"a.asm", lines}};
  std::deque<std::string> texts;
  mcasm::ExpandMacros(files, texts);
  auto image = std::make_unique<Image>();
  mcasm::Assembly assembly;
  mcasm::AssemblyOptions options;
  options.max_errors = 20;
  MacroRun run;
  run.ok = mcasm::Assemble(files, options, *image, assembly);
  run.bytes.assign(image->memory.begin() + 0x100,
                   image->memory.begin() + 0x100 + static_cast<long>(count));
  for (const AsmError& error : assembly.errors) {
    run.errors.push_back(files[static_cast<std::size_t>(error.file)].name + ":" +
                         std::to_string(error.line) + ": " + error.message);
  }
  return run;
}

// A macro's use assembles its lines where it stands, \1... its operands (texts and character
// constants with their commas kept whole), \@ a number of the use; a macro may use another,
// and be used above its definition; the definition puts nothing.
TEST(AssemblerTest, Macros) {
  MacroRun run = AssembleWithMacros(
      {" PAIR 1,2", "PAIR MACR", " FCB \\1", " FCB \\2", " ENDM", "TWICE MACRO",
       "L\\@ PAIR \\1,\\1", " ENDM", "start TWICE ','", " pair 'A',\"B,C\"", " BRA L2"},
      10);
  ASSERT_TRUE(run.ok) << (run.errors.empty() ? "" : run.errors.front());
  EXPECT_EQ(run.bytes, (std::vector<std::uint8_t>{1, 2, ',', ',', 'A', 'B', ',', 'C', 0x20, 0xF8}));

  // One error for a line; an error in a use's lines is in the file of that use.
  EXPECT_EQ(AssembleWithMacros({" MACRO", " ENDM", " ENDM", "M MACR", " LDAA #\\1", " ENDM",
                                "M MACR", " ENDM", " M 300", "R MACR", " R", " ENDM", " R"},
                               0)
                .errors,
            (std::vector<std::string>{
                "a.asm:1: macro needs the macro's name as its label",
                "a.asm:3: endm without a macro above it",
                "a.asm:7: the macro \"M\" is defined twice",
                "M@a.asm:9:1: the value 300 does not fit in a byte (-128 to 255)",
                "R@R@R@R@R@R@R@R@R@R@R@R@R@R@R@R@a.asm:13:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1:1: the "
                "macro \"R\" is not "
                "expanded here: its uses nest more than 16 deep, or make more than 262144 lines",
            }));

  // A macro that uses itself four times would make four times the lines at each level: they
  // stop at 262144, and the first use left out is the error.
  MacroRun doubling = AssembleWithMacros({"D MACR", " D", " D", " D", " D", " ENDM", " D"}, 0);
  ASSERT_FALSE(doubling.errors.empty());
  EXPECT_NE(doubling.errors.front().find("the macro \"D\" is not expanded here"), std::string::npos)
      << doubling.errors.front();

  // Assembled from lines alone (as vornsim does), an error in a use's lines is on the use's line.
  Assembled alone = AssembleLines({"M MACR", " LDAA #\\1", " ENDM", " NOP", " M 300"});
  EXPECT_FALSE(alone.ok);
  EXPECT_EQ(alone.error.line, 5);
  EXPECT_EQ(alone.error.message, "the value 300 does not fit in a byte (-128 to 255)");
}

TEST(AssemblerTest, DirectivesAndTheLocationCounter) {
  for (const ProgramCase& c : kProgramCases) {
    SCOPED_TRACE(c.what);
    Assembled result = AssembleLines(c.lines);
    ASSERT_TRUE(result.ok) << result.error.line << ": " << result.error.message;
    std::vector<std::uint8_t> bytes(
        result.image->memory.begin() + c.address,
        result.image->memory.begin() + c.address + static_cast<long>(c.bytes.size()));
    EXPECT_EQ(bytes, c.bytes);
  }
}

// An operand on the end directive names the start address: the first nop takes $4000, so go is
// $4001. Without an operand the program starts at its first assembled byte. The end is one past
// the last byte, so a single nop at $4000 ends at $4001.
TEST(AssemblerTest, TheStartAddress) {
  Assembled named = AssembleLines({"\torg\t$4000", "\tnop", "go\tnop", "\tend\tgo"});
  ASSERT_TRUE(named.ok);
  EXPECT_EQ(named.image->start, 0x4001);
  Assembled first = AssembleLines({"\torg\t$4000", "\tnop", "\tend"});
  EXPECT_EQ(first.image->start, 0x4000) << "the first byte assembled";
  EXPECT_EQ(first.image->end, 0x4001u);
}

// Several files in one assembly, every error of them, and where each error is. A line with an
// error puts no bytes, so the branch below the failed label line is one byte short of 200.
TEST(AssemblerTest, SeveralFilesAndEveryError) {
  std::vector<mcasm::SourceFile> files = {
      {"a.asm", {"\tjsr\tsub", "\tfoo", "twice\tnop", "\tend\tsub", "\tnot read"}},
      {"b.asm", {"sub\trts", "twice\tnop", "\tbra\tfar", "\trmb\t200", "far\tnop", "\tend\tsub"}},
  };
  auto image = std::make_unique<Image>();
  mcasm::Assembly assembly;
  mcasm::AssemblyOptions options;
  options.max_errors = 10;
  EXPECT_FALSE(mcasm::Assemble(files, options, *image, assembly));
  std::vector<std::string> found;
  for (const AsmError& error : assembly.errors) {
    found.push_back(files[error.file].name + ":" + std::to_string(error.line) + ": " +
                    error.message);
  }
  EXPECT_EQ(found,
            (std::vector<std::string>{
                "a.asm:2: unknown mnemonic \"foo\"",
                "b.asm:2: the label \"twice\" is defined twice (first at a.asm:3)",
                "b.asm:3: the target is 199 bytes away, beyond a branch offset (-128 to 127 bytes)",
                "b.asm:6: the start address is named twice (first at a.asm:4)",
            }));

  files[0].lines[1] = "\tnop";
  files[1].lines = {"sub\trts", "\tend"};
  auto good = std::make_unique<Image>();
  mcasm::Assembly together;
  ASSERT_TRUE(mcasm::Assemble(files, options, *good, together));
  EXPECT_EQ(std::vector<std::uint8_t>(good->memory.begin() + 0x100, good->memory.begin() + 0x106),
            (std::vector<std::uint8_t>{0xBD, 0x01, 0x05, 0x01, 0x01, 0x39}));
  EXPECT_EQ(good->start, 0x0105);
  EXPECT_EQ(good->file_of_address[0x0105], 1);
  EXPECT_EQ(good->line_of_address[0x0105], 1);
}

// A line of 65536 characters or more reads as any other.
TEST(AssemblerTest, VeryLongLines) {
  const std::string text(60000, 'a');
  const std::string comment = " ; " + std::string(10000, 'c');
  Assembled result = AssembleLines(
      {"big\tfcb\t'" + text + "',0" + comment, "\tldx\t#big" + comment + text, "\tend"});
  ASSERT_TRUE(result.ok) << result.error.message;
  EXPECT_EQ(result.image->memory[0x0100 + 59999], 'a');
  EXPECT_EQ(result.image->memory[0x0100 + 60000], 0);
  EXPECT_EQ(result.image->memory[0x0100 + 60001], 0xCE);
  EXPECT_EQ(result.image->memory[0x0100 + 60003], 0x00);

  const std::string mnemonic(70000, 'm');
  Assembled unknown = AssembleLines({"\t" + mnemonic, "\tend"});
  EXPECT_EQ(unknown.error.message, "unknown mnemonic \"" + mnemonic + "\"");
}

TEST(AssemblerTest, AProgramMustFitBelowTheTopOfMemory) {
  // $0100 + 32640 words fill memory to $FFFF exactly; one byte more does not fit.
  std::vector<std::string> lines(32640, "\tdw\t0");
  lines.push_back("\tend");
  Assembled fits = AssembleLines(lines);
  ASSERT_TRUE(fits.ok) << fits.error.message;
  // One past $FFFF is $10000, which needs more than 16 bits, so end has to be wider than an
  // address.
  EXPECT_EQ(fits.image->end, 0x10000u);
  lines.insert(lines.end() - 1, "\tdb\t0");
  Assembled too_big = AssembleLines(lines);
  EXPECT_FALSE(too_big.ok);
  EXPECT_EQ(too_big.error.line, 32641);
  EXPECT_EQ(too_big.error.message, "the program does not fit in memory: it runs past $FFFF");
}

}  // namespace
