/*
 * Copies what a descriptor gives into an anonymous memory file, and searches a file for the byte
 * 26. The copy reads fd onwards from its current offset and uses it up, while the search reads
 * with pread and leaves the offset alone, so it does not disturb another reader of the same
 * descriptor.
 */
#include "check/source_access.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace vorncheck {

namespace {

constexpr unsigned char kCtrlZ = 26;

}  // namespace

int RegularCopyOf(int fd) {
  const int copy = ::memfd_create("vorncheck-source", MFD_CLOEXEC);
  if (copy < 0) return -1;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // close may change errno, and the caller is to see the reason the read failed.
      const int saved = errno;
      ::close(copy);
      errno = saved;
      return -1;
    }
    // write may take fewer bytes than it is given, so the rest is offered again.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(copy, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put <= 0) {
        ::close(copy);
        return -1;
      }
      done += put;
    }
  }
  // vornc reads the source from where it stands.
  if (::lseek(copy, 0, SEEK_SET) != 0) {
    ::close(copy);
    return -1;
  }
  return copy;
}

bool HoldsCtrlZ(int fd, std::uint64_t size) {
  std::array<char, 64 * 1024> buffer{};
  for (std::uint64_t at = 0; at < size;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (got <= 0) return false;
    if (std::memchr(buffer.data(), kCtrlZ, static_cast<std::size_t>(got)) != nullptr) return true;
    at += static_cast<std::uint64_t>(got);
  }
  return false;
}

}  // namespace vorncheck
