// The MC6800 processor: its registers and the execution of one instruction.
#pragma once

#include <cstdint>

#include "vornsim/memory_map.h"
#include "vornsim/opcodes.h"

namespace vornsim {

// The bits of the condition code register. Bits 6 and 7 always read as 1.
namespace flag {
constexpr std::uint8_t kC = 0x01;  // carry (borrow for subtractions)
constexpr std::uint8_t kV = 0x02;  // two's complement overflow
constexpr std::uint8_t kZ = 0x04;  // zero
constexpr std::uint8_t kN = 0x08;  // negative
constexpr std::uint8_t kI = 0x10;  // interrupt mask
constexpr std::uint8_t kH = 0x20;  // half carry, from bit 3 into bit 4
constexpr std::uint8_t kAlwaysSet = 0xC0;
}  // namespace flag

struct Cpu {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint16_t x = 0;
  std::uint16_t sp = kStackTop;
  std::uint16_t pc = kProgramStart;
  // As after a reset: interrupts masked, every flag clear.
  std::uint8_t cc = flag::kAlwaysSet | flag::kI;
};

enum class StepOutcome : std::uint8_t {
  kExecuted,       // an ordinary instruction ran
  kService,        // int ran: the monitor is to perform the service, PC is past it
  kUnknownOpcode,  // the byte at PC is no instruction the simulator knows; nothing changed
};

struct StepResult {
  StepOutcome outcome = StepOutcome::kExecuted;
  Operation operation = Operation::kNone;
  std::uint8_t cycles = 0;
  std::uint8_t service = 0;  // for kService, the service number
};

// Executes the instruction at cpu.pc.
StepResult Step(Cpu& cpu, Memory& memory);

}  // namespace vornsim
