#include "driver/run.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "codegen/statements.h"
#include "common/failure.h"
#include "common/io_error.h"
#include "common/state.h"
#include "driver/frame.h"
#include "driver/line_counter.h"
#include "driver/report.h"
#include "driver/source_file.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

constexpr std::string_view kBanner = "ORDAK SYSTEM: cross VORN BASIC MC6800 v1.0 beta";
constexpr std::string_view kUsage = "Usage: vornc.exe file[.bas] file[.asm] [/CMD]";

// The console is handed what it was given at most this often while lines are compiled, so
// a long source costs few writes; the progress line overwrites itself either way.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
// How many lines pass between looks at the clock.
constexpr std::int64_t kLinesPerClockLook = 256;

std::array<char, (1 << 20) + OutputFile::kLineRoom> ConsoleBuffer;
std::array<char, 256 * 1024 + OutputFile::kLineRoom> AsmBuffer;
std::array<char, AsmBuffer.size()> AsmSpareBuffer;
SourceFile Source;
LineCounter ProgressCounter;

void PutConsoleLine(std::string_view text) {
  Console.Put(text);
  Console.EndLine();
}

void ShowBanner() {
  PutConsoleLine(kBanner);
  PutConsoleLine(kCopyright);
  Console.EndLine();
  Console.Flush();
}

// Opens the source for reading as Source; a directory cannot be read as one. The file is
// attached at once, so a run that stops during the tests still knows it is open.
void OpenSource(const char* name, struct stat& info) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RunTimeError(OpenErrorCode(errno, name), "open", name);
  Source.Attach(fd, name);
  if (::fstat(fd, &info) != 0) RunTimeError(IoErrorCode(errno), "open", name);
  if (S_ISDIR(info.st_mode)) RunTimeError(IoErrorCode(EISDIR), "open", name);
}

// Creates the output, emptying an existing file, unless it is the source itself. The file is
// emptied only after that test, so a refused run changes nothing. Like the source, it is
// attached as soon as it is open.
void CreateOutput(const char* name, const struct stat& source) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) RunTimeError(OpenErrorCode(errno, name), "create", name);
  AsmFile.Attach(fd, AsmBuffer, name);
  AsmFile.WriteBehindWith(AsmSpareBuffer);
  struct stat info {};
  if (::fstat(fd, &info) != 0) RunTimeError(IoErrorCode(errno), "create", name);
  if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
    Console.Put("Output file ");
    Console.Put(name);
    PutConsoleLine(" is the source file!");
    StopRun(1);
  }
  if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) RunTimeError(IoErrorCode(errno), "create", name);
}

// Puts the progress lines of the lines read so far that the console does not have yet. Each
// ends with a lone CR so that it overwrites the last. They are put in bulk, ten at a time where
// ten differ only in their last digit, whenever the console is flushed or given anything else.
void PutDueProgress() {
  const std::int64_t last = LineNumber - 1;
  // The counter holds the next line's text.
  while (ProgressCounter.Value() <= last) {
    char* to = Console.NextFree();
    if (ProgressCounter.StartsTen() && last - ProgressCounter.Value() >= 9) {
      to = ProgressCounter.PutTen(to);
    } else {
      const std::string_view text = ProgressCounter.Current();
      std::memcpy(to, text.data(), LineCounter::kCapacity);
      to += text.size();
      ProgressCounter.CountUp();
    }
    Console.TakeLine(to);
  }
}

// Puts the due progress lines every kLinesPerClockLook lines, a few kilobytes at a time (the
// console's buffer is then handed on full at the same places in its text as if each line were
// put when it is read), and hands the console what it was given at most every
// kProgressInterval.
void ShowProgress() {
  static auto last_flush = std::chrono::steady_clock::now();
  if (LineNumber % kLinesPerClockLook != 0) return;
  Console.RunPrelude();
  auto now = std::chrono::steady_clock::now();
  if (now - last_flush >= kProgressInterval) {
    Console.Flush();
    last_flush = now;
  }
}

// Closes the source. It counts as closed even when close fails, since the descriptor is gone.
void CloseSource(const char* name) {
  const int fd = Source.Fd();
  Source.Detach();
  if (::close(fd) != 0 && errno != EINTR) RunTimeError(IoErrorCode(errno), "close", name);
}

// A run that stopped early leaves its files open for the process end to release. When the
// compiler runs again in the same process (the fuzzer's harness), they are closed here.
void CloseLeftoverFiles() {
  const int source_fd = Source.Fd();
  const int asm_fd = AsmFile.Fd();
  Source.Detach();
  AsmFile.Detach();  // waits for a write under way
  if (source_fd >= 0) ::close(source_fd);
  if (asm_fd >= 0) ::close(asm_fd);
}

}  // namespace

void ResetState() {
  ResetScanner();
  ResetVariables();
  ResetFailures();
  SavedName = {};
  LineNumber = 1;
  LabelCounter = 0;
  CloseLeftoverFiles();
  Console.Attach(STDOUT_FILENO, ConsoleBuffer, "standard output");
  ProgressCounter.Text(1);  // the counter holds the next line's text
  Console.SetPrelude(PutDueProgress);
}

int RunCompiler(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  ResetState();
  ShowBanner();
  if (argc < 3) {
    PutConsoleLine(kUsage);
    Console.Flush();
    return 0;
  }
  const char* source_name = argv[1];
  const char* asm_name = argv[2];
  struct stat source_info {};
  OpenSource(source_name, source_info);
  CreateOutput(asm_name, source_info);

  EmitPrologue();
  while (!Source.AtEnd()) {
    Source.ReadLine();
    ++LineNumber;
    ShowProgress();
    CompileLine();
  }
  EmitLibrary();
  CloseSource(source_name);
  AsmFile.Close();

  Console.EndLine();
  ReportVariables();
  PutConsoleLine("Compiling finished.");
  Console.Flush();
  return 0;
}

}  // namespace vornc
