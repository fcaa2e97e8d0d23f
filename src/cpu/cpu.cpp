#include "cpu/cpu.h"

#include "mc6800/isa.h"

namespace mc6800 {

namespace {

// The cycles and length of each opcode, packed for the fetch; cycles 0 marks an undefined byte.
struct Timing {
  std::uint8_t cycles;
  std::uint8_t bytes;
};

// The timings, taken from the instruction-set table.
constexpr std::array<Timing, 256> BuildTimings() {
  std::array<Timing, 256> timings{};
  for (std::size_t i = 0; i < timings.size(); ++i)
    timings[i] = {kOpcodeTable[i].cycles, kOpcodeTable[i].bytes};
  return timings;
}

constexpr std::array<Timing, 256> kTimings = BuildTimings();

// Whether the branch with the low opcode nibble `condition` is taken when the flags N Z V C
// (the low four bits of CC) are `flags`.
constexpr bool Taken(unsigned condition, unsigned flags) {
  bool c = (flags & flag::kC) != 0;
  bool v = (flags & flag::kV) != 0;
  bool z = (flags & flag::kZ) != 0;
  bool n = (flags & flag::kN) != 0;
  bool test = false;
  switch (condition >> 1) {
    case 0:
      test = false;
      break;  // bra ($20) taken, $21 undefined
    case 1:
      test = c || z;
      break;  // bhi, bls
    case 2:
      test = c;
      break;  // bcc, bcs
    case 3:
      test = z;
      break;  // bne, beq
    case 4:
      test = v;
      break;  // bvc, bvs
    case 5:
      test = n;
      break;  // bpl, bmi
    case 6:
      test = n != v;
      break;  // bge, blt
    case 7:
      test = z || n != v;
      break;  // bgt, ble
  }
  return (condition & 1) != 0 ? test : !test;
}

// For each branch condition, one bit per value of N Z V C: set where the branch is taken.
constexpr std::array<std::uint16_t, 16> BuildBranchTable() {
  std::array<std::uint16_t, 16> table{};
  for (unsigned condition = 0; condition < 16; ++condition) {
    for (unsigned flags = 0; flags < 16; ++flags) {
      if (Taken(condition, flags))
        table[condition] = static_cast<std::uint16_t>(table[condition] | 1u << flags);
    }
  }
  return table;
}

constexpr std::array<std::uint16_t, 16> kBranchTable = BuildBranchTable();

constexpr std::uint8_t kNZVC = flag::kN | flag::kZ | flag::kV | flag::kC;
constexpr std::uint8_t kNZV = flag::kN | flag::kZ | flag::kV;

// Sets the IRQ line and the halt request from what the devices say after an access or a clock.
void Settle(Cpu& cpu) {
  bool irq = false;
  bool halt = false;
  for (int i = 0; i < cpu.devices.Count(); ++i) {
    irq = irq || cpu.devices.At(i).Irq();
    halt = halt || cpu.devices.At(i).Halts();
  }
  auto attention = static_cast<std::uint8_t>(cpu.attention & ~attention::kIrqLine);
  if (irq) attention |= attention::kIrqLine;
  if (halt) attention |= attention::kHalt;
  cpu.attention = attention;
}

// A read of an address on a device's page: the device's register, or memory between windows.
[[gnu::noinline]] std::uint8_t DeviceRead(Cpu& cpu, const Memory& memory, std::uint16_t address) {
  std::uint16_t offset = 0;
  Device* device = cpu.devices.ForRead(address, offset);
  if (device == nullptr) return memory[address];
  device->SetNow(cpu.devices.Now());
  const bool irq = device->Irq();
  std::uint8_t value = device->Read(offset);
  // Most reads (a poll of a status register) change nothing the processor sees.
  if (device->Irq() != irq || device->Halts()) Settle(cpu);
  return value;
}

[[gnu::noinline]] void DeviceWrite(Cpu& cpu, Memory& memory, std::uint16_t address,
                                   std::uint8_t value) {
  std::uint16_t offset = 0;
  Device* device = cpu.devices.ForWrite(address, offset);
  if (device == nullptr) {
    memory[address] = value;
    return;
  }
  device->SetNow(cpu.devices.Now());
  const bool irq = device->Irq();
  device->Write(offset, value);
  if (device->Irq() != irq || device->Halts()) Settle(cpu);
}

// The processor and its memory for the length of one instruction.
struct Bus {
  Cpu& cpu;
  Memory& memory;

  // A data read: from the device when one takes the address, else from memory.
  std::uint8_t Read(std::uint16_t address) const {
    if (cpu.devices.MayRead(address)) [[unlikely]]
      return DeviceRead(cpu, memory, address);
    return memory[address];
  }

  // A data write, to the device or to memory.
  void Write(std::uint16_t address, std::uint8_t value) const {
    if (cpu.devices.MayWrite(address)) [[unlikely]] {
      DeviceWrite(cpu, memory, address, value);
      return;
    }
    memory[address] = value;
  }

  // The address of a direct operand: the byte at `at`, on page zero. Address bytes always come
  // from memory, never from a device.
  std::uint16_t DirectAddress(std::uint16_t at) const { return memory[at]; }

  // The address of an indexed operand: X plus the offset byte at `at`, taken as unsigned.
  std::uint16_t IndexedAddress(std::uint16_t at) const {
    return static_cast<std::uint16_t>(cpu.x + memory[at]);
  }

  // The address of an extended operand: the two bytes at `at`, high byte first.
  std::uint16_t ExtendedAddress(std::uint16_t at) const {
    return static_cast<std::uint16_t>(memory[at] << 8 | memory[static_cast<std::uint16_t>(at + 1)]);
  }

  // Where a branch or bsr goes: PC, already past the instruction, plus the signed offset at `at`.
  std::uint16_t BranchTarget(std::uint16_t at) const {
    return static_cast<std::uint16_t>(cpu.pc + static_cast<std::int8_t>(memory[at]));
  }

  // A word, high byte first.
  std::uint16_t Read16(std::uint16_t address) const {
    std::uint8_t high = Read(address);
    return static_cast<std::uint16_t>(high << 8 | Read(static_cast<std::uint16_t>(address + 1)));
  }

  // Writes a word, high byte first.
  void Write16(std::uint16_t address, std::uint16_t value) const {
    Write(address, static_cast<std::uint8_t>(value >> 8));
    Write(static_cast<std::uint16_t>(address + 1), static_cast<std::uint8_t>(value));
  }

  // A push stores at SP, then decrements it.
  void Push(std::uint8_t value) const {
    Write(cpu.sp, value);
    --cpu.sp;
  }

  // A pull increments SP, then reads.
  std::uint8_t Pull() const {
    ++cpu.sp;
    return Read(cpu.sp);
  }

  // The return address of jsr and bsr: low byte first, so the high byte lies below.
  void PushWord(std::uint16_t value) const {
    Push(static_cast<std::uint8_t>(value));
    Push(static_cast<std::uint8_t>(value >> 8));
  }

  // The return address that rts pulls.
  std::uint16_t PullWord() const {
    std::uint8_t high = Pull();
    return static_cast<std::uint16_t>(high << 8 | Pull());
  }

  // What swi, wai and an interrupt stack: PC, X, A, B and CC, so CC lies lowest.
  void PushRegisters() const {
    PushWord(cpu.pc);
    PushWord(cpu.x);
    Push(cpu.a);
    Push(cpu.b);
    Push(cpu.cc);
  }

  // rti: the registers back in the reverse order.
  void PullRegisters() const {
    cpu.cc = static_cast<std::uint8_t>(Pull() | flag::kAlwaysSet);
    cpu.b = Pull();
    cpu.a = Pull();
    cpu.x = PullWord();
    cpu.pc = PullWord();
  }

  // Masks interrupts and jumps through a vector.
  void Vector(std::uint16_t address) const {
    cpu.cc |= flag::kI;
    cpu.pc = Read16(address);
  }
};

// Sets the flags in `mask` to `bits` and leaves the others.
inline void SetFlags(Cpu& cpu, std::uint8_t mask, unsigned bits) {
  cpu.cc = static_cast<std::uint8_t>((cpu.cc & ~mask) | (bits & mask));
}

// N and Z of a byte.
inline unsigned NZ8(std::uint8_t value) {
  return (value & 0x80u ? flag::kN : 0u) | (value == 0 ? flag::kZ : 0u);
}

// N and Z of a word.
inline unsigned NZ16(std::uint16_t value) {
  return (value & 0x8000u ? flag::kN : 0u) | (value == 0 ? flag::kZ : 0u);
}

// Loads, stores, transfers and the logic ops: N and Z from the value, V cleared.
inline void Logic8(Cpu& cpu, std::uint8_t value) { SetFlags(cpu, kNZV, NZ8(value)); }

// The same for ldx, lds, stx and sts, on 16 bits.
inline void Logic16(Cpu& cpu, std::uint16_t value) { SetFlags(cpu, kNZV, NZ16(value)); }

// add, adc and aba: every flag from the sum, H from the carry out of bit 3.
inline std::uint8_t Add(Cpu& cpu, std::uint8_t left, std::uint8_t right, unsigned carry) {
  unsigned sum = left + right + carry;
  auto result = static_cast<std::uint8_t>(sum);
  unsigned bits = NZ8(result);
  if (((left ^ right ^ result) & 0x10) != 0) bits |= flag::kH;
  if (((left ^ result) & (right ^ result) & 0x80) != 0) bits |= flag::kV;
  if (sum > 0xFF) bits |= flag::kC;
  SetFlags(cpu, flag::kH | kNZVC, bits);
  return result;
}

// sub, sbc, cmp, sba and cba: N, Z, V and C (the borrow) from the difference; H kept.
inline std::uint8_t Subtract(Cpu& cpu, std::uint8_t left, std::uint8_t right, unsigned borrow) {
  unsigned difference = left - right - borrow;
  auto result = static_cast<std::uint8_t>(difference);
  unsigned bits = NZ8(result);
  if (((left ^ right) & (left ^ result) & 0x80) != 0) bits |= flag::kV;
  if (difference > 0xFF) bits |= flag::kC;
  SetFlags(cpu, kNZVC, bits);
  return result;
}

// cpx as the MC6800 does it: Z when all 16 bits are equal; N and V from the subtraction of
// the high bytes alone, as if no borrow came from the low bytes; C unaffected.
inline void CompareIndex(Cpu& cpu, std::uint16_t operand) {
  auto high_x = static_cast<std::uint8_t>(cpu.x >> 8);
  auto high_m = static_cast<std::uint8_t>(operand >> 8);
  auto high = static_cast<std::uint8_t>(high_x - high_m);
  unsigned bits = (high & 0x80u ? flag::kN : 0u) | (cpu.x == operand ? flag::kZ : 0u);
  if (((high_x ^ high_m) & (high_x ^ high) & 0x80) != 0) bits |= flag::kV;
  SetFlags(cpu, kNZV, bits);
}

// The flags of a shift or rotate: N, Z, C as given, V = N xor C after the operation.
inline void ShiftFlags(Cpu& cpu, std::uint8_t result, bool carry) {
  unsigned bits = NZ8(result) | (carry ? flag::kC : 0u);
  bool negative = (result & 0x80) != 0;
  if (negative != carry) bits |= flag::kV;
  SetFlags(cpu, kNZVC, bits);
}

// daa: adds 6 to each BCD digit of A that an addition left above 9 or that carried (H, C),
// as the reference's correction table does. C is set by a carry out of the correction and
// never cleared; the reference leaves V undefined, and here it is cleared.
inline void DecimalAdjust(Cpu& cpu) {
  unsigned low = cpu.a & 0x0Fu;
  unsigned high = cpu.a >> 4;
  bool half = (cpu.cc & flag::kH) != 0;
  bool carry = (cpu.cc & flag::kC) != 0;
  unsigned correction = 0;
  if (half || low > 9) correction |= 0x06;
  if (carry || high > 9 || (high >= 9 && low > 9)) correction |= 0x60;
  unsigned sum = cpu.a + correction;
  cpu.a = static_cast<std::uint8_t>(sum);
  SetFlags(cpu, kNZVC, NZ8(cpu.a) | (carry || sum > 0xFF ? flag::kC : 0u));
}

// The read-modify-write operations on a byte (low opcode nibble), with their flags.
inline std::uint8_t Modify(Cpu& cpu, unsigned operation, std::uint8_t value) {
  bool carry_in = (cpu.cc & flag::kC) != 0;
  switch (operation) {
    case 0x0: {  // neg: 0 - value; C unless the value was 0, V for $80
      auto result = static_cast<std::uint8_t>(0u - value);
      SetFlags(cpu, kNZVC,
               NZ8(result) | (result == 0x80 ? flag::kV : 0u) | (result != 0 ? flag::kC : 0u));
      return result;
    }
    case 0x3: {  // com: V cleared, C set
      auto result = static_cast<std::uint8_t>(~value);
      SetFlags(cpu, kNZVC, NZ8(result) | flag::kC);
      return result;
    }
    case 0x4: {  // lsr
      auto result = static_cast<std::uint8_t>(value >> 1);
      ShiftFlags(cpu, result, (value & 1) != 0);
      return result;
    }
    case 0x6: {  // ror
      auto result = static_cast<std::uint8_t>(value >> 1 | (carry_in ? 0x80 : 0));
      ShiftFlags(cpu, result, (value & 1) != 0);
      return result;
    }
    case 0x7: {  // asr: bit 7 stays
      auto result = static_cast<std::uint8_t>(value >> 1 | (value & 0x80));
      ShiftFlags(cpu, result, (value & 1) != 0);
      return result;
    }
    case 0x8: {  // asl
      auto result = static_cast<std::uint8_t>(value << 1);
      ShiftFlags(cpu, result, (value & 0x80) != 0);
      return result;
    }
    case 0x9: {  // rol
      auto result = static_cast<std::uint8_t>(value << 1 | (carry_in ? 1 : 0));
      ShiftFlags(cpu, result, (value & 0x80) != 0);
      return result;
    }
    case 0xA: {  // dec: V when $80 became $7F; C kept
      auto result = static_cast<std::uint8_t>(value - 1);
      SetFlags(cpu, kNZV, NZ8(result) | (value == 0x80 ? flag::kV : 0u));
      return result;
    }
    case 0xC: {  // inc: V when $7F became $80; C kept
      auto result = static_cast<std::uint8_t>(value + 1);
      SetFlags(cpu, kNZV, NZ8(result) | (value == 0x7F ? flag::kV : 0u));
      return result;
    }
    case 0xD:  // tst: V and C cleared
      SetFlags(cpu, kNZVC, NZ8(value));
      return value;
    default:  // 0xF, clr: Z set, N, V and C cleared
      SetFlags(cpu, kNZVC, flag::kZ);
      return 0;
  }
}

// $40-$7F: neg com lsr ror asr asl rol dec inc tst clr on A, on B, indexed and extended, and
// jmp indexed and extended. cpu.pc is already past the instruction.
inline void ReadModifyWrite(const Bus& bus, std::uint8_t opcode, std::uint16_t operand) {
  Cpu& cpu = bus.cpu;
  unsigned operation = opcode & 0x0Fu;
  switch (opcode >> 4) {
    case 0x4:
      cpu.a = Modify(cpu, operation, cpu.a);
      return;
    case 0x5:
      cpu.b = Modify(cpu, operation, cpu.b);
      return;
    default:
      break;
  }
  std::uint16_t address =
      (opcode >> 4) == 0x6 ? bus.IndexedAddress(operand) : bus.ExtendedAddress(operand);
  if (operation == 0xE) {  // jmp
    cpu.pc = address;
    return;
  }
  std::uint8_t value = bus.Read(address);
  std::uint8_t result = Modify(cpu, operation, value);
  if (operation != 0xD) bus.Write(address, result);  // tst only reads
}

// $80-$FF: the accumulator operations in immediate, direct, indexed and extended mode ($8x-$Bx
// on A, $Cx-$Fx on B), with cpx, bsr, jsr, lds, sts, ldx and stx in the spare columns.
// cpu.pc is already past the instruction.
inline void AccumulatorOperation(const Bus& bus, std::uint8_t opcode, std::uint16_t operand) {
  Cpu& cpu = bus.cpu;
  std::uint16_t address = operand;  // immediate: the data follows the opcode
  switch ((opcode >> 4) & 3u) {
    case 1:
      address = bus.DirectAddress(operand);
      break;
    case 2:
      address = bus.IndexedAddress(operand);
      break;
    case 3:
      address = bus.ExtendedAddress(operand);
      break;
    default:
      break;
  }
  const bool on_b = (opcode & 0x40) != 0;
  std::uint8_t accumulator = on_b ? cpu.b : cpu.a;
  unsigned carry = cpu.cc & flag::kC;
  std::uint8_t result = 0;
  switch (opcode & 0x0F) {
    case 0x0:  // sub
      result = Subtract(cpu, accumulator, bus.Read(address), 0);
      break;
    case 0x1:  // cmp
      Subtract(cpu, accumulator, bus.Read(address), 0);
      return;
    case 0x2:  // sbc
      result = Subtract(cpu, accumulator, bus.Read(address), carry);
      break;
    case 0x4:  // and
      result = static_cast<std::uint8_t>(accumulator & bus.Read(address));
      Logic8(cpu, result);
      break;
    case 0x5:  // bit
      Logic8(cpu, static_cast<std::uint8_t>(accumulator & bus.Read(address)));
      return;
    case 0x6:  // lda
      result = bus.Read(address);
      Logic8(cpu, result);
      break;
    case 0x7:  // sta
      bus.Write(address, accumulator);
      Logic8(cpu, accumulator);
      return;
    case 0x8:  // eor
      result = static_cast<std::uint8_t>(accumulator ^ bus.Read(address));
      Logic8(cpu, result);
      break;
    case 0x9:  // adc
      result = Add(cpu, accumulator, bus.Read(address), carry);
      break;
    case 0xA:  // ora
      result = static_cast<std::uint8_t>(accumulator | bus.Read(address));
      Logic8(cpu, result);
      break;
    case 0xB:  // add
      result = Add(cpu, accumulator, bus.Read(address), 0);
      break;
    case 0xC:  // cpx (the B column has none)
      CompareIndex(cpu, bus.Read16(address));
      return;
    case 0xD:  // bsr ($8D, relative) and jsr (indexed, extended)
      if (opcode == 0x8D) address = bus.BranchTarget(operand);
      bus.PushWord(cpu.pc);
      cpu.pc = address;
      return;
    case 0xE:  // lds, ldx
      if (on_b) {
        cpu.x = bus.Read16(address);
        Logic16(cpu, cpu.x);
      } else {
        cpu.sp = bus.Read16(address);
        Logic16(cpu, cpu.sp);
      }
      return;
    default:  // 0xF: sts, stx
      if (on_b) {
        bus.Write16(address, cpu.x);
        Logic16(cpu, cpu.x);
      } else {
        bus.Write16(address, cpu.sp);
        Logic16(cpu, cpu.sp);
      }
      return;
  }
  if (on_b) {
    cpu.b = result;
  } else {
    cpu.a = result;
  }
}

// $00-$3F: the inherent operations and the branches. cpu.pc is already past the instruction.
// Returns the outcome, which differs from kExecuted for swi with built-in services.
inline StepOutcome InherentOperation(const Bus& bus, std::uint8_t opcode, std::uint16_t operand) {
  Cpu& cpu = bus.cpu;
  switch (opcode) {
    case 0x01:  // nop
      break;
    case 0x06:  // tap
      cpu.cc = static_cast<std::uint8_t>(cpu.a | flag::kAlwaysSet);
      break;
    case 0x07:  // tpa
      cpu.a = static_cast<std::uint8_t>(cpu.cc | flag::kAlwaysSet);
      break;
    case 0x08:  // inx
      ++cpu.x;
      SetFlags(cpu, flag::kZ, cpu.x == 0 ? flag::kZ : 0u);
      break;
    case 0x09:  // dex
      --cpu.x;
      SetFlags(cpu, flag::kZ, cpu.x == 0 ? flag::kZ : 0u);
      break;
    case 0x0A:  // clv
      cpu.cc = static_cast<std::uint8_t>(cpu.cc & ~flag::kV);
      break;
    case 0x0B:  // sev
      cpu.cc |= flag::kV;
      break;
    case 0x0C:  // clc
      cpu.cc = static_cast<std::uint8_t>(cpu.cc & ~flag::kC);
      break;
    case 0x0D:  // sec
      cpu.cc |= flag::kC;
      break;
    case 0x0E:  // cli
      cpu.cc = static_cast<std::uint8_t>(cpu.cc & ~flag::kI);
      break;
    case 0x0F:  // sei
      cpu.cc |= flag::kI;
      break;
    case 0x10:  // sba
      cpu.a = Subtract(cpu, cpu.a, cpu.b, 0);
      break;
    case 0x11:  // cba
      Subtract(cpu, cpu.a, cpu.b, 0);
      break;
    case 0x16:  // tab
      cpu.b = cpu.a;
      Logic8(cpu, cpu.b);
      break;
    case 0x17:  // tba
      cpu.a = cpu.b;
      Logic8(cpu, cpu.a);
      break;
    case 0x19:  // daa
      DecimalAdjust(cpu);
      break;
    case 0x1B:  // aba
      cpu.a = Add(cpu, cpu.a, cpu.b, 0);
      break;
    case 0x30:  // tsx: X points at the last byte pushed
      cpu.x = static_cast<std::uint16_t>(cpu.sp + 1);
      break;
    case 0x31:  // ins
      ++cpu.sp;
      break;
    case 0x32:  // pula
      cpu.a = bus.Pull();
      break;
    case 0x33:  // pulb
      cpu.b = bus.Pull();
      break;
    case 0x34:  // des
      --cpu.sp;
      break;
    case 0x35:  // txs
      cpu.sp = static_cast<std::uint16_t>(cpu.x - 1);
      break;
    case 0x36:  // psha
      bus.Push(cpu.a);
      break;
    case 0x37:  // pshb
      bus.Push(cpu.b);
      break;
    case 0x39:  // rts
      cpu.pc = bus.PullWord();
      break;
    case 0x3B:  // rti
      bus.PullRegisters();
      break;
    case 0x3E:  // wai: stack now, so that an interrupt only needs its vector
      bus.PushRegisters();
      cpu.attention |= attention::kWaiting;
      break;
    case 0x3F:  // swi
      if (cpu.swi_services) {
        cpu.pc = static_cast<std::uint16_t>(operand + 1);
        return StepOutcome::kService;
      }
      bus.PushRegisters();
      bus.Vector(vector::kSwi);
      break;
    default:  // $20-$2F: the branches
      if (((kBranchTable[opcode & 0x0F] >> (cpu.cc & 0x0F)) & 1) != 0)
        cpu.pc = bus.BranchTarget(operand);
      break;
  }
  return StepOutcome::kExecuted;
}

// The cycles to take an interrupt: 12 to stack the registers and fetch the vector, 3 when wai
// has stacked them already.
constexpr std::uint8_t kInterruptCycles = 12;
constexpr std::uint8_t kInterruptCyclesAfterWai = 3;

// Takes an interrupt through the vector.
StepResult Interrupt(const Bus& bus, std::uint16_t vector_address) {
  Cpu& cpu = bus.cpu;
  bool waited = Waiting(cpu);
  cpu.attention = static_cast<std::uint8_t>(cpu.attention & ~attention::kWaiting);
  if (!waited) bus.PushRegisters();
  bus.Vector(vector_address);
  return {StepOutcome::kInterrupt, waited ? kInterruptCyclesAfterWai : kInterruptCycles, 0};
}

}  // namespace

StepResult Step(Cpu& cpu, Memory& memory) {
  Bus bus{cpu, memory};
  if (cpu.attention != 0) [[unlikely]] {
    if ((cpu.attention & attention::kHalt) != 0) return {StepOutcome::kHalted, 0, 0};
    if ((cpu.attention & attention::kNmi) != 0) {
      cpu.attention = static_cast<std::uint8_t>(cpu.attention & ~attention::kNmi);
      return Interrupt(bus, vector::kNmi);
    }
    if ((cpu.attention & attention::kIrqLine) != 0 && (cpu.cc & flag::kI) == 0)
      return Interrupt(bus, vector::kIrq);
    if (Waiting(cpu)) return {StepOutcome::kWaiting, 0, 0};
  }
  const std::uint16_t pc = cpu.pc;
  const std::uint8_t opcode = memory[pc];
  const Timing timing = kTimings[opcode];
  if (timing.cycles == 0) return {StepOutcome::kUndefinedOpcode, 0, 0};
  const auto operand = static_cast<std::uint16_t>(pc + 1);
  cpu.pc = static_cast<std::uint16_t>(pc + timing.bytes);
  StepResult result{StepOutcome::kExecuted, timing.cycles, 0};
  if (opcode >= 0x80) {
    AccumulatorOperation(bus, opcode, operand);
  } else if (opcode >= 0x40) {
    ReadModifyWrite(bus, opcode, operand);
  } else {
    result.outcome = InherentOperation(bus, opcode, operand);
    if (result.outcome == StepOutcome::kService) result.service = memory[operand];
  }
  return result;
}

void Reset(Cpu& cpu, Memory& memory) {
  cpu.attention = static_cast<std::uint8_t>(cpu.attention & attention::kIrqLine);
  Bus{cpu, memory}.Vector(vector::kReset);
}

void SetIrq(Cpu& cpu, bool asserted) {
  cpu.attention = static_cast<std::uint8_t>(asserted ? cpu.attention | attention::kIrqLine
                                                     : cpu.attention & ~attention::kIrqLine);
}

void RaiseNmi(Cpu& cpu) { cpu.attention |= attention::kNmi; }

void ClockDevices(Cpu& cpu, std::uint64_t now) {
  cpu.devices.Clock(now);
  Settle(cpu);
}

void TellDevicesTheProcessorWaits(Cpu& cpu) {
  for (int i = 0; i < cpu.devices.Count(); ++i) cpu.devices.At(i).ProcessorWaits();
  Settle(cpu);
}

bool DeviceMap::Add(std::uint16_t base, std::uint32_t size, Device& device, Takes takes,
                    std::uint16_t first_offset) {
  if (count_ == kMaxDevices || size == 0 || base + size > 0x10000) return false;
  bool clocked = true;
  for (int i = 0; i < count_; ++i) {
    const Entry& other = entries_[static_cast<std::size_t>(i)];
    if (base < other.base + other.size && other.base < base + size) return false;
    if (other.device == &device) clocked = false;
  }
  entries_[static_cast<std::size_t>(count_++)] = {base,         size,    &device, takes,
                                                  first_offset, clocked, 0};
  const std::uint8_t bits = takes == Takes::kWrites ? kWritePage : kReadPage | kWritePage;
  for (std::uint32_t page = base >> 8; page <= (base + size - 1) >> 8; ++page) pages_[page] |= bits;
  next_clock_ = 0;  // the new device's first clock
  return true;
}

Device* DeviceMap::Find(std::uint16_t address, bool write, std::uint16_t& offset) const {
  for (int i = 0; i < count_; ++i) {
    const Entry& entry = entries_[static_cast<std::size_t>(i)];
    const auto from_base = static_cast<std::uint16_t>(address - entry.base);
    if (from_base >= entry.size || (!write && entry.takes == Takes::kWrites)) continue;
    offset = static_cast<std::uint16_t>(from_base + entry.first_offset);
    return entry.device;
  }
  return nullptr;
}

Device* DeviceMap::ForRead(std::uint16_t address, std::uint16_t& offset) const {
  return Find(address, false, offset);
}

Device* DeviceMap::ForWrite(std::uint16_t address, std::uint16_t& offset) const {
  return Find(address, true, offset);
}

void DeviceMap::Clock(std::uint64_t now) {
  next_clock_ = Device::kNoClock;
  for (int i = 0; i < count_; ++i) {
    Entry& entry = entries_[static_cast<std::size_t>(i)];
    if (!entry.clocked) continue;
    if (entry.clock <= now) entry.clock = entry.device->Clock(now);
    if (entry.clock < next_clock_) next_clock_ = entry.clock;
  }
}

}  // namespace mc6800
