// Runs a built program in a fresh temporary folder and collects what it did.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  std::string console;  // everything written to standard output
  std::string output;   // the bytes of the output file, empty when it does not exist
  bool output_exists = false;
  int status = -1;  // the exit status; 128 + signal when killed by a signal
  // The child's peak resident set size. It counts the heap pages the child shared with the
  // test when it was forked, so a test that checks it holds no large data while the child runs.
  long max_rss_kib = 0;
};

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Writes bytes to a file in the folder and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// Where a child's standard error goes.
enum class ErrorStream {
  kInherit,     // the test's own standard error
  kOwnFile,     // a file of its own, returned as ChildRun::err
  kWithOutput,  // the same file as standard output, as on a terminal
};

struct ChildRun {
  std::string out;  // standard output (and standard error with kWithOutput)
  std::string err;  // standard error with kOwnFile
  int status = -1;  // the exit status; 128 + signal when killed by a signal
  long max_rss_kib = 0;
};

// Runs program with args in dir (the current folder of the child), its standard output
// captured, and waits for it. The one place the tests start a process.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& dir, ErrorStream err = ErrorStream::kInherit);

// The same, and sends the child signal as soon as wait (called when the child has started)
// returns; a child that has ended by then is not hurt.
ChildRun RunChildInterrupted(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& dir, int signal,
                             const std::function<void()>& wait,
                             ErrorStream err = ErrorStream::kInherit);

// Runs program with args in dir (the current folder of the child) and returns its result.
// output_name, when not empty, is read from dir after the run.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir, const std::string& output_name = "");

// Compiles source (its bytes) as prog.bas into prog.asm in a fresh folder with vornc.
RunResult CompileSource(const std::string& source);

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The VORN BASIC programs (.bas) in dir, sorted by name.
std::vector<std::filesystem::path> BasicFilesIn(const std::filesystem::path& dir);

// The golden programs of tests/golden/ by name (NAME.bas with its NAME.asm and NAME.out), sorted.
std::vector<std::string> GoldenNames();

// The exit status a golden program ends with: its NAME.status, or 0 when it has none.
int GoldenStatus(const std::string& name);

// The three prologue lines and the 29 library lines every complete output file has.
std::string Prologue();
std::string Library();

// The three console lines every run starts with.
std::string Banner();

// The progress lines of lines 1 to lines, each "Line: N" and a lone CR.
std::string Progress(int lines);

// Joins lines, each followed by CR LF.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace testing_support
