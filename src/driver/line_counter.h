// The progress line, "Line: ", the line's number and a CR, kept as text and counted up in
// place: most steps change only the last digit, so showing it for every line costs no number
// formatting, and the whole text is handed on with one copy of fixed size.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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

  // Counts the text up to the next number. Done right after the text was copied, so that the
  // next copy loads characters stored long before, not a digit stored just then, which a
  // wide load could not take over from the store.
  void CountUp() {
    if (size_ == 0) {
      Write(++value_);
      return;
    }
    ++value_;
    for (std::size_t i = size_ - 2;; --i) {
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

 private:
  static constexpr std::string_view kPrefix = "Line: ";

  void Write(std::int64_t n) {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    size_ = 0;
    for (char c : kPrefix) text_[size_++] = c;
    while (count > 0) text_[size_++] = digits[--count];
    text_[size_++] = '\r';
  }

  std::array<char, kCapacity> text_{};
  std::size_t size_ = 0;
  std::int64_t value_ = 0;
};

}  // namespace vornc
