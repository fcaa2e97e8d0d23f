#include "wasi/posix_extras.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned NextNumber = 0;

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

// The C++ runtime's registration of a thread_local object's destructor, which libc++abi leaves
// out where it is built without threads. The one thread ends with the process, so the
// destructor runs at exit, in the reverse order of the registrations, as __cxa_atexit's do.
int __cxa_atexit(void (*destructor)(void*), void* object, void* library);
int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* library) {
  return __cxa_atexit(destructor, object, library);
}

}  // extern "C"
