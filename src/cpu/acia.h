// An MC6850 ACIA as the transmitter of a terminal line: what the program writes to its data
// register goes to a stream; the transmitter is always ready and nothing is ever received.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cpu/cpu.h"

namespace mc6800 {

class Acia6850 final : public Device {
 public:
  // Its two registers: status (read) and control (write) at the base, then the data register.
  static constexpr std::uint16_t kWindowSize = 2;
  static constexpr std::uint16_t kStatusOffset = 0;
  static constexpr std::uint16_t kDataOffset = 1;
  // Status bit 1: the transmit data register is empty, a byte may be written.
  static constexpr std::uint8_t kTransmitEmpty = 0x02;

  explicit Acia6850(std::FILE* out) : out_(out) {}

  // The status (transmitter empty, no receive, no interrupt) or the receive register (0).
  std::uint8_t Read(std::uint16_t offset) override;
  // A byte for the data register goes to the stream as it is; control writes change nothing.
  void Write(std::uint16_t offset, std::uint8_t value) override;

  // Whether a byte could not be written to the stream.
  [[nodiscard]] bool WriteFailed() const { return write_failed_; }

  // The window that maps this ACIA at base.
  DeviceWindow WindowAt(std::uint16_t base) { return {base, kWindowSize, *this}; }

 private:
  std::FILE* out_;
  bool write_failed_ = false;
};

}  // namespace mc6800
