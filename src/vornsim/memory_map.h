// Where a program lives in the simulated machine's 64 KiB of memory.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

namespace vornsim {

using Memory = mc6800::Memory;

// The program is assembled from here upward; the direct page below it stays free.
constexpr std::uint16_t kProgramStart = 0x0100;
// The scratch cells that the compiled word operations use.
constexpr std::uint16_t kScratchFirst = 0x0080;
constexpr std::uint16_t kScratchLast = 0x0083;
// The stack pointer's start value: the top of memory. A push stores at SP, then decrements it.
constexpr std::uint16_t kStackTop = 0xFFFF;

}  // namespace vornsim
