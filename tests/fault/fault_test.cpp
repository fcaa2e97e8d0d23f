// Fault injection: each file and console operation of a run fails in turn, through the
// preloaded fault_shim. Each must give the exact run-time error line (when the console still
// works), an exit status equal to the code, and an output file that holds exactly what the
// successful writes stored: a prefix of the complete output, never anything else.
#include <gtest/gtest.h>

#include <sched.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/compile_ahead.h"
#include "driver/run.h"
#include "driver/source_file.h"
#include "support/run_program.h"

namespace {

using testing_support::Banner;
using testing_support::Library;
using testing_support::Prologue;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// The output goes to the file through a buffer of this size, one write per full buffer.
constexpr std::size_t kOutputWrite = vornc::kAsmWriteSize;
// The source is read in blocks of this size.
constexpr std::size_t kSourceBlock = vornc::SourceFile::kReadSize;

// Lines of exactly 64 bytes, a text each: a source block holds 1024 whole lines, and every
// line compiles to 6 lines of its own, so a prefix of the output shows which lines got there.
std::string PrintSource(int lines) {
  std::string source;
  for (int i = 0; i < lines; ++i) {
    std::string number = std::to_string(i);
    source += "print \"" + std::string(53 - number.size(), 'x') + number + "\";\r\n";
  }
  return source;
}
constexpr int kPrintLines = 10000;  // 10 blocks, the last one partly filled
constexpr int kLinesPerBlock = static_cast<int>(kSourceBlock / 64);

// Many short lines, so the console's progress text fills its buffer more than once.
std::string EndSource() {
  std::string source;
  for (int i = 0; i < 200000; ++i) source += "end\r\n";
  return source;
}

struct Fault {
  std::string op;
  std::string file;
  int nth = 1;
  int error = EIO;
  std::string result = "error";
  std::string match = "";
  long long at = -1;  // for read: the bad byte, instead of nth
};

// Runs vornc prog.bas prog.asm in dir with the fault armed, in front of it the command prefix
// (a taskset); fired tells whether it fired.
RunResult RunWithFault(const TempDir& dir, const Fault& fault, bool& fired,
                       const std::vector<std::string>& prefix = {}) {
  const std::string log = (dir.Path() / ".fault-log").string();
  std::vector<std::string> args = {"LD_PRELOAD=" FAULT_SHIM_PATH,
                                   "VORNC_FAULT_OP=" + fault.op,
                                   "VORNC_FAULT_FILE=" + fault.file,
                                   "VORNC_FAULT_NTH=" + std::to_string(fault.nth),
                                   "VORNC_FAULT_ERRNO=" + std::to_string(fault.error),
                                   "VORNC_FAULT_RESULT=" + fault.result,
                                   "VORNC_FAULT_LOG=" + log};
  if (!fault.match.empty()) args.push_back("VORNC_FAULT_MATCH=" + fault.match);
  if (fault.at >= 0) args.push_back("VORNC_FAULT_AT=" + std::to_string(fault.at));
  args.insert(args.end(), prefix.begin(), prefix.end());
  args.insert(args.end(), {VORNC_PATH, "prog.bas", "prog.asm"});
  RunResult result = RunProgram("/usr/bin/env", args, dir.Path(), "prog.asm");
  fired = ReadFile(log) == "fired\n";
  std::filesystem::remove(log);
  return result;
}

// The first lines of text, each ending with CR LF.
std::string FirstLines(const std::string& text, std::size_t lines) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

class FaultTest : public testing::Test {
 protected:
  // Compiles source without a fault: the complete output and console to compare with.
  RunResult Complete(const std::string& source) {
    dir_.Write("prog.bas", source);
    RunResult result = RunProgram(VORNC_PATH, {"prog.bas", "prog.asm"}, dir_.Path(), "prog.asm");
    EXPECT_EQ(result.status, 0);
    return result;
  }

  RunResult Inject(const Fault& fault, const std::string& existing_output = "",
                   const std::vector<std::string>& prefix = {}) {
    std::filesystem::remove(dir_.Path() / "prog.asm");
    if (!existing_output.empty()) dir_.Write("prog.asm", existing_output);
    bool fired = false;
    RunResult result = RunWithFault(dir_, fault, fired, prefix);
    EXPECT_TRUE(fired) << fault.op << " " << fault.file << " #" << fault.nth << " did not fail";
    return result;
  }

  TempDir dir_;
};

using testing_support::Progress;

std::string ErrorLine(const std::string& code, const std::string& operation,
                      const std::string& file) {
  return "Runtime error " + code + " at " + operation + " " + file + ".\r\n";
}

// Opening the source and creating the output: nothing is compiled, and an existing output
// keeps its bytes whenever the failure comes before it is emptied.
TEST_F(FaultTest, OpeningTheFiles) {
  struct Case {
    Fault fault;
    std::string line;
    int status;
    bool output_kept;  // the existing output still holds its bytes
  };
  const std::vector<Case> cases = {
      {{"open", "prog.bas", 1, ENOENT}, ErrorLine("002", "open", "prog.bas"), 2, true},
      {{"open", "prog.bas", 1, EMFILE}, ErrorLine("004", "open", "prog.bas"), 4, true},
      {{"open", "prog.bas", 1, EACCES}, ErrorLine("005", "open", "prog.bas"), 5, true},
      {{"fstat", "prog.bas", 1, EIO}, ErrorLine("162", "open", "prog.bas"), 162, true},
      {{"open", "prog.asm", 1, EACCES}, ErrorLine("005", "create", "prog.asm"), 5, true},
      {{"open", "prog.asm", 1, EROFS}, ErrorLine("150", "create", "prog.asm"), 150, true},
      {{"open", "prog.asm", 1, ENOSPC}, ErrorLine("101", "create", "prog.asm"), 101, true},
      {{"open", "prog.asm", 1, ENFILE}, ErrorLine("004", "create", "prog.asm"), 4, true},
      {{"fstat", "prog.asm", 1, EIO}, ErrorLine("162", "create", "prog.asm"), 162, true},
      {{"ftruncate", "prog.asm", 1, EIO}, ErrorLine("162", "create", "prog.asm"), 162, true},
  };
  Complete("end\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult result = Inject(c.fault, "keep me");
    EXPECT_EQ(result.console, Banner() + c.line);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output_kept ? "keep me" : "");
  }
}

// Each read of the source: the first, one in the middle, and the last one, which finds the
// end. The output holds exactly the lines of the blocks read before.
TEST_F(FaultTest, ReadingTheSource) {
  const RunResult complete = Complete(PrintSource(kPrintLines));
  const int reads =
      kPrintLines / kLinesPerBlock + 2;  // the blocks, then the one that finds the end
  for (int nth : {1, 2, reads / 2, reads - 1, reads}) {
    SCOPED_TRACE("read #" + std::to_string(nth));
    RunResult result = Inject({"read", "prog.bas", nth, EIO});
    EXPECT_EQ(result.status, 162);
    const int compiled = std::min(kPrintLines, (nth - 1) * kLinesPerBlock);
    EXPECT_EQ(result.console, Banner() + Progress(compiled) + ErrorLine("162", "read", "prog.bas"));
    EXPECT_EQ(result.output,
              FirstLines(complete.output, 3 + 6 * static_cast<std::size_t>(compiled)));
  }
}

// Each write to the output: the first, one in the middle, and the last, made when the
// output is closed. The file holds exactly the bytes of the writes before the failed one.
TEST_F(FaultTest, WritingTheOutput) {
  const RunResult complete = Complete(PrintSource(kPrintLines));
  const int writes = static_cast<int>((complete.output.size() + kOutputWrite - 1) / kOutputWrite);
  ASSERT_GE(writes, 3);
  struct Case {
    int nth;
    int error;
    std::string code;
  };
  for (const Case& c : std::vector<Case>{{1, ENOSPC, "101"},
                                         {writes / 2 + 1, EIO, "162"},
                                         {writes, EFBIG, "101"},
                                         {2, EDQUOT, "101"},
                                         {2, EROFS, "150"}}) {
    SCOPED_TRACE("write #" + std::to_string(c.nth));
    RunResult result = Inject({"write", "prog.asm", c.nth, c.error});
    EXPECT_EQ(result.status, std::stoi(c.code));
    EXPECT_TRUE(result.console.ends_with("\r" + ErrorLine(c.code, "write", "prog.asm")));
    EXPECT_EQ(result.output,
              complete.output.substr(0, (static_cast<std::size_t>(c.nth) - 1) * kOutputWrite));
  }
}

// A write that stores only part of its bytes is continued, and one interrupted before it
// stored anything is repeated: no byte is lost. A write that stores nothing and reports no
// error is a full disk.
TEST_F(FaultTest, PartialWritesLoseNothing) {
  const RunResult complete = Complete(PrintSource(kPrintLines));
  for (const Fault& fault :
       {Fault{"write", "prog.asm", 2, 0, "short"}, Fault{"write", "prog.asm", 1, EINTR},
        Fault{"write", "stdout", 1, 0, "short"}, Fault{"write", "stdout", 1, EINTR}}) {
    SCOPED_TRACE(fault.file + " " + fault.result + " " + std::to_string(fault.error));
    RunResult result = Inject(fault);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, complete.output);
    EXPECT_EQ(result.console, complete.console);
  }
  RunResult result = Inject({"write", "prog.asm", 2, 0, "zero"});
  EXPECT_EQ(result.status, 101);
  EXPECT_TRUE(result.console.ends_with("\r" + ErrorLine("101", "write", "prog.asm")));
  EXPECT_EQ(result.output, complete.output.substr(0, kOutputWrite));
}

// Closing the files: the output is complete, since everything was handed to it before.
TEST_F(FaultTest, ClosingTheFiles) {
  const RunResult complete = Complete(PrintSource(100));
  for (std::string file : {"prog.bas", "prog.asm"}) {
    SCOPED_TRACE(file);
    RunResult result = Inject({"close", file, 1, EIO});
    EXPECT_EQ(result.status, 162);
    EXPECT_EQ(result.console, complete.console.substr(0, complete.console.find("\r\r\n") + 1) +
                                  ErrorLine("162", "close", file));
    EXPECT_EQ(result.output, complete.output);
  }
  // An interrupted close has still closed the file.
  RunResult result = Inject({"close", "prog.bas", 1, EINTR});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, complete.output);
}

// Each write to the console: the banner, one while lines are compiled, and the last one
// with the report. A failed console shows nothing more; the status is still the code, and
// the output holds a prefix of whole lines, complete when the console failed after it.
TEST_F(FaultTest, WritingTheConsole) {
  const RunResult complete = Complete(EndSource());
  {
    RunResult result = Inject({"write", "stdout", 1, EIO});
    EXPECT_EQ(result.status, 162);
    EXPECT_EQ(result.console, "");
    EXPECT_FALSE(result.output_exists);
  }
  {
    RunResult result = Inject({"write", "stdout", 2, EPIPE});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.console, Banner());
    EXPECT_TRUE(complete.output.starts_with(result.output));
    EXPECT_TRUE(result.output.starts_with(Prologue()));
    EXPECT_TRUE(result.output.ends_with("\r\n"));
    EXPECT_LT(result.output.size(), complete.output.size());
  }
  {
    RunResult result = Inject({"write", "stdout", 1, ENOSPC, "error", "Compiling finished."});
    EXPECT_EQ(result.status, 101);
    EXPECT_TRUE(complete.console.starts_with(result.console));
    EXPECT_EQ(result.console.find("Defined variables:"), std::string::npos);
    EXPECT_EQ(result.output, complete.output);
  }
}

// The command that pins a program to one processor, where the run compiles with the line loop
// alone; empty when taskset is missing.
std::vector<std::string> OnOneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (!std::filesystem::exists("/usr/bin/taskset") || ::sched_getaffinity(0, sizeof set, &set) != 0)
    return {};
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  return {"/usr/bin/taskset", "-c", std::to_string(first)};
}

// A source file large enough to be compiled in stretches on threads ahead of the run (where the
// processors allow) ends at the same line, with the same console, output and status, when the
// output or the source fails, as compiled by the line loop alone, pinned to one processor: a
// failed write is reported when the buffer after it is handed on, a read fails on the block that
// holds the bad byte.
TEST_F(FaultTest, ALargeFileEndsWhereTheLineLoopEnds) {
  const std::vector<std::string> pinned = OnOneProcessor();
  if (pinned.empty()) GTEST_SKIP() << "no taskset";
  std::string source = "defint a;\r\n";
  while (source.size() < 1200 * 1024) source += "let a=a+01;\r\n";
  Complete(source);
  std::vector<Fault> faults = {Fault{"write", "prog.asm", 1, ENOSPC},
                               Fault{"write", "prog.asm", 2, EIO},
                               Fault{"write", "prog.asm", 4, ENOSPC}};
  // Bad bytes at the start, in the middle and at the end of a block, and on both sides of where a
  // stretch of the threads starts inside one (a thread reads only part of such a block).
  const long long block = static_cast<long long>(kSourceBlock);
  const long long stretch_start =
      2 * block + static_cast<long long>(vornc::AheadSettings{}.stretch_size % kSourceBlock);
  for (const long long at :
       {100000LL, block, 1000000LL, 2 * block - 1, 2 * block + 1, stretch_start - 1, stretch_start,
        stretch_start + 40, 3 * block - 20}) {
    faults.push_back(Fault{"read", "prog.bas", 1, EIO, "error", "", at});
  }
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.op + " #" + std::to_string(fault.nth) + " at " + std::to_string(fault.at));
    const RunResult ahead = Inject(fault);
    const RunResult line_loop = Inject(fault, "", pinned);
    EXPECT_NE(ahead.status, 0);
    EXPECT_EQ(ahead.status, line_loop.status);
    EXPECT_EQ(ahead.console, line_loop.console);
    EXPECT_EQ(ahead.output, line_loop.output);
  }
  // The line loop meets the bad byte 100,000 in the block from 65,536 on: the line that runs
  // into it is the last read.
  const RunResult read = Inject(Fault{"read", "prog.bas", 1, EIO, "error", "", 100000});
  const int lines_before = 1 + static_cast<int>((kSourceBlock - 11) / 13);
  EXPECT_EQ(read.console, Banner() + Progress(lines_before) + ErrorLine("162", "read", "prog.bas"));
}

// Compiled to a full device, the file and the same file through a pipe end at the same line.
TEST_F(FaultTest, AFullDeviceEndsTheFileAndThePipeAtTheSameLine) {
  std::string source = "defint a;\r\n";
  while (source.size() < 1200 * 1024) source += "let a=a+01;\r\n";
  dir_.Write("prog.bas", source);
  const RunResult file = RunProgram(VORNC_PATH, {"prog.bas", "/dev/full"}, dir_.Path());
  const RunResult pipe = RunProgram(
      "/bin/sh", {"-c", std::string("cat prog.bas | '") + VORNC_PATH + "' /dev/stdin /dev/full"},
      dir_.Path());
  EXPECT_EQ(file.status, 101);
  EXPECT_EQ(file.status, pipe.status);
  EXPECT_EQ(file.console, pipe.console);
  EXPECT_TRUE(file.console.ends_with("\r" + ErrorLine("101", "write", "/dev/full")));
}

}  // namespace
