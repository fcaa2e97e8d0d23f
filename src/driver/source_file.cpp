#include "driver/source_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  std::size_t length = 0;
  for (;;) {
    if (pos_ == end_ && !Refill()) break;
    // Take what this block holds of the line in one pass, then copy it at once.
    const std::size_t limit = std::min(end_, pos_ + (kLineCapacity - length));
    const std::size_t stop = FindTextEnd(pos_, limit);
    std::memcpy(&LineBuffer.at[1 + length], &block_[pos_], stop - pos_);
    length += stop - pos_;
    pos_ = stop;
    // Stopped inside the block: at a line end, a Ctrl-Z, or with the line full.
    if (stop < end_ || length == kLineCapacity) break;
  }
  LineBuffer.length = static_cast<int>(length);
  SkipRestOfLine();
}

std::size_t SourceFile::FindTextEnd(std::size_t pos, std::size_t limit) const {
  // CR, LF and Ctrl-Z are all below 27, and other such codes are rare in a source, so a group is
  // tested for codes below 27 alone and a code found is looked at by itself.
  while (pos < limit) {
    const ByteMarks low = BytesBelow(LoadGroup(&block_[pos]), kCtrlZ + 1);
    if (low == 0) {
      pos += kGroupSize;
      continue;
    }
    const std::size_t at = pos + FirstMarked(low);
    if (at >= limit || EndsTakenText(block_[at])) return std::min(at, limit);
    pos = at + 1;
  }
  return limit;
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
