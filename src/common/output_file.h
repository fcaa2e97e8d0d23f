// A file or console written through one large buffer, every write checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vornc {

class OutputFile {
 public:
  // Starts writing to fd through buffer; failures are reported with "write " + name.
  void Attach(int fd, std::span<char> buffer, std::string_view name);
  // Forgets the file and whatever is buffered for it, without writing anything.
  void Detach();

  void Put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
      PutSlow(text);
      return;
    }
    // One copy: a loop of char stores would make the compiler reload used_ after each store.
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }
  // Writes n in decimal: no leading zeros or blanks, a minus sign when negative.
  void PutNumber(std::int64_t n);
  // Ends a line with CR LF.
  void EndLine() { Put(std::string_view("\r\n")); }

  // Writes the first size bytes of room, which has kRoom readable bytes: while the buffer has
  // room for all of them, with one copy of fixed size. The buffer is still handed to the file
  // only when it is full, so the file gets the same writes as through Put.
  template <std::size_t kRoom>
  void PutFromRoom(const char* room, std::size_t size) {
    if (buffer_.size() - used_ < kRoom) {
      Put(std::string_view(room, size));
      return;
    }
    std::memcpy(buffer_.data() + used_, room, kRoom);
    used_ += size;
  }

  // Direct writing into the buffer, for LineWriter: where the next byte goes and where the
  // buffer ends; Advance(end) takes the bytes up to end as written.
  [[nodiscard]] char* NextFree() const { return buffer_.data() + used_; }
  [[nodiscard]] char* BufferEnd() const { return buffer_.data() + buffer_.size(); }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

  // Hands everything buffered to the file; a failure ends the run.
  void Flush();
  // Like Flush, but on failure only marks the file failed (used while the run is ending).
  void FlushQuietly();
  // Flushes and closes; a failure ends the run.
  void Close();

  [[nodiscard]] int Fd() const { return fd_; }
  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] std::string_view Name() const { return name_; }

 private:
  void PutSlow(std::string_view text);
  // Writes all of data; returns 0 or the error code of the failure.
  int WriteAll(const char* data, std::size_t size);

  int fd_ = -1;
  std::span<char> buffer_;
  std::size_t used_ = 0;
  std::string_view name_;
  bool failed_ = false;
};

}  // namespace vornc
