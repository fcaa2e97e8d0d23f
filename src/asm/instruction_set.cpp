#include "asm/instruction_set.h"

#include <array>

namespace mcasm {

namespace {

// One row of the table: a mnemonic and its opcode, length and cycles in each mode, as the
// MC6800 programming reference gives them. A zero length marks a mode the instruction lacks.
struct Row {
  std::string_view mnemonic;
  std::uint8_t opcode[kModeCount];
  std::uint8_t bytes[kModeCount];
  std::uint8_t cycles[kModeCount];
};

// Modes:          inh  imm  dir  idx  ext  rel
constexpr Row Inherent(std::string_view name, std::uint8_t opcode, std::uint8_t cycles) {
  return {name, {opcode, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {cycles, 0, 0, 0, 0, 0}};
}

constexpr Row Branch(std::string_view name, std::uint8_t opcode, std::uint8_t cycles = 4) {
  return {name, {0, 0, 0, 0, 0, opcode}, {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, cycles}};
}

// An accumulator instruction at base (immediate at base, direct +$10, indexed +$20, extended
// +$30); a store has no immediate mode and takes one cycle more in the others.
constexpr Row Accumulator(std::string_view name, std::uint8_t base, bool store = false) {
  std::uint8_t s = store ? 1 : 0;
  return {name,
          {0, base, static_cast<std::uint8_t>(base + 0x10), static_cast<std::uint8_t>(base + 0x20),
           static_cast<std::uint8_t>(base + 0x30), 0},
          {0, static_cast<std::uint8_t>(store ? 0 : 2), 2, 2, 3, 0},
          {0, 2, static_cast<std::uint8_t>(3 + s), static_cast<std::uint8_t>(5 + s), static_cast<std::uint8_t>(4 + s), 0}};
}

// A 16-bit register instruction (cpx, lds, sts, ldx, stx) laid out as Accumulator.
constexpr Row Word(std::string_view name, std::uint8_t base, bool store = false) {
  std::uint8_t s = store ? 1 : 0;
  return {name,
          {0, base, static_cast<std::uint8_t>(base + 0x10), static_cast<std::uint8_t>(base + 0x20),
           static_cast<std::uint8_t>(base + 0x30), 0},
          {0, static_cast<std::uint8_t>(store ? 0 : 3), 2, 2, 3, 0},
          {0, 3, static_cast<std::uint8_t>(4 + s), static_cast<std::uint8_t>(6 + s), static_cast<std::uint8_t>(5 + s), 0}};
}

// A read-modify-write instruction on memory: indexed at $60 + offset, extended at $70 +
// offset; there is no direct mode.
constexpr Row Memory(std::string_view name, std::uint8_t offset, std::uint8_t indexed = 7, std::uint8_t extended = 6) {
  return {name,
          {0, 0, 0, static_cast<std::uint8_t>(0x60 + offset), static_cast<std::uint8_t>(0x70 + offset), 0},
          {0, 0, 0, 2, 3, 0},
          {0, 0, 0, indexed, extended, 0}};
}

constexpr Row kRows[] = {
    Inherent("nop", 0x01, 2), Inherent("tap", 0x06, 2), Inherent("tpa", 0x07, 2), Inherent("inx", 0x08, 4),
    Inherent("dex", 0x09, 4), Inherent("clv", 0x0A, 2), Inherent("sev", 0x0B, 2), Inherent("clc", 0x0C, 2),
    Inherent("sec", 0x0D, 2), Inherent("cli", 0x0E, 2), Inherent("sei", 0x0F, 2), Inherent("sba", 0x10, 2),
    Inherent("cba", 0x11, 2), Inherent("tab", 0x16, 2), Inherent("tba", 0x17, 2), Inherent("daa", 0x19, 2),
    Inherent("aba", 0x1B, 2), Inherent("tsx", 0x30, 4), Inherent("ins", 0x31, 4), Inherent("pula", 0x32, 4),
    Inherent("pulb", 0x33, 4), Inherent("des", 0x34, 4), Inherent("txs", 0x35, 4), Inherent("psha", 0x36, 4),
    Inherent("pshb", 0x37, 4), Inherent("rts", 0x39, 5), Inherent("rti", 0x3B, 10), Inherent("wai", 0x3E, 9),
    Inherent("swi", 0x3F, 12),
    Inherent("nega", 0x40, 2), Inherent("coma", 0x43, 2), Inherent("lsra", 0x44, 2), Inherent("rora", 0x46, 2),
    Inherent("asra", 0x47, 2), Inherent("asla", 0x48, 2), Inherent("rola", 0x49, 2), Inherent("deca", 0x4A, 2),
    Inherent("inca", 0x4C, 2), Inherent("tsta", 0x4D, 2), Inherent("clra", 0x4F, 2),
    Inherent("negb", 0x50, 2), Inherent("comb", 0x53, 2), Inherent("lsrb", 0x54, 2), Inherent("rorb", 0x56, 2),
    Inherent("asrb", 0x57, 2), Inherent("aslb", 0x58, 2), Inherent("rolb", 0x59, 2), Inherent("decb", 0x5A, 2),
    Inherent("incb", 0x5C, 2), Inherent("tstb", 0x5D, 2), Inherent("clrb", 0x5F, 2),
    Branch("bra", 0x20), Branch("bhi", 0x22), Branch("bls", 0x23), Branch("bcc", 0x24), Branch("bcs", 0x25),
    Branch("bne", 0x26), Branch("beq", 0x27), Branch("bvc", 0x28), Branch("bvs", 0x29), Branch("bpl", 0x2A),
    Branch("bmi", 0x2B), Branch("bge", 0x2C), Branch("blt", 0x2D), Branch("bgt", 0x2E), Branch("ble", 0x2F),
    Branch("bsr", 0x8D, 8),
    Memory("neg", 0x0), Memory("com", 0x3), Memory("lsr", 0x4), Memory("ror", 0x6), Memory("asr", 0x7),
    Memory("asl", 0x8), Memory("rol", 0x9), Memory("dec", 0xA), Memory("inc", 0xC), Memory("tst", 0xD),
    Memory("jmp", 0xE, 4, 3), Memory("clr", 0xF),
    Accumulator("suba", 0x80), Accumulator("cmpa", 0x81), Accumulator("sbca", 0x82), Accumulator("anda", 0x84),
    Accumulator("bita", 0x85), Accumulator("ldaa", 0x86), Accumulator("staa", 0x87, true),
    Accumulator("eora", 0x88), Accumulator("adca", 0x89), Accumulator("oraa", 0x8A), Accumulator("adda", 0x8B),
    Accumulator("subb", 0xC0), Accumulator("cmpb", 0xC1), Accumulator("sbcb", 0xC2), Accumulator("andb", 0xC4),
    Accumulator("bitb", 0xC5), Accumulator("ldab", 0xC6), Accumulator("stab", 0xC7, true),
    Accumulator("eorb", 0xC8), Accumulator("adcb", 0xC9), Accumulator("orab", 0xCA), Accumulator("addb", 0xCB),
    Word("cpx", 0x8C), Word("lds", 0x8E), Word("sts", 0x8F, true), Word("ldx", 0xCE), Word("stx", 0xCF, true),
    // jsr: indexed $AD (8 cycles) and extended $BD (9); like jmp it has no direct mode.
    Row{"jsr", {0, 0, 0, 0xAD, 0xBD, 0}, {0, 0, 0, 2, 3, 0}, {0, 0, 0, 8, 9, 0}},
};

constexpr int kRowCount = sizeof kRows / sizeof kRows[0];

struct Tables {
  std::array<Instruction, kRowCount> instructions{};
  std::array<Decoded, 256> decoded{};
  int opcodes = 0;
};

Tables BuildTables() {
  Tables tables;
  for (int i = 0; i < kRowCount; ++i) {
    const Row& row = kRows[i];
    Instruction& instruction = tables.instructions[static_cast<std::size_t>(i)];
    instruction.mnemonic = row.mnemonic;
    for (int mode = 0; mode < kModeCount; ++mode) {
      if (row.bytes[mode] == 0) continue;
      instruction.modes[mode] = {row.opcode[mode], row.bytes[mode], row.cycles[mode]};
      tables.decoded[row.opcode[mode]] = {&instruction, static_cast<Mode>(mode)};
      ++tables.opcodes;
    }
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables tables = BuildTables();
  return tables;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(word[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

const Instruction* FindInstruction(std::string_view mnemonic) {
  if (mnemonic.size() < 3 || mnemonic.size() > 4) return nullptr;
  for (const Instruction& instruction : TheTables().instructions) {
    if (SameLetters(mnemonic, instruction.mnemonic)) return &instruction;
  }
  return nullptr;
}

Decoded DecodeOpcode(std::uint8_t opcode) { return TheTables().decoded[opcode]; }

int OpcodeCount() { return TheTables().opcodes; }

int MnemonicCount() { return kRowCount; }

}  // namespace mcasm
