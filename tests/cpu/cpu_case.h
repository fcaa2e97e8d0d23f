// One instruction as a row of a table: the code, the registers, flags and memory before it,
// and what it must leave, with its cycles. Rows are worked by hand from the MC6800
// programming reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/cpu.h"

namespace cpu_test {

// Where each row's code stands.
constexpr std::uint16_t kAt = 0x0200;

// The registers, with the flags written as "HINZVC" and "-" for a clear flag.
struct Registers {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint16_t x = 0;
  std::uint16_t sp = 0x01FF;
  const char* flags = "------";
};

struct Cell {
  std::uint16_t address;
  std::uint8_t value;
};

struct Case {
  const char* what;
  std::vector<std::uint8_t> code;
  Registers before;
  std::vector<Cell> memory_before;
  Registers after;
  std::vector<Cell> memory_after;  // the cells the instruction changes
  int cycles;
  int pc = -1;  // where PC must be after it; -1 for the next instruction
};

// The condition code register for a flag text (bits 6 and 7 set).
std::uint8_t CcOf(const char* flags);

// The flag text of a condition code register.
std::string FlagsOf(std::uint8_t cc);

// Runs the row's instruction and checks registers, flags, cycles, PC and all of memory.
void Check(const Case& row);

}  // namespace cpu_test
