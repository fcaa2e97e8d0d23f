// vorncheck in process: a table of source lines with the exact report and exit status, the
// JSON form, the options, and files that cannot be read.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "check/checker.h"
#include "check/options.h"
#include "check/vorncheck.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// What one run of vorncheck inside the test process leaves behind. CheckSource fills it for the
// tests that need a single source; tests with several files, special files or an annotated output
// call RunVorncheck themselves. The current folder belongs to the whole process, so each test that
// changes it puts the old one back before it checks results. The starting status of -1 is one that
// no test expects.
struct Checked {
  std::string out;
  std::string err;
  int status = -1;
};

// Writes source as prog.bas into a fresh folder and runs vorncheck there with args, the
// file's name last.
Checked CheckSource(const std::string& source, std::vector<std::string> args = {}) {
  // The source is named relative to this folder, so reports begin with plain "prog.bas:" and can
  // be compared byte for byte, wherever the folder lies.
  testing_support::TempDir dir;
  dir.Write("prog.bas", source);
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  args.emplace_back("prog.bas");
  Checked checked;
  checked.status = vorncheck::RunVorncheck(args, checked.out, checked.err);
  // Without this step the next call would take this temporary folder for the one to go back to.
  fs::current_path(before);
  return checked;
}

// One source with the report and exit status it must give. The source and the report are
// std::string rather than pointers because the long-line row joins its texts from runs of repeated
// characters.
struct Row {
  const char* what;
  std::string source;
  std::string report;  // standard error
  int status;
};

// Each report is the whole of standard error: message, source line, marks, perhaps a replacement
// under them, then the count, which leaves notes out. Errors give status 1; warnings alone give 0.
// Columns start at 1 and count bytes, so the byte-order mark is underlined with three characters.
// In the long-line row, 'print "' takes 7 characters, 250 times 'x' and '";' bring the line to
// 259, and the 255 kept hold 248 of the 'x'. The four dropped are 'xx";', and the warning stands
// at column 256.
const Row kRows[] = {
    {"an upper-case statement word", "PRINT \"HI\";\r\nend\r\n",
     "prog.bas:1:1: warning: 'PRINT' is no statement word, since statement words are in lower "
     "case: the line is "
     "passed over [-Wcase]\nPRINT \"HI\";\n^~~~~\nprint\n1 warning generated.\n",
     0},
    {"a near miss", "pritn \"HI\";\r\nend\r\n",
     "prog.bas:1:1: warning: 'pritn' is no statement word: the line is passed over (did you mean "
     "'print'?) "
     "[-Wnear-miss]\npritn \"HI\";\n^~~~~\nprint\n1 warning generated.\n",
     0},
    {"a doubled letter", "gotto loop;\r\nloop:\r\nend\r\n",
     "prog.bas:1:1: warning: 'gotto' is no statement word: the line is passed over (did you mean "
     "'goto'?) "
     "[-Wnear-miss]\ngotto loop;\n^~~~~\ngoto\n1 warning generated.\n",
     0},
    {"a statement word glued to its ';'", "end;\r\nend\r\n",
     "prog.bas:1:1: warning: 'end;' is no statement word: 'end' must be followed by a blank or end "
     "the line: the "
     "line is passed over [-Wnear-miss]\nend;\n^~~~\n1 warning generated.\n",
     0},
    {"a leading TAB", "\tprint \"HI\";\r\nend\r\n",
     "prog.bas:1:1: warning: a TAB is no blank: the first word is '\\x09print': the line is passed "
     "over "
     "[-Wtab]\n\tprint \"HI\";\n^\n1 warning generated.\n",
     0},
    {"a line number", "10 print \"HI\";\r\nend\r\n",
     "prog.bas:1:1: warning: VORN BASIC has no line numbers: the first word is '10': the line is "
     "passed over "
     "[-Wline-number]\n10 print \"HI\";\n^~\n1 warning generated.\n",
     0},
    {"a byte-order mark", "\xef\xbb\xbfprint \"HI\";\r\nend\r\n",
     "prog.bas:1:1: warning: the file begins with a UTF-8 byte-order mark, which vornc takes into "
     "the first word "
     "'\xef\xbb\xbfprint': the line is passed over [-Wbom]\n\xef\xbb\xbfprint \"HI\";\n^~~\n1 "
     "warning generated.\n",
     0},
    {"a declared name with the blank before ';'", "defint x ;\r\nend\r\n",
     "prog.bas:1:8: error: the declared name 'x ' cannot be an assembler label: it takes in the "
     "blank before ';', "
     "which is part of the name [-Wbad-name]\ndefint x ;\n       ^~\n1 error generated.\n",
     1},
    {"a declared name with a leading digit", "defint 5a;\r\nend\r\n",
     "prog.bas:1:8: error: the declared name '5a' cannot be an assembler label: it begins with a "
     "digit "
     "[-Wbad-name]\ndefint 5a;\n       ^~\n1 error generated.\n",
     1},
    {"every undefined use, with a note for a name that differs in trailing blanks",
     "defint total;\r\nlet total=count;\r\nprint total ;\r\nend\r\n",
     "prog.bas:2:11: error: use of undeclared variable 'count'; vornc stops at this line "
     "[-Wundefined]\n"
     "let total=count;\n          ^~~~~\n"
     "prog.bas:3:7: error: use of undeclared variable 'total ' [-Wundefined]\nprint total ;\n      "
     "^~~~~~\n"
     "prog.bas:1:8: note: the variable 'total' declared here differs in trailing blanks\ndefint "
     "total;\n       ^~~~~\n"
     "2 errors generated.\n",
     1},
    {"a use before the declaration below it", "let a=01;\r\ndefint a;\r\nend\r\n",
     "prog.bas:1:5: error: use of undeclared variable 'a'; vornc stops at this line "
     "[-Wundefined]\nlet a=01;\n    ^\n"
     "prog.bas:2:8: note: 'a' is declared here, below its use; vornc reads the program once, from "
     "the top\n"
     "defint a;\n       ^\n1 error generated.\n",
     1},
    {"a name that differs in case", "defint Count;\r\nlet count=01;\r\nend\r\n",
     "prog.bas:2:5: error: use of undeclared variable 'count'; vornc stops at this line "
     "[-Wundefined]\n"
     "let count=01;\n    ^~~~~\nprog.bas:1:8: note: the variable 'Count' declared here differs in "
     "case\n"
     "defint Count;\n       ^~~~~\n1 error generated.\n",
     1},
    {"a name reserved with var", "goto main;\r\nvar v;\r\nmain:\r\nlet v=01;\r\nend\r\n",
     "prog.bas:4:5: error: use of undeclared variable 'v'; vornc stops at this line "
     "[-Wundefined]\nlet v=01;\n    ^\n"
     "prog.bas:2:5: note: 'v' is reserved here with 'var', which declares nothing; 'defint' "
     "declares a word\n"
     "var v;\n    ^\n1 error generated.\n",
     1},
    {"a jump to an undefined label", "goto loop;\r\nLoop:\r\nend\r\n",
     "prog.bas:1:6: error: jump to the label 'loop', which no line defines "
     "[-Wundefined-label]\ngoto loop;\n     ^~~~\n"
     "prog.bas:2:1: note: the label 'Loop' defined here differs in case\nLoop:\n^~~~~\n1 error "
     "generated.\n",
     1},
    {"a label defined twice", "loop:\r\nloop:\r\nend\r\n",
     "prog.bas:2:1: error: the label 'loop' is defined twice [-Wduplicate-label]\nloop:\n^~~~~\n"
     "prog.bas:1:1: note: first defined here\nloop:\n^~~~~\n1 error generated.\n",
     1},
    {"a text with an apostrophe", "print \"it's\";\r\nend\r\n",
     "prog.bas:1:7: error: vornc writes the text as ''it's'', which the assembler cannot close: an "
     "apostrophe inside "
     "it ends it early (write '' for one) [-Wunclosed-text]\nprint \"it's\";\n      ^~~~~~\n1 "
     "error generated.\n",
     1},
    {"a text with a blank before ';'", "print \"HI\" ;\r\nend\r\n",
     "prog.bas:1:7: error: vornc writes the text as ''HI' ', which the assembler cannot close: the "
     "blank between the "
     "text and ';' is part of it [-Wunclosed-text]\nprint \"HI\" ;\n      ^~~~~\n1 error "
     "generated.\n",
     1},
    {"an operator read behind the line",
     "defint total;\r\nlet total=total+01;\r\nlet total=total\r\nend\r\n",
     "prog.bas:3:16: warning: no ';' ends the first operand, so the operator is read behind the "
     "line's end: it "
     "reads '+0' left at columns 16-17 by line 2 [-Wleftover]\nlet total=total\n               "
     "^~\n               ;\n"
     "1 warning generated.\n",
     0},
    {"a name taken from behind the line, and data that control runs into",
     "defint counter;\r\nvar\r\nend\r\n",
     "prog.bas:2:1: warning: control can run into the data that 'var' writes here, which holds no "
     "instruction: put "
     "declarations behind a 'goto' [-Wreached-data]\nvar\n^~~\n"
     "prog.bas:2:5: warning: 'var' has no name, so the scan for it runs past the line's end: it "
     "reads 'n' left at "
     "column 5 by line 1 [-Wleftover]\nvar\n    ^\n2 warnings generated.\n",
     0},
    {"data behind a jump is not reached",
     "goto main;\r\ndefchar flag;\r\nvar buffer;\r\nmain:\r\nlet.b flag=01;\r\nend\r\n", "", 0},
    {"a label line made by an empty line", "loop:\r\n    \r\nend\r\n",
     "prog.bas:2:5: warning: the line has no first word of its own, so the scan for it runs past "
     "the line's end: it "
     "reads ':' left at column 5 by line 1, and vornc writes the label line 'L ' [-Wleftover]\n    "
     "\n    ^\n"
     "1 warning generated.\n",
     0},
    {"code 0 written into the assembly", "defint x;\r\nif x=05 goto done;\r\ndone:\r\nend\r\n",
     "prog.bas:2:20: warning: the condition lacks a '.' or a blank, so the scans run past the "
     "line's end: it reads "
     "code 0 at columns 20, 22, 24, where no line reached [-Wleftover]\nif x=05 goto done;\n       "
     "            ^~~~~\n"
     "prog.bas:2:22: warning: the control character \\x00 in '\\x00' goes into the assembly text "
     "[-Wcontrol-char]\nif x=05 goto done;\n                     ^\n2 warnings generated.\n",
     0},
    {"blanks in a condition", "defint a;\r\ndefint b;\r\nif a . = . b goto x;\r\nx:\r\nend\r\n",
     "prog.bas:3:4: warning: the left operand 'a ' takes in the blank before '.' "
     "[-Wblank-in-name]\n"
     "if a . = . b goto x;\n   ^~\nprog.bas:3:8: warning: the relation '= ' takes in the blank "
     "before '.', so it "
     "is none of the six and the jump is always made [-Wblank-in-name]\nif a . = . b goto x;\n     "
     "  ^~\n"
     "2 warnings generated.\n",
     0},
    {"an operator that is neither + nor -", "defint t;\r\nlet t=t*02;\r\nend\r\n",
     "prog.bas:2:8: warning: '*' is neither '+' nor '-': no routine is called, and the target gets "
     "the second "
     "operand [-Woperator]\nlet t=t*02;\n       ^\n1 warning generated.\n",
     0},
    {"a relation that is none of the six",
     "defint a;\r\ndefint b;\r\nif a.=<.b goto x;\r\nx:\r\nend\r\n",
     "prog.bas:3:6: warning: '=<' is none of the relations = < > <= >= <>: no skip branch is "
     "written, and the jump "
     "is always made [-Wrelation]\nif a.=<.b goto x;\n     ^~\n1 warning generated.\n",
     0},
    {"a jump word in upper case", "defint a;\r\ndefint b;\r\nif a.=.b GOTO x;\r\nend\r\n",
     "prog.bas:3:10: warning: 'GOTO' is neither 'goto' nor 'gosub': the comparison is written, and "
     "no jump "
     "[-Wjump-word]\nif a.=.b GOTO x;\n         ^~~~\n1 warning generated.\n",
     0},
    {"a line longer than 255 characters", "print \"" + std::string(250, 'x') + "\";\r\nend\r\n",
     "prog.bas:1:7: error: vornc writes the text as ''" + std::string(248, 'x') +
         "', which the assembler cannot close: it has no closing quote before the ';' or the end "
         "of the line "
         "[-Wunclosed-text]\nprint \"" +
         std::string(248, 'x') + "\n      ^" + std::string(248, '~') + "\n" +
         "prog.bas:1:256: warning: the line has 259 characters; vornc keeps the first 255 and "
         "drops 'xx\";', a ';' "
         "among them [-Wlong-line]\nprint \"" +
         std::string(248, 'x') + "\n" + std::string(255, ' ') + "^\n" +
         "1 error and 1 warning generated.\n",
     1},
    {"text after a Ctrl-Z", "end\r\n\x1aleft over\r\n",
     "prog.bas:2:1: warning: a Ctrl-Z ends the source: the 11 bytes after it are ignored "
     "[-Wafter-ctrl-z]\n\n^\n"
     "1 warning generated.\n",
     0},
    {"a Ctrl-Z that only marks the end", "end\r\n\x1a", "", 0},
    {"control that runs into the library", "print \"HI\";\r\n",
     "prog.bas:1:1: warning: control can run off the end of the program into the library block: "
     "the last statement "
     "is not 'end', 'stop', 'goto' or 'return' [-Wfall-off-end]\nprint \"HI\";\n^~~~~\n1 warning "
     "generated.\n",
     0},
    {"an undeclared operand of if, one edit from a declared name",
     "defint count;\r\nloop:\r\nif cuont.<.03 goto loop;\r\nend\r\n",
     "prog.bas:3:4: error: 'cuont' is declared nowhere: vornc writes an operand of 'if' as it "
     "stands, without a look-up, and the assembler finds no label 'cuont' (did you mean 'count'?) "
     "[-Wundeclared-operand]\n"
     "if cuont.<.03 goto loop;\n   ^~~~~\n   count\nprog.bas:1:8: note: 'count' is declared here\n"
     "defint count;\n       ^~~~~\n1 error generated.\n",
     1},
    {"an operand of if.b declared below its use",
     "m:\r\nif.b key.=.01 goto m;\r\nend\r\ndefchar key;\r\n", "", 0},
    {"word literals the assembler cannot read or fit, and one it works out",
     "defint k;\r\nlet k=012a;\r\nlet k=0x10;\r\nlet k=070000;\r\nlet k=01:;\r\nlet "
     "k=k+01+02;\r\nend\r\n",
     "prog.bas:2:7: error: vornc writes the literal '012a' as '#012a', which the assembler cannot "
     "read: a literal is a whole number in decimal digits [-Wliteral]\n"
     "let k=012a;\n      ^~~~\n"
     "prog.bas:3:7: error: vornc writes the literal '0x10' as '#0x10', which the assembler cannot "
     "read: a literal is a whole number in decimal digits ('0x10' in decimal is '016') "
     "[-Wliteral]\n"
     "let k=0x10;\n      ^~~~\n      016\nprog.bas:3:7: note: crasm reads it as hexadecimal, 16\n"
     "let k=0x10;\n      ^~~~\n"
     "prog.bas:4:7: error: the literal '070000' is 70000, which does not fit in a word (up to "
     "65535): the assembler refuses it [-Wliteral]\n"
     "let k=070000;\n      ^~~~~~\n"
     "prog.bas:4:7: note: crasm keeps its low 16 bits, 4464, with only a warning\nlet k=070000;\n"
     "      ^~~~~~\n"
     "prog.bas:5:7: error: vornc writes the literal '01:' as '#01:', which the assembler cannot "
     "read: a literal is a whole number in decimal digits (a ':' where ';' was meant?) "
     "[-Wliteral]\n"
     "let k=01:;\n      ^~~\n        ;\n4 errors generated.\n",
     1},
    {"byte literals the assembler cannot fit or read",
     "goto m;\r\ndefchar b;\r\nm:\r\nlet.b b=0300;\r\nlet.b b=0,5;\r\nend\r\n",
     "prog.bas:4:9: error: the literal '0300' is 300, which does not fit in a byte (up to 255): "
     "the assembler refuses it [-Wliteral]\n"
     "let.b b=0300;\n        ^~~~\n"
     "prog.bas:4:9: note: crasm keeps its low 8 bits, 44, with only a warning\nlet.b b=0300;\n"
     "        ^~~~\n"
     "prog.bas:5:9: error: vornc writes the literal '0,5' as '#0,5', which the assembler cannot "
     "read: a literal is a whole number in decimal digits (',' is no decimal point) [-Wliteral]\n"
     "let.b b=0,5;\n        ^~~\n2 errors generated.\n",
     1},
    {"a second statement on a line, and one behind a label",
     "defint a;\r\nlet a=01; print a;\r\na: print \"HI\";\r\nend\r\n",
     "prog.bas:2:11: warning: vornc reads nothing behind the ';' that ends 'let': 'print' here is "
     "dropped (put it on a line of its own) [-Wdropped-statement]\n"
     "let a=01; print a;\n          ^~~~~~~~\n"
     "prog.bas:3:4: warning: vornc writes the label line 'La ' and reads nothing more of the line: "
     "'print' here is dropped (put it on a line of its own) [-Wdropped-statement]\n"
     "a: print \"HI\";\n   ^~~~~~~~~~~\n2 warnings generated.\n",
     0},
    {"lines that nearly define labels, and the jumps to them",
     "c :\r\nloop:print \"HI\";\r\ngoto c;\r\ngoto loop;\r\n",
     "prog.bas:1:1: warning: a label's colon must end its word: 'c' is followed by a blank, and "
     "the line is passed over [-Wnear-label]\n"
     "c :\n^~~\n"
     "prog.bas:2:1: warning: 'loop:print' is no label line, since a label's colon must end the "
     "first word: the line is passed over (put 'print' on a line of its own) [-Wnear-label]\n"
     "loop:print \"HI\";\n^~~~~~~~~~\n"
     "prog.bas:3:6: error: jump to the label 'c', which no line defines [-Wundefined-label]\ngoto "
     "c;\n"
     "     ^\n"
     "prog.bas:1:1: note: this line nearly defines 'c', but vornc passes it over\n"
     "c :\n^\nprog.bas:4:6: error: jump to the label 'loop', which no line defines "
     "[-Wundefined-label]\n"
     "goto loop;\n     ^~~~\n"
     "prog.bas:2:1: note: this line nearly defines 'loop', but vornc passes it over\n"
     "loop:print \"HI\";\n^~~~~~~~~~\n2 errors and 2 warnings generated.\n",
     1},
    {"an empty program", "",
     "prog.bas:1:1: warning: the program is empty: no instruction stands between 'startup' and the "
     "library block, and control runs into its data [-Wfall-off-end]\n"
     "\n^\n1 warning generated.\n",
     0},
    {"a program whose every line is passed over", "rem nothing here\r\n",
     "prog.bas:1:1: warning: every line of the program is passed over: no instruction stands "
     "between 'startup' and the library block, and control runs into its data [-Wfall-off-end]\n"
     "rem nothing here\n^\n1 warning generated.\n",
     0},
    {"an unused variable is not reported by default", "defint unused;\r\nend\r\n", "", 0},
    {"comments and everything else written whole",
     "rem a comment\r\n' another\r\ndefint a;\r\nlet a=01;\r\nend\r\n", "", 0},
};

TEST(CheckTable, EachRowGivesItsReportAndStatus) {
  for (const Row& row : kRows) {
    // Names the row in a failure message. The checks below are EXPECTs, which do not end the test,
    // so one run shows all the rows that differ.
    SCOPED_TRACE(row.what);
    const Checked checked = CheckSource(row.source);
    EXPECT_EQ(checked.err, row.report);
    EXPECT_EQ(checked.status, row.status);
    // The text form reports on standard error only; standard output must stay empty even when
    // there are findings.
    EXPECT_EQ(checked.out, "");
  }
}

// The two findings differ in their optional parts: the first has notes and no fix-it, the second a
// fix-it and no notes. End columns are inclusive: 'count' starts at column 5, has five letters and
// ends at 9.
TEST(CheckJson, OneObjectPerFindingWithFixItAndNotes) {
  const Checked checked = CheckSource(
      "defint Count;\r\nlet count=01;\r\nPRINT \"a\x01\";\r\nend\r\n", {"--format=json", "-q"});
  EXPECT_EQ(checked.out,
            "[\n"
            "{\"file\":\"prog.bas\",\"line\":2,\"column\":5,\"end_column\":9,\"severity\":"
            "\"error\",\"name\":"
            "\"undefined\",\"text\":\"use of undeclared variable 'count'; vornc stops at this "
            "line\",\"notes\":[{"
            "\"line\":1,\"column\":8,\"end_column\":12,\"text\":\"the variable 'Count' declared "
            "here differs in "
            "case\"}]},\n"
            "{\"file\":\"prog.bas\",\"line\":3,\"column\":1,\"end_column\":5,\"severity\":"
            "\"warning\",\"name\":\"case\","
            "\"text\":\"'PRINT' is no statement word, since statement words are in lower case: the "
            "line is passed "
            "over\",\"fixit\":{\"column\":1,\"end_column\":5,\"text\":\"print\"}}\n"
            "]\n");
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.status, 1);
  // A source without findings still gives a complete JSON array, so whoever reads the output can
  // parse it without treating this case apart.
  const Checked clean = CheckSource("end\r\n", {"--format=json"});
  EXPECT_EQ(clean.out, "[\n]\n");
  EXPECT_EQ(clean.status, 0);
}

// A short line inside a larger file is scanned where the reader holds it, not in the line
// buffer: the fix-it of a line number still ends at the blank before the statement word.
TEST(CheckJson, FixItColumnsHoldForALineReadInPlace) {
  std::string source = "goto a;\r\n10 print \"HI\";\r\n";
  for (int i = 0; i < 50; ++i) source += "a:\r\n";
  source += "end\r\n";
  const Checked checked = CheckSource(source, {"--format=json"});
  EXPECT_NE(checked.out.find("\"line\":2,\"column\":1,\"end_column\":2,\"severity\":\"warning\","
                             "\"name\":\"line-number\""),
            std::string::npos)
      << checked.out;
  // The finding covers only the number, columns 1 to 2, but the fix-it reaches to column 3, the
  // blank. Replacing "10 " with the empty text leaves 'print' as the first word; without the third
  // column a blank would stay in front of it.
  EXPECT_NE(checked.out.find("\"fixit\":{\"column\":1,\"end_column\":3,\"text\":\"\"}"),
            std::string::npos)
      << checked.out;
}

TEST(CheckOptions, WerrorWnoAndWTurnFindingsOnOffAndIntoErrors) {
  const std::string source = "PRINT \"HI\";\r\ndefint unused;\r\nend\r\n";
  const Checked plain = CheckSource(source, {"-q"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_NE(plain.err.find("warning: 'PRINT'"), std::string::npos);
  EXPECT_EQ(plain.err.find("unused"), std::string::npos);

  // The option has to change four things together: the word in the message, the tag at its end,
  // the closing count and the exit status. 'unused' stays off, which is why the count is one error
  // and not two.
  const Checked as_errors = CheckSource(source, {"-Werror"});
  EXPECT_EQ(as_errors.status, 1);
  EXPECT_NE(as_errors.err.find("prog.bas:1:1: error: 'PRINT' is no statement word"),
            std::string::npos);
  EXPECT_NE(as_errors.err.find("[-Werror,-Wcase]"), std::string::npos);
  EXPECT_TRUE(as_errors.err.ends_with("1 error generated.\n"));

  // With its only active finding turned off the source counts as clean, so even the closing count
  // line is left out.
  const Checked without = CheckSource(source, {"-Wno-case"});
  EXPECT_EQ(without.err, "");
  EXPECT_EQ(without.status, 0);

  // The two options concern different findings and do not disturb each other. The exact text also
  // shows that the finding points at the name, column 8, and not at the statement word.
  const Checked with_unused = CheckSource(source, {"-Wunused", "-Wno-case"});
  EXPECT_EQ(with_unused.err,
            "prog.bas:2:8: warning: the variable 'unused' is declared but never used [-Wunused]\n"
            "defint unused;\n       ^~~~~~\n1 warning generated.\n");
  EXPECT_EQ(with_unused.status, 0);

  // As gcc users type them: -Wall turns the findings on by default back on, -Wextra all.
  const Checked all = CheckSource(source, {"-Wno-case", "-Wall"});
  // "-Wall" stands after "-Wno-case" and wins, so the options take effect from left to right. It
  // does not bring in 'unused', which is off by default.
  EXPECT_NE(all.err.find("[-Wcase]"), std::string::npos);
  EXPECT_EQ(all.err.find("[-Wunused]"), std::string::npos);
  // The order is turned round here: "-Wextra" turns on both findings and the later "-Wno-case"
  // takes one away again. What remains must be the same report as from "-Wunused" above.
  const Checked extra = CheckSource(source, {"-Wextra", "-Wno-case"});
  EXPECT_EQ(extra.err, with_unused.err);
}

TEST(CheckOptions, BadCommandLinesExitWithTwo) {
  // Each message is given without the hint that ends them all, which the comparison adds. The test
  // creates none of the named sources, and since the comparison is exact, a complaint about a
  // missing file would fail it: a bad command line has to be refused before that.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "vorncheck: no source file named\n"},
      {{"-x", "a.bas"}, "vorncheck: unknown option '-x'\n"},
      {{"--format=json", "--format=text", "a.bas"},
       "vorncheck: '--format=json' and '--format=text': give one of them\n"},
      {{"--annotate", "a.asm", "--annotate=b.asm", "a.bas"},
       "vorncheck: '--annotate' is given twice\n"},
      {{"-Wno-bogus", "a.bas"}, "vorncheck: unknown finding 'bogus' in '-Wno-bogus'\n"},
      {{"-Wno-undefined", "a.bas"},
       "vorncheck: 'undefined' is an error and cannot be turned off\n"},
      {{"--annotate", "out.asm", "a.bas", "b.bas"},
       "vorncheck: '--annotate' takes exactly one source file\n"},
  };
  for (const auto& c : cases) {
    // New strings for each row, so that err holds the message of this command line and no other.
    std::string out;
    std::string err;
    EXPECT_EQ(vorncheck::RunVorncheck(c.args, out, err), vorncheck::kBadUsage);
    EXPECT_EQ(err, c.message + "Try 'vorncheck --help' for more information.\n");
  }
  std::string out;
  std::string err;
  // Help that was asked for is no mistake: it goes to standard output with status 0. The line
  // looked for below also holds the help to the default that the -W tests rely on, 'unused' being
  // off.
  EXPECT_EQ(vorncheck::RunVorncheck({"--help"}, out, err), 0);
  EXPECT_TRUE(out.starts_with("Usage: vorncheck")) << out;
  EXPECT_NE(out.find("  unused            off      "), std::string::npos) << out;
}

TEST(CheckFiles, AFileThatCannotBeReadIsSaidInWordsAndTheOthersAreChecked) {
  testing_support::TempDir dir;
  dir.Write("good.bas", "end\r\n");
  dir.Write("bad.bas", "PRINT \"HI\";\r\nend\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::string out;
  std::string err;
  // The names are a clean file, a missing one, one with a warning and a folder. "bad.bas" stands
  // behind the missing file on purpose: its finding can only appear if the run goes on after a
  // file it could not open.
  const int status = vorncheck::RunVorncheck({"good.bas", "x.bas", "bad.bas", "."}, out, err);
  fs::current_path(before);
  // The unreadable names decide the status. The sources that could be read hold only a warning,
  // which by itself would give 0.
  EXPECT_EQ(status, vorncheck::kBadUsage);
  EXPECT_NE(err.find("vorncheck: cannot open 'x.bas': No such file or directory\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("vorncheck: cannot open '.': Is a directory\n"), std::string::npos) << err;
  EXPECT_NE(err.find("bad.bas:1:1: warning: 'PRINT'"), std::string::npos) << err;
  // The closing count takes in findings only, so the two names that could not be opened do not add
  // to it.
  EXPECT_TRUE(err.ends_with("1 warning generated.\n")) << err;
}

TEST(CheckFiles, ManyErrorsInOneFileAreAllReportedInLineOrder) {
  std::string source = "defint a;\r\n";
  // Each round adds two errors on two lines: a target that is not declared, and a jump to a label
  // that no line defines. The operand 'a' is declared, so it adds none, and 50 rounds give the 100
  // errors expected below.
  for (int i = 0; i < 50; ++i)
    source += "let b" + std::to_string(i) + "=a;\r\ngoto nowhere" + std::to_string(i) + ";\r\n";
  source += "end\r\n";
  const Checked checked = CheckSource(source, {"--format=json", "-q"});
  EXPECT_EQ(checked.status, 1);
  std::size_t at = 0;
  int found = 0;
  int last_line = 0;
  // Goes from one "line" key to the next. Notes have such a key as well, so each hit must first be
  // told apart before it is counted.
  while ((at = checked.out.find("\"line\":", at)) != std::string::npos) {
    // Seven is the length of the key with its quotes and colon. This leaves at on the first digit,
    // and std::stoi stops by itself at the comma behind the number.
    at += 7;
    const int line = std::stoi(checked.out.substr(at));
    // The nearest '{' in front of the number opens the object that the number belongs to. A
    // finding's object starts on a new line, so a line break stands before it, while the first
    // object of a "notes" list follows the '[' directly. Notes may point at earlier lines, and
    // counting them would upset both the order and the total.
    if (checked.out.compare(checked.out.rfind('{', at), 2, "{\"") == 0 &&
        checked.out[checked.out.rfind('{', at) - 1] != '[') {
      // Equal line numbers are allowed, since one line may have several findings; only a step
      // backwards is wrong.
      EXPECT_GE(line, last_line);
      last_line = line;
      ++found;
    }
  }
  EXPECT_EQ(found, 100);
  // Only the first undefined use says that vornc stops there. For 'b49' the quote that closes the
  // JSON text must follow the name at once, which shows that later uses come without those words.
  EXPECT_NE(checked.out.find("'b0'; vornc stops at this line"), std::string::npos);
  EXPECT_NE(checked.out.find("'b49'\""), std::string::npos);
  EXPECT_NE(checked.out.find("'nowhere49'"), std::string::npos);
}

// The bundled examples are right: vorncheck has nothing to say about them. The golden programs
// show what vornc passes over and stops on, and each has findings.
TEST(CheckFiles, NoFindingOnTheExamplesAndFindingsOnEveryGoldenProgram) {
  const fs::path root = PROJECT_SOURCE_DIR;
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(root / "examples")) {
    if (entry.path().extension() != ".bas") continue;
    // Adds the program's path to a failure, as the checks below do not say which file they were
    // working on.
    SCOPED_TRACE(entry.path().string());
    std::string out;
    std::string err;
    EXPECT_EQ(vorncheck::RunVorncheck({entry.path().string()}, out, err), 0);
    EXPECT_EQ(err, "");
    ++examples;
  }
  // If the folder held no sources, the loop above would pass without having checked anything; this
  // lower limit rules that out.
  EXPECT_GE(examples, 4);
  for (const auto& entry : fs::directory_iterator(root / "tests" / "golden")) {
    if (entry.path().extension() != ".bas") continue;
    SCOPED_TRACE(entry.path().string());
    std::string out;
    std::string err;
    // The status is not looked at, because a golden program may have warnings alone or errors too.
    // What each of them must show is at least one warning.
    vorncheck::RunVorncheck({"-q", entry.path().string()}, out, err);
    EXPECT_NE(err.find(": warning: "), std::string::npos) << err;
  }
}

// A source that is no file, here a pipe on standard input named "-", is checked the same way.
TEST(CheckFiles, StandardInputIsCheckedAsAFile) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string source = "defint a;\r\nlet a=b;\r\nend\r\n";
  // The source is only a few bytes and fits into the pipe's buffer, so this write returns although
  // nobody reads yet. The writing end has to be closed afterwards: the reader meets the end of its
  // input only when no writer is left.
  ASSERT_EQ(::write(ends[1], source.data(), source.size()), static_cast<ssize_t>(source.size()));
  ::close(ends[1]);
  // Standard input belongs to the whole test process. The copy lets the test put the old one back
  // after the run, so later tests do not find the used-up pipe in its place.
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  std::string out;
  std::string err;
  const int status = vorncheck::RunVorncheck({"-q", "-"}, out, err);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_EQ(status, vorncheck::kErrors);
  // The name given on the command line, "-", stands where a file name would. In 'let a=b;' the
  // undeclared 'b' is at column 7, and because of "-q" no count follows the marks.
  EXPECT_EQ(err,
            "-:2:7: error: use of undeclared variable 'b'; vornc stops at this line "
            "[-Wundefined]\nlet a=b;\n      ^\n");
}

// The annotated file is vornc's output with each source line, numbered, as a comment line in
// front of the lines it wrote; lines that write nothing are there too.
TEST(CheckAnnotate, EachSourceLineStandsInFrontOfItsAssemblyLines) {
  testing_support::TempDir dir;
  // The four lines cover a declaration, a line that writes nothing and holds a TAB, an assignment
  // and the end, so the comment lines can be seen both with and without assembly behind them.
  dir.Write("prog.bas", "defint a;\r\nrem\tnothing\r\nlet a=01;\r\nend\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::string out;
  std::string err;
  const int status = vorncheck::RunVorncheck({"--annotate", "prog.asm", "prog.bas"}, out, err);
  fs::current_path(before);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err, "");
  // The whole file is compared, so the blocks in front of and behind the program must come through
  // unchanged and without comments. The declaration shows several assembly lines under one
  // comment: a branch to S0, the word 'a' and the label S0 that the branch goes to.
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "prog.asm"),
            testing_support::Prologue() +
                "* 1: defint a;\r\n\tbra\tS0\r\na\tdw\t0\r\nS0\r\n"
                "* 2: rem\\x09nothing\r\n"  // a control character, TAB too, is shown as \\xNN
                "* 3: let a=01;\r\n\tldx\t#01\r\n\tstx\ta\r\n"
                "* 4: end\r\n\tint\t$38\r\n" +
                testing_support::Library());
  // Nothing but the file itself is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
  // These are prog.bas and prog.asm. A temporary file left over from writing the output would make
  // three.
  EXPECT_EQ(files, 2);
}

// The annotated output never replaces its own source.
TEST(CheckAnnotate, TheSourceIsNotWrittenOver) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", "end\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::string out;
  std::string err;
  // The two spellings differ but name one file, so comparing the names as text would not be enough
  // to notice it.
  const int status = vorncheck::RunVorncheck({"--annotate", "./prog.bas", "prog.bas"}, out, err);
  fs::current_path(before);
  EXPECT_EQ(status, vorncheck::kBadUsage);
  EXPECT_EQ(err,
            "vorncheck: --annotate ./prog.bas is the input prog.bas; it is not written over\n"
            "Try 'vorncheck --help' for more information.\n");
  // The refusal must come before the output is opened for writing, since opening with truncation
  // would already have emptied the source.
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "prog.bas"), "end\r\n");
}

// For a program vornc stops on there is no complete output to annotate; an existing file of the
// name keeps its bytes.
TEST(CheckAnnotate, NothingIsWrittenForAProgramVorncStopsOn) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", "let a=01;\r\nend\r\n");
  dir.Write("prog.asm", "old");
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::string out;
  std::string err;
  const int status =
      vorncheck::RunVorncheck({"-q", "--annotate", "prog.asm", "prog.bas"}, out, err);
  fs::current_path(before);
  EXPECT_EQ(status, vorncheck::kErrors);
  // The finding itself is printed first, so only the end of the text is compared. It also shows
  // that "-q" drops the count but not this message: the user has to learn that the file they asked
  // for is missing or out of date.
  EXPECT_TRUE(
      err.ends_with("vorncheck: vornc stops at line 1 of 'prog.bas' for an undefined variable, so "
                    "'prog.asm' is not written\n"))
      << err;
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "prog.asm"), "old");
}

// A symbolic link keeps pointing at the file it names, which gets the annotated output; a pipe
// (like a device such as /dev/null) is written in place, not replaced by a regular file.
TEST(CheckAnnotate, LinksAndPipesAreWrittenThrough) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", "end\r\n");
  dir.Write("real.asm", "old");
  // The link's target is relative and is looked up from the folder of the link, so it leads to the
  // real.asm written just above.
  fs::create_symlink("real.asm", dir.Path() / "link.asm");
  const fs::path pipe = dir.Path() / "pipe.asm";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Both runs check the same source, so the regular file behind the link and the reader of the
  // pipe must receive the same bytes.
  const std::string expected =
      testing_support::Prologue() + "* 1: end\r\n\tint\t$38\r\n" + testing_support::Library();

  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::string out;
  std::string err;
  const int linked = vorncheck::RunVorncheck({"--annotate", "link.asm", "prog.bas"}, out, err);
  std::string received;
  // Opening a FIFO for writing normally waits until someone opens it for reading. The reader
  // therefore needs a thread of its own, started before the run; with both on one thread, each
  // would wait for the other.
  std::thread reader([&] { received = testing_support::ReadFile(pipe); });
  const int piped = vorncheck::RunVorncheck({"--annotate", "pipe.asm", "prog.bas"}, out, err);
  // The reader finishes once the writing end is closed. The join has to come before received is
  // compared, as the other thread writes to that string until then.
  reader.join();
  fs::current_path(before);

  EXPECT_EQ(linked, 0) << err;
  EXPECT_EQ(piped, 0) << err;
  // Writing a new file and renaming it over the given name would turn the link into a regular file
  // and leave "old" in real.asm; these two checks together exclude that.
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.asm"));
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "real.asm"), expected);
  // The same for the pipe: it must still be a FIFO, and its bytes must have reached the reader.
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(received, expected);
}

}  // namespace

namespace {

// The check of a text the caller holds (vornls's documents) reads no file on the way: with no
// descriptor left to open, every finding comes as from the file, long line and Ctrl-Z included.
TEST(CheckOnText, ATextIsCheckedWithNoFileBetween) {
  const std::string text = "defint a;\r\nlet a=b;\r\nprint \"" + std::string(300, 'X') +
                           "\";\r\nend\r\n\x1a"
                           "after\r\n";
  testing_support::TempDir dir;
  dir.Write("prog.bas", text);
  const vorncheck::Options options;
  vorncheck::FileCheck from_file((dir.Path() / "prog.bas").string(), options);
  // The reference result is made first, while files can still be opened.
  const vorncheck::CheckResult expected = from_file.Run(nullptr);
  ASSERT_TRUE(expected.readable);

  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // dup returns the lowest descriptor that is free, so closing the copy at once tells its number.
  // All numbers below it are in use; if it is 3, a limit of 3 leaves no descriptor to hand out,
  // while 0 to 2 go on working.
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  // Only the soft limit is lowered and the hard one is copied as it was, which lets the process
  // raise the soft limit again afterwards.
  struct rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // The name is the same as in the first check, and the file is still there with the same text.
  // Only the lowered limit shows that RunOnText does without it.
  vorncheck::FileCheck on_text((dir.Path() / "prog.bas").string(), options);
  const vorncheck::CheckResult checked = on_text.RunOnText(text, nullptr);
  // Put back before the results are checked, so that a failing check cannot end the test with the
  // limit still lowered.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);

  EXPECT_TRUE(checked.readable) << checked.problem;
  // This must be an ASSERT: the loop uses one index for both lists and would run past the end of
  // the shorter reference list.
  ASSERT_EQ(checked.diagnostics.size(), expected.diagnostics.size());
  for (std::size_t i = 0; i < checked.diagnostics.size(); ++i) {
    EXPECT_EQ(checked.diagnostics[i].text, expected.diagnostics[i].text);
    EXPECT_EQ(checked.diagnostics[i].line, expected.diagnostics[i].line);
  }
  EXPECT_EQ(checked.stop_line, 2);
}

}  // namespace
