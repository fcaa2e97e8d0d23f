// An MC6821 PIA with a parallel terminal on its two ports: side A is a keyboard (each byte
// received is put on PA0-PA7 with a strobe on CA1), side B a display or printer (each write
// of peripheral register B sends the lines the processor drives to a stream).
#pragma once

#include <cstdint>
#include <cstdio>

#include "cpu/cpu.h"
#include "cpu/receiver.h"

namespace mc6800 {

class Pia6821 final : public Device {
 public:
  // The four registers, selected by RS1 RS0: peripheral register or data direction register
  // A (control bit 2 chooses), control register A, and the same for B.
  static constexpr std::uint16_t kWindowSize = 4;
  static constexpr std::uint16_t kDataA = 0;
  static constexpr std::uint16_t kControlA = 1;
  static constexpr std::uint16_t kDataB = 2;
  static constexpr std::uint16_t kControlB = 3;
  // Control register bits.
  static constexpr std::uint8_t kC1Enable = 0x01;    // IRQ on the C1 flag
  static constexpr std::uint8_t kPeripheral = 0x04;  // 1: the data register, 0: the direction register
  static constexpr std::uint8_t kC2Output = 0x20;    // C2 is an output (bits 3 and 4 say how)
  static constexpr std::uint8_t kC2Enable = 0x08;    // with C2 an input: IRQ on the C2 flag
  static constexpr std::uint8_t kC2Flag = 0x40;      // an active transition on C2 (read only)
  static constexpr std::uint8_t kC1Flag = 0x80;      // an active transition on C1 (read only)

  explicit Pia6821(std::FILE* out, Receiver receiver = {}) : out_(out), receiver_(receiver) {}

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;
  std::uint64_t Clock(std::uint64_t now) override;
  void ProcessorWaits() override;

  [[nodiscard]] bool WriteFailed() const { return write_failed_; }

 private:
  // The registers of one side.
  struct Side {
    std::uint8_t output = 0;     // the peripheral (output) register
    std::uint8_t direction = 0;  // a 1 bit makes its line an output
    std::uint8_t control = 0;
    std::uint8_t lines = 0;      // what the peripheral puts on the lines set as inputs
  };
  void Settle();

  std::FILE* out_;
  Receiver receiver_;
  Side a_;
  Side b_;
  bool write_failed_ = false;
};

}  // namespace mc6800
