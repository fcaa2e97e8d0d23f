/*
 * Reads the file in 64 KiB pieces with pread, which leaves the descriptor's own offset alone,
 * until a Ctrl-Z turns up or size bytes are covered.
 */
#include "check/source_access.h"

#include <sys/mman.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace vorncheck {

namespace {

constexpr unsigned char kCtrlZ = 26;

}  // namespace

bool HoldsCtrlZ(int fd, std::uint64_t size) {
  std::array<char, 64 * 1024> buffer{};
  for (std::uint64_t at = 0; at < size;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
    // A read error or an early end of file counts as no Ctrl-Z.
    if (got <= 0) return false;
    if (std::memchr(buffer.data(), kCtrlZ, static_cast<std::size_t>(got)) != nullptr) return true;
    at += static_cast<std::uint64_t>(got);
  }
  return false;
}

}  // namespace vorncheck
