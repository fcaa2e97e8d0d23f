// vornopt as a command: what it refuses and why (each with its line), the exit statuses, a
// refused or failed run leaving the output as it was, --force-plain, -O0, --report, and the
// BASIC line of every line kept through vornsim -O (its faults, trace and profile).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "support/run_program.h"

namespace {

using testing_support::ChildRun;
using testing_support::ErrorStream;
using testing_support::RunChild;
using testing_support::TempDir;

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Compiles a BASIC program into prog.asm in dir.
void Compile(const TempDir& dir, const std::vector<std::string>& program) {
  dir.Write("prog.bas", CrLf(program));
  ASSERT_EQ(RunChild(VORNC_PATH, {"prog.bas", "prog.asm"}, dir.Path()).status, 0);
}

struct Refused {
  const char* what;
  std::vector<std::string> program;
  const char* reason;  // a piece of the message
};

TEST(Vornopt, RefusesWhatItCannotProveAndSaysWhere) {
  const Refused cases[] = {
      {"running into a byte variable's data",
       {"defchar c;", "let.b c=01;", "end"},
       "control can run into data"},
      {"reading memory by its address",
       {"defint a;", "if 0128.=.a goto x;", "x:", "end"},
       "which is no variable"},
      {"a word store to a byte variable",
       {"goto m;", "defchar c;", "m:", "let c=01;", "end"},
       "word access to the byte variable"},
      {"a literal holding a variable's address",
       {"defint a;", "let a=0-0100-a;", "end"},
       "holds an address"},
      {"a jump to a label no line defines", {"goto nowhere;", "end"}, "does not assemble"},
      {"falling off the end into the library",
       {"defint a;", "let a=01;"},
       "control can run into data"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Compile(dir, c.program);
    dir.Write("out.asm", "old bytes");
    const ChildRun run =
        RunChild(VORNOPT_PATH, {"prog.asm", "out.asm"}, dir.Path(), ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("prog.asm:")) << run.err;
    EXPECT_NE(run.err.find(": error: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(Read(dir.Path() / "out.asm"), "old bytes");
    // --force-plain writes the input as it is, and says why.
    const ChildRun forced = RunChild(VORNOPT_PATH, {"--force-plain", "prog.asm", "out.asm"},
                                     dir.Path(), ErrorStream::kOwnFile);
    EXPECT_EQ(forced.status, 0);
    EXPECT_NE(forced.err.find("note:"), std::string::npos) << forced.err;
    EXPECT_EQ(Read(dir.Path() / "out.asm"), Read(dir.Path() / "prog.asm"));
  }
}

// vornc's own layout edited by hand: each edit is refused at its line, the program as it
// was is taken.
TEST(Vornopt, RefusesEditedOutput) {
  struct Edit {
    const char* what;
    const char* line;         // a line of vornc's output
    const char* replacement;  // in vornc's layout, but not what vornc writes there
    const char* reason;
  };
  const Edit edits[] = {
      {"a store into the code", "\tstx\tn", "\tstx\tLloop",
       "a store to 'Lloop', which is no variable"},
      {"a jump into the middle of a line", "\tjmp\tLloop", "\tjmp\tLloop+1",
       "a jump to 'Lloop+1', which is no label"},
      {"the address of code as a value", "\tldx\t#01", "\tldx\t#Lloop",
       "a literal that holds an address"},
      {"a text's address not for printing", "\tint\t$23", "\tstx\tn",
       "a literal that holds an address"},
      {"a text without its code 0", "\tdb\t'N IS',0", "\tdb\t'N IS',1",
       "does not end with the code 0"},
      {"a print of a variable's value taken for a text's address", "\tint\t$24", "\tint\t$23",
       "not one of the program's texts"},
  };
  TempDir dir;
  Compile(dir, {"defint n;", "loop:", "let n=n+01;", "print \"N IS\";", "if n.<.02 goto loop;",
                "print n;", "end"});
  const std::string plain = Read(dir.Path() / "prog.asm");
  ASSERT_EQ(RunChild(VORNOPT_PATH, {"prog.asm", "out.asm"}, dir.Path()).status, 0);
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    const std::string line = std::string(edit.line) + "\r\n";
    const std::size_t at = plain.find(line);
    ASSERT_NE(at, std::string::npos);
    std::string edited = plain;
    edited.replace(at, line.size(), std::string(edit.replacement) + "\r\n");
    dir.Write("edited.asm", edited);
    const int number = static_cast<int>(std::count(
                           plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                       1;
    const ChildRun run =
        RunChild(VORNOPT_PATH, {"edited.asm", "out.asm"}, dir.Path(), ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("edited.asm:")) << run.err;
    EXPECT_NE(run.err.find(edit.reason), std::string::npos) << run.err;
    // The store and the jump are refused at their own line; a text's address where it is
    // loaded.
    if (!std::string_view(edit.what).starts_with("a text")) {
      EXPECT_TRUE(run.err.starts_with("edited.asm:" + std::to_string(number) + ":")) << run.err;
    }
  }
}

TEST(Vornopt, RefusesHandWrittenAssembly) {
  TempDir dir;
  dir.Write("hand.asm", "start\tldaa\t#1\r\n\tswi\r\n\tend\r\n");
  const ChildRun run =
      RunChild(VORNOPT_PATH, {"hand.asm", "out.asm"}, dir.Path(), ErrorStream::kOwnFile);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "hand.asm:1: error: a line vornc does not write (hand-written assembly?)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.asm"));
}

TEST(Vornopt, CommandLineAndStatuses) {
  TempDir dir;
  Compile(dir, {"defint n;", "loop:", "let n=n+01;", "print n;", "if n.<.03 goto loop;", "end"});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out_piece;  // in standard output, or in standard error for a failure
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vornopt"},
      {{"--version"}, 0, "vornopt (vornc) "},
      {{"--bogus", "prog.asm", "out.asm"}, 2, "unknown option '--bogus'"},
      {{"prog.asm"}, 2, "expected IN.asm and OUT.asm"},
      {{"missing.asm", "out.asm"}, 1, "cannot read missing.asm"},
      {{"prog.asm", "no/such/folder/out.asm"}, 1, "vornopt: "},
  };
  for (const Case& c : cases) {
    const ChildRun run = RunChild(VORNOPT_PATH, c.args, dir.Path(), ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.out_piece), std::string::npos)
        << run.out << run.err;
  }
  // -O0 copies; -O1 and -O2 write programs that print the same, -O2 the smaller one.
  std::size_t sizes[3] = {};
  const char* levels[] = {"-O0", "-O1", "-O2"};
  for (int level = 0; level < 3; ++level) {
    ASSERT_EQ(RunChild(VORNOPT_PATH, {levels[level], "prog.asm", "out.asm"}, dir.Path()).status, 0);
    sizes[level] = Read(dir.Path() / "out.asm").size();
    const ChildRun run = RunChild(VORNSIM_PATH, {"out.asm"}, dir.Path());
    EXPECT_EQ(run.out, "1\n2\n3\n") << levels[level];
  }
  EXPECT_EQ(Read(dir.Path() / "prog.asm").size(), sizes[0]);
  EXPECT_LT(sizes[2], sizes[1]);
  EXPECT_LT(sizes[1], sizes[0]);
  // --report: each rewrite at its line, with the cycles.
  const ChildRun report = RunChild(VORNOPT_PATH, {"--report", "prog.asm", "out.asm"}, dir.Path(),
                                   ErrorStream::kOwnFile);
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.err.find("prog.asm:"), std::string::npos) << report.err;
  EXPECT_NE(report.err.find(": increment: "), std::string::npos) << report.err;
  EXPECT_NE(report.err.find(" cycles -> "), std::string::npos) << report.err;
}

// The optimised program's faults and trace name the BASIC lines the plain one names.
TEST(Vornopt, BasicLinesSurviveInVornsim) {
  TempDir dir;
  dir.Write("prog.bas", CrLf({"defint n;", "loop:", "let n=n+01;", "if n.<.02 goto loop;",
                              "print n;", "return", "end"}));
  const ChildRun plain =
      RunChild(VORNSIM_PATH, {"--trace=basic", "prog.bas"}, dir.Path(), ErrorStream::kOwnFile);
  const ChildRun optimised = RunChild(VORNSIM_PATH, {"-O", "--trace=basic", "prog.bas"}, dir.Path(),
                                      ErrorStream::kOwnFile);
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(optimised.status, 2);
  EXPECT_EQ(plain.out, optimised.out);
  // The trace is the same but for the fault's address, and the declaration, which has no code
  // left to enter (its variable moved to the direct page).
  auto without_address = [](std::string text) {
    const std::string declaration = "prog.bas:1: defint n;\n";
    if (text.starts_with(declaration)) text.erase(0, declaration.size());
    const std::size_t at = text.find("fault at $");
    if (at != std::string::npos) text.erase(at + 10, 4);
    return text;
  };
  EXPECT_EQ(without_address(plain.err), without_address(optimised.err));
  EXPECT_NE(optimised.err.find("prog.bas:6: run-time fault"), std::string::npos) << optimised.err;
  // vornsim -O on an image is a bad command line.
  EXPECT_EQ(RunChild(VORNSIM_PATH, {"-O", "prog.s19"}, dir.Path(), ErrorStream::kOwnFile).status,
            3);
}

// The BASIC lines of a --profile table and how often control entered each: "prog.bas:N" -> entered.
std::map<std::string, long> EntriesByLine(const std::string& profile) {
  std::map<std::string, long> entries;
  std::istringstream rows(profile);
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    long cycles = 0;
    std::string share;
    long instructions = 0;
    long entered = 0;
    std::string place;
    if (fields >> cycles >> share >> instructions >> entered >> place &&
        place.starts_with("prog.bas:")) {
      entries[place] = entered;
    }
  }
  return entries;
}

// The profile of the optimised program charges its cycles to the BASIC lines the plain one
// names, each entered as often; the library routines it no longer calls are gone from it.
TEST(Vornopt, BasicLinesSurviveInTheProfile) {
  TempDir dir;
  dir.Write("prog.bas", CrLf({"defint n;", "defint s;", "loop:", "let n=n+01;", "let s=s+n;",
                              "if n.<.050 goto loop;", "print s;", "end"}));
  const ChildRun plain =
      RunChild(VORNSIM_PATH, {"--profile", "prog.bas"}, dir.Path(), ErrorStream::kOwnFile);
  const ChildRun optimised =
      RunChild(VORNSIM_PATH, {"-O", "--profile", "prog.bas"}, dir.Path(), ErrorStream::kOwnFile);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(optimised.status, 0);
  EXPECT_EQ(plain.out, "1275\n");
  EXPECT_EQ(optimised.out, plain.out);
  const std::map<std::string, long> before = EntriesByLine(plain.err);
  const std::map<std::string, long> after = EntriesByLine(optimised.err);
  for (const char* line : {"prog.bas:4", "prog.bas:5", "prog.bas:6"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(after.contains(line)) << optimised.err;
    EXPECT_EQ(after.at(line), 50);
    EXPECT_EQ(before.at(line), 50);
  }
  // Every line the optimised profile names is one the plain profile names, entered as often
  // (the declarations keep no code once their variables sit in the direct page).
  for (const auto& [line, entered] : after) {
    ASSERT_TRUE(before.contains(line)) << line;
    EXPECT_EQ(before.at(line), entered) << line;
  }
  EXPECT_NE(plain.err.find("lib_sum"), std::string::npos);
  EXPECT_EQ(optimised.err.find("lib_"), std::string::npos) << optimised.err;
}

// vorncheck's map of an annotated program: each "* N: text" line stays in front of the code of
// its BASIC line, rewritten or not, and --report names those lines.
TEST(Vornopt, AnnotatedLinesStayInFrontOfTheirCode) {
  TempDir dir;
  dir.Write("prog.bas",
            CrLf({"defint n;", "loop:", "let n=n+01;", "if n.<.02 goto loop;", "print n;", "end"}));
  ASSERT_EQ(RunChild(VORNCHECK_PATH, {"--annotate", "prog.asm", "prog.bas"}, dir.Path()).status, 0);
  const ChildRun run = RunChild(VORNOPT_PATH, {"--report", "prog.asm", "opt.asm"}, dir.Path(),
                                ErrorStream::kOwnFile);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("increment (BASIC line 3)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(BASIC line 4)"), std::string::npos) << run.err;
  // The code between one map line and the next, by BASIC line.
  std::map<int, std::string> code;
  int line = 0;
  std::istringstream text(Read(dir.Path() / "opt.asm"));
  std::string row;
  std::vector<int> order;
  while (std::getline(text, row)) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.starts_with("* ")) {
      line = std::stoi(row.substr(2));
      order.push_back(line);
    } else if (line > 0 && row.starts_with('\t')) {
      code[line] += row + "\n";
    }
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(code[3], "\tldx\tn\n\tinx\n\tstx\tn\n");
  EXPECT_TRUE(code[4].ends_with("\tbmi\tLloop\n")) << code[4];
  EXPECT_EQ(code[5], "\tldx\tn\n\tint\t$24\n");
  EXPECT_EQ(RunChild(VORNSIM_PATH, {"opt.asm"}, dir.Path()).out, "2\n");
}

// vornasm -O writes an image that runs the same, smaller; a program vornopt refuses is
// assembled as it is, with a note.
TEST(Vornopt, VornasmOptimizesOnTheWay) {
  TempDir dir;
  Compile(dir, {"defint n;", "loop:", "let n=n+01;", "print n;", "if n.<.03 goto loop;", "end"});
  ASSERT_EQ(RunChild(VORNASM_PATH, {"prog.asm", "-o", "plain.s19"}, dir.Path()).status, 0);
  const ChildRun optimised = RunChild(VORNASM_PATH, {"-O", "prog.asm", "-o", "opt.s19"}, dir.Path(),
                                      ErrorStream::kOwnFile);
  ASSERT_EQ(optimised.status, 0);
  EXPECT_EQ(optimised.err, "");
  EXPECT_LT(Read(dir.Path() / "opt.s19").size(), Read(dir.Path() / "plain.s19").size());
  EXPECT_EQ(RunChild(VORNSIM_PATH, {"opt.s19"}, dir.Path()).out, "1\n2\n3\n");
  dir.Write("hand.asm", "\tldx\t#1\r\n\tint\t$24\r\n\tint\t$38\r\n\tend\r\n");
  const ChildRun hand = RunChild(VORNASM_PATH, {"-O", "hand.asm", "-o", "hand.s19"}, dir.Path(),
                                 ErrorStream::kOwnFile);
  EXPECT_EQ(hand.status, 0);
  EXPECT_NE(hand.err.find("hand.asm:1: note: not optimized:"), std::string::npos) << hand.err;
  EXPECT_EQ(RunChild(VORNSIM_PATH, {"hand.s19"}, dir.Path()).out, "1\n");
}

}  // namespace
