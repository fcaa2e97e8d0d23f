#include "driver/source_file.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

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
  failed_ = false;
  positioned_ = false;
  glance_ = false;
  next_offset_ = 0;
  until_ = 0;
  in_memory_ = false;
  memory_ = {};
}

void SourceFile::AttachAt(int fd, std::string_view name, std::uint64_t offset, std::uint64_t until,
                          Reads reads) {
  Attach(fd, name);
  positioned_ = true;
  glance_ = reads == Reads::kGlance;
  next_offset_ = offset;
  until_ = until;
}

void SourceFile::Detach() { Attach(-1, {}); }

std::size_t SourceFile::PositionedReadSize() const {
  // Enough to reach a little past until_, where the stretch's last line mostly ends.
  constexpr std::uint64_t kPast = 512;
  constexpr std::uint64_t kLeast = 4096;
  const std::uint64_t wanted =
      next_offset_ >= until_ ? kReadSize : std::max(kLeast, until_ - next_offset_ + kPast);
  if (glance_) return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, kReadSize));
  // A read never runs into the next block, and one at a block's start takes it whole, as the
  // line loop does: the line that runs into a block (or starts it) is read where the line loop
  // reads the block, so a read that fails fails for that line. A read that starts inside a block
  // takes only what is wanted of it: the line loop read the block from its start for a line
  // before, which, if the read failed, ended the run there.
  const std::uint64_t into_block = next_offset_ % kReadSize;
  if (into_block == 0) return kReadSize;
  return static_cast<std::size_t>(std::min(wanted, kReadSize - into_block));
}

ssize_t SourceFile::CopyFromMemory(std::size_t size) {
  if (next_offset_ >= memory_.size()) return 0;
  const std::size_t count = std::min<std::uint64_t>(size, memory_.size() - next_offset_);
  std::memcpy(&chunk_[kFirst], memory_.data() + next_offset_, count);
  return static_cast<ssize_t>(count);
}

bool SourceFile::Refill() {
  if (eof_) return false;
  const std::size_t size = positioned_ ? PositionedReadSize() : kReadSize;
  for (;;) {
    const ssize_t got = in_memory_ ? CopyFromMemory(size)
                        : positioned_
                            ? ::pread(fd_, &chunk_[kFirst], size, static_cast<off_t>(next_offset_))
                            : ::read(fd_, &chunk_[kFirst], size);
    if (got > 0) {
      pos_ = kFirst;
      end_ = kFirst + static_cast<std::size_t>(got);
      next_offset_ += static_cast<std::uint64_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (!keep_failures_) RunTimeError(IoErrorCode(errno), "read", name_);
    failed_ = true;
    eof_ = true;
    return false;
  }
}

bool SourceFile::AtEndOfData() { return !Refill() || chunk_[pos_] == kCtrlZ; }

// Inlined into ReadLine, its one caller: a call per line costs more than its set-up.
[[gnu::always_inline]] inline std::size_t SourceFile::TakeText(std::size_t limit,
                                                               unsigned char* to) const {
  // The text is copied a block at a time as it is searched. A block that holds the text's end
  // is merged into the line buffer, so the positions behind the line keep their characters.
  // CR, LF and Ctrl-Z are all below 27, and other such codes are rare in a source, so a block is
  // tested for codes below 27 alone and a code found is looked at by itself.
  std::size_t pos = pos_;
  // While a whole block lies before limit, a block without a low code needs no other test.
  while (pos + kBlockSize <= limit) {
    const ByteBlock block = ByteBlock::Load(&chunk_[pos]);
    const BlockMask low = block.Below(kCtrlZ + 1);
    if (low == 0) {
      block.Store(to);
      pos += kBlockSize;
      to += kBlockSize;
      continue;
    }
    const std::size_t text = FirstInMask(low);
    block.StoreStart(to, text);
    if (EndsTakenText(chunk_[pos + text])) return pos + text;
    to[text] = chunk_[pos + text];  // a TAB or other low code is text like any other
    pos += text + 1;
    to += text + 1;
  }
  // The last characters before limit, fewer than a block, so never a whole block's worth.
  while (pos < limit) {
    const ByteBlock block = ByteBlock::Load(&chunk_[pos]);
    const BlockMask low = block.Below(kCtrlZ + 1);
    const std::size_t text = std::min(low == 0 ? kBlockSize : FirstInMask(low), limit - pos);
    block.StoreStart(to, text);
    if (pos + text == limit || EndsTakenText(chunk_[pos + text])) return pos + text;
    to[text] = chunk_[pos + text];  // a TAB or other low code is text like any other
    pos += text + 1;
    to += text + 1;
  }
  return pos;
}

// The usual line: shorter than two blocks, ended by CR LF, and whole inside the chunk. Two
// blocks are searched at once and stored without a loop; false leaves everything to the loop
// of ReadLine.
[[gnu::always_inline]] inline bool SourceFile::ReadShortLine() {
  const std::size_t pos = pos_;
  if (pos + 2 * kBlockSize >= end_) return false;  // the LF behind the text must be inside
  const ByteBlock first = ByteBlock::Load(&chunk_[pos]);
  const ByteBlock second = ByteBlock::Load(&chunk_[pos + kBlockSize]);
  const std::uint32_t low = first.Below(kCtrlZ + 1) | second.Below(kCtrlZ + 1) << kBlockSize;
  if (low == 0) return false;
  const std::size_t length = FirstInMask(low);
  if (chunk_[pos + length] != kCr || chunk_[pos + length + 1] != kLf) return false;
  unsigned char* const to = &LineBuffer.at[1];
  if (length < kBlockSize) {
    first.StoreStart(to, length);
  } else {
    first.Store(to);
    second.StoreStart(to + kBlockSize, length - kBlockSize);
  }
  LineBuffer.length = static_cast<int>(length);
  // The scans read the line where it lies: its first character is at position 1.
  LineText = &chunk_[pos - 1];
  pos_ = pos + length + 2;
  return true;
}

void SourceFile::ReadLine() {
  if (ReadShortLine()) return;
  // A line read here may lie in two chunks, or a refill may come while its end is passed
  // over, so the scans read the line buffer.
  ReadLineFromBuffer();
  std::size_t length = 0;
  for (;;) {
    if (pos_ == end_ && !Refill()) break;
    // Take what this chunk holds of the line.
    const std::size_t limit = std::min(end_, pos_ + (kLineCapacity - length));
    const std::size_t stop = TakeText(limit, &LineBuffer.at[1 + length]);
    length += stop - pos_;
    pos_ = stop;
    // Stopped inside the chunk: at a line end, a Ctrl-Z, or with the line full.
    if (stop < end_ || length == kLineCapacity) break;
  }
  LineBuffer.length = static_cast<int>(length);
  // The usual line end, CR LF inside the chunk, is passed over at once.
  if (pos_ + 1 < end_ && chunk_[pos_] == kCr && chunk_[pos_ + 1] == kLf) {
    pos_ += 2;
    return;
  }
  SkipRestOfLine();
}

bool SourceFile::PassLineEndBefore(std::uint64_t limit) {
  for (;;) {
    if (pos_ == end_ && !Refill()) return true;
    if (Offset() >= limit) return false;
    const unsigned char c = chunk_[pos_];
    if (c == kCtrlZ) return true;
    ++pos_;
    if (c == kLf) return true;
    if (c == kCr) {
      if (pos_ == end_ && !Refill()) return true;
      if (chunk_[pos_] == kLf) ++pos_;
      return true;
    }
  }
}

void SourceFile::SkipRestOfLine() { PassLineEndBefore(std::numeric_limits<std::uint64_t>::max()); }

}  // namespace vornc
