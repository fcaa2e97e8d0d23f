// What every tool beside vornc does with its outputs: a write to standard output or standard
// error that fails (here to /dev/full), and the final flush and close of both, fail the run
// with a message where one can still be read and the tool's documented status; an output
// that is one of the inputs is refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

const char kProgram[] = "defint n;\nlet n=01;\nprint n;\nend\n";

// Writes program to prog.bas in dir and compiles it to prog.asm beside it; whether vornc did.
bool WriteCompiled(const TempDir& dir, const std::string& program = kProgram) {
  dir.Write("prog.bas", program);
  return testing_support::RunChild(VORNC_PATH, {"prog.bas", "prog.asm"}, dir.Path()).status == 0;
}

// A tool's command line, run by the shell in a folder holding prog.bas and its prog.asm.
struct StreamCase {
  const char* tool;
  std::string args;  // after the tool's name, redirections included
  int status;
  std::string err;  // what standard error must hold (when it is not the full device)
};

const StreamCase kStreamCases[] = {
    {VORNCHECK_PATH, "--format=json prog.bas >/dev/full", 3,
     "vorncheck: cannot write to standard output: No space left on device\n"},
    {VORNCHECK_PATH, "-Wunused lost.bas 2>/dev/full", 3, ""},
    {VORNCHECK_PATH, "--version >/dev/full", 3,
     "vorncheck: cannot write to standard output: No space left on device\n"},
    {VORNSIM_PATH, "--trace prog.asm 2>/dev/full", 3, ""},
    {VORNSIM_PATH, "--stats prog.bas 2>/dev/full", 3, ""},
    {VORNSIM_PATH, "--profile prog.asm 2>/dev/full", 3, ""},
    {VORNSIM_PATH, "--help >/dev/full", 3,
     "vornsim: cannot write to standard output: No space left on device\n"},
    {VORNASM_PATH, "--help >/dev/full", 1,
     "vornasm: cannot write to standard output: No space left on device\n"},
    {VORNASM_PATH, "--crasm prog.asm >/dev/full", 1,
     "vornasm: cannot write to standard output: No space left on device\n"},
};

TEST(ToolsTest, AFailedWriteToAStandardStreamFailsTheRun) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    dir.Write("lost.bas", "defint unused;\nend\n");
    ASSERT_TRUE(WriteCompiled(dir));
    testing_support::ChildRun run =
        testing_support::RunChild("/bin/sh", {"-c", std::string("'") + c.tool + "' " + c.args},
                                  dir.Path(), testing_support::ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
#ifdef VORNLS_PATH
  TempDir dir;
  testing_support::ChildRun run = testing_support::RunChild(
      "/bin/sh", {"-c", std::string("'") + VORNLS_PATH + "' --version >/dev/full"}, dir.Path(),
      testing_support::ErrorStream::kOwnFile);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vornls: cannot write to standard output: No space left on device\n");
#endif
}

// An output that is one of the inputs, by its name, through ./, a symbolic link or a hard link.
struct RefusalCase {
  const char* tool;
  std::vector<std::string> args;
  int status;
  std::string err;
};

const RefusalCase kRefusals[] = {
    {VORNSIM_PATH,
     {"--profile=prog.bas", "prog.bas"},
     3,
     "vornsim: --profile prog.bas is the input prog.bas; it is not written over\nTry 'vornsim "
     "--help'.\n"},
    {VORNSIM_PATH,
     {"--profile=./link.asm", "--profile-format=callgrind", "prog.asm"},
     3,
     "vornsim: --profile ./link.asm is the input prog.asm; it is not written over\nTry 'vornsim "
     "--help'.\n"},
    {VORNSIM_PATH,
     {"--profile=hard.bas", "prog.bas"},
     3,
     "vornsim: --profile hard.bas is the input prog.bas; it is not written over\nTry 'vornsim "
     "--help'.\n"},
    {VORNCHECK_PATH,
     {"--annotate", "hard.bas", "prog.bas"},
     2,
     "vorncheck: --annotate hard.bas is the input prog.bas; it is not written over\n"
     "Try 'vorncheck --help' for more information.\n"},
    {VORNASM_PATH,
     {"-l", "link.asm", "prog.asm"},
     2,
     "vornasm: -l link.asm is the input prog.asm; it is not written over\nTry 'vornasm --help'.\n"},
};

TEST(ToolsTest, AnOutputThatIsAnInputIsRefused) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    ASSERT_TRUE(WriteCompiled(dir));
    const std::string assembly = ReadFile(dir.Path() / "prog.asm");
    std::filesystem::create_symlink("prog.asm", dir.Path() / "link.asm");
    std::filesystem::create_hard_link(dir.Path() / "prog.bas", dir.Path() / "hard.bas");
    testing_support::ChildRun run = testing_support::RunChild(
        c.tool, c.args, dir.Path(), testing_support::ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ReadFile(dir.Path() / "prog.bas"), kProgram);
    EXPECT_EQ(ReadFile(dir.Path() / "prog.asm"), assembly);
  }
}

// The file a tool writes whole, with every rename failing (libfiu's fiu-run): the run fails
// with the tool's status for a failed write, and neither the file nor a temporary is left.
TEST(ToolsTest, AFileThatCannotBeRenamedIntoPlaceFailsTheRun) {
  const std::filesystem::path fiu_run = "/usr/bin/fiu-run";
  if (!std::filesystem::exists(fiu_run)) GTEST_SKIP() << "fiu-run (fiu-utils) is not installed";
  // libfiu's preload allocates what a sanitizer's leak check would report.
  ::setenv("ASAN_OPTIONS", "detect_leaks=0:symbolize=0", 1);
  ::setenv("UBSAN_OPTIONS", "symbolize=0", 1);
  const struct {
    const char* tool;
    std::vector<std::string> args;
    int status;
  } kCases[] = {
      {VORNSIM_PATH, {"--profile=out.txt", "prog.asm"}, 3},
      {VORNSIM_PATH, {"--profile=out.txt", "--profile-format=callgrind", "prog.bas"}, 3},
      {VORNCHECK_PATH, {"--annotate", "out.txt", "prog.bas"}, 3},
      {VORNASM_PATH, {"-o", "out.txt", "-f", "srec", "prog.asm"}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.front());
    TempDir dir;
    ASSERT_TRUE(WriteCompiled(dir));
    // timeout(1): a run that hangs under the injected failures fails the test instead.
    std::vector<std::string> args = {
        "30", fiu_run.string(), "-x", "-c", "enable name=posix/io/dir/rename", c.tool};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing_support::ChildRun run = testing_support::RunChild(
        "/usr/bin/timeout", args, dir.Path(), testing_support::ErrorStream::kOwnFile);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find("out.txt"), std::string::npos) << run.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prog.asm", "prog.bas"}));
  }
}

// Writes, opens and closes that fail at random (libfiu's fiu-run): a tool's file is its old
// bytes or the whole new ones, never short, and a run that ends with status 0 has written it.
TEST(ToolsTest, AnInjectedFileFailureNeverLeavesAShortFile) {
  const std::filesystem::path fiu_run = "/usr/bin/fiu-run";
  if (!std::filesystem::exists(fiu_run)) GTEST_SKIP() << "fiu-run (fiu-utils) is not installed";
  ::setenv("ASAN_OPTIONS", "detect_leaks=0:symbolize=0", 1);
  ::setenv("UBSAN_OPTIONS", "symbolize=0", 1);
  std::string program = "defint n;\n";
  for (int i = 0; i < 3000; ++i) program += "let n=n+01;\n";
  program += "print n;\nend\n";
  const struct {
    const char* tool;
    std::vector<std::string> args;
  } kCases[] = {
      {VORNSIM_PATH, {"--profile=out.txt", "prog.asm"}},
      {VORNSIM_PATH, {"--profile=out.txt", "--profile-format=callgrind", "prog.bas"}},
      {VORNCHECK_PATH, {"-q", "--annotate", "out.txt", "prog.bas"}},
  };
  int failed = 0;
  for (const auto& c : kCases) {
    TempDir reference;
    ASSERT_TRUE(WriteCompiled(reference, program));
    ASSERT_EQ(testing_support::RunChild(c.tool, c.args, reference.Path()).status, 0);
    const std::string whole = ReadFile(reference.Path() / "out.txt");
    for (const char* point : {"posix/io/rw/write", "posix/io/oc/open", "posix/io/oc/close"}) {
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(c.args.front() + " " + point + " round " + std::to_string(round));
        TempDir dir;
        dir.Write("prog.bas", program);
        std::filesystem::copy_file(reference.Path() / "prog.asm", dir.Path() / "prog.asm");
        dir.Write("out.txt", "old\n");
        std::vector<std::string> args = {
            "30",
            fiu_run.string(),
            "-x",
            "-c",
            std::string("enable_random name=") + point + ",probability=0.3",
            c.tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing_support::ChildRun run = testing_support::RunChild(
            "/usr/bin/timeout", args, dir.Path(), testing_support::ErrorStream::kOwnFile);
        const std::string written = ReadFile(dir.Path() / "out.txt");
        EXPECT_TRUE(written == "old\n" || written == whole)
            << written.size() << " bytes of " << whole.size();
        if (run.status == 0) {
          EXPECT_EQ(written, whole);
        } else {
          ++failed;
        }
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
          files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 3) << "a temporary is left";
      }
    }
  }
  EXPECT_GT(failed, 0) << "no injected failure reached a tool";
}

#ifdef VORNLS_PATH
// vornls checks the text the editor sent, which it holds: no read of a file on the way can
// fail. With every pread and open failing, and with reads failing at random (the server may
// then lose its input, never a document's text), each published diagnostic is a finding.
TEST(ToolsTest, VornlsChecksTheTextItHoldsUnderInjectedReadFailures) {
  const std::filesystem::path fiu_run = "/usr/bin/fiu-run";
  if (!std::filesystem::exists(fiu_run)) GTEST_SKIP() << "fiu-run (fiu-utils) is not installed";
  ::setenv("ASAN_OPTIONS", "detect_leaks=0:symbolize=0", 1);
  ::setenv("UBSAN_OPTIONS", "symbolize=0", 1);
  std::string session;
  for (
      const std::string message :
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})",
       R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///p.bas",)"
       R"("languageId":"vornbasic","version":1,"text":"defint n;\nlet n=m+01;\nend\n"}}})",
       R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})", R"({"jsonrpc":"2.0","method":"exit"})"}) {
    session += "Content-Length: " + std::to_string(message.size()) + "\r\n\r\n" + message;
  }
  const std::string finding = "use of undeclared variable 'm'";
  struct {
    std::string control;
    bool always;  // the session always comes through
  } const kFaults[] = {
      {"enable name=posix/io/rw/pread", true},
      {"enable name=posix/io/oc/open", true},
      {"enable_random name=posix/io/rw/read,probability=0.2", false},
  };
  for (const auto& fault : kFaults) {
    for (int round = 0; round < (fault.always ? 1 : 8); ++round) {
      SCOPED_TRACE(fault.control + " round " + std::to_string(round));
      TempDir dir;
      dir.Write("session.in", session);
      testing_support::ChildRun run =
          testing_support::RunChild("/bin/sh",
                                    {"-c", "timeout 30 " + fiu_run.string() + " -x -c '" +
                                               fault.control + "' '" VORNLS_PATH "' <session.in"},
                                    dir.Path(), testing_support::ErrorStream::kOwnFile);
      EXPECT_EQ(run.out.find("could not be checked"), std::string::npos) << run.out;
      if (fault.always) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(finding), std::string::npos) << run.out;
      } else if (run.out.find("publishDiagnostics") != std::string::npos) {
        EXPECT_NE(run.out.find(finding), std::string::npos) << run.out;
      }
    }
  }
}
#endif

// SIGINT at any moment of vorncheck --annotate: the old file stays or the new one is whole,
// and no temporary is left.
TEST(ToolsTest, AnInterruptedAnnotationLeavesTheOldFileOrTheWholeNewOne) {
  std::string program = "defint n;\n";
  for (int i = 0; i < 20000; ++i) program += "let n=n+01;\n";
  program += "end\n";
  std::mt19937 random(7);
  std::uniform_int_distribution<int> delay(0, 30000);
  for (int round = 0; round < 20; ++round) {
    TempDir dir;
    dir.Write("prog.bas", program);
    dir.Write("out.asm", "old\n");
    testing_support::ChildRun run = testing_support::RunChildInterrupted(
        VORNCHECK_PATH, {"-q", "--annotate", "out.asm", "prog.bas"}, dir.Path(), SIGINT,
        [&] { std::this_thread::sleep_for(std::chrono::microseconds(delay(random))); });
    const std::string annotated = ReadFile(dir.Path() / "out.asm");
    EXPECT_TRUE(annotated == "old\n" || annotated.ends_with("\tend\r\n")) << "round " << round;
    if (run.status == 0) {
      EXPECT_NE(annotated, "old\n");
    } else {
      EXPECT_EQ(run.status, 128 + SIGINT);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2) << "round " << round << ": a temporary is left";
  }
}

// One version everywhere but in vornc's banner, which is fixed: each tool's --version, each
// manual page's title line and the VS Code extension.
TEST(ToolsTest, EveryPlaceSaysOneVersion) {
  TempDir dir;
  std::vector<std::pair<const char*, std::string>> tools = {
      {VORNCHECK_PATH, "vorncheck"}, {VORNSIM_PATH, "vornsim"}, {VORNASM_PATH, "vornasm"}};
#ifdef VORNLS_PATH
  tools.emplace_back(VORNLS_PATH, "vornls");
#endif
  for (const auto& [path, name] : tools) {
    EXPECT_EQ(testing_support::RunChild(path, {"--version"}, dir.Path()).out,
              name + " (vornc) " VORNC_VERSION "\n");
  }
  for (const char* page : {"vornc", "vorncheck", "vornasm", "vornsim", "vornls"}) {
    const std::string text =
        ReadFile(std::filesystem::path(PROJECT_SOURCE_DIR) / "man" / (std::string(page) + ".1"));
    EXPECT_NE(text.substr(0, text.find('\n')).find("\"vornc " VORNC_VERSION "\""),
              std::string::npos)
        << page;
  }
  const std::string package =
      ReadFile(std::filesystem::path(PROJECT_SOURCE_DIR) / "editors" / "vscode" / "package.json");
  EXPECT_NE(package.find("\"version\": \"" VORNC_VERSION "\""), std::string::npos);
}

}  // namespace
