// The MC6800's instructions as the assembler sees them: each mnemonic with the opcode, length
// and cycle count of every addressing mode it has, taken from the processor's table.
#pragma once

#include <cstdint>
#include <string_view>

#include "mc6800/isa.h"

namespace mcasm {

// Inherent (the accumulator forms such as clra are inherent), immediate (one byte of data,
// two for cpx, ldx and lds), direct, indexed, extended and relative.
using Mode = mc6800::Mode;
constexpr int kModeCount = static_cast<int>(mc6800::kModeCount);

// One opcode of an instruction: the byte, the instruction's length and its cycles.
struct Encoding {
  std::int16_t opcode = -1;  // -1 when the instruction has no such mode
  std::uint8_t bytes = 0;
  std::uint8_t cycles = 0;
  [[nodiscard]] bool exists() const { return opcode >= 0; }
};

// A mnemonic and its encodings, indexed by Mode.
struct Instruction {
  std::string_view mnemonic;  // lower case
  Encoding modes[kModeCount];
  [[nodiscard]] const Encoding& in(Mode mode) const { return modes[static_cast<int>(mode)]; }
};

// The instruction a mnemonic names, in any mix of upper and lower case; nullptr for none.
const Instruction* FindInstruction(std::string_view mnemonic);

// 1 + the instruction's place in the table, or 0 for nullptr, as a line keeps it; and back.
std::uint8_t InstructionNumber(const Instruction* instruction);
const Instruction* InstructionOfNumber(std::uint8_t number);

// What the byte at an address means when it is an opcode: its instruction and mode, or a null
// instruction when the MC6800 defines no such opcode.
struct Decoded {
  const Instruction* instruction = nullptr;
  Mode mode = Mode::kInherent;
};
Decoded DecodeOpcode(std::uint8_t opcode);

}  // namespace mcasm
