// A file or console written through one large buffer, every write checked. The buffer is
// handed to the file in pieces of its capacity; a room behind the capacity takes the end of a
// line that runs past it, so a line is written without a test of the space left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/io_thread.h"

namespace vornc {

class OutputFile {
 public:
  // The room behind the capacity: more than all the lines one statement writes (its pieces come
  // from one line of at most 255 characters, and it writes at most nine lines, as an if does;
  // a debug build checks each statement's lines against it).
  static constexpr std::size_t kLineRoom = 4096;

  // Starts writing to fd through buffer, whose last kLineRoom bytes are the room behind its
  // capacity; failures are reported with "write " + name.
  void Attach(int fd, std::span<char> buffer, std::string_view name);
  // Starts writing into memory through buffer: what is handed on is appended to *text, or
  // dropped when text is null. Nothing fails; Close only flushes.
  void AttachMemory(std::span<char> buffer, std::string* text);
  // Forgets the file and whatever is buffered for it, without writing anything more.
  void Detach();
  // From now on a full buffer is written on a thread of its own while spare, as large as the
  // buffer, takes the lines that follow; the two take turns. A failed write is reported when
  // the next buffer is full or the file is flushed.
  void WriteBehindWith(std::span<char> spare, IoThread& thread);
  // Sets what is due before anything else is put or flushed: a procedure that puts its text
  // through NextFree and TakeLine (the console's progress lines not yet shown); none when null.
  void SetPrelude(void (*prelude)()) { prelude_ = prelude; }
  // Runs the prelude now. It cannot run again while it runs (a failure inside it ends the run).
  void RunPrelude() {
    if (prelude_ == nullptr) return;
    void (*const prelude)() = prelude_;
    prelude_ = nullptr;
    prelude();
    prelude_ = prelude;
  }

  void Put(std::string_view text) {
    RunPrelude();
    if (text.size() > capacity_ - used_) {
      PutSlow(text);
      return;
    }
    // One copy: a loop of char stores would make the compiler reload used_ after each store.
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    RunPrelude();
    if (used_ == capacity_) WriteBuffer();
    buffer_[used_++] = c;
  }
  // Puts a text of any length, handing the buffer on whenever its capacity is full.
  void PutMany(std::string_view text);
  // Writes n in decimal: no leading zeros or blanks, a minus sign when negative.
  void PutNumber(std::int64_t n);
  // Ends a line with CR LF.
  void EndLine() { Put(std::string_view("\r\n")); }

  // Direct writing into the buffer, for LineWriter and the progress lines: where the next byte
  // goes, at least kLineRoom bytes before the end of the buffer. TakeLine(end) takes the bytes
  // up to end (at most kLineRoom past NextFree) as written, and hands the buffer on when its
  // capacity is full.
  [[nodiscard]] char* NextFree() const { return buffer_.data() + used_; }
  void TakeLine(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.data());
    if (used_ >= capacity_) HandOnFull();
  }

  // Hands everything buffered to the file; a failure ends the run.
  void Flush();
  // Like Flush, but on failure only marks the file failed (used while the run is ending).
  void FlushQuietly();
  // Flushes and closes; a failure ends the run.
  void Close();

  // How many more bytes the buffer takes before it is handed on.
  [[nodiscard]] std::size_t RoomBeforeHandOn() const { return capacity_ - used_; }
  // Waits now for the write under way on the other thread, if any, and tells whether it failed.
  // The failure is still reported where it would have been without this wait: when the next
  // buffer is full or the file is flushed.
  bool WaitForWriteBehind();

  [[nodiscard]] int Fd() const { return fd_; }
  // How many bytes were put since the file was attached, those still buffered included.
  [[nodiscard]] std::uint64_t Written() const { return handed_ + used_; }
  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] std::string_view Name() const { return name_; }

 private:
  void PutSlow(std::string_view text);
  // Hands everything buffered to the file; a failure ends the run.
  void WriteBuffer();
  // Writes the full capacity and moves what lies in the room behind it to the front.
  void HandOnFull();
  // Waits for the write under way on the other thread, if any; a failure marks the file failed
  // and its code is returned (0 for none).
  int FinishWriteBehindQuietly();
  // Like FinishWriteBehindQuietly, but a failure ends the run.
  void FinishWriteBehind();

  int fd_ = -1;
  std::span<char> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint64_t handed_ = 0;  // put before what the buffer holds
  bool in_memory_ = false;
  std::string* memory_ = nullptr;
  std::string_view name_;
  bool failed_ = false;
  std::span<char> spare_;
  bool writing_behind_ = false;
  int waited_code_ = 0;  // of a write waited for, not yet reported
  void (*prelude_)() = nullptr;
  IoThread* behind_ = nullptr;
};

}  // namespace vornc
