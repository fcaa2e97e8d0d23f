// vornsim on a VORN BASIC program: compiled in memory with vornc's own code, and run, with the
// faults of every family and the trace naming the BASIC lines; vornsim on the assembly file of
// the same program is as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

using vornsim_testing::CrLfLines;
using vornsim_testing::RunVornsim;
using vornsim_testing::SimResult;

SimResult RunBasic(const std::vector<std::string>& lines,
                   const std::vector<std::string>& options = {}) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines(lines));
  std::vector<std::string> args = options;
  args.emplace_back("prog.bas");
  return RunVornsim(args, dir.Path());
}

struct FaultCase {
  const char* family;
  std::vector<std::string> program;
  std::string err;
  int status;
};

TEST(VornsimBasic, EachFaultNamesTheBasicLineAndShowsIt) {
  const FaultCase cases[] = {
      {"running into the data of a defchar",
       {"defint a;", "defchar flag;", "let a=01;", "end"},
       "prog.bas:2: run-time fault at $012E: execution reached $012E, which holds no instruction "
       "(it is data or inside "
       "an instruction), coming from the instruction at $012A\n    defchar flag;\n",
       2},
      {"falling off the end into the library",
       {"defint a;", "let a=01;", "print a;"},
       "prog.bas:3: run-time fault at $0139: execution reached $0139, which holds no instruction "
       "(it is data or inside "
       "an instruction), coming from the instruction at $0137\n    print a;\n",
       2},
      {"endless recursion",
       {"go:", "gosub go;", "end"},
       "prog.bas:2: run-time fault at $012A: stack overflow: the stack has grown down to the "
       "program\n    gosub go;\n",
       2},
      {"an undefined label at assembly",
       {"print \"A\";", "goto nowhere;", "end"},
       "prog.bas:2: assembly error: undefined label \"Lnowhere\"\n    goto nowhere;\n",
       1},
      {"an undefined variable, where vornc stops",
       {"defint a;", "let a=b;", "print c;", "end"},
       "prog.bas:2:7: error: use of undeclared variable 'b'; vornc stops at this line "
       "[-Wundefined]\nlet a=b;\n"
       "      ^\nprog.bas:3:7: error: use of undeclared variable 'c' [-Wundefined]\nprint c;\n     "
       " ^\n",
       1},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.family);
    const SimResult run = RunBasic(c.program);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST(VornsimBasic, TraceBasicShowsEachLineAsControlEntersIt) {
  const SimResult run = RunBasic(
      {"defint i;", "let i=0;", "loop:", "let i=i+01;", "if i.<.02 goto loop;", "print i;", "end"},
      {"--trace=basic"});
  EXPECT_EQ(run.out, "2\n");
  EXPECT_EQ(run.err,
            "prog.bas:1: defint i;\n"
            "prog.bas:2: let i=0;\n"
            "prog.bas:4: let i=i+01;\n"
            "prog.bas:5: if i.<.02 goto loop;\n"
            "prog.bas:4: let i=i+01;\n"
            "prog.bas:5: if i.<.02 goto loop;\n"
            "prog.bas:6: print i;\n"
            "prog.bas:7: end\n");
  EXPECT_EQ(run.status, 0);
}

// The instruction trace names the BASIC line of each instruction; those of the frame (the jump
// over the banner, the library routines) name none.
TEST(VornsimBasic, TraceLinesCarryTheBasicLine) {
  const SimResult run = RunBasic({"defint a;", "let a=a+01;", "end"}, {"--trace"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("0100  jmp  $012A   A=00 B=00 X=0000 SP=FFFF CC=-----\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("012A  bra  $012E   A=00 B=00 X=0000 SP=FFFF CC=-----  prog.bas:1\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("013E  int  $38     A=01 B=00 X=0001 SP=FFFF CC=-----  prog.bas:3\n"),
            std::string::npos)
      << run.err;
  // lib_sum's instructions, its rts among them, belong to no line.
  const std::size_t rts = run.err.find("  rts   ");
  ASSERT_NE(rts, std::string::npos) << run.err;
  const std::string rts_line = run.err.substr(rts, run.err.find('\n', rts) - rts);
  EXPECT_EQ(rts_line.find("prog.bas"), std::string::npos) << rts_line;
}

// The same program as assembly text runs as before: no BASIC line anywhere.
TEST(VornsimBasic, TheAssemblyFileOfTheProgramRunsAsBefore) {
  std::string assembly;
  ASSERT_TRUE(
      vornsim_testing::Compile(CrLfLines({"defint a;", "let a=01;", "print a;"}), assembly));
  const SimResult run = vornsim_testing::RunAssembly(assembly);
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(run.err,
            "prog.asm:11: run-time fault at $0139: execution reached $0139, which holds no "
            "instruction (it is data or "
            "inside an instruction), coming from the instruction at $0137\n    \tdb\t'VORN BASIC "
            "LIBRARY'\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
