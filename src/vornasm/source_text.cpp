/*
 * Gives a file's bytes as one view, over a private mapping for a non-empty regular file, and over
 * read_ for anything else or when mapping fails.
 */
#include "vornasm/source_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornasm {

SourceText::~SourceText() {
  if (mapped_ != nullptr) ::munmap(mapped_, mapped_size_);
}

SourceText::SourceText(SourceText&& other) noexcept
    : mapped_(other.mapped_), mapped_size_(other.mapped_size_), read_(std::move(other.read_)) {
  // A short string keeps its bytes inside the object, so a view of other's would dangle; the view
  // is made again over this read_.
  text_ = mapped_ != nullptr ? other.text_ : std::string_view(read_);
  other.mapped_ = nullptr;
  other.mapped_size_ = 0;
  other.text_ = {};
}

int SourceText::Open(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  // mmap refuses a length of 0, so an empty file goes to the read loop.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped != MAP_FAILED) {
      ::close(fd);
      // The mapping outlives the closed descriptor.
      mapped_ = mapped;
      mapped_size_ = size;
      text_ = std::string_view(static_cast<const char*>(mapped), size);
      return 0;
    }
  }
  int failure = 0;
  char block[65536];
  while (true) {
    ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    read_.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  text_ = read_;
  return failure;
}

}  // namespace vornasm
