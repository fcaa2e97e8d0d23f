#include "asm/instruction_set.h"

#include <array>

namespace mcasm {

namespace {

constexpr std::size_t kMaxMnemonics = 128;

struct Tables {
  std::array<Instruction, kMaxMnemonics> instructions{};
  std::size_t count = 0;
  std::array<Decoded, 256> decoded{};
  int opcodes = 0;
};

// The encodings of every mnemonic, gathered from the processor's opcode table.
Tables BuildTables() {
  Tables tables;
  for (const mc6800::MnemonicInfo* info = mc6800::MnemonicsBegin(); info != mc6800::MnemonicsEnd(); ++info) {
    Instruction& instruction = tables.instructions[tables.count++];
    instruction.mnemonic = info->name;
    for (int mode = 0; mode < kModeCount; ++mode) {
      std::optional<std::uint8_t> opcode = info->Opcode(static_cast<Mode>(mode));
      if (!opcode) continue;
      const mc6800::OpcodeInfo* decoded = mc6800::Decode(*opcode);
      instruction.modes[mode] = {*opcode, decoded->bytes, decoded->cycles};
      tables.decoded[*opcode] = {&instruction, static_cast<Mode>(mode)};
      ++tables.opcodes;
    }
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables tables = BuildTables();
  return tables;
}

}  // namespace

const Instruction* FindInstruction(std::string_view mnemonic) {
  if (mnemonic.size() < 3 || mnemonic.size() > 4) return nullptr;
  char lower[4];
  for (std::size_t i = 0; i < mnemonic.size(); ++i) {
    char c = mnemonic[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const mc6800::MnemonicInfo* info = mc6800::FindMnemonic(std::string_view(lower, mnemonic.size()));
  if (info == nullptr) return nullptr;
  return &TheTables().instructions[static_cast<std::size_t>(info - mc6800::MnemonicsBegin())];
}

Decoded DecodeOpcode(std::uint8_t opcode) { return TheTables().decoded[opcode]; }

int OpcodeCount() { return TheTables().opcodes; }

int MnemonicCount() { return static_cast<int>(TheTables().count); }

}  // namespace mcasm
