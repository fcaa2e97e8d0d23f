/*
 * Runs programs as child processes for the tests and builds the fixed texts their results are
 * compared with. CompileSource writes a source into a temporary directory and hands it to
 * RunProgram, which goes through RunChild to RunChildInterrupted, where the fork, the redirection
 * and the wait take place. Output streams go to files in the run's directory and are read back
 * once the child has ended. Results are held as strings, so they outlast the directory.
 */
#include "support/run_program.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "support/frame_text.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornc-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking the error code keeps remove_all from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  return file;
}

// A file that cannot be opened gives an empty string, the same as an empty file; callers that must
// tell them apart test for existence first.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::filesystem::path> BasicFilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".bas") files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the list the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const std::filesystem::path& file :
       BasicFilesIn(std::filesystem::path(TEST_SOURCE_DIR) / "golden")) {
    names.push_back(file.stem().string());
  }
  return names;
}

int GoldenStatus(const std::string& name) {
  const std::filesystem::path status =
      std::filesystem::path(TEST_SOURCE_DIR) / "golden" / (name + ".status");
  // The status file is optional, and without one the expected status is 0.
  return std::filesystem::exists(status) ? std::stoi(ReadFile(status)) : 0;
}

namespace {

// Points fd at a new file of that name; false when it cannot be opened.
bool Redirect(int fd, const std::filesystem::path& file) {
  int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (opened < 0 || ::dup2(opened, fd) < 0) return false;
  ::close(opened);
  return true;
}

}  // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::filesystem::path& dir, ErrorStream err) {
  // Signal 0 means no interruption, so the empty wait function is never called.
  return RunChildInterrupted(program, args, dir, 0, {}, err);
}

ChildRun RunChildInterrupted(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& dir, int signal,
                             const std::function<void()>& wait, ErrorStream err) {
  // dir must be an absolute path: the child opens these files after it has changed into dir.
  const std::filesystem::path out_file = dir / ".stdout";
  const std::filesystem::path err_file = dir / ".stderr";
  // The child's peak memory counts the heap pages it shares with this process at the fork;
  // handing the free ones back first keeps that figure about the child alone.
  ::malloc_trim(0);
  pid_t child = ::fork();
  if (child == 0) {
    // Failures before the program starts end in status 127. _exit is used so that the copied test
    // process runs no exit handlers and flushes no inherited buffers.
    if (::chdir(dir.c_str()) != 0 || !Redirect(STDOUT_FILENO, out_file)) ::_exit(127);
    if (err == ErrorStream::kOwnFile && !Redirect(STDERR_FILENO, err_file)) ::_exit(127);
    // Must come after stdout is redirected; both streams then share one file and offset, which
    // keeps their output in the order written.
    if (err == ErrorStream::kWithOutput && ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (signal != 0) {
    // Runs in the parent and should return once the child has reached the point where the signal
    // is to arrive.
    wait();
    ::kill(child, signal);
  }
  int wait_status = 0;
  struct rusage usage {};
  ::wait4(child, &wait_status, 0, &usage);
  ChildRun run;
  run.max_rss_kib = usage.ru_maxrss;
  // A child ended by a signal is reported as 128 plus its number, as shells do: SIGINT, 2, gives
  // 130.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = ReadFile(out_file);
  std::filesystem::remove(out_file);
  if (err == ErrorStream::kOwnFile) {
    run.err = ReadFile(err_file);
    std::filesystem::remove(err_file);
  }
  return run;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& dir, const std::string& output_name) {
  ChildRun child = RunChild(program, args, dir);
  RunResult result;
  result.console = std::move(child.out);
  result.status = child.status;
  result.max_rss_kib = child.max_rss_kib;
  if (!output_name.empty()) {
    std::filesystem::path output = dir / output_name;
    result.output_exists = std::filesystem::exists(output);
    if (result.output_exists) result.output = ReadFile(output);
  }
  return result;
}

RunResult CompileSource(const std::string& source) {
  TempDir dir;
  dir.Write("prog.bas", source);
  return RunProgram(VORNC_PATH, {"prog.bas", "prog.asm"}, dir.Path(), "prog.asm");
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

namespace {

// Overload for the string_view tables of frame_text, appended in two steps because a string_view
// has no + with a literal.
template <std::size_t N>
std::string CrLf(const std::array<std::string_view, N>& lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += "\r\n";
  return text;
}

}  // namespace

std::string Prologue() { return CrLf(frame_text::kPrologueLines); }

std::string Library() { return CrLf(frame_text::kLibraryLines); }

std::string Banner() { return CrLf(frame_text::kBannerLines); }

// Each entry ends in a bare CR, so a terminal overwrites it with the next: Progress(2) is "Line:
// 1\rLine: 2\r".
std::string Progress(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "Line: " + std::to_string(i) + "\r";
  return text;
}

}  // namespace testing_support
