// An MC6850 ACIA as a terminal line: what the program writes to its transmit data register
// goes to a stream, at once (the transmitter is always ready but in a master reset); what the
// receiver gets comes from a byte source at the pace of a Receiver.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "cpu/cpu.h"
#include "cpu/device_kind.h"
#include "cpu/receiver.h"

namespace mc6800 {

class Acia6850 final : public Device {
 public:
  // Its registers, as the device sees them: status (read) and control (write), then data
  // (read: receive, write: transmit). The usual layout has them at base and base+1.
  static constexpr std::uint16_t kWindowSize = 2;
  static constexpr std::uint16_t kStatusOffset = 0;
  static constexpr std::uint16_t kDataOffset = 1;
  // Status bits.
  static constexpr std::uint8_t kReceiveFull = 0x01;  // RDRF: a byte waits in the receive register
  static constexpr std::uint8_t kTransmitEmpty = 0x02;  // TDRE: a byte may be written
  static constexpr std::uint8_t kIrqFlag = 0x80;        // IRQ: the ACIA asserts IRQ
  // Control bits.
  static constexpr std::uint8_t kCounterBits = 0x03;   // counter divide; both set: master reset
  static constexpr std::uint8_t kTransmitBits = 0x60;  // transmitter control; 01: TDRE interrupts
  static constexpr std::uint8_t kTransmitIrq = 0x20;
  static constexpr std::uint8_t kReceiveIrq = 0x80;  // RDRF interrupts

  // Nothing is received unless a receiver is given.
  explicit Acia6850(std::FILE* out, Receiver receiver = {}) : out_(out), receiver_(receiver) {}

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;
  std::uint64_t Clock(std::uint64_t now) override;
  [[nodiscard]] std::unique_ptr<Device> Copy() const override {
    return std::make_unique<Acia6850>(*this);
  }
  void RestoreFrom(const Device& copy) override { *this = static_cast<const Acia6850&>(copy); }
  void ProcessorWaits() override;

  // Whether a byte could not be written to the stream.
  [[nodiscard]] bool WriteFailed() const override { return write_failed_; }

  // Maps this ACIA with its registers at status and data (status, status+1 as usual); false
  // where they overlap another device.
  bool MapAt(DeviceMap& map, std::uint16_t status, std::uint16_t data);
  bool MapAt(DeviceMap& map, std::uint16_t base) {
    return MapAt(map, base, static_cast<std::uint16_t>(base + kDataOffset));
  }

 private:
  [[nodiscard]] std::uint8_t Status() const;
  void Arrive(int byte);
  void Settle();

  std::FILE* out_;
  Receiver receiver_;
  std::uint8_t control_ = 0;
  std::uint8_t receive_ = 0;
  bool full_ = false;      // RDRF
  bool unread_ = false;    // the receive register holds a byte the program has not read
  bool in_reset_ = false;  // a master reset was written and no control byte since
  bool write_failed_ = false;
};

// Where --machine acia puts the ACIA when no address is given.
constexpr std::uint16_t kAciaBase = 0x8004;

// --machine acia[=ADDR] and --acia STATUS[,DATA]: an ACIA at base (status/control) and data.
class AciaSetup final : public DeviceSetup {
 public:
  std::string Read(std::string_view option, std::string_view value, NumberReader number) override;
  [[nodiscard]] bool Present() const override { return present_; }
  std::string Build(DeviceSurroundings& around) const override;
  [[nodiscard]] std::uint16_t Base() const { return base_; }

 private:
  bool present_ = false;
  std::uint16_t base_ = kAciaBase;
  std::uint16_t data_ = kAciaBase + 1;
};

extern const DeviceKind kAciaKind;

}  // namespace mc6800
