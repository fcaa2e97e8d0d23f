// A 64 KiB MC6800 memory image and what is known about each of its bytes.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace mcasm {

// The number of addresses the MC6800 has, $0000 to $FFFF.
constexpr std::uint32_t kMemorySize = 0x10000;

using Memory = std::array<std::uint8_t, kMemorySize>;

// Where the location counter starts until an org moves it: the direct page below stays free.
constexpr std::uint16_t kDefaultOrigin = 0x0100;

struct Image {
  Memory memory{};
  // Set on every byte that a line (or a loaded file) put there.
  std::bitset<kMemorySize> written;
  // Set at the first byte of each instruction: execution may only go there.
  std::bitset<kMemorySize> instruction_start;
  // The line (counted from 1) and the file (counted from 0) that put the byte at each address
  // there; line 0 for a loaded byte. They hold meaning only where written is set, so an image
  // made with new (default-initialised, not value-initialised) leaves the pages of the others
  // untouched.
  std::array<std::int32_t, kMemorySize> line_of_address;
  std::array<std::uint16_t, kMemorySize> file_of_address;
  std::uint16_t start = kDefaultOrigin;  // where a run starts
  std::uint32_t end =
      kDefaultOrigin;  // one past the highest byte written (the origin when none is)
};

// The lowest written address of image, or kMemorySize when nothing is written.
std::uint32_t LowestWritten(const Image& image);

}  // namespace mcasm
