/*
 * Scans the written flags upward from address 0.
 */
#include "asm/image.h"

namespace mcasm {

std::uint32_t LowestWritten(const Image& image) {
  // The bound is tested first, keeping the index inside written.
  std::uint32_t address = 0;
  while (address < kMemorySize && !image.written[address]) ++address;
  return address;
}

}  // namespace mcasm
