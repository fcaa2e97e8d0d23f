#include "vornsim/trace.h"

#include <cstdio>

#include "vornsim/opcodes.h"

namespace vornsim {

namespace {

std::uint16_t Read16(const Memory& memory, std::uint16_t address) {
  return static_cast<std::uint16_t>(memory[address] << 8 | memory[static_cast<std::uint16_t>(address + 1)]);
}

}  // namespace

void Disassemble(const Memory& memory, std::uint16_t address, char* text, std::size_t size) {
  const OpcodeInfo& info = DecodeOpcode(memory[address]);
  if (info.operation == Operation::kNone) {
    std::snprintf(text, size, "??? $%02X", memory[address]);
    return;
  }
  const char* mnemonic = MnemonicOf(info.operation).data();
  auto operand_address = static_cast<std::uint16_t>(address + 1);
  std::uint8_t byte = memory[operand_address];
  switch (info.mode) {
    case Mode::kInherent:
      std::snprintf(text, size, "%s", mnemonic);
      break;
    case Mode::kImmediate:
      if (HasWordImmediate(info.operation)) {
        std::snprintf(text, size, "%-4s #$%04X", mnemonic, Read16(memory, operand_address));
      } else {
        std::snprintf(text, size, "%-4s #$%02X", mnemonic, byte);
      }
      break;
    case Mode::kDirect:
    case Mode::kService:
      std::snprintf(text, size, "%-4s $%02X", mnemonic, byte);
      break;
    case Mode::kExtended:
      std::snprintf(text, size, "%-4s $%04X", mnemonic, Read16(memory, operand_address));
      break;
    case Mode::kRelative: {
      auto target = static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(byte));
      std::snprintf(text, size, "%-4s $%04X", mnemonic, target);
      break;
    }
  }
}

void FormatFlags(std::uint8_t cc, char (&text)[6]) {
  constexpr char kLetters[] = "HNZVC";
  constexpr std::uint8_t kBits[] = {flag::kH, flag::kN, flag::kZ, flag::kV, flag::kC};
  for (int i = 0; i < 5; ++i) text[i] = (cc & kBits[i]) != 0 ? kLetters[i] : '-';
  text[5] = '\0';
}

void FormatTraceLine(std::uint16_t address, const char* instruction, const Cpu& after, char* text, std::size_t size) {
  char flags[6];
  FormatFlags(after.cc, flags);
  std::snprintf(text, size, "%04X  %-11s  A=%02X B=%02X X=%04X SP=%04X CC=%s", address, instruction, after.a, after.b,
                after.x, after.sp, flags);
}

}  // namespace vornsim
