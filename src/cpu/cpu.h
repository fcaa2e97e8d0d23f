// The MC6800 processor: its registers, one instruction at a time, the interrupts, and the
// memory-mapped devices that answer at their addresses instead of memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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

// A memory-mapped device. Offsets count from the start of its window. Besides its registers
// it may keep time (Clock), hold the IRQ line, and ask the run to end (a write into ROM, an
// input that has ended): the processor looks at those after each access and each clock.
class Device {
 public:
  // Clock's answer when the device needs no clock.
  static constexpr std::uint64_t kNoClock = ~std::uint64_t{0};

  virtual ~Device() = default;
  // The byte the device puts on the bus when the processor reads it.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  // Takes a byte the processor writes.
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
  // Called when the run's cycle count has reached the value the device last asked for (at
  // first: cycle 0); returns the next cycle it wants to be called at, or kNoClock.
  virtual std::uint64_t Clock(std::uint64_t now) {
    (void)now;
    return kNoClock;
  }
  // The processor waits in wai for an interrupt: a device whose interrupt waits for input
  // may wait for that input now (a terminal's key), as nothing else will happen before it.
  virtual void ProcessorWaits() {}
  // The run ends at cycle now: the device sends on what it still holds.
  virtual void RunEnds(std::uint64_t now) { (void)now; }
  // A copy of the device's state, and putting one back: a debugger keeps them in its history,
  // so that going back and forth finds the device as the program left it. Null: no state.
  [[nodiscard]] virtual std::unique_ptr<Device> Copy() const { return nullptr; }
  virtual void RestoreFrom(const Device& copy) { (void)copy; }
  // Why it asked the run to end, when that is a fault (a write into ROM); empty when the run
  // just ends (its input has ended).
  [[nodiscard]] virtual std::string HaltFault() const { return ""; }
  // Whether a byte it sends could not be written.
  [[nodiscard]] virtual bool WriteFailed() const { return false; }

  // Whether the device holds IRQ asserted.
  [[nodiscard]] bool Irq() const { return irq_; }
  // Whether the device asks the run to end after the instruction that is running.
  [[nodiscard]] bool Halts() const { return halts_; }
  // Whether the device has nothing more to deliver (its input has ended): a program waiting
  // for it in wai waits for good.
  [[nodiscard]] bool Exhausted() const { return exhausted_; }

 protected:
  bool irq_ = false;
  bool halts_ = false;
  bool exhausted_ = false;
  // The cycle at which the instruction that reads or writes the device began, set before
  // each access when the run keeps the time (DeviceMap::KeepTime); 0 otherwise.
  std::uint64_t now_ = 0;

 public:
  // Tells the device the cycle of the access about to come.
  void SetNow(std::uint64_t now) { now_ = now; }
};

// The devices of a machine, each in its window of addresses: every data read and write there
// (immediate operands, the stack and the vectors included) goes to the device instead of
// memory; opcodes and address bytes are always fetched from memory. A device may take the
// writes alone (ROM): its reads are memory's. A data access outside every device's pages costs
// one table load and one compare.
class DeviceMap {
 public:
  static constexpr int kMaxDevices = 8;
  // Which accesses a device takes in its window.
  enum class Takes : std::uint8_t { kReadsAndWrites, kWrites };

  // Maps device at base to base+size-1 (size 1 to $10000-base); the device sees the offsets
  // from first_offset up. A device may have several windows (registers apart); its clock is
  // called once. False when the window overlaps another or the map is full.
  bool Add(std::uint16_t base, std::uint32_t size, Device& device,
           Takes takes = Takes::kReadsAndWrites, std::uint16_t first_offset = 0);

  // Whether a read (write) of address may go to a device: its page holds one.
  [[nodiscard]] bool MayRead(std::uint16_t address) const {
    return (pages_[address >> 8] & kReadPage) != 0;
  }
  [[nodiscard]] bool MayWrite(std::uint16_t address) const {
    return (pages_[address >> 8] & kWritePage) != 0;
  }
  // The device that takes a read (write) of address, with the offset in its window; null for
  // memory.
  [[nodiscard]] Device* ForRead(std::uint16_t address, std::uint16_t& offset) const;
  [[nodiscard]] Device* ForWrite(std::uint16_t address, std::uint16_t& offset) const;

  // The run's cycle count, which the devices then see at each access; none when null.
  void KeepTime(const std::uint64_t* cycles) { cycles_ = cycles; }
  [[nodiscard]] std::uint64_t Now() const { return cycles_ != nullptr ? *cycles_ : 0; }

  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] Device& At(int index) const {
    return *entries_[static_cast<std::size_t>(index)].device;
  }
  // The cycle at which the next device wants its clock.
  [[nodiscard]] std::uint64_t NextClock() const { return next_clock_; }
  // Calls the clock of every device whose time has come; next_clock_ is then the earliest wish.
  void Clock(std::uint64_t now);

 private:
  static constexpr std::uint8_t kReadPage = 1;
  static constexpr std::uint8_t kWritePage = 2;
  struct Entry {
    std::uint16_t base = 0;
    std::uint32_t size = 0;
    Device* device = nullptr;
    Takes takes = Takes::kReadsAndWrites;
    std::uint16_t first_offset = 0;
    bool clocked = true;      // the device's first window: its clock is called here
    std::uint64_t clock = 0;  // when it wants its clock
  };
  [[nodiscard]] Device* Find(std::uint16_t address, bool write, std::uint16_t& offset) const;

  std::array<std::uint8_t, 256> pages_{};
  std::array<Entry, kMaxDevices> entries_{};
  int count_ = 0;
  std::uint64_t next_clock_ = Device::kNoClock;
  const std::uint64_t* cycles_ = nullptr;
};

// What the processor is waiting for or has been asked; set through the functions below.
namespace attention {
constexpr std::uint8_t kIrqLine = 0x01;  // a device holds IRQ asserted
constexpr std::uint8_t kNmi = 0x02;      // an NMI edge was seen and not yet taken
constexpr std::uint8_t kWaiting = 0x04;  // wai ran: the registers are stacked, no instruction runs
constexpr std::uint8_t kHalt = 0x08;     // a device asked the run to end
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
  DeviceMap devices;
};

enum class StepOutcome : std::uint8_t {
  kExecuted,         // an instruction ran
  kService,          // swi with swi_services: the service number is in the result, PC is past it
  kInterrupt,        // an NMI or IRQ was taken instead of an instruction: PC is at its handler
  kWaiting,          // in wai, with no interrupt to take: nothing changed, no cycles passed
  kUndefinedOpcode,  // the byte at PC is no MC6800 opcode: nothing changed
  kHalted,           // a device asked the run to end (Device::Halts): nothing changed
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

// Calls the devices' clocks whose time has come (now, in cycles since the start) and sets the
// IRQ line and the halt request from what the devices then say.
void ClockDevices(Cpu& cpu, std::uint64_t now);

// Tells the devices that the processor waits in wai for an interrupt (Device::ProcessorWaits),
// then sets the IRQ line and the halt request from what they say.
void TellDevicesTheProcessorWaits(Cpu& cpu);

// Whether the processor sits in wai.
inline bool Waiting(const Cpu& cpu) { return (cpu.attention & attention::kWaiting) != 0; }

// Whether the processor sits in wai with I set and no NMI pending: only an NMI (or a reset)
// can move it on, which is how a program on the bare processor stops.
inline bool StoppedInWai(const Cpu& cpu) {
  return Waiting(cpu) && (cpu.cc & flag::kI) != 0 && (cpu.attention & attention::kNmi) == 0;
}

}  // namespace mc6800
