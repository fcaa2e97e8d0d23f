// Fixed-capacity texts: the registers that hold names, pieces and words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vornc {

// A text of at most Capacity bytes. Storing a longer text keeps its first Capacity bytes.
template <std::size_t Capacity>
class Text {
 public:
  static constexpr std::size_t kCapacity = Capacity;

  Text() = default;
  // Copies only the characters in use, not the whole capacity.
  Text(const Text& other) { Assign(other.View()); }
  Text& operator=(const Text& other) {
    Assign(other.View());
    return *this;
  }

  // s may lie in this text itself.
  void Assign(std::string_view s) {
    length_ = s.size() < Capacity ? s.size() : Capacity;
    std::memmove(chars_.data(), s.data(), length_);
  }
  void Clear() { length_ = 0; }

  [[nodiscard]] std::string_view View() const { return {chars_.data(), length_}; }
  [[nodiscard]] std::size_t Size() const { return length_; }
  [[nodiscard]] bool Empty() const { return length_ == 0; }
  [[nodiscard]] char Front() const { return chars_[0]; }
  [[nodiscard]] char Back() const { return chars_[length_ - 1]; }
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }

 private:
  // Not cleared on construction: only the characters in use are ever read.
  std::array<char, Capacity> chars_;
  std::size_t length_ = 0;
};

// The longest text the language handles: a line, a piece, a name.
using Text255 = Text<255>;

}  // namespace vornc
