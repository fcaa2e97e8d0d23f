// The two-pass assembler: assembly text in vornc's dialect into a 64 KiB memory image.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vornsim/memory_map.h"

namespace vornsim {

// The assembled program in memory, and what the simulator needs to know about its bytes.
struct Image {
  Memory memory{};
  // Set at the first byte of each instruction: execution may only go there.
  std::bitset<0x10000> instruction_start;
  // The line (counted from 1) that put the byte at each address there; 0 where no line did.
  std::array<std::int32_t, 0x10000> line_of_address{};
  std::uint16_t start = kProgramStart;  // the address of the first byte, where the run starts
  std::uint32_t end = kProgramStart;    // one past the last byte
};

// What went wrong in an assembly and on which line (counted from 1).
struct AsmError {
  int line = 0;
  std::string message;
};

// Assembles the lines of a program into image, from kProgramStart upward, in two passes.
// Returns false with error filled in at the first error found.
bool Assemble(const std::vector<std::string_view>& lines, Image& image, AsmError& error);

}  // namespace vornsim
