// I/O failures that need no injection: a console that cannot be written, file names the
// system refuses. Every run ends with the right status and no crash or hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "support/run_program.h"

namespace {

using testing_support::Banner;
using testing_support::Prologue;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// Enough lines that the console's text is far more than a pipe holds.
std::string ManyLines() {
  std::string source;
  for (int i = 0; i < 100000; ++i) source += "end\r\n";
  return source;
}

// Runs vornc prog.bas prog.asm in dir through the shell, with the shell's redirection of
// standard output; returns vornc's exit status.
int RunWithStdout(const TempDir& dir, const std::string& redirection) {
  const std::string command =
      "exec '" + std::string(VORNC_PATH) + "' prog.bas prog.asm " + redirection;
  return RunProgram("/bin/sh", {"-c", command}, dir.Path()).status;
}

// The console cannot take even the banner: nothing is opened, and the status is the code.
TEST(ConsoleFailureTest, DeadConsoleBeforeTheFiles) {
  struct Case {
    std::string redirection;
    int status;
  };
  for (const Case& c : {Case{">/dev/full", 101}, Case{">&-", 6}, Case{"</dev/null >&0", 6}}) {
    SCOPED_TRACE(c.redirection);
    TempDir dir;
    dir.Write("prog.bas", "end\r\n");
    EXPECT_EQ(RunWithStdout(dir, c.redirection), c.status);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prog.asm"));
  }
}

// Standard output is a pipe whose reader is gone before vornc starts: the banner's write
// fails with a broken pipe, which is code 101, and SIGPIPE does not kill the process.
TEST(ConsoleFailureTest, PipeWithoutReader) {
  TempDir dir;
  dir.Write("prog.bas", "end\r\n");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.Path().c_str()) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(127);
    ::execl(VORNC_PATH, VORNC_PATH, "prog.bas", "prog.asm", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prog.asm"));
}

// The reader of the pipe goes after one byte while vornc still has most of its console text
// to write, more than the pipe holds, so some write must fail: status 101, and the output
// holds whole lines of what was compiled, the prologue first.
TEST(ConsoleFailureTest, PipeThatClosesEarly) {
  TempDir dir;
  dir.Write("prog.bas", ManyLines());
  const std::string command = "'" + std::string(VORNC_PATH) +
                              "' prog.bas prog.asm | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}";
  RunResult result = RunProgram("/bin/bash", {"-c", command}, dir.Path(), "prog.asm");
  EXPECT_EQ(result.status, 101);
  EXPECT_TRUE(result.output.starts_with(Prologue()));
  EXPECT_TRUE(result.output.ends_with("\r\n"));
  EXPECT_EQ(result.output.find("VORN BASIC LIBRARY"), std::string::npos);
}

// Names the system refuses: too long, or with a regular file where a folder should be.
// The error line shows the name whole.
TEST(FileNameTest, RefusedNames) {
  const std::string long_name(4096, 'n');
  std::string long_path;
  while (long_path.size() < 4096) long_path += "d/";
  struct Case {
    std::string source;
    std::string output;
    std::string line;
    int status;
  };
  const std::vector<Case> cases = {
      {long_name, "prog.asm", "Runtime error 003 at open " + long_name + ".", 3},
      {long_path + "prog.bas", "prog.asm", "Runtime error 003 at open " + long_path + "prog.bas.",
       3},
      {"prog.bas", long_name, "Runtime error 003 at create " + long_name + ".", 3},
      {"prog.bas", long_path + "out", "Runtime error 003 at create " + long_path + "out.", 3},
      {"prog.bas/inner.bas", "prog.asm", "Runtime error 003 at open prog.bas/inner.bas.", 3},
      {"prog.bas", "prog.bas/out.asm", "Runtime error 003 at create prog.bas/out.asm.", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    TempDir dir;
    dir.Write("prog.bas", "end\r\n");
    RunResult result = RunProgram(VORNC_PATH, {c.source, c.output}, dir.Path());
    EXPECT_EQ(result.console, Banner() + c.line + "\r\n");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(ReadFile(dir.Path() / "prog.bas"), "end\r\n");
  }
}

}  // namespace
