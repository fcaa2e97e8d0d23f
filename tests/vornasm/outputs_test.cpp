// What vornasm leaves on disk: it never writes over an input, refuses two outputs that are one
// file, and replaces all its outputs or none, after a failure of any file call (injected with
// libfiu's fiu-run), an output that cannot take its bytes, or a signal at any moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_vornasm.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using vornasm_testing::RunVornasm;
using vornasm_testing::ToolRun;

const std::string kSmall = vornasm_testing::SmallProgram();

// The files of a folder but the captured streams of the run, by name.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A command line whose outputs vornasm refuses, and what it says (before "Try ...").
struct RefusalCase {
  std::vector<std::string> args;
  std::string err;
};

const RefusalCase kRefusals[] = {
    {{"-l", "prog.asm", "prog.asm"},
     "vornasm: -l prog.asm is the input prog.asm; it is not written over\n"},
    {{"-m", "./prog.asm", "prog.asm"},
     "vornasm: -m ./prog.asm is the input prog.asm; it is not written over\n"},
    {{"-f", "srec", "-o", "prog.asm", "prog.asm"},
     "vornasm: -o prog.asm is the input prog.asm; it is not written over\n"},
    {{"--crasm", "-o", "prog.asm", "prog.asm"},
     "vornasm: -o prog.asm is the input prog.asm; it is not written over\n"},
    {{"--motorola", "-o", "link.asm", "prog.asm"},
     "vornasm: -o link.asm is the input prog.asm; it is not written over\n"},
    {{"-l", "hard.asm", "prog.asm"},
     "vornasm: -l hard.asm is the input prog.asm; it is not written over\n"},
    {{"other.s19"},
     "vornasm: the image other.s19 is the input other.s19; it is not written over\n"},
    {{"-o", "x.s19", "-l", "x.s19", "prog.asm"}, "vornasm: -o x.s19 and -l x.s19 are one file\n"},
    {{"-l", "sub/../x.lst", "-m", "x.lst", "prog.asm"},
     "vornasm: -l sub/../x.lst and -m x.lst are one file\n"},
    {{"--motorola", "--crasm", "prog.asm"}, "vornasm: --motorola and --crasm: give one of them\n"},
    {{"-o", "a.s19", "--output=b.s19", "prog.asm"}, "vornasm: -o is given twice\n"},
    {{"-f", "srec", "-l", "-m", "prog.asm"},
     "vornasm: -l needs a file name, not the option \"-m\" (a file whose name begins with '-' is "
     "./-m)\n"},
    {{"--map=-o", "prog.asm"},
     "vornasm: -m needs a file name, not the option \"-o\" (a file whose name begins with '-' is "
     "./-o)\n"},
    {{"--crasm", "-f", "srec", "prog.asm"},
     "vornasm: -f chooses the format of an image; --motorola and --crasm write assembly text\n"},
};

TEST(VornasmOutputsTest, AnInputIsNeverWrittenOverAndTwoOutputsAreNeverOneFile) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    dir.Write("prog.asm", kSmall);
    dir.Write("other.s19", kSmall);
    fs::create_directory(dir.Path() / "sub");
    fs::create_symlink("prog.asm", dir.Path() / "link.asm");
    fs::create_hard_link(dir.Path() / "prog.asm", dir.Path() / "hard.asm");
    const std::vector<std::string> before = FilesIn(dir.Path());
    ToolRun run = RunVornasm(c.args, dir.Path());
    EXPECT_EQ(run.err, c.err + "Try 'vornasm --help'.\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(ReadFile(dir.Path() / "prog.asm"), kSmall);
    EXPECT_EQ(FilesIn(dir.Path()), before) << "nothing is written";
  }
  // Standard output and devices may take more than one output.
  TempDir dir;
  dir.Write("prog.asm", kSmall);
  EXPECT_EQ(RunVornasm(
                {"-f", "srec", "-o", "/dev/null", "-l", "/dev/null", "-m", "/dev/null", "prog.asm"},
                dir.Path())
                .status,
            0);
}

// The three outputs of a run, each with its old bytes before it.
struct ThreeOutputs {
  TempDir dir;
  ThreeOutputs() {
    std::string program;
    for (int i = 0; i < 3000; ++i)
      program += "l" + std::to_string(i) + "\tldaa\t#" + std::to_string(i % 200) + "\n";
    program += "\tend\n";
    dir.Write("prog.asm", program);
    for (const char* name : {"prog.s19", "prog.lst", "prog.map"}) dir.Write(name, "old\n");
  }
  // How many of them hold new bytes; the files of the folder must be those of the start.
  int New() const {
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"prog.asm", "prog.lst", "prog.map", "prog.s19"}))
        << "no temporary is left";
    int fresh = 0;
    for (const char* name : {"prog.s19", "prog.lst", "prog.map"})
      fresh += ReadFile(dir.Path() / name) != "old\n";
    return fresh;
  }
};

const std::vector<std::string> kThreeArgs = {"-o", "prog.s19", "-l",      "prog.lst",
                                             "-m", "prog.map", "prog.asm"};

TEST(VornasmOutputsTest, AnOutputThatCannotBeWrittenLeavesEveryOldOne) {
  // The last output a folder (it cannot be replaced), or a device that refuses the bytes.
  for (const char* last : {"folder.map", "/dev/full"}) {
    SCOPED_TRACE(last);
    ThreeOutputs outputs;
    fs::path folder = outputs.dir.Path() / "folder.map";
    if (std::string(last) == "folder.map") fs::create_directory(folder);
    ToolRun run = RunVornasm({"-o", "prog.s19", "-l", "prog.lst", "-m", last, "prog.asm"},
                             outputs.dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(last), std::string::npos) << run.err;
    fs::remove(folder);
    EXPECT_EQ(outputs.New(), 0);
  }
}

TEST(VornasmOutputsTest, ATemporaryNameStaysLegalForALongOutputName) {
  TempDir dir;
  dir.Write("prog.asm", kSmall);
  const std::string name = std::string(246, 'n') + ".s19";
  ToolRun run =
      RunVornasm({"-o", name, "-l", std::string(246, 'n') + ".lst", "prog.asm"}, dir.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir.Path() / name).ends_with("S9031000EC\n"));
  EXPECT_EQ(FilesIn(dir.Path()).size(), 3u) << "the source, the image and the listing";
}

// Under injected failures of the writes, the opens and the closes, a run that fails changes
// none of the outputs, and one that succeeds replaces all; when every rename fails, none is
// replaced. (An output that cannot be renamed into place after others were is the folder of
// AnOutputThatCannotBeWrittenLeavesEveryOldOne: the others are put back.)
TEST(VornasmOutputsTest, InjectedFileFailuresReplaceAllOutputsOrNone) {
  const fs::path fiu_run = vornasm_testing::FindOnPath("fiu-run");
  if (fiu_run.empty()) GTEST_SKIP() << "fiu-run (fiu-utils) is not installed";
  // The injected failures reach a sanitizer's own report too (its leak check finds what
  // libfiu's preload allocates, and its symbolizer's pipe fails): neither for these runs.
  ::setenv("ASAN_OPTIONS", "detect_leaks=0:symbolize=0", 1);
  ::setenv("UBSAN_OPTIONS", "symbolize=0", 1);
  const char* const kPoints[] = {"posix/io/rw/write", "posix/io/oc/open", "posix/io/oc/close",
                                 "posix/io/dir/rename"};
  auto control = [](const std::string& point) {
    return point == "posix/io/dir/rename" ? "enable name=" + point
                                          : "enable_random name=" + point + ",probability=0.3";
  };
  int failed = 0;
  int written = 0;
  for (const char* point : kPoints) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(point) + " round " + std::to_string(round));
      ThreeOutputs outputs;
      // timeout(1): a run that hangs under the injected failures fails the test instead.
      std::vector<std::string> args = {"30", fiu_run.string(), "-x",
                                       "-c", control(point),   VORNASM_PATH};
      args.insert(args.end(), kThreeArgs.begin(), kThreeArgs.end());
      ToolRun run = vornasm_testing::RunTool("/usr/bin/timeout", args, outputs.dir.Path());
      const int fresh = outputs.New();
      if (run.status == 0) {
        EXPECT_EQ(fresh, 3);
        ++written;
      } else if (run.err.empty() ||
                 run.err.starts_with("vornasm: cannot write to standard output")) {
        // The outputs were in place when the close of standard output or error failed.
        EXPECT_EQ(fresh, 3);
      } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(fresh, 0) << run.err;
        ++failed;
      }
    }
  }
  EXPECT_GT(failed, 0) << "no injected failure reached vornasm";
  EXPECT_GT(written, 0);
}

// SIGINT or SIGTERM at any moment: the run either ends by the signal with every old output
// kept, or writes all of them (a signal that comes while they are renamed waits for that).
TEST(VornasmOutputsTest, ASignalAtAnyMomentReplacesAllOutputsOrNone) {
  std::mt19937 random(20);
  std::uniform_int_distribution<int> delay(0, 12000);
  int interrupted = 0;
  for (int round = 0; round < 40; ++round) {
    const int signal = round % 2 == 0 ? SIGINT : SIGTERM;
    ThreeOutputs outputs;
    testing_support::ChildRun run = testing_support::RunChildInterrupted(
        VORNASM_PATH, kThreeArgs, outputs.dir.Path(), signal,
        [&] { std::this_thread::sleep_for(std::chrono::microseconds(delay(random))); });
    const int fresh = outputs.New();
    EXPECT_TRUE(fresh == 0 || fresh == 3) << fresh << " of 3 outputs replaced, round " << round;
    if (run.status == 0) {
      EXPECT_EQ(fresh, 3);
    } else {
      EXPECT_EQ(run.status, 128 + signal);
      ++interrupted;
    }
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
