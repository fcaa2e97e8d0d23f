#include "wasi/posix_extras.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned NextNumber = 0;

// The handlers set through sigaction, for its answer to what a signal's handler is.
void (*Handlers[NSIG])(int) = {};
sigset_t Mask = 0;

// The bit of a signal in a sigset_t, for the signals it can hold; else EINVAL.
bool BitOf(int signal, unsigned& bit) {
  if (signal > 0 && static_cast<std::size_t>(signal) <= sizeof(sigset_t) * 8) {
    bit = 1U << static_cast<unsigned>(signal - 1);
    return true;
  }
  errno = EINVAL;
  return false;
}

// Opens a new file of the pattern's name, its last six characters replaced by a number.
int OpenNew(char* pattern, std::size_t size) {
  if (size < 6) {
    errno = EINVAL;
    return -1;
  }
  for (int tries = 0; tries < 1000; ++tries) {
    char digits[7];
    std::snprintf(digits, sizeof digits, "%06u", NextNumber++ % 1000000);
    std::memcpy(pattern + size - 6, digits, 6);
    const int fd = ::open(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

extern "C" {

int mkstemp(char* pattern) { return OpenNew(pattern, std::strlen(pattern)); }

int memfd_create(const char*, unsigned) {
  char name[] = "/tmp/memfd-XXXXXX";
  const int fd = OpenNew(name, std::strlen(name));
  if (fd >= 0) ::unlink(name);
  return fd;
}

int fchmod(int, mode_t) { return 0; }

mode_t umask(mode_t) { return 0; }

char* realpath(const char* path, char* resolved) {
  struct stat status {};
  if (::stat(path, &status) != 0) return nullptr;
  if (resolved == nullptr) return strdup(path);
  std::strcpy(resolved, path);
  return resolved;
}

int dup(int) {
  errno = ENOTSUP;
  return -1;
}

int dup2(int, int) {
  errno = ENOTSUP;
  return -1;
}

int sigemptyset(sigset_t* set) {
  *set = 0;
  return 0;
}

int sigaddset(sigset_t* set, int signal) {
  unsigned bit = 0;
  if (!BitOf(signal, bit)) return -1;
  *set = static_cast<sigset_t>(*set | bit);
  return 0;
}

int sigismember(const sigset_t* set, int signal) {
  unsigned bit = 0;
  if (!BitOf(signal, bit)) return -1;
  return (*set & bit) != 0 ? 1 : 0;
}

int sigprocmask(int how, const sigset_t* set, sigset_t* before) {
  if (before != nullptr) *before = Mask;
  if (set == nullptr) return 0;
  if (how == SIG_BLOCK) {
    Mask = static_cast<sigset_t>(Mask | *set);
  } else if (how == SIG_UNBLOCK) {
    Mask = static_cast<sigset_t>(Mask & ~*set);
  } else {
    Mask = *set;
  }
  return 0;
}

int sigpending(sigset_t* set) { return sigemptyset(set); }

int sigaction(int signal, const struct sigaction* action, struct sigaction* before) {
  if (signal <= 0 || signal >= NSIG) {
    errno = EINVAL;
    return -1;
  }
  if (before != nullptr) {
    *before = {};
    before->sa_handler = Handlers[signal] != nullptr ? Handlers[signal] : SIG_DFL;
  }
  if (action != nullptr) {
    ::signal(signal, action->sa_handler);
    Handlers[signal] = action->sa_handler;
  }
  return 0;
}

// The C++ runtime's registration of a thread_local object's destructor, which libc++abi leaves
// out where it is built without threads. The one thread ends with the process, so the
// destructor runs at exit, in the reverse order of the registrations, as __cxa_atexit's do.
int __cxa_atexit(void (*destructor)(void*), void* object, void* library);
int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* library) {
  return __cxa_atexit(destructor, object, library);
}

}  // extern "C"
