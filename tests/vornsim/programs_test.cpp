// VORN BASIC programs compiled by vornc and run by vornsim, with the exact text each prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

// A program, given as its source or as the name of a file in examples/, and its output.
struct ProgramCase {
  // Handed to SCOPED_TRACE, so a failed check names the row it came from.
  const char* what;
  // When this is set, the file's text replaces source, so such rows leave source empty.
  const char* example;  // a file in examples/, or nullptr when source holds the program
  std::string source;
  // Compared whole, so the newline after the last printed line counts too.
  std::string out;
};

// The comparison rows print both operands and then each relation that holds, so a relation wrongly
// taken or wrongly missed changes the text. Words are compared by their wrapped difference: 30000
// - -30000 = 60000, which in 16 bits is 60000 - 65536 = -5536, negative, so 30000 counts as the
// smaller. Bytes are not: 127 against -128 gives > and >=. Storing wraps as well: 32767 + 1 prints
// as -32768, and 255 in a byte prints as -1.
const ProgramCase kPrograms[] = {
    {"hello: a counting loop with if and goto", "hello.bas", "",
     "HELLO, WORLD\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nDONE\n"},
    {"count: counting down", "count.bas", "", "counting down\n5\n4\n3\n2\n1\nliftoff\n"},
    {"arith: sums and differences, wrapping at 16 bits", "arith.bas", "",
     "1234\n766\n-766\n900\n-32768\n32767\n-1\n-2\n"},
    {"compare: every relation of if on equal, smaller and larger words", "compare.bas", "",
     "5\n5\n=\n"
     "3\n7\n<>\n<\n<=\n"
     "7\n3\n<>\n>\n>=\n"
     "-2\n3\n<>\n<\n<=\n"
     "3\n-2\n<>\n>\n>=\n"
     "-5\n-2\n<>\n<\n<=\n"},
    {"if.b: every relation on equal, smaller and larger bytes", nullptr,
     "goto start;\n"
     "defchar a;\n"
     "defchar b;\n"
     "start:\n"
     "let.b a=05;\nlet.b b=05;\ngosub show;\n"
     "let.b a=0-03;\nlet.b b=07;\ngosub show;\n"
     "let.b a=07;\nlet.b b=0-03;\ngosub show;\n"
     "let.b a=0-05;\nlet.b b=0-02;\ngosub show;\n"
     "rem bytes compare without wrapping: 127 is larger than -128\n"
     "let.b a=0127;\nlet.b b=0-0128;\ngosub show;\n"
     "end\n"
     "show:\n"
     "print.b a;\nprint.b b;\n"
     "if.b a.=.b gosub eq;\nif.b a.<>.b gosub ne;\nif.b a.<.b gosub lt;\n"
     "if.b a.>.b gosub gt;\nif.b a.<=.b gosub le;\nif.b a.>=.b gosub ge;\n"
     "return\n"
     "eq:\nprint \"=\";\nreturn\nne:\nprint \"<>\";\nreturn\nlt:\nprint \"<\";\nreturn\n"
     "gt:\nprint \">\";\nreturn\nle:\nprint \"<=\";\nreturn\nge:\nprint \">=\";\nreturn\n",
     "5\n5\n=\n"
     "-3\n7\n<>\n<\n<=\n"
     "7\n-3\n<>\n>\n>=\n"
     "-5\n-2\n<>\n<\n<=\n"
     "127\n-128\n<>\n>\n>=\n"},
    {"if with literals, and words whose difference wraps", nullptr,
     "defint a;\n"
     "let a=0-07;\n"
     "if a.=.0-07 goto one;\n"
     "print \"not reached\";\n"
     "one:\n"
     "if a.<.0 goto two;\n"
     "print \"not reached\";\n"
     "two:\n"
     "if a.>.0-010 goto three;\n"
     "print \"not reached\";\n"
     "three:\n"
     "rem 30000 - -30000 wraps to a negative difference, so if finds 30000 smaller\n"
     "let a=030000;\n"
     "if a.<.0-030000 goto four;\n"
     "print \"not reached\";\n"
     "four:\n"
     "print \"all taken\";\n"
     "end\n",
     "all taken\n"},
    {"gosub and return, nested", nullptr,
     "print \"main\";\n"
     "gosub first;\n"
     "print \"main again\";\n"
     "gosub second;\n"
     "print \"done\";\n"
     "end\n"
     "first:\n"
     "print \"first\";\n"
     "gosub second;\n"
     "print \"first again\";\n"
     "return\n"
     "second:\n"
     "print \"second\";\n"
     "return\n",
     "main\nfirst\nsecond\nfirst again\nmain again\nsecond\ndone\n"},
    {"texts, word variables and byte variables printed", nullptr,
     "print \"say \"\"hi\"\"\";\n"
     "print \"\";\n"
     "print \"HELLO, WORLD\";\n"
     "defint w;\n"
     "let w=0-01;\nprint w;\n"
     "let w=032767;\nprint w;\n"
     "let w=w+01;\nprint w;\n"
     "let w=0;\nprint w;\n"
     "goto go;\n"
     "defchar c;\n"
     "go:\n"
     "let.b c=0-0128;\nprint.b c;\n"
     "let.b c=0127;\nprint.b c;\n"
     "let.b c=0255;\nprint.b c;\n"
     "end\n",
     "say 'hi'\n\nHELLO, WORLD\n-1\n32767\n-32768\n0\n-128\n127\n-1\n"},
    {"stop ends the program", nullptr,
     "print \"one\";\n"
     "gosub sub;\n"
     "print \"three\";\n"
     "stop\n"
     "print \"never\";\n"
     "sub:\n"
     "print \"two\";\n"
     "return\n",
     "one\ntwo\nthree\n"},
    {"end inside a subroutine ends the program", nullptr,
     "gosub quit;\n"
     "print \"never\";\n"
     "end\n"
     "quit:\n"
     "print \"bye\";\n"
     "end\n",
     "bye\n"},
};

// Each row goes from BASIC source to assembly text to a run. The ASSERT checks leave the whole
// test, so the rows after a failing one are not tried; the EXPECT checks let the loop go on to the
// next row.
TEST(ProgramsTest, EachProgramPrintsExactlyItsText) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.what);
    // A copy, because the table is const and an example's text has to take the place of the empty
    // source.
    std::string source = c.source;
    if (c.example != nullptr) {
      source = testing_support::ReadFile(std::filesystem::path(PROJECT_SOURCE_DIR) / "examples" /
                                         c.example);
      // Stops here with the file's name, since an empty text holds no program whose output could
      // be compared.
      ASSERT_FALSE(source.empty()) << c.example;
    }
    std::string asm_text;
    // Compile hands the assembly back through asm_text; without it there is nothing to run, hence
    // ASSERT.
    ASSERT_TRUE(vornsim_testing::Compile(source, asm_text));
    vornsim_testing::SimResult result = vornsim_testing::RunAssembly(asm_text);
    EXPECT_EQ(result.out, c.out);
    // A run can print the right text and still fault afterwards, which the output alone would not
    // show; the message and the status would.
    EXPECT_EQ(result.err, "");
    // Holds for end, for stop, and for an end reached inside a subroutine with its gosub still
    // open.
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
