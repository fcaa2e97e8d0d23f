#include "driver/interruption.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

namespace vornc {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler needs, set before it is installed; it may read nothing else.
char OutputName[4096];
volatile sig_atomic_t Armed = 0;
dev_t OutputDevice = 0;
ino_t OutputInode = 0;
int OutputFd = -1;

// Appends text to a line being built in a fixed buffer, as far as it holds.
std::size_t Append(char* line, std::size_t used, std::size_t size, const char* text) {
  while (*text != '\0' && used + 1 < size) line[used++] = *text++;
  return used;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}

// Empties the output. Its full buffers are written on a thread of their own, which may be in
// the middle of one: the output's descriptor is turned to /dev/null first, so that no write
// after the truncation puts bytes (behind a hole of zeros) back into the file.
bool EmptyOutput() {
  const int file = ::dup(OutputFd);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (file < 0 || nowhere < 0) return ::ftruncate(OutputFd, 0) == 0;
  ::dup2(nowhere, OutputFd);
  return ::ftruncate(file, 0) == 0;
}

// Only calls that are safe in a signal handler: the run may be anywhere.
void OnSignal(int signal) {
  const char* done = "";
  if (Armed != 0) {
    struct stat entry {};
    struct stat file {};
    if (::lstat(OutputName, &entry) == 0 && entry.st_dev == OutputDevice &&
        entry.st_ino == OutputInode && ::unlink(OutputName) == 0) {
      done = " removed";
    } else if (::fstat(OutputFd, &file) == 0 && file.st_dev == OutputDevice &&
               file.st_ino == OutputInode && EmptyOutput()) {
      done = " emptied";
    }
  }
  char line[4200];
  std::size_t used = Append(line, 0, sizeof line, "vornc: interrupted by ");
  used = Append(line, used, sizeof line, SignalName(signal));
  if (*done != '\0') {
    used = Append(line, used, sizeof line, "; ");
    used = Append(line, used, sizeof line, OutputName);
    used = Append(line, used, sizeof line, done);
    used = Append(line, used, sizeof line, ", as it was not complete");
  }
  used = Append(line, used, sizeof line, "\n");
  [[maybe_unused]] const ssize_t put = ::write(STDERR_FILENO, line, used);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void RemoveOutputOnSignal(const char* name, bool regular, dev_t device, ino_t inode, int fd) {
  std::size_t length = 0;
  while (name[length] != '\0' && length + 1 < sizeof OutputName) {
    OutputName[length] = name[length];
    ++length;
  }
  OutputName[length] = '\0';
  OutputDevice = device;
  OutputInode = inode;
  OutputFd = fd;
  // A name cut short could be another file's: such an output is left as it is.
  Armed = regular && name[length] == '\0' ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    struct sigaction before {};
    // A signal the caller ignored (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void KeepOutputOnSignal() {
  for (int signal : kSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == OnSignal)
      std::signal(signal, SIG_DFL);
  }
  Armed = 0;
}

}  // namespace vornc
