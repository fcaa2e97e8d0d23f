// The progress line's number as decimal text, counted up in place: most steps change only the
// last digit, so showing a counter for every line costs no number formatting.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vornc {

class LineCounter {
 public:
  // The text of n, which is at least 1: counted up from the last value, or written anew.
  std::string_view Show(std::int64_t n) {
    if (n == value_ + 1 && value_ > 0) {
      CountUp();
    } else {
      Write(n);
    }
    value_ = n;
    return {digits_.data() + first_, digits_.size() - first_};
  }

 private:
  void CountUp() {
    for (std::size_t i = digits_.size() - 1;; --i) {
      if (digits_[i] != '9') {
        ++digits_[i];
        return;
      }
      digits_[i] = '0';
      if (i == first_) {
        digits_[--first_] = '1';
        return;
      }
    }
  }

  void Write(std::int64_t n) {
    first_ = digits_.size();
    do {
      digits_[--first_] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
  }

  std::array<char, 20> digits_{};  // the text is digits_[first_..]
  std::size_t first_ = digits_.size();
  std::int64_t value_ = 0;
};

}  // namespace vornc
