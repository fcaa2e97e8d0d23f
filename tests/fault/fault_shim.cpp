// A preloaded library that makes one file or console operation of a program fail, for the
// fault-injection tests. It is set up by environment variables:
//   VORNC_FAULT_OP      open, fstat, ftruncate, read, write or close
//   VORNC_FAULT_FILE    the file: a path exactly as the program passes it to open, or
//                       "stdout" for descriptor 1
//   VORNC_FAULT_NTH     which call of OP on FILE fails, counting from 1 (default 1)
//   VORNC_FAULT_MATCH   for write: count only writes whose bytes hold this text
//   VORNC_FAULT_ERRNO   the error number the call fails with (default EIO)
//   VORNC_FAULT_RESULT  error (default): fail with the error number; short: a write stores
//                       half of its bytes and reports that; zero: a write stores nothing and
//                       reports 0
//   VORNC_FAULT_LOG     a file that gets one line when the fault fires
//   VORNC_FAULT_AT      for read: instead of the Nth call, every read or pread of FILE whose
//                       bytes would include the byte at this offset fails, as on a bad sector
// Every other call goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

enum class Op { kNone, kOpen, kFstat, kFtruncate, kRead, kWrite, kClose };
enum class Result { kError, kShort, kZero };

struct Fault {
  Op op = Op::kNone;
  const char* file = nullptr;
  long nth = 1;
  const char* match = nullptr;
  int error = EIO;
  Result result = Result::kError;
  const char* log = nullptr;
  long long at = -1;    // the bad byte, for read
  long calls = 0;       // calls of op on file so far
  int tracked_fd = -1;  // the descriptor of file while it is open
  bool fired = false;
};

Op OpNamed(std::string_view name) {
  if (name == "open") return Op::kOpen;
  if (name == "fstat") return Op::kFstat;
  if (name == "ftruncate") return Op::kFtruncate;
  if (name == "read") return Op::kRead;
  if (name == "write") return Op::kWrite;
  if (name == "close") return Op::kClose;
  return Op::kNone;
}

Fault& TheFault() {
  static Fault fault = [] {
    Fault f;
    const char* op = std::getenv("VORNC_FAULT_OP");
    f.file = std::getenv("VORNC_FAULT_FILE");
    if (op == nullptr || f.file == nullptr) return f;
    f.op = OpNamed(op);
    if (const char* nth = std::getenv("VORNC_FAULT_NTH")) f.nth = std::atol(nth);
    f.match = std::getenv("VORNC_FAULT_MATCH");
    if (const char* error = std::getenv("VORNC_FAULT_ERRNO")) f.error = std::atoi(error);
    if (const char* result = std::getenv("VORNC_FAULT_RESULT")) {
      if (std::string_view(result) == "short") f.result = Result::kShort;
      if (std::string_view(result) == "zero") f.result = Result::kZero;
    }
    f.log = std::getenv("VORNC_FAULT_LOG");
    if (const char* at = std::getenv("VORNC_FAULT_AT")) f.at = std::atoll(at);
    if (std::string_view(f.file) == "stdout") f.tracked_fd = STDOUT_FILENO;
    return f;
  }();
  return fault;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int (*)(const char*, int, ...);
using FstatFunction = int (*)(int, struct stat*);
using FtruncateFunction = int (*)(int, off_t);
using ReadFunction = ssize_t (*)(int, void*, size_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using LseekFunction = off_t (*)(int, off_t, int);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using CloseFunction = int (*)(int);

void Log(const Fault& f) {
  if (f.log == nullptr) return;
  int fd = Real<OpenFunction>("open")(f.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char line[] = "fired\n";
  Real<WriteFunction>("write")(fd, line, sizeof line - 1);
  Real<CloseFunction>("close")(fd);
}

// Whether this call of op on fd (or on path, for open) is the one that fails.
bool ShouldFail(Op op, int fd, const char* path = nullptr, std::string_view bytes = {}) {
  Fault& f = TheFault();
  if (f.fired || f.op != op) return false;
  if (op == Op::kOpen ? (path == nullptr || std::strcmp(path, f.file) != 0)
                      : fd != f.tracked_fd || fd < 0) {
    return false;
  }
  if (f.match != nullptr && bytes.find(f.match) == std::string_view::npos) return false;
  if (++f.calls != f.nth) return false;
  f.fired = true;
  Log(f);
  return true;
}

int Failure() {
  errno = TheFault().error;
  return -1;
}

int Open(const char* function, const char* path, int flags, mode_t mode) {
  if (ShouldFail(Op::kOpen, -1, path)) return Failure();
  int fd = Real<OpenFunction>(function)(path, flags, mode);
  Fault& f = TheFault();
  if (fd >= 0 && path != nullptr && f.file != nullptr && std::strcmp(path, f.file) == 0)
    f.tracked_fd = fd;
  return fd;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Open("open64", path, flags, mode);
}

int fstat(int fd, struct stat* info) noexcept {
  if (ShouldFail(Op::kFstat, fd)) return Failure();
  return Real<FstatFunction>("fstat")(fd, info);
}

int ftruncate(int fd, off_t length) noexcept {
  if (ShouldFail(Op::kFtruncate, fd)) return Failure();
  return Real<FtruncateFunction>("ftruncate")(fd, length);
}

}  // extern "C"

namespace {

// Whether a read of size bytes of fd from offset takes in the bad byte.
bool ReadsBadByte(int fd, long long offset, size_t size) {
  Fault& f = TheFault();
  if (f.op != Op::kRead || fd != f.tracked_fd || fd < 0 || offset > f.at ||
      offset + static_cast<long long>(size) <= f.at) {
    return false;
  }
  // Threads that compile ahead may read at once; the fault is logged once.
  if (!__atomic_exchange_n(&f.fired, true, __ATOMIC_SEQ_CST)) Log(f);
  return true;
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t size) {
  if (TheFault().at >= 0) {
    if (ReadsBadByte(fd, Real<LseekFunction>("lseek")(fd, 0, SEEK_CUR), size)) return Failure();
  } else if (ShouldFail(Op::kRead, fd)) {
    return Failure();
  }
  return Real<ReadFunction>("read")(fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  if (TheFault().at >= 0 && ReadsBadByte(fd, offset, size)) return Failure();
  return Real<PreadFunction>("pread")(fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  if (TheFault().at >= 0 && ReadsBadByte(fd, offset, size)) return Failure();
  return Real<PreadFunction>("pread64")(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  if (!ShouldFail(Op::kWrite, fd, nullptr, {static_cast<const char*>(buffer), size})) {
    return Real<WriteFunction>("write")(fd, buffer, size);
  }
  switch (TheFault().result) {
    case Result::kShort:
      return Real<WriteFunction>("write")(fd, buffer, size / 2);
    case Result::kZero:
      return 0;
    case Result::kError:
      break;
  }
  return Failure();
}

int close(int fd) {
  const bool fail = ShouldFail(Op::kClose, fd);
  Fault& f = TheFault();
  if (fd == f.tracked_fd && fd != STDOUT_FILENO) f.tracked_fd = -1;
  // A failed close still releases the descriptor, as on Linux.
  const int result = Real<CloseFunction>("close")(fd);
  return fail ? Failure() : result;
}

}  // extern "C"
