// The MC6800 instructions that compiled programs use: their opcodes, sizes and cycle counts.
#pragma once

#include <cstdint>
#include <string_view>

namespace vornsim {

enum class Operation : std::uint8_t {
  kNone,  // no instruction the simulator knows
  kLdx, kStx, kCpx,
  kLdaa, kStaa, kLdab, kStab,
  kCmpa, kAdda, kAdcb, kSuba, kSbcb, kSbca,
  kJsr, kJmp,
  kBra, kBne, kBeq, kBge, kBle,
  kRts,
  kInt,  // swi followed by a service number, handled by the monitor
};

enum class Mode : std::uint8_t {
  kInherent,   // no operand
  kImmediate,  // one or two bytes of data
  kDirect,     // a one-byte address in the direct page
  kExtended,   // a two-byte address
  kRelative,   // a signed one-byte offset from the next instruction
  kService,    // int: one byte, the service number
};

// One opcode: what it does, how its operand is addressed, its length and its cycles.
struct OpcodeInfo {
  Operation operation = Operation::kNone;
  Mode mode = Mode::kInherent;
  std::uint8_t bytes = 0;
  std::uint8_t cycles = 0;
};

// What the opcode byte means; operation kNone when it is none of ours.
const OpcodeInfo& DecodeOpcode(std::uint8_t opcode);

// The opcode byte of an operation in a mode, or -1 when the operation has no such mode.
int EncodeOpcode(Operation operation, Mode mode);

// The operation that a lower-case mnemonic names ("int" names kInt), kNone for any other word.
Operation OperationOfMnemonic(std::string_view mnemonic);

// The mnemonic of an operation, as the assembly text writes it.
std::string_view MnemonicOf(Operation operation);

// Whether an immediate operand of the operation takes two bytes (ldx, cpx) rather than one.
bool HasWordImmediate(Operation operation);

}  // namespace vornsim
