/*
 * Gathers output in a buffer and hands it on to a descriptor, a string or nothing. Lines may run
 * past the capacity into the room behind it; HandOnFull then passes on exactly the capacity and
 * carries the rest over. With a spare buffer that write runs on the other thread while the two
 * buffers swap, and its error code waits in waited_code_ until a later hand-on, flush or attach
 * collects it.
 */
#include "common/output_file.h"

#include "common/line_writer.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/decimal.h"
#include "common/failure.h"
#include "common/io_error.h"

namespace vornc {

namespace {

long WriteTransfer(const Transfer& transfer) {
  return WriteAll(transfer.fd, transfer.data, transfer.size);
}

}  // namespace

void OutputFile::Attach(int fd, std::span<char> buffer, std::string_view name) {
  // The other thread may still be reading the old buffer, so its write ends before the fields
  // change.
  FinishWriteBehindQuietly();
  spare_ = {};
  prelude_ = nullptr;
  fd_ = fd;
  buffer_ = buffer;
  // The buffer must be larger than kLineRoom, or this unsigned subtraction wraps around.
  capacity_ = buffer.size() - kLineRoom;
  used_ = 0;
  handed_ = 0;
  in_memory_ = false;
  memory_ = nullptr;
  name_ = name;
  failed_ = false;
  waited_code_ = 0;
}

void OutputFile::AttachMemory(std::span<char> buffer, std::string* text) {
  Attach(-1, buffer, {});
  in_memory_ = true;
  memory_ = text;
}

void OutputFile::Detach() {
  FinishWriteBehindQuietly();
  waited_code_ = 0;
  fd_ = -1;
  used_ = 0;
  handed_ = 0;
  in_memory_ = false;
  memory_ = nullptr;
  failed_ = false;
}

void OutputFile::WriteBehindWith(std::span<char> spare, IoThread& thread) {
  // Comes after Attach, which clears spare_ and sets the buffer whose size is used here.
  spare_ = spare.first(buffer_.size());
  behind_ = &thread;
}

char* LineWriter::SpillInto(OutputFile& file, char* next, std::string_view text) {
  file.TakeLine(next);
  file.Put(text);
  // Asked for afresh, because handing on may have swapped the buffers.
  return file.NextFree();
}

void OutputFile::PutMany(std::string_view text) {
  while (!text.empty()) {
    // A buffer that Put left exactly full gives n = 0 and is handed on below before any text is
    // copied.
    const std::size_t n = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ >= capacity_) HandOnFull();
  }
}

void OutputFile::PutNumber(std::int64_t n) {
  char digits[kMostDecimalChars];
  Put(std::string_view(digits, static_cast<std::size_t>(WriteDecimal(digits, n) - digits)));
}

void OutputFile::PutSlow(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity_) WriteBuffer();
    std::size_t room = capacity_ - used_;
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer_.data() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

bool OutputFile::WaitForWriteBehind() {
  if (writing_behind_) {
    writing_behind_ = false;
    // The code stays in waited_code_ after the wait, so asking again gives the same answer until
    // FinishWriteBehindQuietly takes it.
    waited_code_ = static_cast<int>(behind_->Wait());
  }
  return waited_code_ != 0;
}

int OutputFile::FinishWriteBehindQuietly() {
  WaitForWriteBehind();
  const int code = waited_code_;
  waited_code_ = 0;
  if (code != 0) failed_ = true;
  return code;
}

void OutputFile::FinishWriteBehind() {
  const int code = FinishWriteBehindQuietly();
  if (code == 0) return;
  used_ = 0;
  RunTimeError(code, "write", name_);
}

void OutputFile::Flush() {
  RunPrelude();
  WriteBuffer();
}

void OutputFile::WriteBuffer() {
  if (in_memory_) {
    if (memory_ != nullptr) memory_->append(buffer_.data(), used_);
    handed_ += used_;
    used_ = 0;
    return;
  }
  FinishWriteBehind();
  // A failed file takes nothing more; dropping the buffer keeps later puts inside it.
  if (failed_) used_ = 0;
  if (failed_ || used_ == 0) return;
  int code = WriteAll(fd_, buffer_.data(), used_);
  handed_ += used_;
  // Emptied before the error is reported, so the flush in StopRun does not write these bytes
  // again.
  used_ = 0;
  if (code != 0) {
    failed_ = true;
    RunTimeError(code, "write", name_);
  }
}

void OutputFile::HandOnFull() {
  // With a capacity of 1000 and 1030 bytes used, 1000 are handed on and 30 move to the front.
  const std::size_t behind = used_ - capacity_;
  if (!spare_.empty() && !failed_) {
    // The spare may still be being written, so that write must end before the spare is filled
    // again.
    FinishWriteBehind();
    behind_->Begin({WriteTransfer, fd_, buffer_.data(), capacity_});
    writing_behind_ = true;
    handed_ += capacity_;
    std::swap(buffer_, spare_);
    // After the swap spare_ is the buffer being written; the thread only reads it, so its tail can
    // be copied meanwhile.
    std::memcpy(buffer_.data(), spare_.data() + capacity_, behind);
    used_ = behind;
    return;
  }
  // WriteBuffer then leaves out the bytes behind the capacity, which stay in place for the move
  // below.
  used_ = capacity_;
  WriteBuffer();
  // The buffer is empty, or the run ended; a failed file keeps nothing.
  if (failed_) return;
  std::memmove(buffer_.data(), buffer_.data() + capacity_, behind);
  used_ = behind;
}

void OutputFile::FlushQuietly() {
  RunPrelude();
  if (in_memory_) {
    WriteBuffer();
    return;
  }
  FinishWriteBehindQuietly();
  if (failed_ || used_ == 0 || fd_ < 0) return;
  if (WriteAll(fd_, buffer_.data(), used_) != 0) failed_ = true;
  handed_ += used_;
  used_ = 0;
}

void OutputFile::Close() {
  Flush();
  if (in_memory_) return;
  int fd = fd_;
  // Cleared before the close is checked, so a flush while the run ends finds no descriptor to
  // write to.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    failed_ = true;
    RunTimeError(IoErrorCode(errno), "close", name_);
  }
}

}  // namespace vornc
