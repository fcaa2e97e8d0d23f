// The MC6800 processor: its registers, one instruction at a time, the interrupts, and a window
// of addresses where a memory-mapped device answers instead of memory.
#pragma once

#include <array>
#include <cstdint>

namespace mc6800 {

// The processor's 64 KiB address space.
using Memory = std::array<std::uint8_t, 0x10000>;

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

// Where the processor finds the address of each handler, high byte first.
namespace vector {
constexpr std::uint16_t kIrq = 0xFFF8;
constexpr std::uint16_t kSwi = 0xFFFA;
constexpr std::uint16_t kNmi = 0xFFFC;
constexpr std::uint16_t kReset = 0xFFFE;
}  // namespace vector

// A memory-mapped device. Offsets count from the start of its window.
class Device {
 public:
  virtual ~Device() = default;
  // The byte the device puts on the bus when the processor reads it.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  // Takes a byte the processor writes.
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
};

// The addresses base to base+size-1 belong to the device: every data read and write there
// (immediate operands, the stack and the vectors included) goes to it instead of memory.
// Opcodes and address bytes are always fetched from memory.
class DeviceWindow {
 public:
  // No device: every address is memory.
  constexpr DeviceWindow() = default;
  constexpr DeviceWindow(std::uint16_t base, std::uint16_t size, Device& device)
      : base_(base), size_(size), device_(&device) {}

  [[nodiscard]] constexpr std::uint16_t Base() const { return base_; }
  [[nodiscard]] constexpr std::uint16_t Size() const { return size_; }
  // The device; only called for an address inside a window of size above 0.
  [[nodiscard]] Device& Owner() const { return *device_; }

 private:
  std::uint16_t base_ = 0;
  std::uint16_t size_ = 0;
  Device* device_ = nullptr;
};

// What the processor is waiting for or has been asked; set through the functions below.
namespace attention {
constexpr std::uint8_t kIrqLine = 0x01;  // a device holds IRQ asserted
constexpr std::uint8_t kNmi = 0x02;      // an NMI edge was seen and not yet taken
constexpr std::uint8_t kWaiting = 0x04;  // wai ran: the registers are stacked, no instruction runs
}  // namespace attention

struct Cpu {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint16_t x = 0;
  std::uint16_t sp = 0xFFFF;  // vornsim's start: the stack from the top of memory
  std::uint16_t pc = 0x0100;  // vornsim's start: the program's first byte
  // As after a reset: interrupts masked, every flag clear.
  std::uint8_t cc = flag::kAlwaysSet | flag::kI;
  std::uint8_t attention = 0;  // bits of attention::; zero on the fast path
  // When set, swi and the byte after it are a call of a built-in service (the outcome
  // kService); when clear, swi stacks the registers and goes through the vector at $FFFA.
  bool swi_services = false;
  DeviceWindow window;
};

enum class StepOutcome : std::uint8_t {
  kExecuted,          // an instruction ran
  kService,           // swi with swi_services: the service number is in the result, PC is past it
  kInterrupt,         // an NMI or IRQ was taken instead of an instruction: PC is at its handler
  kWaiting,           // in wai, with no interrupt to take: nothing changed, no cycles passed
  kUndefinedOpcode,   // the byte at PC is no MC6800 opcode: nothing changed
};

struct StepResult {
  StepOutcome outcome = StepOutcome::kExecuted;
  std::uint8_t cycles = 0;
  std::uint8_t service = 0;  // for kService, the service number
};

// Executes the instruction at cpu.pc, or first takes a pending interrupt.
StepResult Step(Cpu& cpu, Memory& memory);

// Loads PC from the reset vector and masks interrupts, as the RESET line does.
void Reset(Cpu& cpu, Memory& memory);

// Sets the level of the IRQ line. A device holds it until its handler has served it; while
// I is set the processor does not take it.
void SetIrq(Cpu& cpu, bool asserted);

// An edge on NMI: taken before the next instruction whatever I says.
void RaiseNmi(Cpu& cpu);

// Whether the processor sits in wai.
inline bool Waiting(const Cpu& cpu) { return (cpu.attention & attention::kWaiting) != 0; }

// Whether the processor sits in wai with I set and no NMI pending: only an NMI (or a reset)
// can move it on, which is how a program on the bare processor stops.
inline bool StoppedInWai(const Cpu& cpu) {
  return Waiting(cpu) && (cpu.cc & flag::kI) != 0 && (cpu.attention & attention::kNmi) == 0;
}

}  // namespace mc6800
