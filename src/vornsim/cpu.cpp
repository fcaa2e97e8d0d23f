#include "vornsim/cpu.h"

namespace vornsim {

namespace {

std::uint16_t Read16(const Memory& memory, std::uint16_t address) {
  return static_cast<std::uint16_t>(memory[address] << 8 | memory[static_cast<std::uint16_t>(address + 1)]);
}

void Write16(Memory& memory, std::uint16_t address, std::uint16_t value) {
  memory[address] = static_cast<std::uint8_t>(value >> 8);
  memory[static_cast<std::uint16_t>(address + 1)] = static_cast<std::uint8_t>(value);
}

void SetFlag(Cpu& cpu, std::uint8_t bit, bool on) {
  cpu.cc = static_cast<std::uint8_t>(on ? cpu.cc | bit : cpu.cc & ~bit);
}

// Loads and stores: N and Z from the value, V cleared, C and H kept.
void SetLoadFlags8(Cpu& cpu, std::uint8_t value) {
  SetFlag(cpu, flag::kN, (value & 0x80) != 0);
  SetFlag(cpu, flag::kZ, value == 0);
  SetFlag(cpu, flag::kV, false);
}

void SetLoadFlags16(Cpu& cpu, std::uint16_t value) {
  SetFlag(cpu, flag::kN, (value & 0x8000) != 0);
  SetFlag(cpu, flag::kZ, value == 0);
  SetFlag(cpu, flag::kV, false);
}

// adda and adcb: every flag from the sum, H from the carry out of bit 3.
std::uint8_t Add(Cpu& cpu, std::uint8_t left, std::uint8_t right, bool carry) {
  unsigned sum = left + right + (carry ? 1u : 0u);
  auto result = static_cast<std::uint8_t>(sum);
  SetFlag(cpu, flag::kH, ((left ^ right ^ result) & 0x10) != 0);
  SetFlag(cpu, flag::kN, (result & 0x80) != 0);
  SetFlag(cpu, flag::kZ, result == 0);
  SetFlag(cpu, flag::kV, ((left ^ result) & (right ^ result) & 0x80) != 0);
  SetFlag(cpu, flag::kC, sum > 0xFF);
  return result;
}

// suba, sbcb, sbca and cmpa: N, Z, V and C (the borrow) from the difference; H kept.
std::uint8_t Subtract(Cpu& cpu, std::uint8_t left, std::uint8_t right, bool borrow) {
  int difference = left - right - (borrow ? 1 : 0);
  auto result = static_cast<std::uint8_t>(difference);
  SetFlag(cpu, flag::kN, (result & 0x80) != 0);
  SetFlag(cpu, flag::kZ, result == 0);
  SetFlag(cpu, flag::kV, ((left ^ right) & (left ^ result) & 0x80) != 0);
  SetFlag(cpu, flag::kC, difference < 0);
  return result;
}

// cpx as the MC6800 does it: the high and the low bytes are compared apart, with no borrow
// between them. Z is set when all 16 bits are equal; N and V come from the high bytes'
// subtraction alone; C is not affected. So only beq and bne are sure to follow a full 16-bit
// compare; N and V agree with one whenever the high bytes differ or the low bytes are equal.
void CompareIndex(Cpu& cpu, std::uint16_t operand) {
  auto high_x = static_cast<std::uint8_t>(cpu.x >> 8);
  auto high_m = static_cast<std::uint8_t>(operand >> 8);
  auto high = static_cast<std::uint8_t>(high_x - high_m);
  SetFlag(cpu, flag::kN, (high & 0x80) != 0);
  SetFlag(cpu, flag::kZ, cpu.x == operand);
  SetFlag(cpu, flag::kV, ((high_x ^ high_m) & (high_x ^ high) & 0x80) != 0);
}

bool Flag(const Cpu& cpu, std::uint8_t bit) { return (cpu.cc & bit) != 0; }

// Whether a conditional branch is taken, from the flags as they stand.
bool BranchTaken(const Cpu& cpu, Operation operation) {
  bool less = Flag(cpu, flag::kN) != Flag(cpu, flag::kV);
  switch (operation) {
    case Operation::kBne:
      return !Flag(cpu, flag::kZ);
    case Operation::kBeq:
      return Flag(cpu, flag::kZ);
    case Operation::kBge:
      return !less;
    case Operation::kBle:
      return less || Flag(cpu, flag::kZ);
    default:
      return true;
  }
}

void Push(Cpu& cpu, Memory& memory, std::uint8_t byte) {
  memory[cpu.sp] = byte;
  --cpu.sp;
}

std::uint8_t Pull(Cpu& cpu, const Memory& memory) {
  ++cpu.sp;
  return memory[cpu.sp];
}

// The data an instruction reads: an immediate byte or word, or the byte or word at its address.
std::uint8_t Data8(const Memory& memory, Mode mode, std::uint16_t operand_address, std::uint16_t address) {
  return mode == Mode::kImmediate ? memory[operand_address] : memory[address];
}

std::uint16_t Data16(const Memory& memory, Mode mode, std::uint16_t operand_address, std::uint16_t address) {
  return mode == Mode::kImmediate ? Read16(memory, operand_address) : Read16(memory, address);
}

// The effective address of a direct or extended operand, or the target of a branch.
std::uint16_t EffectiveAddress(const Memory& memory, Mode mode, std::uint16_t pc, std::uint16_t next) {
  auto operand_address = static_cast<std::uint16_t>(pc + 1);
  switch (mode) {
    case Mode::kDirect:
      return memory[operand_address];
    case Mode::kExtended:
      return Read16(memory, operand_address);
    case Mode::kRelative:
      return static_cast<std::uint16_t>(next + static_cast<std::int8_t>(memory[operand_address]));
    default:
      return 0;
  }
}

}  // namespace

StepResult Step(Cpu& cpu, Memory& memory) {
  const OpcodeInfo& info = DecodeOpcode(memory[cpu.pc]);
  StepResult result{StepOutcome::kExecuted, info.operation, info.cycles, 0};
  if (info.operation == Operation::kNone) {
    result.outcome = StepOutcome::kUnknownOpcode;
    return result;
  }
  auto operand_address = static_cast<std::uint16_t>(cpu.pc + 1);
  auto next = static_cast<std::uint16_t>(cpu.pc + info.bytes);
  std::uint16_t address = EffectiveAddress(memory, info.mode, cpu.pc, next);
  cpu.pc = next;
  switch (info.operation) {
    case Operation::kLdx:
      cpu.x = Data16(memory, info.mode, operand_address, address);
      SetLoadFlags16(cpu, cpu.x);
      break;
    case Operation::kStx:
      Write16(memory, address, cpu.x);
      SetLoadFlags16(cpu, cpu.x);
      break;
    case Operation::kCpx:
      CompareIndex(cpu, Data16(memory, info.mode, operand_address, address));
      break;
    case Operation::kLdaa:
      cpu.a = Data8(memory, info.mode, operand_address, address);
      SetLoadFlags8(cpu, cpu.a);
      break;
    case Operation::kStaa:
      memory[address] = cpu.a;
      SetLoadFlags8(cpu, cpu.a);
      break;
    case Operation::kLdab:
      cpu.b = Data8(memory, info.mode, operand_address, address);
      SetLoadFlags8(cpu, cpu.b);
      break;
    case Operation::kStab:
      memory[address] = cpu.b;
      SetLoadFlags8(cpu, cpu.b);
      break;
    case Operation::kCmpa:
      Subtract(cpu, cpu.a, Data8(memory, info.mode, operand_address, address), false);
      break;
    case Operation::kAdda:
      cpu.a = Add(cpu, cpu.a, Data8(memory, info.mode, operand_address, address), false);
      break;
    case Operation::kAdcb:
      cpu.b = Add(cpu, cpu.b, Data8(memory, info.mode, operand_address, address), Flag(cpu, flag::kC));
      break;
    case Operation::kSuba:
      cpu.a = Subtract(cpu, cpu.a, Data8(memory, info.mode, operand_address, address), false);
      break;
    case Operation::kSbcb:
      cpu.b = Subtract(cpu, cpu.b, Data8(memory, info.mode, operand_address, address), Flag(cpu, flag::kC));
      break;
    case Operation::kSbca:
      cpu.a = Subtract(cpu, cpu.a, Data8(memory, info.mode, operand_address, address), Flag(cpu, flag::kC));
      break;
    case Operation::kJsr:
      Push(cpu, memory, static_cast<std::uint8_t>(next));
      Push(cpu, memory, static_cast<std::uint8_t>(next >> 8));
      cpu.pc = address;
      break;
    case Operation::kJmp:
      cpu.pc = address;
      break;
    case Operation::kBra:
    case Operation::kBne:
    case Operation::kBeq:
    case Operation::kBge:
    case Operation::kBle:
      if (BranchTaken(cpu, info.operation)) cpu.pc = address;
      break;
    case Operation::kRts: {
      std::uint8_t high = Pull(cpu, memory);
      std::uint8_t low = Pull(cpu, memory);
      cpu.pc = static_cast<std::uint16_t>(high << 8 | low);
      break;
    }
    case Operation::kInt:
      result.outcome = StepOutcome::kService;
      result.service = memory[operand_address];
      break;
    case Operation::kNone:
      break;
  }
  return result;
}

}  // namespace vornsim
