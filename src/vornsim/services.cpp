#include "vornsim/services.h"

namespace vornsim {

namespace {

ServiceOutcome Written(bool ok) {
  return ok ? ServiceOutcome::kContinue : ServiceOutcome::kWriteFailed;
}

// Writes the bytes from address up to, not including, the next zero byte, then a LF. A text
// ends by $FFFF: one that would run on to $0000 is a fault.
ServiceOutcome WriteText(std::uint16_t address, const Memory& memory, std::FILE* out) {
  std::size_t length = 0;
  while (memory[address + length] != 0) {
    if (address + ++length == memory.size()) return ServiceOutcome::kTextWithoutEnd;
  }
  return Written(std::fwrite(memory.data() + address, 1, length, out) == length &&
                 std::fputc('\n', out) != EOF);
}

// Writes a signed number in decimal, then a LF.
ServiceOutcome WriteNumber(int number, std::FILE* out) {
  return Written(std::fprintf(out, "%d\n", number) > 0);
}

}  // namespace

ServiceOutcome PerformService(std::uint8_t number, const mc6800::Cpu& cpu, const Memory& memory,
                              std::FILE* out) {
  switch (number) {
    case service::kWriteText:
      return WriteText(cpu.x, memory, out);
    case service::kWriteWord:
      return WriteNumber(static_cast<std::int16_t>(cpu.x), out);
    case service::kWriteByte:
      return WriteNumber(static_cast<std::int8_t>(cpu.a), out);
    case service::kEnd:
      return ServiceOutcome::kEnd;
    default:
      return ServiceOutcome::kUnknown;
  }
}

}  // namespace vornsim
