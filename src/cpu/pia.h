// An MC6821 PIA with a terminal on its ports. Parallel: side A is a keyboard (each byte
// received is put on PA0-PA7 with a strobe on CA1), side B a display or printer (each write
// of peripheral register B sends the lines the processor drives to a stream). Or serial,
// bit-banged: one line of a side is the terminal's transmit line, which the program samples,
// and one line the terminal's receive line, which the program drives (SerialLine).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "cpu/cpu.h"
#include "cpu/device_kind.h"
#include "cpu/receiver.h"
#include "cpu/serial_line.h"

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
  static constexpr std::uint8_t kC1Enable = 0x01;  // IRQ on the C1 flag
  static constexpr std::uint8_t kPeripheral =
      0x04;  // 1: the data register, 0: the direction register
  static constexpr std::uint8_t kC2Output = 0x20;  // C2 is an output (bits 3 and 4 say how)
  static constexpr std::uint8_t kC2Enable = 0x08;  // with C2 an input: IRQ on the C2 flag
  static constexpr std::uint8_t kC2Flag = 0x40;    // an active transition on C2 (read only)
  static constexpr std::uint8_t kC1Flag = 0x80;    // an active transition on C1 (read only)

  explicit Pia6821(std::FILE* out, Receiver receiver = {}) : out_(out), receiver_(receiver) {}

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;
  std::uint64_t Clock(std::uint64_t now) override;
  [[nodiscard]] std::unique_ptr<Device> Copy() const override {
    return std::make_unique<Pia6821>(*this);
  }
  void RestoreFrom(const Device& copy) override { *this = static_cast<const Pia6821&>(copy); }
  void ProcessorWaits() override;
  void RunEnds(std::uint64_t now) override {
    if (serial_on_) serial_.Finish(now);
  }

  [[nodiscard]] bool WriteFailed() const override { return write_failed_ || serial_.WriteFailed(); }

  // Where a bit-banged terminal's lines are: a side (0 for A, 1 for B) and a line (0-7).
  struct SerialPins {
    int receive_side = 0;  // the program samples this line: what the terminal sends
    int receive_line = 0;
    int transmit_side = 1;  // the program drives this one: what the terminal receives
    int transmit_line = 0;
  };
  // Makes the terminal serial on those lines instead of parallel.
  void UseSerial(const SerialLine& line, SerialPins pins) {
    serial_ = line;
    pins_ = pins;
    serial_on_ = true;
  }

 private:
  // The registers of one side.
  struct Side {
    std::uint8_t output = 0;     // the peripheral (output) register
    std::uint8_t direction = 0;  // a 1 bit makes its line an output
    std::uint8_t control = 0;
    std::uint8_t lines = 0;  // what the peripheral puts on the lines set as inputs
  };
  void Settle();
  // The lines a read of side's peripheral register finds, the serial line sampled.
  std::uint8_t LinesOf(int side);

  std::FILE* out_;
  Receiver receiver_;
  Side a_;
  Side b_;
  bool write_failed_ = false;
  bool serial_on_ = false;
  SerialLine serial_;
  SerialPins pins_;
};

// --pia ADDR and --pia-serial BAUD[,RX,TX]: a PIA at base, its terminal parallel or, at baud,
// bit-banged on the pins.
class PiaSetup final : public DeviceSetup {
 public:
  std::string Read(std::string_view option, std::string_view value, NumberReader number) override;
  [[nodiscard]] std::string Check() const override;
  [[nodiscard]] bool Present() const override { return present_; }
  std::string Build(DeviceSurroundings& around) const override;

 private:
  bool present_ = false;
  std::uint16_t base_ = 0;
  std::uint32_t baud_ = 0;  // 0: parallel
  Pia6821::SerialPins pins_;
};

extern const DeviceKind kPiaKind;

}  // namespace mc6800
