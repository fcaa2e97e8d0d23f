// Whole runs of vornc: the command line, the files, the console and the exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

using testing_support::Banner;
using testing_support::CrLf;
using testing_support::Library;
using testing_support::Prologue;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

// Both file names are required in practice: a run given prog.bas alone gets this text too, with
// exit status 0.
const std::string kUsage = "Usage: vornc.exe file[.bas] file[.asm] [/CMD]\r\n";

// The console of a run that ends normally: counters for lines 1..lines, the report, the end.
std::string FinishedConsole(int lines, const std::string& report_entries = "") {
  // With no report_entries the heading is followed directly by the blank line, which is what a
  // program without variables shows.
  return Banner() + testing_support::Progress(lines) + "\r\nDefined variables:\r\n" +
         report_entries + "\r\nCompiling finished.\r\n";
}

// This overload of is_empty throws when the folder cannot be read, so such a failure ends the test
// instead of passing as an empty folder.
bool FolderIsEmpty(const std::filesystem::path& dir) { return std::filesystem::is_empty(dir); }

TEST(DriverTest, UsageWithTooFewArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"prog.bas"}}) {
    TempDir dir;
    auto result = RunProgram(VORNC_PATH, args, dir.Path());
    EXPECT_EQ(result.console, Banner() + kUsage);
    EXPECT_EQ(result.status, 0);
    // prog.bas was never written here, yet the run shows the usage and not error 002: the
    // arguments are counted before a file is opened.
    EXPECT_TRUE(FolderIsEmpty(dir.Path()));
  }
}

TEST(DriverTest, EmptySourceGivesTheFrameAlone) {
  auto result = testing_support::CompileSource("");
  // No line was read, so no "Line:" counter stands between the banner and the report.
  EXPECT_EQ(result.console, Banner() + "\r\nDefined variables:\r\n\r\nCompiling finished.\r\n");
  EXPECT_EQ(result.output, Prologue() + Library());
  EXPECT_EQ(result.status, 0);
}

TEST(DriverTest, ExtraArgumentsAreIgnored) {
  TempDir dir;
  dir.Write("prog.bas", "end\r\n");
  auto result =
      RunProgram(VORNC_PATH, {"prog.bas", "prog.asm", "/CMD", "more"}, dir.Path(), "prog.asm");
  EXPECT_EQ(result.console, FinishedConsole(1));
  EXPECT_EQ(result.output, Prologue() + CrLf({"\tint\t$38"}) + Library());
  EXPECT_EQ(result.status, 0);
}

TEST(DriverTest, LastLineWithoutLineEndIsCompiled) {
  auto result = testing_support::CompileSource("end\r\nstop\r\nreturn");
  EXPECT_EQ(result.console, FinishedConsole(3));
  EXPECT_EQ(result.output, Prologue() + CrLf({"\tint\t$38", "\tint\t$38", "\trts"}) + Library());
}

// A run that fails on its files: what the folder holds, the command line, and what must come
// of it. An output file that exists holds "keep me", which the run must leave as it is.
struct FileFailureCase {
  const char* what;
  bool with_source;  // prog.bas, holding "end"
  bool with_output;  // out.asm
  bool with_folder;  // an empty folder named folder
  std::vector<std::string> args;
  std::string console;  // behind the banner
  int status;
  // False makes no claim about out.asm; it is also used where out.asm exists beforehand or the
  // command line names another output.
  bool output_absent;  // out.asm must not have been created
};

const FileFailureCase kFileFailures[] = {
    // The name is used as spelt: no extension is tried.
    {"missing source keeps an existing output",
     false,
     true,
     false,
     {"prog", "out.asm"},
     "Runtime error 002 at open prog.\r\n",
     2,
     false},
    {"missing source folder is code 3",
     false,
     false,
     false,
     {"nodir/prog.bas", "out.asm"},
     "Runtime error 003 at open nodir/prog.bas.\r\n",
     3,
     true},
    {"output in a missing folder is code 3",
     true,
     false,
     false,
     {"prog.bas", "nodir/out.asm"},
     "Runtime error 003 at create nodir/out.asm.\r\n",
     3,
     false},
    {"output under a regular file is code 3",
     true,
     false,
     false,
     {"prog.bas", "prog.bas/out.asm"},
     "Runtime error 003 at create prog.bas/out.asm.\r\n",
     3,
     false},
    {"source that is a folder is code 5",
     false,
     true,
     true,
     {"folder", "out.asm"},
     "Runtime error 005 at open folder.\r\n",
     5,
     false},
    {"output that is a folder is code 5",
     true,
     false,
     true,
     {"prog.bas", "folder"},
     "Runtime error 005 at create folder.\r\n",
     5,
     false},
    {"full device is code 101",
     true,
     false,
     false,
     {"prog.bas", "/dev/full"},
     "Line: 1\r"
     "Runtime error 101 at write /dev/full.\r\n",
     101,
     false},
};

TEST(DriverTest, FileFailuresGiveTheirCodes) {
  for (const FileFailureCase& c : kFileFailures) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the files of one case from deciding the next.
    TempDir dir;
    if (c.with_source) dir.Write("prog.bas", "end\r\n");
    if (c.with_output) dir.Write("out.asm", "keep me");
    if (c.with_folder) std::filesystem::create_directory(dir.Path() / "folder");
    // out.asm is read back even when the command line names another output, since the checks below
    // are about that file alone.
    auto result = RunProgram(VORNC_PATH, c.args, dir.Path(), "out.asm");
    EXPECT_EQ(result.console, Banner() + c.console);
    EXPECT_EQ(result.status, c.status);
    if (c.with_output) {
      EXPECT_EQ(result.output, "keep me");
    }
    if (c.output_absent) {
      EXPECT_FALSE(result.output_exists);
    }
  }
}

TEST(DriverTest, OutputThatIsTheSourceIsRefused) {
  const std::string source = "defint a;\r\nend\r\n";
  // Four ways to reach one file. Comparing the names as spelt would catch only the first, and
  // resolving symbolic links would still miss hard.bas, which is a path of its own to the same
  // file.
  for (std::string output_name : {"prog.bas", "./prog.bas", "link.bas", "hard.bas"}) {
    TempDir dir;
    auto path = dir.Write("prog.bas", source);
    // A relative link target is looked up from the folder of the link, so this finds prog.bas
    // wherever the test itself runs.
    std::filesystem::create_symlink("prog.bas", dir.Path() / "link.bas");
    std::filesystem::create_hard_link(path, dir.Path() / "hard.bas");
    auto result = RunProgram(VORNC_PATH, {"prog.bas", output_name}, dir.Path());
    EXPECT_EQ(result.console, Banner() + "Output file " + output_name + " is the source file!\r\n")
        << output_name;
    EXPECT_EQ(result.status, 1);
    // The source must keep its bytes, so the refusal has to come before the output is emptied.
    EXPECT_EQ(ReadFile(path), source);
  }
}

TEST(DriverTest, UnreadableSourceIsCode5) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  auto path = dir.Write("prog.bas", "end\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  auto result = RunProgram(VORNC_PATH, {"prog.bas", "out.asm"}, dir.Path());
  EXPECT_EQ(result.console, Banner() + "Runtime error 005 at open prog.bas.\r\n");
  EXPECT_EQ(result.status, 5);
}

TEST(DriverTest, LongFileNamesAreUsedWhole) {
  TempDir dir;
  // The names have 124 and 104 characters. Reading the result back under the full output name
  // shows that neither was cut.
  const std::string name = std::string(120, 'n') + ".bas";
  dir.Write(name, "end\r\n");
  const std::string output = std::string(100, 'o') + ".asm";
  auto result = RunProgram(VORNC_PATH, {name, output}, dir.Path(), output);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, Prologue() + CrLf({"\tint\t$38"}) + Library());
}

TEST(DriverTest, SourceMayBeAPipe) {
  TempDir dir;
  // These lines end with LF alone, while the expected output still ends its lines with CR LF.
  dir.Write("prog.bas", "stop\nend\n");
  auto result =
      RunProgram("/bin/sh", {"-c", std::string(VORNC_PATH) + " /dev/stdin out.asm < prog.bas"},
                 dir.Path(), "out.asm");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, Prologue() + CrLf({"\tint\t$38", "\tint\t$38"}) + Library());
}

// SIGINT or SIGTERM while the output is written: the output, cut in the middle of a line,
// is removed (or, reached through a symbolic link, emptied), standard error says so, and the
// run ends by the signal. The source is a pipe that stays open, so the run cannot end first.
TEST(DriverTest, AnInterruptedRunRemovesItsOutputAndSaysSo) {
  const struct {
    int signal;
    const char* output;
    const char* err;
  } kCases[] = {
      {SIGINT, "prog.asm",
       "vornc: interrupted by SIGINT; prog.asm removed, as it was not complete\n"},
      {SIGTERM, "link.asm",
       "vornc: interrupted by SIGTERM; link.asm emptied, as it was not complete\n"},
  };
  // The run dies while the writer may still be sending. Without this, SIGPIPE would end the whole
  // test program; with it, write returns -1 and the loop stops.
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    const std::filesystem::path source = dir.Path() / "prog.bas";
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    dir.Write("real.asm", "old\n");
    std::filesystem::create_symlink("real.asm", dir.Path() / "link.asm");
    std::string lines;
    // 20000 lines of 24 bytes make 480,000 bytes of source, enough for the output to pass the
    // 65536 bytes awaited below.
    for (int i = 0; i < 20000; ++i) lines += "print \"A LINE OF TEXT\";\n";
    std::atomic<bool> done = false;
    std::thread writer([&] {
      // Opening a FIFO for writing blocks until a reader opens it, so this needs a thread of its
      // own beside the run.
      const int fd = ::open(source.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (std::size_t at = 0; at < lines.size();) {
        const ssize_t put = ::write(fd, lines.data() + at, lines.size() - at);
        if (put <= 0) break;
        // A pipe may take only part of the bytes, so the next write goes on from where this one
        // stopped.
        at += static_cast<std::size_t>(put);
      }
      while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::close(fd);
    });
    const std::filesystem::path written =
        dir.Path() / (c.output == std::string("link.asm") ? "real.asm" : c.output);
    auto run = testing_support::RunChildInterrupted(
        VORNC_PATH, {"prog.bas", c.output}, dir.Path(), c.signal,
        [&] {
          // The output has taken a full buffer: the run is writing it.
          std::error_code error;
          // On failure file_size returns the largest value, which is not below 65536. The test of
          // error, made after the call, keeps the loop waiting while the output does not exist
          // yet.
          while (std::filesystem::file_size(written, error) < 65536 || error) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        testing_support::ErrorStream::kOwnFile);
    // This must come before the join: the writer holds the pipe open until done is set, and join
    // would wait forever.
    done = true;
    writer.join();
    // SIGINT is 2 and SIGTERM is 15, so the expected values are 130 and 143.
    EXPECT_EQ(run.status, 128 + c.signal);
    EXPECT_EQ(run.err, c.err);
    if (c.output == std::string("link.asm")) {
      // Removing the name given would delete only the link and leave the partial output in
      // real.asm, hence the emptied target.
      EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.asm"));
      EXPECT_EQ(ReadFile(written), "");
    } else {
      EXPECT_FALSE(std::filesystem::exists(written));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(source)) << "the source is never touched";
  }
}

TEST(DriverTest, LineNumbersGoPast32767) {
  std::string source;
  for (int i = 0; i < 32770; ++i) source += "\r\n";
  source += "let x=01;\r\n";
  auto result = testing_support::CompileSource(source);
  EXPECT_EQ(result.status, 1);
  const std::string tail = "Line: 32771\rVariable x at line 32771 not defined!\r\n";
  // With a shorter console the subtraction below would wrap around and substr would throw, so the
  // test stops here first.
  ASSERT_GE(result.console.size(), tail.size());
  EXPECT_EQ(result.console.substr(result.console.size() - tail.size()), tail);
}

}  // namespace
