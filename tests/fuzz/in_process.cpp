#include "in_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/state.h"
#include "driver/end_in_process.h"
#include "driver/run.h"

namespace in_process {

namespace {

int MemoryFile(const char* name) {
  int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return fd;
}

// The three memory files live as long as the process and are emptied before each run.
struct Files {
  int source = MemoryFile("vornc-source");
  int output = MemoryFile("vornc-output");
  int console = MemoryFile("vornc-console");
  std::string source_name = "/proc/self/fd/" + std::to_string(source);
  std::string output_name = "/proc/self/fd/" + std::to_string(output);
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Empty(int fd) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string ReadAll(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) std::abort();
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  if (!bytes.empty() &&
      ::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  return bytes;
}

// Which of the lowest descriptor numbers are open. New descriptors take the lowest free
// numbers, so one that a run leaves open shows here.
std::bitset<64> OpenDescriptors() {
  std::bitset<64> open;
  for (int fd = 0; fd < static_cast<int>(open.size()); ++fd)
    open[static_cast<std::size_t>(fd)] = ::fcntl(fd, F_GETFD) != -1;
  return open;
}

// Runs the compiler with standard output on the console file. A run that ends early leaves
// through the exception of the in-process EndProcess, so every frame it leaves is unwound; the
// next run's ResetState gives every piece of shared state its start value and closes the files
// the stopped run left open.
vornc::InProcessEnd RunWithConsole(int argc, char** argv, int console_fd) {
  std::fflush(stdout);
  const int saved_stdout = ::dup(STDOUT_FILENO);
  ::dup2(console_fd, STDOUT_FILENO);
  const vornc::InProcessEnd end =
      vornc::RunInProcess([&] { return vornc::RunCompiler(argc, argv); });
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  return end;
}

// Writes bytes to fd in pieces of 1 to 8 bytes, then closes it. A write fails only when the
// compiler has stopped reading and the harness has closed the pipe's reading end.
void FeedInPieces(int fd, std::string_view bytes) {
  std::uint32_t state = static_cast<std::uint32_t>(bytes.size()) * 2654435761u + 1;
  while (!bytes.empty()) {
    state = state * 1103515245u + 12345u;
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1 + (state >> 16) % 8);
    const ssize_t n = ::write(fd, bytes.data(), piece);
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace

Run Compile(std::string_view source, Feed feed, const char* output_path) {
  Files& files = TheFiles();
  Empty(files.output);
  Empty(files.console);
  const std::bitset<64> open_before = OpenDescriptors();

  std::string source_name = files.source_name;
  int pipe_ends[2] = {-1, -1};
  std::thread feeder;
  if (feed == Feed::kMemoryFile) {
    Empty(files.source);
    WriteAll(files.source, source);
  } else {
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) std::abort();
    source_name = "/proc/self/fd/" + std::to_string(pipe_ends[0]);
    feeder = std::thread(FeedInPieces, pipe_ends[1], source);
  }

  std::string program = "vornc";
  std::string output_name = output_path != nullptr ? output_path : files.output_name;
  char* argv[] = {program.data(), source_name.data(), output_name.data(), nullptr};
  Run run;
  const vornc::InProcessEnd end = RunWithConsole(3, argv, files.console);
  run.status = end.status;
  run.ended_early = end.ended_early;
  run.label_counter = vornc::LabelCounter;
  // Closes whatever a stopped run left open, as the next run would.
  vornc::ResetState();
  if (feeder.joinable()) {
    ::close(pipe_ends[0]);
    feeder.join();
  }
  run.descriptors_leaked = OpenDescriptors() != open_before;
  run.output = ReadAll(files.output);
  run.console = ReadAll(files.console);
  return run;
}

}  // namespace in_process
