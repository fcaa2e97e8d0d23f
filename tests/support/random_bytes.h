// Random bytes for the tests of the byte searches: each near a given code c (c itself, one
// above or below it), 0, 255 or anything, which is where a carry between bytes or a signed
// compare would show.
#pragma once

#include <array>
#include <cstddef>
#include <random>

namespace testing_support {

template <std::size_t kSize>
std::array<unsigned char, kSize> BytesAround(std::mt19937& random, int c) {
  std::array<unsigned char, kSize> bytes{};
  for (unsigned char& b : bytes) {
    const int pick = static_cast<int>(random() % 6);
    b = static_cast<unsigned char>(pick == 0   ? c
                                   : pick == 1 ? c + 1
                                   : pick == 2 ? c - 1
                                   : pick == 3 ? 0
                                   : pick == 4 ? 255
                                               : random());
  }
  return bytes;
}

}  // namespace testing_support
