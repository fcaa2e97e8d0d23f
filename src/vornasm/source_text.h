// The text of a source file, mapped into memory where the file allows it.
#pragma once

#include <string>
#include <string_view>

namespace vornasm {

// A whole file's bytes. A regular file is mapped, its pages filled at once, which costs less
// than copying it and taking a page fault for each page of the copy; anything else (a pipe,
// a terminal) is read.
class SourceText {
 public:
  SourceText() = default;
  ~SourceText();
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;
  SourceText(SourceText&& other) noexcept;
  SourceText& operator=(SourceText&&) = delete;

  // Reads the file; returns 0, or the errno of the failure.
  int Open(const std::string& name);

  [[nodiscard]] std::string_view Text() const { return text_; }

 private:
  void* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::string read_;  // the bytes of a file that cannot be mapped
  std::string_view text_;
};

}  // namespace vornasm
