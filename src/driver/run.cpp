#include "driver/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "codegen/library.h"
#include "codegen/statements.h"
#include "common/failure.h"
#include "common/io_error.h"
#include "common/state.h"
#include "driver/compile_ahead.h"
#include "driver/frame.h"
#include "driver/interruption.h"
#include "driver/line_counter.h"
#include "driver/line_loop.h"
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

// What a run keeps beside the compile's state: the buffers of the console and of the assembly
// file, the source, the run's names, the thread that writes the assembly file's full buffers,
// and when the console was last handed on. Every thread that runs the compiler has its own,
// made on its first run and set up anew by each ResetState, so that compiles in memory on two
// threads at once share none of it.
struct RunFiles {
  // The console's buffer: the progress lines of a large source fill it many times over, and a
  // larger one saves only a few writes.
  std::array<char, 64 * 1024 + OutputFile::kLineRoom> console_buffer;
  std::array<char, kAsmWriteSize + OutputFile::kLineRoom> asm_buffer;
  std::array<char, kAsmWriteSize + OutputFile::kLineRoom> asm_spare_buffer;
  SourceFile source;
  // Whether source reads a descriptor of CompileInMemory's caller, which the caller closes.
  bool source_is_callers = false;
  IoThread asm_writer;
  // The run's names, its variable report (RunNames).
  NameTable names;
  std::chrono::steady_clock::time_point last_flush;
};

// The thread's run: owned by RunStorage, reached through Run (a plain pointer, so that its uses
// need no check of a thread-local object's construction).
thread_local std::unique_ptr<RunFiles> RunStorage;
thread_local constinit RunFiles* Run = nullptr;
// The run's progress count, the text of the next line's progress line; small and used in a
// loop of copies, so kept at a fixed place of the thread.
thread_local constinit LineCounter ProgressCounter;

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

// Opens the source for reading as the run's source; a directory cannot be read as one. The file is
// attached at once, so a run that stops during the tests still knows it is open.
void OpenSource(const char* name, struct stat& info) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) RunTimeError(OpenErrorCode(errno, name), "open", name);
  Run->source.Attach(fd, name);
  if (::fstat(fd, &info) != 0) RunTimeError(IoErrorCode(errno), "open", name);
  if (S_ISDIR(info.st_mode)) RunTimeError(IoErrorCode(EISDIR), "open", name);
}

// Creates the output, emptying an existing file, unless it is the source itself. The file is
// emptied only after that test, so a refused run changes nothing. Like the source, it is
// attached as soon as it is open.
void CreateOutput(const char* name, const struct stat& source) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) RunTimeError(OpenErrorCode(errno, name), "create", name);
  AsmFile.Attach(fd, Run->asm_buffer, name);
  AsmFile.WriteBehindWith(Run->asm_spare_buffer, Run->asm_writer);
  struct stat info {};
  if (::fstat(fd, &info) != 0) RunTimeError(IoErrorCode(errno), "create", name);
  // Refused, with status 1, rather than emptied: that would destroy the source before it is read.
  if (info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
    Console.Put("Output file ");
    Console.Put(name);
    PutConsoleLine(" is the source file!");
    StopRun(1);
  }
  if (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
    RunTimeError(IoErrorCode(errno), "create", name);
  RemoveOutputOnSignal(name, S_ISREG(info.st_mode), info.st_dev, info.st_ino, fd);
}

// Puts the progress lines of the lines read so far that the console does not have yet. Each
// ends with a lone CR so that it overwrites the last. They are put in bulk, ten at a time where
// ten differ only in their last digit, whenever the console is flushed or given anything else.
void PutDueProgress() {
  const std::int64_t last = LineNumber - 1;
  LineCounter& counter = ProgressCounter;
  OutputFile& console = Console;
  // The counter holds the next line's text.
  while (counter.Value() <= last) {
    char* to = console.NextFree();
    if (counter.StartsTen() && last - counter.Value() >= 9) {
      to = counter.PutTen(to);
    } else {
      const std::string_view text = counter.Current();
      std::memcpy(to, text.data(), LineCounter::kCapacity);
      to += text.size();
      counter.CountUp();
    }
    console.TakeLine(to);
  }
}

// Puts the due progress lines, and hands the console what it was given at most every
// kProgressInterval.
void ShowProgressNow() {
  Console.RunPrelude();
  auto now = std::chrono::steady_clock::now();
  if (now - Run->last_flush >= kProgressInterval) {
    Console.Flush();
    Run->last_flush = now;
  }
}

// Shows the progress every kLinesPerClockLook lines, a few kilobytes at a time (the console's
// buffer is then handed on full at the same places in its text as if each line were put when
// it is read).
void ShowProgress() {
  if (LineNumber % kLinesPerClockLook == 0) ShowProgressNow();
}

// The run's part in the line loop: it counts the lines and shows the progress; when kBounded
// only the lines that start before until (an offset from where the source was attached) are
// read, and unless kCompile is kPlain each line is told to Listener.
template <bool kBoundedLines, LineCompile kLineCompile>
struct RunLines {
  static constexpr bool kBounded = kBoundedLines;
  // A listener takes the line's pieces from what the compile read.
  static constexpr LineCompile kCompile = kLineCompile;
  static constexpr bool kHeard = kCompile != LineCompile::kPlain;
  LineReading reading;
  bool wrote = false;
  // Without lines, the offsets the listener hears count the lines that would have written.
  std::uint64_t lines_written = 0;
  [[nodiscard]] std::uint64_t Offset() const {
    return kCompile == LineCompile::kWithoutLines ? lines_written : AsmFile.Written();
  }
  // Nothing to keep before a line.
  void BeforeLine(std::uint64_t) {}
  // Counts the line read, tells it to the listener and shows the progress.
  bool LineRead() {
    ++LineNumber;
    if (kHeard) {
      Listener->notes.Clear();
      Listener->LineBegins(LineNumber - 1, Offset());
    }
    ShowProgress();
    return true;
  }
  // Tells the listener that the line is compiled.
  bool LineCompiled() {
    if (kHeard) {
      lines_written += wrote ? 1 : 0;
      Listener->reading = &reading;
      Listener->LineEnds(Offset());
    }
    return true;
  }
};

// The run's line loop; false when the source ends before until.
template <bool kBounded, LineCompile kCompile>
bool CompileLines(std::uint64_t until, std::uint64_t* lines_written = nullptr) {
  RunLines<kBounded, kCompile> lines;
  const bool until_reached = CompileLinesOf(Run->source, until, lines) == LinesEnd::kUntil;
  if (lines_written != nullptr) *lines_written = lines.lines_written;
  return until_reached;
}

// Compiles the lines that start from "from" up to "until" with the line loop; from is the start
// of a line, or else a place in one, whose next line comes first. False when the source ends
// before until.
bool CompileLinesHere(const char* name, std::uint64_t from, bool from_line_start,
                      std::uint64_t until) {
  if (from_line_start || from == 0) {
    Run->source.AttachAt(Run->source.Fd(), name, from, until);
  } else {
    Run->source.AttachAt(Run->source.Fd(), name, from - 1, until);
    if (!Run->source.PassLineEndBefore(until)) return true;  // no line starts before until
  }
  return CompileLines<true, LineCompile::kPlain>(until);
}

// Compiles every line of the source with the line loop, for Listener when there is one; without
// lines, only what the listener hears.
void CompileAllLines(bool without_lines) {
  if (Listener == nullptr) {
    CompileLines<false, LineCompile::kPlain>(0);
  } else if (without_lines) {
    std::uint64_t lines_written = 0;
    CompileLines<false, LineCompile::kWithoutLines>(0, &lines_written);
    Listener->reading = nullptr;  // it was the line loop's
    Listener->LinesEnd(lines_written);
  } else {
    CompileLines<false, LineCompile::kKeepsReading>(0);
    Listener->reading = nullptr;  // it was the line loop's
    Listener->LinesEnd(AsmFile.Written());
  }
}

// The line loop for a large file: its stretches are compiled on threads ahead of the run, which
// takes them in order, and compiles here what they left.
void CompileLinesAhead(const char* name, std::uint64_t size) {
  StartCompilingAhead(Run->source.Fd(), size);
  for (std::uint64_t index = 0;; ++index) {
    const std::size_t entries_before = VariableTable().size();
    const Stretch& stretch = AwaitStretch(index);
    const Stretch::End end = stretch.end;
    const std::uint64_t start = stretch.start;
    const std::uint64_t until = stretch.until;
    const std::uint64_t stop = stretch.stop_offset;
    const bool taken = !(end == Stretch::End::kCut && stretch.lines == 0) && TakeStretch(stretch);
    ReleaseStretch(index);
    bool source_left = true;
    if (!taken) {
      source_left = CompileLinesHere(name, start, false, until);
    } else {
      ShowProgressNow();
      if (end == Stretch::End::kSource) source_left = false;
      if (end == Stretch::End::kCut) source_left = CompileLinesHere(name, stop, true, until);
    }
    if (!source_left || until == std::numeric_limits<std::uint64_t>::max()) break;
    ShareDeclaredNames(entries_before);
  }
  StopCompilingAhead();
}

// Ends the console's progress line and shows the report and the closing line.
void ShowReport() {
  Console.EndLine();
  ReportVariables();
  PutConsoleLine("Compiling finished.");
  Console.Flush();
}

// Closes the source. It counts as closed even when close fails, since the descriptor is gone.
void CloseSource(const char* name) {
  const int fd = Run->source.Fd();
  Run->source.Detach();
  if (::close(fd) != 0 && errno != EINTR) RunTimeError(IoErrorCode(errno), "close", name);
}

// A run that stopped early leaves its files open for the process end to release. When the
// compiler runs again in the same process (the fuzzer's harness), they are closed here.
void CloseLeftoverFiles() {
  const int source_fd = Run->source_is_callers ? -1 : Run->source.Fd();
  const int asm_fd = AsmFile.Fd();
  Run->source.Detach();
  Run->source_is_callers = false;
  AsmFile.Detach();  // waits for a write under way
  if (source_fd >= 0) ::close(source_fd);
  if (asm_fd >= 0) ::close(asm_fd);
}

}  // namespace

void ResetState() {
  StopCompilingAhead();
  // Not value-initialized: its buffers need no zeros.
  if (RunStorage == nullptr) RunStorage.reset(new RunFiles);
  Run = RunStorage.get();
  Listener = nullptr;
  ResetScanner();
  RunNames = &Run->names;
  UseNames(*RunNames);
  ResetVariables();
  ResetFailures();
  LineNumber = 1;
  LabelCounter = 0;
  CloseLeftoverFiles();
  KeepOutputOnSignal();
  Console.Attach(STDOUT_FILENO, Run->console_buffer, "standard output");
  ProgressCounter.Text(1);  // the counter holds the next line's text
  Run->last_flush = std::chrono::steady_clock::now();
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
  if (S_ISREG(source_info.st_mode) &&
      CompilesAhead(static_cast<std::uint64_t>(source_info.st_size))) {
    CompileLinesAhead(source_name, static_cast<std::uint64_t>(source_info.st_size));
  } else {
    CompileAllLines(false);
  }
  EmitLibrary();
  CloseSource(source_name);
  AsmFile.Close();
  KeepOutputOnSignal();
  ShowReport();
  return 0;
}

int CompileInMemory(const MemoryCompile& compile) {
  ResetState();
  Console.AttachMemory(Run->console_buffer, compile.console);
  // Dropped progress lines need not be made.
  if (compile.console != nullptr) Console.SetPrelude(PutDueProgress);
  ShowBanner();
  Run->source.Attach(compile.source_fd, compile.source_name);
  if (compile.from_text) Run->source.ReadFrom(compile.source_text);
  Run->source_is_callers = true;
  AsmFile.AttachMemory(Run->asm_buffer, compile.assembly);
  Listener = compile.listener;
  EmitPrologue();
  CompileAllLines(compile.without_lines && compile.assembly == nullptr);
  if (compile.read_to != nullptr) *compile.read_to = Run->source.Offset();
  Listener = nullptr;
  EmitLibrary();
  Run->source.Detach();
  Run->source_is_callers = false;
  AsmFile.Close();
  ShowReport();
  // Nothing is kept of the caller's texts.
  AsmFile.AttachMemory(Run->asm_buffer, nullptr);
  Console.AttachMemory(Run->console_buffer, nullptr);
  return 0;
}

}  // namespace vornc
