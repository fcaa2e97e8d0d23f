/*
 * Turns memory bytes and registers into the text of a trace. Disassemble looks up the opcode and
 * lets its addressing mode choose the operand's form; FormatTraceLine takes that text and adds the
 * registers, with FormatFlags spelling out the condition codes. No state is kept between calls,
 * and snprintf cuts off text that is too long for size.
 */
#include "vornsim/trace.h"

#include <cstdio>

#include "mc6800/isa.h"

namespace vornsim {

namespace {

// The high byte comes first; the cast wraps the second address from $FFFF to $0000.
std::uint16_t Read16(const Memory& memory, std::uint16_t address) {
  return static_cast<std::uint16_t>(memory[address] << 8 |
                                    memory[static_cast<std::uint16_t>(address + 1)]);
}

constexpr std::uint8_t kSwi = 0x3F;

}  // namespace

void Disassemble(const Memory& memory, std::uint16_t address, bool services, char* text,
                 std::size_t size) {
  const mc6800::OpcodeInfo* info = mc6800::Decode(memory[address]);
  if (info == nullptr) {
    std::snprintf(text, size, "??? $%02X", memory[address]);
    return;
  }
  const char* mnemonic = info->mnemonic.data();  // the table's names are string literals
  auto operand_address = static_cast<std::uint16_t>(address + 1);
  std::uint8_t byte = memory[operand_address];
  // Tested before the mode, since swi is inherent and would be shown without the byte after it.
  if (services && memory[address] == kSwi) {
    std::snprintf(text, size, "int  $%02X", byte);
    return;
  }
  switch (info->mode) {
    case mc6800::Mode::kInherent:
      std::snprintf(text, size, "%s", mnemonic);
      break;
    case mc6800::Mode::kImmediate:
      // The length counts the opcode, so 3 means a 16-bit operand.
      if (info->bytes == 3) {
        std::snprintf(text, size, "%-4s #$%04X", mnemonic, Read16(memory, operand_address));
      } else {
        std::snprintf(text, size, "%-4s #$%02X", mnemonic, byte);
      }
      break;
    case mc6800::Mode::kDirect:
      std::snprintf(text, size, "%-4s $%02X", mnemonic, byte);
      break;
    case mc6800::Mode::kIndexed:
      std::snprintf(text, size, "%-4s $%02X,X", mnemonic, byte);
      break;
    case mc6800::Mode::kExtended:
      std::snprintf(text, size, "%-4s $%04X", mnemonic, Read16(memory, operand_address));
      break;
    case mc6800::Mode::kRelative: {
      // The signed offset counts from the end of the two-byte branch: $FE at $0100 gives $0100 + 2
      // - 2 = $0100.
      auto target = static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(byte));
      std::snprintf(text, size, "%-4s $%04X", mnemonic, target);
      break;
    }
  }
}

void FormatFlags(std::uint8_t cc, char (&text)[6]) {
  constexpr char kLetters[] = "HNZVC";
  constexpr std::uint8_t kBits[] = {mc6800::flag::kH, mc6800::flag::kN, mc6800::flag::kZ,
                                    mc6800::flag::kV, mc6800::flag::kC};
  // Letters and bits pair by index, so both lists must keep one order; Z and C alone give "--Z-C".
  for (int i = 0; i < 5; ++i) text[i] = (cc & kBits[i]) != 0 ? kLetters[i] : '-';
  text[5] = '\0';
}

void FormatTraceLine(std::uint16_t address, const char* instruction, const mc6800::Cpu& after,
                     char* text, std::size_t size) {
  char flags[6];
  FormatFlags(after.cc, flags);
  // Eleven columns hold "ldx  #$000A", so the registers line up.
  std::snprintf(text, size, "%04X  %-11s  A=%02X B=%02X X=%04X SP=%04X CC=%s", address, instruction,
                after.a, after.b, after.x, after.sp, flags);
}

}  // namespace vornsim
