// The progress line, "Line: ", the line's number and a CR, kept as text and counted up in
// place: most steps change only the last digit, so showing it for every line costs no number
// formatting, and the whole text is handed on with one copy of fixed size. Ten lines that
// differ only in their last digit are written as ten copies with that digit set in each.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/decimal.h"

namespace vornc {

class LineCounter {
 public:
  // Room for the longest text; the whole of it may be copied at once.
  static constexpr std::size_t kCapacity = 32;

  // The progress line for n, which is at least 1: the one made ready before, or written anew.
  std::string_view Text(std::int64_t n) {
    if (n != value_) Write(n);
    value_ = n;
    return {text_.data(), size_};
  }

  // The number the text holds, and the text.
  [[nodiscard]] std::int64_t Value() const { return value_; }
  [[nodiscard]] std::string_view Current() const { return {text_.data(), size_}; }

  // Whether the text's number and the nine after it differ only in their last digit.
  [[nodiscard]] bool StartsTen() const { return size_ != 0 && text_[size_ - 2] == '0'; }

  // Writes the texts of the number and the nine after it from to on and counts the text up by
  // ten; returns where the written texts end. Each text is copied whole, so up to kCapacity
  // bytes from the end on are written over as well. The number must start ten.
  char* PutTen(char* to) {
    for (char digit = '0'; digit <= '9'; ++digit) {
      std::memcpy(to, text_.data(), kCapacity);
      to[size_ - 2] = digit;
      to += size_;
    }
    // The last digit is 0 again; the tens count up.
    value_ += 9;
    CountUpFrom(size_ - 3);
    return to;
  }

  // Counts the text up to the next number. Done right after the text was copied, not just
  // before the next copy (HACKING.md, "Processor details").
  void CountUp() {
    if (size_ == 0) {
      Write(++value_);
      return;
    }
    CountUpFrom(size_ - 2);
  }

 private:
  static constexpr std::string_view kPrefix = "Line: ";

  // Counts the digit at last up by one, carrying into the digits before it; value_ counts up
  // by one.
  void CountUpFrom(std::size_t last) {
    ++value_;
    for (std::size_t i = last;; --i) {
      if (text_[i] != '9') {
        ++text_[i];
        return;
      }
      text_[i] = '0';
      if (i == kPrefix.size()) {
        text_[i] = '1';
        text_[size_ - 1] = '0';
        text_[size_++] = '\r';
        return;
      }
    }
  }

  void Write(std::int64_t n) {
    std::memcpy(text_.data(), kPrefix.data(), kPrefix.size());
    char* const end = WriteDecimal(text_.data() + kPrefix.size(), n);
    *end = '\r';
    size_ = static_cast<std::size_t>(end + 1 - text_.data());
  }

  std::array<char, kCapacity> text_{};
  std::size_t size_ = 0;
  std::int64_t value_ = 0;
};

}  // namespace vornc
