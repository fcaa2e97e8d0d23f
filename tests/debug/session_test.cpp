// `vornsim --debug --batch -x FILE` as scripts drive it: whole sessions with their exact
// transcripts (the debugger's messages and the program's output on standard output, in the
// order they happen, the mistakes on standard error), and the exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "debug_fixture.h"
#include "run_vornsim.h"
#include "support/run_program.h"

namespace {

using debug_testing::kProgram;

// Hand-written assembly: a byte counted down to zero.
const char* const kAssembly =
    "* counts down from three\n"
    "count\tfcb\t3\n"
    "start\tldaa\tcount\n"
    "loop\tdeca\n"
    "\tstaa\tcount\n"
    "\tbne\tloop\n"
    "\tint\t$38\n"
    "\tend\tstart\n";

// kAssembly as vornasm -m hand.map hand.asm writes it.
const char* const kImage =
    "S007000068616E645D\nS10F010003B601004AB7010026FA3F389C\nS5030001FB\nS9030101FA\n";
// The addresses follow from the instruction sizes: the fcb byte takes $0100, the three-byte ldaa
// starts at $0101, and so loop falls on $0104. They have to agree with kImage, whose S1 record
// loads at $0100 and whose S9 record gives $0101 as the start. Changing an instruction in
// kAssembly means changing the image, this map and the transcripts together.
const char* const kSymbolMap =
    "By name\n\ncount  $0100  data     hand.asm:2\nloop   $0104  code     hand.asm:4\nstart  $0101 "
    " code     hand.asm:3\n"
    "\nBy address\n\n$0100  count  data     hand.asm:2\n$0101  start  code     hand.asm:3\n$0104  "
    "loop   code     hand.asm:4\n";

// One row of the table of sessions. The three input fields choose what is run, and the last three
// are compared for equality, so a stray blank or a missing final newline in a row fails it.
struct Session {
  const char* what;
  // Also decides the command line: the loop adds --map for hand.s19 alone, since the other two
  // programs are sources that bring their own names and lines.
  const char* program;  // prog.bas, hand.asm, or hand.s19 (with --map hand.map)
  // Written unchanged to the file cmds, one command to a line. The position of a command is what
  // its error message reports: frobnicate is the second line of its script, so its message begins
  // with cmds:2. Inserting a command renumbers the messages expected after it.
  const char* commands;
  const char* out;
  // Captured apart from out, so a row cannot show where among the messages a mistake was reported;
  // only the cmds:N prefix ties it to its command.
  const char* err;
  // The exit status of vornsim itself, not of the program debugged. The row whose commands include
  // mistakes expects 1, although its session carries on to quit; the rows with an empty err expect
  // 0.
  int status;
};

// Each row is a complete run of vornsim on files written for it, so rows can be added, removed or
// reordered without affecting one another.
TEST(VornsimDebug, ScriptedSessionsPrintExactTranscripts) {
  // The values can be worked out from the listing of prog.bas: n goes 4, 3, 2, 1 and is added to
  // total, which gives the printed 4, 7, 9 and 10. In the backwards session the final run forward
  // shows only 7, 9 and 10, because 4 was already printed before the reversing. Addresses such as
  // $016B and counts such as step 213 depend on the code generated for the program, so a change to
  // that code changes these texts as well.
  const Session sessions[] = {
      {"a session forwards: breakpoints, print, backtrace, step into and finish out of gosubs",
       "prog.bas",
       R"(break 12
run
print n
print/x total
print.b n
backtrace
step
step
backtrace
finish
next
next
info breakpoints
continue 2
delete
continue
)",
       R"(Breakpoint 1 at $016B: line 12.

Breakpoint 1, line 12
12	let total=total+n;
n = 4
total = $0000
n = 0
#0  line 12	let total=total+n;
#1  line 6	gosub add;
13	gosub deeper;
16	let depth=depth+01;
#0  line 16	let depth=depth+01;
#1  line 13	gosub deeper;
#2  line 6	gosub add;
Run till exit from #0  line 16
14	return
7	print total;
4
8	let n=n-01;
Num     Type            Disp Enb Address  What
1       breakpoint      keep y   $016B    line 12
	breakpoint already hit 1 time
Not stopped at any breakpoint; the count is ignored.

Breakpoint 1, line 12
12	let total=total+n;
7
9
10
Program exited with status 0
)",
       R"()", 0},
      {"a session backwards: reverse-continue to breakpoints and watches, reverse steps, why; the "
       "output is not printed twice",
       "prog.bas",
       R"(break 16
watch total
run
continue
continue
reverse-continue
reverse-continue
reverse-finish
reverse-step
reverse-next
reverse-stepi
why total
why depth
delete
continue
reverse-step
why total
reverse-continue
)",
       R"(Breakpoint 1 at $017F: line 16.
Watch 2: total

Watch 2: total 0 -> 4
13	gosub deeper;

Breakpoint 1, line 16
16	let depth=depth+01;
4

Watch 2: total 4 -> 7
13	gosub deeper;

Breakpoint 1, line 16
16	let depth=depth+01;

Watch 2: total 0 -> 4
13	gosub deeper;
Run back to call from #0  line 13
6	gosub add;
4	let n=04;
3	defint depth;
2	defint total;
total = 0 has not changed since the program started
depth = 0 has not changed since the program started
7
9
10
Program exited with status 0
10	end
total = 10 since step 213, line 12 (before: 9)
12	let total=total+n;

No more reverse-execution history.
$0100	jmp  $012A
)",
       R"()", 0},
      {"mistakes are refused and the session goes on; registers, memory, displays, list, "
       "disassemble",
       "prog.bas",
       R"(step
frobnicate
break 5
break 99
break nowhere
print tota
watch 05
watch $a
re
run
finish
x/4b nosuch
set var n=70000
condition 7 n>1
break 12 if n.>.
continue
info registers
print $cc
x/4b n
x/2w $0100
set var n=02
print n
display total
display/x n
next
list
list
disassemble
info variables
kill
print n
backtrace
info frobs 1
n.>.05
help finish
break 6 if n = 1000
quit
print n
)",
       R"(line 5 has no code; breakpoint set at line 6
Breakpoint 1 at $013C: line 6.

Breakpoint 1, line 6
6	gosub add;
4

Breakpoint 1, line 6
6	gosub add;
a      $00    0
b      $00    0
x      $0003  3
sp     $FFFF  65535
pc     $013C  line 6
cc     $D0    [ I ]
$cc = $D0 [ I ]
$012C:	$00	$03	$20	$02
$0100:	$7E01	$2A43
n = 2
1: total = 4
2: n = $0002
7	print total;
1: total = 6
2: n = $0002
   2	defint total;
   3	defint depth;
   4	let n=04;
   5	loop:
   6	gosub add;
=> 7	print total;
   8	let n=n-01;
   9	if n.>.0 goto loop;
   10	end
   11	add:
   12	let total=total+n;
   13	gosub deeper;
   14	return
   15	deeper:
   16	let depth=depth+01;
   17	return
Dump of assembler code:
line 7:	print total;
=> $013F  FE 01 30  ldx  $0130 <total>
   $0142  3F 24     int  $24
line 8:	let n=n-01;
   $0144  FE 01 2C  ldx  $012C <n>
   $0147  DF 80     stx  $80
   $0149  CE 00 01  ldx  #$0001
   $014C  DF 82     stx  $82
   $014E  BD 01 B1  jsr  $01B1 <lib_chast>
   $0151  FF 01 2C  stx  $012C <n>
line 9:	if n.>.0 goto loop;
   $0154  FE 01 2C  ldx  $012C <n>
   $0157  DF 80     stx  $80
   $0159  CE 00 00  ldx  #$0000
   $015C  DF 82     stx  $82
End of assembler dump.
integer n = 2
integer total = 6
integer depth = 2
Program killed.
n = 2
finish
  run until the gosub returns
  also: fin
)",
       R"(cmds:1: The program is not being run.
cmds:2: Undefined command: "frobnicate".  Try "help".
cmds:4: line 99 is out of range: the program has 17 lines
cmds:5: no label "nowhere"
cmds:6: no variable "tota" (did you mean "total"?)
cmds:7: cannot watch a constant: 05 (watch *ADDR watches memory)
cmds:8: cannot watch a register: $a
cmds:9: Ambiguous command "re": reverse-step, reverse-next, reverse-stepi, reverse-nexti, reverse-continue, reverse-finish.
cmds:11: "finish" not meaningful in the outermost frame.
cmds:12: x needs an address ($hex, 0xhex, decimal) or a variable, not "nosuch"
cmds:13: a number from -65535 to 65535 is needed, not "70000"
cmds:14: No breakpoint number 7.
cmds:15: an expression is missing
cmds:32: The program is not being run.
cmds:33: Undefined info command: "frobs".  Try "help info".
cmds:34: "next" takes no ".>.05" (print, display and x do)
cmds:36: "n = 1000" compares nothing: write == or .=. to compare (set var VAR=VALUE sets a variable)
)",
       1},
      {"an assembly program: its own lines, labels, instructions, watches and why", "hand.asm",
       R"(break loop
watch count
run
info variables
stepi
stepi
backtrace
list
continue
continue
reverse-stepi
why count
print.b count
x/2b count
nexti
disassemble start
break 3
continue
continue
)",
       R"(Breakpoint 1 at $0104: loop, line 4.
Watch 2: count

Breakpoint 1, line 4
4	loop	deca
byte count = 3
5		staa	count

Watch 2: count 3 -> 2
6		bne	loop
#0  line 6		bne	loop
   1	* counts down from three
   2	count	fcb	3
   3	start	ldaa	count
   4	loop	deca
   5		staa	count
=> 6		bne	loop
   7		int	$38
   8		end	start

Breakpoint 1, line 4
4	loop	deca

Watch 2: count 2 -> 1
6		bne	loop
5		staa	count
count = 2 since step 3, line 5 (before: 3)
5		staa	count
count = 2
$0100:	$02	$B6

Watch 2: count 2 -> 1
6		bne	loop
Dump of assembler code:
line 3:	start	ldaa	count
start:
   $0101  B6 01 00  ldaa $0100 <count>
line 4:	loop	deca
loop:
   $0104  4A        deca
line 5:		staa	count
   $0105  B7 01 00  staa $0100 <count>
line 6:		bne	loop
=> $0108  26 FA     bne  $0104 <loop>
line 7:		int	$38
   $010A  3F 38     int  $38
End of assembler dump.
Breakpoint 3 at $0101: line 3.

Breakpoint 1, line 4
4	loop	deca

Watch 2: count 1 -> 0
6		bne	loop
)",
       R"()", 0},
      {"tbreak, conditions, ignore counts, read watches, disable and enable, until, displays, set "
       "var and set $a",
       "prog.bas",
       R"(tbreak 16
break 12 if n.<.03
rwatch depth
run
info breakpoints
continue
ignore 2 1
disable 3
continue
print n
enable 3
condition 2
display depth
display/x total
until
until 9
undisplay 1
set var total=0100
set $a=$7F
print $a
print total.>.099
step 3
info display
continue
)",
       R"(Temporary breakpoint 1 at $017F: line 16.
Breakpoint 2 at $016B: line 12.
Read watch 3: depth

Temporary breakpoint 1, line 16
16	let depth=depth+01;
Num     Type            Disp Enb Address  What
2       breakpoint      keep y   $016B    line 12
	stop only if n.<.03
3       read watch      keep y            depth

Read watch 3: depth = 0
16	let depth=depth+01;
Will ignore next 1 crossings of breakpoint 2.
4
7
9

Breakpoint 2, line 12
12	let total=total+n;
n = 1
Breakpoint 2 now unconditional.
1: depth = 3
2: total = $0009
13	gosub deeper;
1: depth = 3
2: total = $000A

Read watch 3: depth = 3
16	let depth=depth+01;
1: depth = 3
2: total = $000A
$a = 127
total.>.099 = 1
7	print total;
2: total = $0064
Auto-display expressions now in effect:
Num Enb Expression
2:   y  /x total
100
Program exited with status 0
)",
       R"()", 0},
      {"an image with the labels of its symbol map", "hand.s19",
       "info variables\nbreak loop\nrun\nstepi\nstepi\nprint count\nwhy count\n",
       "byte count = 3\nBreakpoint 1 at $0104: loop.\n\nBreakpoint 1, $0104 in loop\n$0104 "
       "<loop>\tdeca\n"
       "$0105 <loop+1>\tstaa $0100\n$0108 <loop+4>\tbne  $0104\ncount = 2\ncount = 2 since step 3, "
       "$0105 (before: 3)\n$0105\tstaa $0100\n",
       "", 0},
  };
  // The checks in the body are EXPECT, not ASSERT, so a row that fails does not keep the later
  // rows from running.
  for (const Session& session : sessions) {
    // The rows share the same EXPECT lines, so without this trace a failure would not say which
    // session it belongs to.
    SCOPED_TRACE(session.what);
    // Declared inside the loop so that every row starts with a directory object of its own and
    // sees no files left by the row before.
    testing_support::TempDir dir;
    // All the programs are written for every row, whichever one it names. In the hand.s19 row the
    // expected stops still show disassembled instructions and not the lines of hand.asm.
    dir.Write("prog.bas", kProgram);
    dir.Write("hand.asm", kAssembly);
    dir.Write("hand.s19", kImage);
    dir.Write("hand.map", kSymbolMap);
    // The name is part of the expected text, since mistakes are reported as cmds:N; renaming it
    // here means editing every such message.
    dir.Write("cmds", session.commands);
    std::vector<std::string> args{"--debug", "--batch", "-x", "cmds", session.program};
    // The conversion to std::string makes this a comparison of text; comparing the const char*
    // with the literal directly would compare pointers.
    if (std::string(session.program) == "hand.s19")
      args.insert(args.begin(), {"--map", "hand.map"});
    const vornsim_testing::SimResult result = vornsim_testing::RunVornsim(args, dir.Path());
    EXPECT_EQ(result.out, session.out);
    EXPECT_EQ(result.err, session.err);
    EXPECT_EQ(result.status, session.status);
  }
}

// One command line and its expected result. Unlike a Session, a row here gives all its arguments,
// because the options themselves are what several rows vary.
struct Start {
  const char* what;
  std::vector<std::string> args;
  const char* out;
  const char* err;
  // Three outcomes are told apart: 1 for a program that does not compile, 3 for an unreadable
  // script or wrong options, and 0 for the faulting program, whose own status 2 appears only in
  // the transcript.
  int status;
};

TEST(VornsimDebug, ProgramsThatCannotBeDebuggedAndCommandLinesThatAreWrong) {
  const Start starts[] = {
      {"a fault ends the run with vornsim's status, and the session goes on",
       {"--debug", "--batch", "-x", "cmds", "fault.bas"},
       "run-time fault at $012E: execution reached $012E, which holds no instruction (it is data "
       "or inside an "
       "instruction), coming from the instruction at $012A\n2\tdefchar flag;\nProgram exited with "
       "status 2\n1\tdefint a;\n"
       "a = 0\n",
       "",
       0},
      {"vornc stops for an undefined variable: reported as vornsim reports it",
       {"--debug", "--batch", "-x", "cmds", "undef.bas"},
       "",
       "undef.bas:2:5: error: use of undeclared variable 'b'; vornc stops at this line "
       "[-Wundefined]\nlet b=01;\n    ^\n",
       1},
      {"a script that cannot be read",
       {"--debug", "--batch", "-x", "none", "fault.bas"},
       "",
       "vornsim: cannot read none: No such file or directory\n",
       3},
      {"--batch without --debug",
       {"--batch", "fault.bas"},
       "",
       "vornsim: --batch, -x and --map go with --debug\nTry 'vornsim --help'.\n",
       3},
      {"--debug with --trace",
       {"--debug", "--trace", "fault.bas"},
       "",
       "vornsim: --debug does not go with --trace, --stats or --profile\nTry 'vornsim --help'.\n",
       3},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    testing_support::TempDir dir;
    dir.Write("fault.bas", "defint a;\r\ndefchar flag;\r\nlet a=01;\r\nend\r\n");
    dir.Write("undef.bas", "defint a;\r\nlet b=01;\r\nend\r\n");
    // The same script serves every row that names cmds. No file called none is written, which is
    // what makes the script of the third row unreadable.
    dir.Write("cmds", "run\nreverse-stepi\nprint a\n");
    const vornsim_testing::SimResult result = vornsim_testing::RunVornsim(start.args, dir.Path());
    EXPECT_EQ(result.out, start.out);
    EXPECT_EQ(result.err, start.err);
    EXPECT_EQ(result.status, start.status);
  }
}

// The session of docs/DEBUGGER.md, run as a script: its program is the guide's first basic
// block, its commands the lines after the prompt, and the rest of its blocks what they print.
TEST(VornsimDebug, TheGuidesSessionPrintsWhatTheGuideShows) {
  // The path is joined by literal concatenation, so PROJECT_SOURCE_DIR has to be defined as a
  // quoted string.
  std::ifstream guide(PROJECT_SOURCE_DIR "/docs/DEBUGGER.md");
  ASSERT_TRUE(guide);
  std::string program;
  std::string commands;
  std::string expected;
  // What the current line belongs to. Text outside the blocks of interest stays kText and is
  // dropped.
  enum { kText, kBasicBlock, kSession } block = kText;
  bool in_session = false;
  bool program_read = false;
  for (std::string line; std::getline(guide, line);) {
    // A "### " heading does not match this prefix, so subsections remain part of the session; the
    // next "## " heading ends it.
    if (line.starts_with("## ")) in_session = line == "## A session";
    if (line.starts_with("```")) {
      if (block != kText) {
        // Set when the block closes, so that only the first basic block becomes the program and
        // later ones are passed over.
        if (block == kBasicBlock) program_read = true;
        block = kText;
      } else if (line == "```basic" && !program_read) {
        block = kBasicBlock;
      } else if (in_session && line == "```") {
        block = kSession;
      }
      // Keeps the fence lines themselves out of the program, the commands and the expected output.
      continue;
    }
    if (block == kBasicBlock) program += line + "\r\n";
    if (block != kSession) continue;
    // The prompt is ten characters long with its blank, so "(vornsim) run" adds "run" to the
    // script. Prompt lines are left out of the expected text, as a batch session does not echo its
    // commands.
    if (line.starts_with("(vornsim) ")) {
      commands += line.substr(10) + "\n";
    } else {
      // Blank lines are kept, since the debugger prints one before a stop. Several session blocks
      // run together into one script and one transcript, in the order of the guide.
      expected += line + "\n";
    }
  }
  // Stops here if a changed heading or fence left nothing collected, instead of running an empty
  // program or script.
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(commands.empty());
  testing_support::TempDir dir;
  dir.Write("sum.bas", program);
  dir.Write("cmds", commands);
  const vornsim_testing::SimResult result =
      vornsim_testing::RunVornsim({"--debug", "--batch", "-x", "cmds", "sum.bas"}, dir.Path());
  EXPECT_EQ(result.out, expected);
  // Nothing may reach standard error, so a command that is refused cannot be shown in the guide's
  // session without changing this test.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
