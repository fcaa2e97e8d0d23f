// The MC6800 instruction set: every opcode byte with its mnemonic, addressing mode, length and
// cycle count, and the lookups an assembler, a disassembler and a simulator need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mc6800 {

// How an instruction finds its operand.
enum class Mode : std::uint8_t {
  kInherent,   // no operand byte: the accumulator forms (clra, negb) and the stack and flag ops
  kImmediate,  // the data itself: one byte, two for ldx, lds and cpx
  kDirect,     // a one-byte address in the page $0000-$00FF
  kIndexed,    // an unsigned one-byte offset added to X
  kExtended,   // a two-byte address
  kRelative,   // a signed one-byte offset from the next instruction's address
};
// The number of modes: Mode counts from 0 up to kRelative, the last.
inline constexpr std::size_t kModeCount = static_cast<std::size_t>(Mode::kRelative) + 1;

// A set of addressing modes, one bit per mode.
class ModeSet {
 public:
  constexpr ModeSet() = default;
  // The set with the mode added.
  [[nodiscard]] constexpr ModeSet With(Mode mode) const {
    return ModeSet(static_cast<std::uint8_t>(bits_ | Bit(mode)));
  }
  // Whether the mode is in the set.
  [[nodiscard]] constexpr bool Has(Mode mode) const { return (bits_ & Bit(mode)) != 0; }
  // Whether no mode is in the set.
  [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const ModeSet&) const = default;

 private:
  constexpr explicit ModeSet(std::uint8_t bits) : bits_(bits) {}
  static constexpr std::uint8_t Bit(Mode mode) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(mode));
  }
  std::uint8_t bits_ = 0;
};

// One opcode byte. An undefined byte has an empty mnemonic and length 0.
struct OpcodeInfo {
  std::string_view mnemonic;     // as assembly writes it, lower case: "adda", "clra", "clr", "bsr"
  std::string_view instruction;  // which of the 72 instructions: "add" for adda and addb, "clr"
                                 // for clr, clra and clrb, "psh" for psha and pshb
  Mode mode = Mode::kInherent;
  std::uint8_t bytes = 0;   // the opcode and its operand bytes
  std::uint8_t cycles = 0;  // MC6800 clock cycles; a branch takes as many taken or not

  // Whether the byte is an MC6800 opcode at all.
  [[nodiscard]] constexpr bool Defined() const { return bytes != 0; }
};

namespace detail {

struct Row {
  std::uint8_t opcode;
  std::string_view mnemonic;
  std::string_view instruction;
  Mode mode;
  std::uint8_t cycles;
};

// Whether the mnemonic's immediate operand is a word.
constexpr bool IsWordImmediate(std::string_view mnemonic) {
  return mnemonic == "ldx" || mnemonic == "lds" || mnemonic == "cpx";
}

// The length of an instruction from its addressing mode.
constexpr std::uint8_t LengthOf(std::string_view mnemonic, Mode mode) {
  switch (mode) {
    case Mode::kInherent:
      return 1;
    case Mode::kImmediate:
      return IsWordImmediate(mnemonic) ? 3 : 2;
    case Mode::kExtended:
      return 3;
    case Mode::kDirect:
    case Mode::kIndexed:
    case Mode::kRelative:
      return 2;
  }
  return 0;
}

using M = Mode;
// Every MC6800 opcode with its cycle count, in the order of the programming reference's opcode
// map. The bytes left out are undefined on the MC6800 (some, such as $21, $3D, $8F and $9D,
// became instructions only on later processors).
inline constexpr std::array kRows{
    Row{0x01, "nop", "nop", M::kInherent, 2},
    Row{0x06, "tap", "tap", M::kInherent, 2},
    Row{0x07, "tpa", "tpa", M::kInherent, 2},
    Row{0x08, "inx", "inx", M::kInherent, 4},
    Row{0x09, "dex", "dex", M::kInherent, 4},
    Row{0x0A, "clv", "clv", M::kInherent, 2},
    Row{0x0B, "sev", "sev", M::kInherent, 2},
    Row{0x0C, "clc", "clc", M::kInherent, 2},
    Row{0x0D, "sec", "sec", M::kInherent, 2},
    Row{0x0E, "cli", "cli", M::kInherent, 2},
    Row{0x0F, "sei", "sei", M::kInherent, 2},
    Row{0x10, "sba", "sba", M::kInherent, 2},
    Row{0x11, "cba", "cba", M::kInherent, 2},
    Row{0x16, "tab", "tab", M::kInherent, 2},
    Row{0x17, "tba", "tba", M::kInherent, 2},
    Row{0x19, "daa", "daa", M::kInherent, 2},
    Row{0x1B, "aba", "aba", M::kInherent, 2},
    Row{0x20, "bra", "bra", M::kRelative, 4},
    Row{0x22, "bhi", "bhi", M::kRelative, 4},
    Row{0x23, "bls", "bls", M::kRelative, 4},
    Row{0x24, "bcc", "bcc", M::kRelative, 4},
    Row{0x25, "bcs", "bcs", M::kRelative, 4},
    Row{0x26, "bne", "bne", M::kRelative, 4},
    Row{0x27, "beq", "beq", M::kRelative, 4},
    Row{0x28, "bvc", "bvc", M::kRelative, 4},
    Row{0x29, "bvs", "bvs", M::kRelative, 4},
    Row{0x2A, "bpl", "bpl", M::kRelative, 4},
    Row{0x2B, "bmi", "bmi", M::kRelative, 4},
    Row{0x2C, "bge", "bge", M::kRelative, 4},
    Row{0x2D, "blt", "blt", M::kRelative, 4},
    Row{0x2E, "bgt", "bgt", M::kRelative, 4},
    Row{0x2F, "ble", "ble", M::kRelative, 4},
    Row{0x30, "tsx", "tsx", M::kInherent, 4},
    Row{0x31, "ins", "ins", M::kInherent, 4},
    Row{0x32, "pula", "pul", M::kInherent, 4},
    Row{0x33, "pulb", "pul", M::kInherent, 4},
    Row{0x34, "des", "des", M::kInherent, 4},
    Row{0x35, "txs", "txs", M::kInherent, 4},
    Row{0x36, "psha", "psh", M::kInherent, 4},
    Row{0x37, "pshb", "psh", M::kInherent, 4},
    Row{0x39, "rts", "rts", M::kInherent, 5},
    Row{0x3B, "rti", "rti", M::kInherent, 10},
    Row{0x3E, "wai", "wai", M::kInherent, 9},
    Row{0x3F, "swi", "swi", M::kInherent, 12},
    // The read-modify-write group: on A ($4x), on B ($5x), indexed ($6x), extended ($7x).
    Row{0x40, "nega", "neg", M::kInherent, 2},
    Row{0x43, "coma", "com", M::kInherent, 2},
    Row{0x44, "lsra", "lsr", M::kInherent, 2},
    Row{0x46, "rora", "ror", M::kInherent, 2},
    Row{0x47, "asra", "asr", M::kInherent, 2},
    Row{0x48, "asla", "asl", M::kInherent, 2},
    Row{0x49, "rola", "rol", M::kInherent, 2},
    Row{0x4A, "deca", "dec", M::kInherent, 2},
    Row{0x4C, "inca", "inc", M::kInherent, 2},
    Row{0x4D, "tsta", "tst", M::kInherent, 2},
    Row{0x4F, "clra", "clr", M::kInherent, 2},
    Row{0x50, "negb", "neg", M::kInherent, 2},
    Row{0x53, "comb", "com", M::kInherent, 2},
    Row{0x54, "lsrb", "lsr", M::kInherent, 2},
    Row{0x56, "rorb", "ror", M::kInherent, 2},
    Row{0x57, "asrb", "asr", M::kInherent, 2},
    Row{0x58, "aslb", "asl", M::kInherent, 2},
    Row{0x59, "rolb", "rol", M::kInherent, 2},
    Row{0x5A, "decb", "dec", M::kInherent, 2},
    Row{0x5C, "incb", "inc", M::kInherent, 2},
    Row{0x5D, "tstb", "tst", M::kInherent, 2},
    Row{0x5F, "clrb", "clr", M::kInherent, 2},
    Row{0x60, "neg", "neg", M::kIndexed, 7},
    Row{0x63, "com", "com", M::kIndexed, 7},
    Row{0x64, "lsr", "lsr", M::kIndexed, 7},
    Row{0x66, "ror", "ror", M::kIndexed, 7},
    Row{0x67, "asr", "asr", M::kIndexed, 7},
    Row{0x68, "asl", "asl", M::kIndexed, 7},
    Row{0x69, "rol", "rol", M::kIndexed, 7},
    Row{0x6A, "dec", "dec", M::kIndexed, 7},
    Row{0x6C, "inc", "inc", M::kIndexed, 7},
    Row{0x6D, "tst", "tst", M::kIndexed, 7},
    Row{0x6E, "jmp", "jmp", M::kIndexed, 4},
    Row{0x6F, "clr", "clr", M::kIndexed, 7},
    Row{0x70, "neg", "neg", M::kExtended, 6},
    Row{0x73, "com", "com", M::kExtended, 6},
    Row{0x74, "lsr", "lsr", M::kExtended, 6},
    Row{0x76, "ror", "ror", M::kExtended, 6},
    Row{0x77, "asr", "asr", M::kExtended, 6},
    Row{0x78, "asl", "asl", M::kExtended, 6},
    Row{0x79, "rol", "rol", M::kExtended, 6},
    Row{0x7A, "dec", "dec", M::kExtended, 6},
    Row{0x7C, "inc", "inc", M::kExtended, 6},
    Row{0x7D, "tst", "tst", M::kExtended, 6},
    Row{0x7E, "jmp", "jmp", M::kExtended, 3},
    Row{0x7F, "clr", "clr", M::kExtended, 6},
    // Accumulator A: immediate ($8x), direct ($9x), indexed ($Ax), extended ($Bx); with them
    // cpx, bsr and jsr, lds and sts.
    Row{0x80, "suba", "sub", M::kImmediate, 2},
    Row{0x81, "cmpa", "cmp", M::kImmediate, 2},
    Row{0x82, "sbca", "sbc", M::kImmediate, 2},
    Row{0x84, "anda", "and", M::kImmediate, 2},
    Row{0x85, "bita", "bit", M::kImmediate, 2},
    Row{0x86, "ldaa", "lda", M::kImmediate, 2},
    Row{0x88, "eora", "eor", M::kImmediate, 2},
    Row{0x89, "adca", "adc", M::kImmediate, 2},
    Row{0x8A, "oraa", "ora", M::kImmediate, 2},
    Row{0x8B, "adda", "add", M::kImmediate, 2},
    Row{0x8C, "cpx", "cpx", M::kImmediate, 3},
    Row{0x8D, "bsr", "bsr", M::kRelative, 8},
    Row{0x8E, "lds", "lds", M::kImmediate, 3},
    Row{0x90, "suba", "sub", M::kDirect, 3},
    Row{0x91, "cmpa", "cmp", M::kDirect, 3},
    Row{0x92, "sbca", "sbc", M::kDirect, 3},
    Row{0x94, "anda", "and", M::kDirect, 3},
    Row{0x95, "bita", "bit", M::kDirect, 3},
    Row{0x96, "ldaa", "lda", M::kDirect, 3},
    Row{0x97, "staa", "sta", M::kDirect, 4},
    Row{0x98, "eora", "eor", M::kDirect, 3},
    Row{0x99, "adca", "adc", M::kDirect, 3},
    Row{0x9A, "oraa", "ora", M::kDirect, 3},
    Row{0x9B, "adda", "add", M::kDirect, 3},
    Row{0x9C, "cpx", "cpx", M::kDirect, 4},
    Row{0x9E, "lds", "lds", M::kDirect, 4},
    Row{0x9F, "sts", "sts", M::kDirect, 5},
    Row{0xA0, "suba", "sub", M::kIndexed, 5},
    Row{0xA1, "cmpa", "cmp", M::kIndexed, 5},
    Row{0xA2, "sbca", "sbc", M::kIndexed, 5},
    Row{0xA4, "anda", "and", M::kIndexed, 5},
    Row{0xA5, "bita", "bit", M::kIndexed, 5},
    Row{0xA6, "ldaa", "lda", M::kIndexed, 5},
    Row{0xA7, "staa", "sta", M::kIndexed, 6},
    Row{0xA8, "eora", "eor", M::kIndexed, 5},
    Row{0xA9, "adca", "adc", M::kIndexed, 5},
    Row{0xAA, "oraa", "ora", M::kIndexed, 5},
    Row{0xAB, "adda", "add", M::kIndexed, 5},
    Row{0xAC, "cpx", "cpx", M::kIndexed, 6},
    Row{0xAD, "jsr", "jsr", M::kIndexed, 8},
    Row{0xAE, "lds", "lds", M::kIndexed, 6},
    Row{0xAF, "sts", "sts", M::kIndexed, 7},
    Row{0xB0, "suba", "sub", M::kExtended, 4},
    Row{0xB1, "cmpa", "cmp", M::kExtended, 4},
    Row{0xB2, "sbca", "sbc", M::kExtended, 4},
    Row{0xB4, "anda", "and", M::kExtended, 4},
    Row{0xB5, "bita", "bit", M::kExtended, 4},
    Row{0xB6, "ldaa", "lda", M::kExtended, 4},
    Row{0xB7, "staa", "sta", M::kExtended, 5},
    Row{0xB8, "eora", "eor", M::kExtended, 4},
    Row{0xB9, "adca", "adc", M::kExtended, 4},
    Row{0xBA, "oraa", "ora", M::kExtended, 4},
    Row{0xBB, "adda", "add", M::kExtended, 4},
    Row{0xBC, "cpx", "cpx", M::kExtended, 5},
    Row{0xBD, "jsr", "jsr", M::kExtended, 9},
    Row{0xBE, "lds", "lds", M::kExtended, 5},
    Row{0xBF, "sts", "sts", M::kExtended, 6},
    // Accumulator B in the same four modes, with ldx and stx.
    Row{0xC0, "subb", "sub", M::kImmediate, 2},
    Row{0xC1, "cmpb", "cmp", M::kImmediate, 2},
    Row{0xC2, "sbcb", "sbc", M::kImmediate, 2},
    Row{0xC4, "andb", "and", M::kImmediate, 2},
    Row{0xC5, "bitb", "bit", M::kImmediate, 2},
    Row{0xC6, "ldab", "lda", M::kImmediate, 2},
    Row{0xC8, "eorb", "eor", M::kImmediate, 2},
    Row{0xC9, "adcb", "adc", M::kImmediate, 2},
    Row{0xCA, "orab", "ora", M::kImmediate, 2},
    Row{0xCB, "addb", "add", M::kImmediate, 2},
    Row{0xCE, "ldx", "ldx", M::kImmediate, 3},
    Row{0xD0, "subb", "sub", M::kDirect, 3},
    Row{0xD1, "cmpb", "cmp", M::kDirect, 3},
    Row{0xD2, "sbcb", "sbc", M::kDirect, 3},
    Row{0xD4, "andb", "and", M::kDirect, 3},
    Row{0xD5, "bitb", "bit", M::kDirect, 3},
    Row{0xD6, "ldab", "lda", M::kDirect, 3},
    Row{0xD7, "stab", "sta", M::kDirect, 4},
    Row{0xD8, "eorb", "eor", M::kDirect, 3},
    Row{0xD9, "adcb", "adc", M::kDirect, 3},
    Row{0xDA, "orab", "ora", M::kDirect, 3},
    Row{0xDB, "addb", "add", M::kDirect, 3},
    Row{0xDE, "ldx", "ldx", M::kDirect, 4},
    Row{0xDF, "stx", "stx", M::kDirect, 5},
    Row{0xE0, "subb", "sub", M::kIndexed, 5},
    Row{0xE1, "cmpb", "cmp", M::kIndexed, 5},
    Row{0xE2, "sbcb", "sbc", M::kIndexed, 5},
    Row{0xE4, "andb", "and", M::kIndexed, 5},
    Row{0xE5, "bitb", "bit", M::kIndexed, 5},
    Row{0xE6, "ldab", "lda", M::kIndexed, 5},
    Row{0xE7, "stab", "sta", M::kIndexed, 6},
    Row{0xE8, "eorb", "eor", M::kIndexed, 5},
    Row{0xE9, "adcb", "adc", M::kIndexed, 5},
    Row{0xEA, "orab", "ora", M::kIndexed, 5},
    Row{0xEB, "addb", "add", M::kIndexed, 5},
    Row{0xEE, "ldx", "ldx", M::kIndexed, 6},
    Row{0xEF, "stx", "stx", M::kIndexed, 7},
    Row{0xF0, "subb", "sub", M::kExtended, 4},
    Row{0xF1, "cmpb", "cmp", M::kExtended, 4},
    Row{0xF2, "sbcb", "sbc", M::kExtended, 4},
    Row{0xF4, "andb", "and", M::kExtended, 4},
    Row{0xF5, "bitb", "bit", M::kExtended, 4},
    Row{0xF6, "ldab", "lda", M::kExtended, 4},
    Row{0xF7, "stab", "sta", M::kExtended, 5},
    Row{0xF8, "eorb", "eor", M::kExtended, 4},
    Row{0xF9, "adcb", "adc", M::kExtended, 4},
    Row{0xFA, "orab", "ora", M::kExtended, 4},
    Row{0xFB, "addb", "add", M::kExtended, 4},
    Row{0xFE, "ldx", "ldx", M::kExtended, 5},
    Row{0xFF, "stx", "stx", M::kExtended, 6},
};

// The 256-entry decode table built from the rows.
constexpr std::array<OpcodeInfo, 256> BuildOpcodeTable() {
  std::array<OpcodeInfo, 256> table{};
  for (const Row& row : kRows) {
    table[row.opcode] = {row.mnemonic, row.instruction, row.mode, LengthOf(row.mnemonic, row.mode),
                         row.cycles};
  }
  return table;
}

}  // namespace detail

// The meaning of every byte as an opcode, indexed by the byte.
inline constexpr std::array<OpcodeInfo, 256> kOpcodeTable = detail::BuildOpcodeTable();

// The number of defined opcodes (197 on the MC6800).
inline constexpr std::size_t kDefinedOpcodeCount = detail::kRows.size();

// What an opcode byte is; nullptr for the 59 undefined bytes.
constexpr const OpcodeInfo* Decode(std::uint8_t opcode) {
  const OpcodeInfo& info = kOpcodeTable[opcode];
  return info.Defined() ? &info : nullptr;
}

// One mnemonic as the assembler sees it: its opcode in each of its modes.
struct MnemonicInfo {
  std::string_view name;         // lower case, as assembly writes it
  std::string_view instruction;  // which of the 72 instructions
  ModeSet modes;
  std::array<std::uint8_t, kModeCount> opcodes{};  // by Mode; meaningful for modes in `modes`
  bool word_immediate = false;                     // ldx, lds and cpx take a two-byte immediate

  // The opcode in the mode, or nothing when the mnemonic has no such mode.
  [[nodiscard]] constexpr std::optional<std::uint8_t> Opcode(Mode mode) const {
    if (!modes.Has(mode)) return std::nullopt;
    return opcodes[static_cast<std::size_t>(mode)];
  }
};

// The mnemonic's entry, looked up by its lower-case name; nullptr when it is no MC6800 mnemonic.
const MnemonicInfo* FindMnemonic(std::string_view name);

// The opcode of a mnemonic in a mode, or nothing when there is no such instruction.
std::optional<std::uint8_t> Encode(std::string_view mnemonic, Mode mode);

// Whether the lower-case word is an MC6800 mnemonic.
bool IsMnemonic(std::string_view mnemonic);

// The modes the mnemonic has; empty for a word that is no mnemonic.
ModeSet ModesOf(std::string_view mnemonic);

// Whether the mnemonic's immediate operand takes two bytes (ldx, lds, cpx) rather than one.
bool HasWordImmediate(std::string_view mnemonic);

// Every mnemonic, sorted by name (for listings, tests and help texts).
const MnemonicInfo* MnemonicsBegin();
const MnemonicInfo* MnemonicsEnd();

// The other names the programming reference gives some mnemonics: the unsigned branches (bhs
// is bcc, blo is bcs) and the logical shift left, which is the arithmetic one.
struct Synonym {
  std::string_view name;
  std::string_view mnemonic;
};
inline constexpr Synonym kSynonyms[] = {
    {"bhs", "bcc"}, {"blo", "bcs"}, {"lsl", "asl"}, {"lsla", "asla"}, {"lslb", "aslb"},
};

// The name of an addressing mode in lower case ("inherent", "immediate", ...).
std::string_view ModeName(Mode mode);

}  // namespace mc6800
