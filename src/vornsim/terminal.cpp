#include "vornsim/terminal.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(__wasi__)
#include <termios.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vornsim {

#if !defined(__wasi__)
namespace {

// The terminal's mode before the run, while it is changed; restored from a signal handler,
// so plain globals of trivial types.
struct termios saved_mode;
struct termios raw_mode;
int saved_fd = -1;

void RestoreAtExit() { RestoreTerminal(); }

// A signal that ends the program: the terminal is restored, then the signal does what it
// would have done.
void RestoreAndResignal(int signal) {
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
  saved_fd = -1;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// ^Z: the terminal as it was while the program is stopped, raw again when it goes on.
void RestoreAndStop(int signal) {
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
  std::signal(signal, SIG_DFL);
  std::raise(signal);  // stops here until SIGCONT
  std::signal(signal, RestoreAndStop);
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSAFLUSH, &raw_mode);
}

}  // namespace
#endif

FileSource::FileSource(int fd) : fd_(fd) {
  struct stat status {};
  plain_file_ = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

int FileSource::Next(bool wait) {
  if (at_ < held_) return block_[at_++];
  if (plain_file_) {
    ssize_t got = 0;
    do {
      got = read(fd_, block_, sizeof block_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return kEnd;
    at_ = 0;
    held_ = static_cast<std::size_t>(got);
    return block_[at_++];
  }
  struct pollfd ready = {fd_, POLLIN, 0};
  for (;;) {
    int count = poll(&ready, 1, 0);
    if (count == 0 && wait) {
      // Whoever sends the input may wait for what the program wrote before it asks.
      std::fflush(stdout);
      count = poll(&ready, 1, -1);
    }
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) return kNone;
    // What has arrived, at most a block: the read waits for nothing more, and a pipe that
    // streams costs two system calls a block instead of two a byte.
    const ssize_t got = read(fd_, block_, sizeof block_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kEnd;
    at_ = 0;
    held_ = static_cast<std::size_t>(got);
    return block_[at_++];
  }
}

#if defined(__wasi__)
// WASI has no terminal modes (the playground's page is the terminal): nothing to change.
bool EnterRawMode(int /*fd*/) { return false; }

void RestoreTerminal() {}
#else
bool EnterRawMode(int fd) {
  if (saved_fd >= 0 || !isatty(fd) || tcgetattr(fd, &saved_mode) != 0) return false;
  struct termios raw = saved_mode;
  cfmakeraw(&raw);
  raw.c_lflag |= ISIG;  // ^C and ^\ still end the run
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) return false;
  raw_mode = raw;
  saved_fd = fd;
  static bool registered = false;
  if (!registered) {
    std::atexit(RestoreAtExit);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, RestoreAndResignal);
    std::signal(SIGTSTP, RestoreAndStop);
    registered = true;
  }
  return true;
}

void RestoreTerminal() {
  if (saved_fd < 0) return;
  tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
  saved_fd = -1;
}
#endif

}  // namespace vornsim
