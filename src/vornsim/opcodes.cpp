/*
 * Keeps the instruction set in two constant tables, one row for each opcode and one for each
 * mnemonic, and answers lookups in both directions from them. Decoding indexes a 256-entry table
 * derived from the opcode rows, while encoding and the mnemonic lookups scan their rows in order.
 * As both directions share the rows, a new instruction needs its Operation, its opcode rows and a
 * mnemonic row together.
 */
#include "vornsim/opcodes.h"

#include <array>

namespace vornsim {

namespace {

// The rows below fill these fields by position, so the order here must match theirs.
struct OpcodeRow {
  std::uint8_t opcode;
  Operation operation;
  Mode mode;
  // The length includes the opcode byte: ldaa immediate is 2, opcode and one data byte, and ldx
  // immediate is 3.
  std::uint8_t bytes;
  std::uint8_t cycles;
};

// Opcodes, lengths and cycle counts as the MC6800 programming manual gives them. The MC6800
// has no direct mode for jsr and jmp; int is swi ($3F, 12 cycles) followed by the service byte.
constexpr std::array kOpcodes{
    OpcodeRow{0xCE, Operation::kLdx, Mode::kImmediate, 3, 3},
    OpcodeRow{0xDE, Operation::kLdx, Mode::kDirect, 2, 4},
    OpcodeRow{0xFE, Operation::kLdx, Mode::kExtended, 3, 5},
    OpcodeRow{0xDF, Operation::kStx, Mode::kDirect, 2, 5},
    OpcodeRow{0xFF, Operation::kStx, Mode::kExtended, 3, 6},
    OpcodeRow{0x8C, Operation::kCpx, Mode::kImmediate, 3, 3},
    OpcodeRow{0x9C, Operation::kCpx, Mode::kDirect, 2, 4},
    OpcodeRow{0xBC, Operation::kCpx, Mode::kExtended, 3, 5},
    OpcodeRow{0x86, Operation::kLdaa, Mode::kImmediate, 2, 2},
    OpcodeRow{0x96, Operation::kLdaa, Mode::kDirect, 2, 3},
    OpcodeRow{0xB6, Operation::kLdaa, Mode::kExtended, 3, 4},
    OpcodeRow{0x97, Operation::kStaa, Mode::kDirect, 2, 4},
    OpcodeRow{0xB7, Operation::kStaa, Mode::kExtended, 3, 5},
    OpcodeRow{0xC6, Operation::kLdab, Mode::kImmediate, 2, 2},
    OpcodeRow{0xD6, Operation::kLdab, Mode::kDirect, 2, 3},
    OpcodeRow{0xF6, Operation::kLdab, Mode::kExtended, 3, 4},
    OpcodeRow{0xD7, Operation::kStab, Mode::kDirect, 2, 4},
    OpcodeRow{0xF7, Operation::kStab, Mode::kExtended, 3, 5},
    OpcodeRow{0x81, Operation::kCmpa, Mode::kImmediate, 2, 2},
    OpcodeRow{0x91, Operation::kCmpa, Mode::kDirect, 2, 3},
    OpcodeRow{0xB1, Operation::kCmpa, Mode::kExtended, 3, 4},
    OpcodeRow{0x8B, Operation::kAdda, Mode::kImmediate, 2, 2},
    OpcodeRow{0x9B, Operation::kAdda, Mode::kDirect, 2, 3},
    OpcodeRow{0xBB, Operation::kAdda, Mode::kExtended, 3, 4},
    OpcodeRow{0xC9, Operation::kAdcb, Mode::kImmediate, 2, 2},
    OpcodeRow{0xD9, Operation::kAdcb, Mode::kDirect, 2, 3},
    OpcodeRow{0xF9, Operation::kAdcb, Mode::kExtended, 3, 4},
    OpcodeRow{0x80, Operation::kSuba, Mode::kImmediate, 2, 2},
    OpcodeRow{0x90, Operation::kSuba, Mode::kDirect, 2, 3},
    OpcodeRow{0xB0, Operation::kSuba, Mode::kExtended, 3, 4},
    OpcodeRow{0xC2, Operation::kSbcb, Mode::kImmediate, 2, 2},
    OpcodeRow{0xD2, Operation::kSbcb, Mode::kDirect, 2, 3},
    OpcodeRow{0xF2, Operation::kSbcb, Mode::kExtended, 3, 4},
    OpcodeRow{0x82, Operation::kSbca, Mode::kImmediate, 2, 2},
    OpcodeRow{0x92, Operation::kSbca, Mode::kDirect, 2, 3},
    OpcodeRow{0xB2, Operation::kSbca, Mode::kExtended, 3, 4},
    OpcodeRow{0xBD, Operation::kJsr, Mode::kExtended, 3, 9},
    OpcodeRow{0x7E, Operation::kJmp, Mode::kExtended, 3, 3},
    OpcodeRow{0x20, Operation::kBra, Mode::kRelative, 2, 4},
    OpcodeRow{0x26, Operation::kBne, Mode::kRelative, 2, 4},
    OpcodeRow{0x27, Operation::kBeq, Mode::kRelative, 2, 4},
    OpcodeRow{0x2C, Operation::kBge, Mode::kRelative, 2, 4},
    OpcodeRow{0x2F, Operation::kBle, Mode::kRelative, 2, 4},
    OpcodeRow{0x39, Operation::kRts, Mode::kInherent, 1, 5},
    OpcodeRow{0x3F, Operation::kInt, Mode::kService, 2, 12},
};

// Bytes without a row keep the defaults: kNone, length 0 and 0 cycles. A caller must therefore
// test the operation before it advances by the length, or it would stay at the same address. For
// example, 0xCE becomes kLdx, kImmediate, 3 bytes, 3 cycles. Two rows with the same opcode would
// not be reported; the later one would win.
constexpr std::array<OpcodeInfo, 256> BuildDecodeTable() {
  std::array<OpcodeInfo, 256> table{};
  for (const OpcodeRow& row : kOpcodes) table[row.opcode] = {row.operation, row.mode, row.bytes, row.cycles};
  return table;
}

// Built at compile time and static, so the references that DecodeOpcode returns stay valid for the
// whole run.
constexpr std::array<OpcodeInfo, 256> kDecodeTable = BuildDecodeTable();

struct MnemonicRow {
  std::string_view name;
  Operation operation;
};

// Each operation except kNone has exactly one row, which makes the two lookups inverse: "ldaa"
// gives kLdaa, and kLdaa gives "ldaa" back.
constexpr std::array kMnemonics{
    MnemonicRow{"ldx", Operation::kLdx},   MnemonicRow{"stx", Operation::kStx},
    MnemonicRow{"cpx", Operation::kCpx},   MnemonicRow{"ldaa", Operation::kLdaa},
    MnemonicRow{"staa", Operation::kStaa}, MnemonicRow{"ldab", Operation::kLdab},
    MnemonicRow{"stab", Operation::kStab}, MnemonicRow{"cmpa", Operation::kCmpa},
    MnemonicRow{"adda", Operation::kAdda}, MnemonicRow{"adcb", Operation::kAdcb},
    MnemonicRow{"suba", Operation::kSuba}, MnemonicRow{"sbcb", Operation::kSbcb},
    MnemonicRow{"sbca", Operation::kSbca}, MnemonicRow{"jsr", Operation::kJsr},
    MnemonicRow{"jmp", Operation::kJmp},   MnemonicRow{"bra", Operation::kBra},
    MnemonicRow{"bne", Operation::kBne},   MnemonicRow{"beq", Operation::kBeq},
    MnemonicRow{"bge", Operation::kBge},   MnemonicRow{"ble", Operation::kBle},
    MnemonicRow{"rts", Operation::kRts},   MnemonicRow{"int", Operation::kInt},
};

}  // namespace

const OpcodeInfo& DecodeOpcode(std::uint8_t opcode) { return kDecodeTable[opcode]; }

// The result is an int so that -1 stays apart from the opcodes 0 to 255. Test it before narrowing:
// -1 cut to a byte is 0xFF, which is stx extended. Staa with kImmediate is one pair that gives -1.
int EncodeOpcode(Operation operation, Mode mode) {
  for (const OpcodeRow& row : kOpcodes) {
    if (row.operation == operation && row.mode == mode) return row.opcode;
  }
  return -1;
}

// The comparison is exact, so "LDAA" in capitals gives kNone.
Operation OperationOfMnemonic(std::string_view mnemonic) {
  for (const MnemonicRow& row : kMnemonics) {
    if (row.name == mnemonic) return row.operation;
  }
  return Operation::kNone;
}

std::string_view MnemonicOf(Operation operation) {
  for (const MnemonicRow& row : kMnemonics) {
    if (row.operation == operation) return row.name;
  }
  // kNone has no mnemonic row and ends here.
  return "???";
}

// Must agree with the opcode rows, where these two are the only immediate ones of 3 bytes; both
// work on the 16-bit X register.
bool HasWordImmediate(Operation operation) { return operation == Operation::kLdx || operation == Operation::kCpx; }

}  // namespace vornsim
