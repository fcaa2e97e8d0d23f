// The decimal digits of generated label numbers, kept for the two numbers asked for last. A
// statement names S<n> and S<n+1> again and again and the next one n+1 or n+2, so the digits
// are mostly at hand already, or made by counting up a copy of the other number's digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/decimal.h"
#include "common/line_piece.h"

namespace vornc {

class LabelDigits {
 public:
  constexpr LabelDigits() {
    kept_[0].Write(0);
    kept_[1].Write(1);
  }

  // The digits of n, which is at least 0, as a piece with a piece's slack behind it. It stays
  // valid until the next call.
  LinePiece Of(std::int64_t n) {
    if (n == kept_[0].number) return kept_[0].Piece();
    if (n == kept_[1].number) return kept_[1].Piece();
    // The smaller number is replaced; the other is the base of a count up when it is n - 1.
    Kept& replaced = kept_[0].number < kept_[1].number ? kept_[0] : kept_[1];
    const Kept& other = &replaced == &kept_[0] ? kept_[1] : kept_[0];
    if (n - 1 == other.number) {
      replaced = other;
      replaced.CountUp();
    } else {
      replaced.Write(n);
    }
    return replaced.Piece();
  }

 private:
  static constexpr std::size_t kMostDigits = kMostDecimalChars;

  struct Kept {
    std::int64_t number = 0;
    std::size_t size = 0;
    std::array<char, kMostDigits + 1 + kPieceSlack> digits{};

    [[nodiscard]] constexpr LinePiece Piece() const { return {digits.data(), size}; }

    constexpr void Write(std::int64_t n) {
      number = n;
      size = static_cast<std::size_t>(WriteDecimal(digits.data(), n) - digits.data());
    }

    // From number to number + 1: the trailing 9s turn to 0s and the digit before them counts up,
    // or a 1 goes in front when every digit was a 9.
    void CountUp() {
      ++number;
      for (std::size_t i = size; i-- > 0;) {
        if (digits[i] != '9') {
          ++digits[i];
          return;
        }
        digits[i] = '0';
      }
      std::memmove(digits.data() + 1, digits.data(), size);
      digits[0] = '1';
      ++size;
    }
  };

  std::array<Kept, 2> kept_{};
};

}  // namespace vornc
