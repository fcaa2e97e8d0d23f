#include "driver/source_file.h"

#include <cerrno>
#include <unistd.h>

#include "common/failure.h"
#include "common/io_error.h"
#include "scanner/scanner.h"

namespace vornc {

namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;

constexpr bool EndsTakenText(unsigned char c) { return c == kCr || c == kLf || c == kCtrlZ; }

}  // namespace

void SourceFile::Attach(int fd, std::string_view name) {
  fd_ = fd;
  name_ = name;
  pos_ = 0;
  end_ = 0;
  eof_ = false;
}

void SourceFile::Detach() { Attach(-1, {}); }

bool SourceFile::Refill() {
  if (eof_) return false;
  for (;;) {
    ssize_t got = ::read(fd_, block_.data(), block_.size());
    if (got > 0) {
      pos_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) RunTimeError(IoErrorCode(errno), "read", name_);
  }
}

bool SourceFile::AtEnd() {
  if (pos_ == end_ && !Refill()) return true;
  return block_[pos_] == kCtrlZ;
}

void SourceFile::ReadLine() {
  int length = 0;
  while (length < kLineCapacity) {
    if (pos_ == end_ && !Refill()) break;
    unsigned char c = block_[pos_];
    if (EndsTakenText(c)) break;
    LineBuffer.at[++length] = c;
    ++pos_;
  }
  LineBuffer.length = length;
  SkipRestOfLine();
}

void SourceFile::SkipRestOfLine() {
  for (;;) {
    if (pos_ == end_ && !Refill()) return;
    unsigned char c = block_[pos_];
    if (c == kCtrlZ) return;
    ++pos_;
    if (c == kLf) return;
    if (c == kCr) {
      if (pos_ == end_ && !Refill()) return;
      if (block_[pos_] == kLf) ++pos_;
      return;
    }
  }
}

}  // namespace vornc
