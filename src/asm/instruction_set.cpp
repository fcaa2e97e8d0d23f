#include "asm/instruction_set.h"

#include <array>

#include "asm/letter_key.h"

namespace mcasm {

namespace {

constexpr std::size_t kMaxMnemonics = 128;
constexpr std::size_t kSlots = 512;  // a power of two, well above twice the mnemonics

// A mnemonic (three or four letters) as one number; 0 for a word that no mnemonic can be.
constexpr std::uint32_t KeyOf(std::string_view word) { return LetterKey<3, 4>(word); }

// Where the search for a key starts in the open-addressed table (a multiplicative hash).
std::size_t SlotOf(std::uint32_t key) { return (key * 2654435761u >> 20) & (kSlots - 1); }

struct Tables {
  std::array<Instruction, kMaxMnemonics> instructions{};
  std::size_t count = 0;
  std::array<Decoded, 256> decoded{};
  // Each mnemonic's key and instruction, open-addressed by SlotOf.
  std::array<std::uint32_t, kSlots> keys{};
  std::array<const Instruction*, kSlots> by_key{};
};

// Files a name of the instruction under its key.
void Enter(Tables& tables, std::string_view name, const Instruction* instruction) {
  std::uint32_t key = KeyOf(name);
  std::size_t slot = SlotOf(key);
  while (tables.keys[slot] != 0) slot = (slot + 1) & (kSlots - 1);
  tables.keys[slot] = key;
  tables.by_key[slot] = instruction;
}

// The encodings of every mnemonic, gathered from the processor's opcode table.
Tables BuildTables() {
  Tables tables;
  for (const mc6800::MnemonicInfo* info = mc6800::MnemonicsBegin(); info != mc6800::MnemonicsEnd();
       ++info) {
    Instruction& instruction = tables.instructions[tables.count++];
    instruction.mnemonic = info->name;
    for (int mode = 0; mode < kModeCount; ++mode) {
      std::optional<std::uint8_t> opcode = info->Opcode(static_cast<Mode>(mode));
      if (!opcode) continue;
      const mc6800::OpcodeInfo* decoded = mc6800::Decode(*opcode);
      instruction.modes[mode] = {*opcode, decoded->bytes, decoded->cycles};
      tables.decoded[*opcode] = {&instruction, static_cast<Mode>(mode)};
    }
    Enter(tables, instruction.mnemonic, &instruction);
  }
  for (const mc6800::Synonym& synonym : mc6800::kSynonyms) {
    for (std::size_t i = 0; i < tables.count; ++i) {
      if (tables.instructions[i].mnemonic == synonym.mnemonic)
        Enter(tables, synonym.name, &tables.instructions[i]);
    }
  }
  return tables;
}

// Built before main from the processor's table, which is constant; no lookup then needs to
// ask whether it is built yet.
const Tables kTables = BuildTables();

}  // namespace

const Instruction* FindInstruction(std::string_view mnemonic) {
  std::uint32_t key = KeyOf(mnemonic);
  if (key == 0) return nullptr;
  const Tables& tables = kTables;
  for (std::size_t slot = SlotOf(key); tables.keys[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
    if (tables.keys[slot] == key) return tables.by_key[slot];
  }
  return nullptr;
}

std::uint8_t InstructionNumber(const Instruction* instruction) {
  return instruction == nullptr
             ? 0
             : static_cast<std::uint8_t>(instruction - kTables.instructions.data() + 1);
}

const Instruction* InstructionOfNumber(std::uint8_t number) {
  return number == 0 ? nullptr : &kTables.instructions[number - 1u];
}

Decoded DecodeOpcode(std::uint8_t opcode) { return kTables.decoded[opcode]; }

}  // namespace mcasm
