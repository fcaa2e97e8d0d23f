// vornsim --profile: the counts of small programs worked out by hand from the MC6800's cycle
// table, the table's order and shares, the callgrind file as valgrind's callgrind_annotate reads
// it, the entries against --trace=basic, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

using vornsim_testing::CrLfLines;
using vornsim_testing::RunVornsim;
using vornsim_testing::SimResult;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text with every run of blanks and TABs as one blank and without CRs: callgrind_annotate
// pads its columns to the widest number of each, and shows the source's lines as they are.
std::string OneBlank(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\t') c = ' ';
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  }
  return out;
}

// Where callgrind_annotate is on PATH; empty when valgrind is not installed.
std::string CallgrindAnnotate() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(0, colon)) / "callgrind_annotate";
    if (std::filesystem::exists(candidate)) return candidate.string();
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
  }
  return "";
}

// A loop of three rounds. Worked out from the cycle table (ext = extended, dir = direct):
//   prologue  jmp startup (ext 3)                                          1 instr,   3 cycles
//   line 1    bra S0 (4)                                                   1,         4
//   line 2    ldx #0 (imm 3), stx i (ext 6)                                2,         9
//   line 4    ldx i (ext 5), stx $80 (dir 5), ldx #01 (3), stx $82 (5),
//             jsr lib_sum (ext 9), stx i (ext 6): 6 instr, 33 cycles, 3 rounds   18,  99
//   line 5    ldx i (5), stx $80 (5), ldx #03 (3), stx $82 (5), jsr lib_cmpw (9),
//             cpx #0 (imm 3), bge S2 (4), jmp Lloop (ext 3): 8 instr, 37 cycles when
//             i < 3 (twice), without the jmp 7 and 34 (once): 16+7 = 23, 74+34 = 108
//   line 6    ldx i (5), int $24 (12)                                       2,        17
//   line 7    int $38 (12)                                                  1,        12
//   lib_sum   ldaa $81, ldab $80, adda $83, adcb $82 (dir 3 each), staa $81, stab $80,
//             ldx $80 (dir 4 each), rts (5): 8 instr, 29 cycles, 3 calls    24,       87
//   lib_cmpw  ldaa, suba, ldaa, sbca (dir 3 each), staa, staa, ldx (dir 4 each),
//             rts (5): 8 instr, 29 cycles, 3 calls                          24,       87
// Total 96 instructions, 426 cycles. Shares, rounded to tenths: 108/426 = 25.35 %, 99/426 =
// 23.24 %, 87/426 = 20.42 %, 17/426 = 3.99 %, 12/426 = 2.82 %, 9/426 = 2.11 %, 4/426 =
// 0.94 %, 3/426 = 0.70 %. Entered: line 4 once by falling in and twice by the jump back, and
// not again when lib_sum returns into it; line 5 three times, from line 4; each routine once a
// call.
const std::vector<std::string> kLoop = {
    "defint i;", "let i=0;", "loop:", "let i=i+01;", "if i.<.03 goto loop;", "print i;", "end"};

const char kLoopTable[] =
    "profile of prog.bas: 96 instructions, 426 cycles\n"
    "cycles   share  instructions  entered  place       text\n"
    "   108   25.4%            23        3  prog.bas:5  if i.<.03 goto loop;\n"
    "    99   23.2%            18        3  prog.bas:4  let i=i+01;\n"
    "    87   20.4%            24        3  lib_sum     (library routine)\n"
    "    87   20.4%            24        3  lib_cmpw    (library routine)\n"
    "    17    4.0%             2        1  prog.bas:6  print i;\n"
    "    12    2.8%             1        1  prog.bas:7  end\n"
    "     9    2.1%             2        1  prog.bas:2  let i=0;\n"
    "     4    0.9%             1        1  prog.bas:1  defint i;\n"
    "     3    0.7%             1        1  (prologue)  (the prologue: the jump over the banner)\n";

TEST(VornsimProfile, ALoopCountedByHandPerBasicLineAndLibraryRoutine) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines(kLoop));
  const SimResult run = RunVornsim({"--stats", "--profile", "prog.bas"}, dir.Path());
  EXPECT_EQ(run.out, "3\n");
  EXPECT_EQ(run.err, std::string("instructions: 96\ncycles: 426\n") + kLoopTable);
  EXPECT_EQ(run.status, 0);
  // --profile=FILE puts the same table there, and standard error keeps only the statistics.
  const SimResult to_file = RunVornsim({"--stats", "--profile=table.txt", "prog.bas"}, dir.Path());
  EXPECT_EQ(to_file.err, "instructions: 96\ncycles: 426\n");
  EXPECT_EQ(ReadFile(dir.Path() / "table.txt"), kLoopTable);
}

// A hand-written loop that calls a routine three times:
//   line 1  ldab #3 (imm 2)          1 instr,  2 cycles
//   line 3  jsr sub (ext 9)          3,       27
//   line 4  decb (2)                 3,        6
//   line 5  bne Lloop (4)            3,       12
//   line 6  int $38 (12)             1,       12
//   line 8  inx (4)                  3,       12
//   line 9  rts (5)                  3,       15
// Total 17 instructions, 86 cycles: 27/86 = 31.40 %, 15/86 = 17.44 %, 12/86 = 13.95 %,
// 6/86 = 6.98 %, 2/86 = 2.33 %. Lines 5, 8 and 6 all take 12 cycles: the two with 3
// instructions first, those in the order of the program. An assembly line holds one
// instruction, so it is entered as often as it runs.
const std::vector<std::string> kCallingLoop = {"\tldab\t#3",   "Lloop ",     "\tjsr\tsub", "\tdecb",
                                               "\tbne\tLloop", "\tint\t$38", "sub",        "\tinx",
                                               "\trts",        "\tend"};

TEST(VornsimProfile, AnAssemblyRunCountsEachLineSortedByCyclesThenInstructions) {
  testing_support::TempDir dir;
  dir.Write("prog.asm", CrLfLines(kCallingLoop));
  const SimResult run = RunVornsim({"--profile", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.err,
            "profile of prog.asm: 17 instructions, 86 cycles\n"
            "cycles   share  instructions  entered  place       text\n"
            "    27   31.4%             3        3  prog.asm:3  jsr sub\n"
            "    15   17.4%             3        3  prog.asm:9  rts\n"
            "    12   14.0%             3        3  prog.asm:5  bne Lloop\n"
            "    12   14.0%             3        3  prog.asm:8  inx\n"
            "    12   14.0%             1        1  prog.asm:6  int $38\n"
            "     6    7.0%             3        3  prog.asm:4  decb\n"
            "     2    2.3%             1        1  prog.asm:1  ldab #3\n");
  EXPECT_EQ(run.status, 0);
}

// The callgrind file of the same loop: Lloop's lines, and its call of sub with the cycles
// sub took (inx 4 + rts 5, three times: 6 instructions, 27 cycles).
TEST(VornsimProfile, TheCallgrindFileOfAnAssemblyRun) {
  testing_support::TempDir dir;
  dir.Write("prog.asm", CrLfLines(kCallingLoop));
  const SimResult run = RunVornsim({"--profile-format=callgrind", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.Path() / "callgrind.out.prog.asm"),
            "# callgrind format\nversion: 1\ncreator: vornsim " VORNC_VERSION
            "\n"
            "cmd: vornsim --profile-format=callgrind prog.asm\npositions: line\nevents: Ir Cycles\n"
            "summary: 17 86\n"
            "\nfl=(1) prog.asm\nfn=(1) (main)\n1 1 2\n"
            "\nfl=(1)\nfn=(2) Lloop\n3 3 27\n4 3 6\n5 3 12\n6 1 12\n"
            "cfi=(1)\ncfn=(3) sub\ncalls=3 8\n3 6 27\n"
            "\nfl=(1)\nfn=(3)\n8 3 12\n9 3 15\n"
            "\ntotals: 17 86\n");
  // callgrind_annotate reads it and annotates the assembly file.
  const std::string annotate = CallgrindAnnotate();
  if (annotate.empty()) return;
  const SimResult shown =
      vornsim_testing::RunCapturing(annotate, {"callgrind.out.prog.asm"}, dir.Path());
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string text = OneBlank(shown.out);
  for (const char* line :
       {"17 (100.0%) 86 (100.0%) PROGRAM TOTALS\n", "3 (17.65%) 27 (31.40%) jsr sub\n",
        "6 (35.29%) 27 (31.40%) => prog.asm:sub (3x)\n", "3 (17.65%) 15 (17.44%) rts\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << shown.out;
  }
}

// A subroutine called twice with gosub. By hand: bump is line 9 (ldx n 5, stx $80 5, ldx #01 3,
// stx $82 5, jsr lib_sum 9, stx n 6: 6 instructions, 33 cycles), line 10 (rts 5) and lib_sum
// (8, 29): 15 instructions and 67 cycles a call, 30 and 134 for both. The whole run: prologue
// 1/3, line 1 1/4, line 2 2/9, line 4 (jsr Lbump, 9) 2/18, line 5 (as the loop's line 5, once
// back to again, once on) 15/71, line 6 2/17, line 7 1/12, bump 14/76, lib_sum 16/58, lib_cmpw
// 16/58: 70 instructions, 326 cycles.
const std::vector<std::string> kGosub = {
    "defint n;", "let n=0;", "again:", "gosub bump;", "if n.<.02 goto again;",
    "print n;",  "end",      "bump:",  "let n=n+01;", "return"};

TEST(VornsimProfile, CallgrindAnnotateReadsTheTotalsTheLinesAndTheGosubCalls) {
  const std::string annotate = CallgrindAnnotate();
  if (annotate.empty()) {
    GTEST_SKIP()
        << "callgrind_annotate is not installed (apt-get install valgrind; .ci/run installs it)";
  }
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines(kGosub));
  const SimResult run =
      RunVornsim({"--profile-format=callgrind", "--profile=prog.out", "prog.bas"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const SimResult plain = vornsim_testing::RunCapturing(annotate, {"prog.out"}, dir.Path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string shown = OneBlank(plain.out);
  EXPECT_NE(shown.find("70 (100.0%) 326 (100.0%) PROGRAM TOTALS"), std::string::npos) << plain.out;
  // The BASIC source annotated line by line, the calls under the lines that make them.
  for (const char* line : {" 2 ( 2.86%)  18 ( 5.52%)  gosub bump;\n",
                           "30 (42.86%) 134 (41.10%)  => prog.bas:bump (2x)\n",
                           "15 (21.43%)  71 (21.78%)  if n.<.02 goto again;\n",
                           "16 (22.86%)  58 (17.79%)  => prog.bas (compiled):lib_cmpw (2x)\n",
                           "12 (17.14%)  66 (20.25%)  let n=n+01;\n",
                           "16 (22.86%)  58 (17.79%)  => prog.bas (compiled):lib_sum (2x)\n",
                           " 2 ( 2.86%)  10 ( 3.07%)  return\n"}) {
    EXPECT_NE(shown.find(OneBlank(line)), std::string::npos) << line << "\n" << plain.out;
  }
  // Inclusive: bump with lib_sum's cycles; again (lines 4 to 7) with everything it calls.
  const SimResult inclusive =
      vornsim_testing::RunCapturing(annotate, {"--inclusive=yes", "prog.out"}, dir.Path());
  const std::string with_calls = OneBlank(inclusive.out);
  EXPECT_NE(with_calls.find("30 (42.86%) 134 (41.10%) prog.bas:bump\n"), std::string::npos)
      << inclusive.out;
  EXPECT_NE(with_calls.find("66 (94.29%) 310 (95.09%) prog.bas:again\n"), std::string::npos)
      << inclusive.out;
}

// A routine that calls itself: the costs of its inner calls are already in its outermost
// call's, so they count there alone. By hand, each of the three rounds of down runs line 6
// (6 instructions, 33 cycles, as the loop's line 4), lib_sum (8, 29), line 7 up to its bge
// (ldx 5, stx 5, ldx # 3, stx 5, jsr 9, cpx 3, bge 4: 7, 34), lib_cmpw (8, 29) and return's
// rts (1, 5): 30 instructions and 130 cycles; the two rounds with n below 3 add line 7's
// jsr Ldown (9): 92 instructions, 408 cycles from the gosub of line 3.
TEST(VornsimProfile, ARecursiveCallCountsItsCostsOnceInTheOutermostCall) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines({"defint n;", "let n=0;", "gosub down;", "end",
                                   "down:", "let n=n+01;", "if n.<.03 gosub down;", "return"}));
  const SimResult run =
      RunVornsim({"--profile-format=callgrind", "--profile=prog.out", "prog.bas"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string file = ReadFile(dir.Path() / "prog.out");
  EXPECT_NE(file.find("cfn=(3) down\ncalls=1 6\n3 92 408\n"), std::string::npos) << file;
  EXPECT_NE(file.find("cfn=(3)\ncalls=2 6\n7 0 0\n"), std::string::npos) << file;
}

// Control enters a BASIC line as often as --trace=basic shows it, gosub's calls and returns
// included.
TEST(VornsimProfile, EntriesAreTheLinesThatTraceBasicShows) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines(kGosub));
  const SimResult traced = RunVornsim({"--trace=basic", "prog.bas"}, dir.Path());
  const SimResult profiled = RunVornsim({"--profile", "prog.bas"}, dir.Path());
  ASSERT_EQ(profiled.status, 0);
  for (int line = 1; line <= static_cast<int>(kGosub.size()); ++line) {
    const std::string place = "prog.bas:" + std::to_string(line);
    std::size_t shown = 0;
    for (std::size_t at = traced.err.find(place + ": "); at != std::string::npos;
         at = traced.err.find(place + ": ", at + 1)) {
      ++shown;
    }
    std::istringstream rows(profiled.err);
    std::string row;
    std::size_t entered = 0;
    while (std::getline(rows, row)) {
      std::istringstream fields(row);
      std::string cycles, share, instructions, entries, where;
      fields >> cycles >> share >> instructions >> entries >> where;
      if (where == place) entered = std::stoul(entries);
    }
    EXPECT_EQ(entered, shown) << place << "\n" << traced.err << profiled.err;
  }
}

// A run that faults still writes its profile, up to the fault.
TEST(VornsimProfile, AFaultingRunStillWritesItsProfile) {
  testing_support::TempDir dir;
  dir.Write("prog.bas", CrLfLines({"defint a;", "let a=01;", "print a;"}));
  const SimResult run = RunVornsim({"--profile", "prog.bas"}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("run-time fault"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("profile of prog.bas: 6 instructions, 33 cycles\n"), std::string::npos)
      << run.err;
}

struct RefusalCase {
  std::vector<std::string> args;
  std::string err;
};

TEST(VornsimProfile, RefusesWhatItCannotProfileOrWrite) {
  const RefusalCase cases[] = {
      {{"--profile", "prog.s19"},
       "vornsim: --profile counts the lines of a program: PROGRAM.asm or PROGRAM.bas, not the "
       "image prog.s19\n"
       "Try 'vornsim --help'.\n"},
      {{"--profile-format=gprof", "prog.asm"},
       "vornsim: --profile-format knows table and callgrind, not \"gprof\"\nTry 'vornsim "
       "--help'.\n"},
      {{"--profile=", "prog.asm"},
       "vornsim: --profile=FILE needs a file name\nTry 'vornsim --help'.\n"},
  };
  testing_support::TempDir dir;
  dir.Write("prog.asm", CrLfLines(kCallingLoop));
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const SimResult run = RunVornsim(c.args, dir.Path());
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 3);
  }
  // A profile that cannot be written: the run's output stands, the status is 3, and nothing is
  // left half-written beside the file.
  const SimResult run = RunVornsim({"--profile=missing/prog.prof", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("vornsim: the profile: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing/prog.prof"), std::string::npos) << run.err;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++files;
  EXPECT_EQ(files, 1U);
}

}  // namespace
