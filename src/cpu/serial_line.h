// A bit-banged serial line between a program and a terminal, for a device whose port lines
// the program drives and samples itself: asynchronous frames of a start bit (0), eight data
// bits, low bit first, and a stop bit (1); the line idles at 1. Times are cycles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cpu/receiver.h"

namespace mc6800 {

class SerialLine {
 public:
  SerialLine() = default;
  // bit_cycles: one bit's time (1000000 / baud on a 1 MHz MC6800). out takes the bytes the
  // program sends; receiver gives the bytes the terminal sends.
  SerialLine(std::uint64_t bit_cycles, std::FILE* out, Receiver receiver)
      : bit_cycles_(bit_cycles), out_(out), receiver_(receiver) {}

  // The program sets its transmit line to level at now.
  void Send(bool level, std::uint64_t now);
  // The level of the receive line at now, as the program samples it. Sampling the idle line
  // is looking for a start bit: a program that keeps doing so gets the next byte's frame.
  bool Sample(std::uint64_t now);
  // Decodes a frame whose time is over; returns the next cycle it needs a look at.
  std::uint64_t Clock(std::uint64_t now);
  // The run ends at now: a frame whose stop bit has begun is sent on.
  void Finish(std::uint64_t now);

  [[nodiscard]] bool WriteFailed() const { return write_failed_; }
  [[nodiscard]] const Receiver& Input() const { return receiver_; }

 private:
  // The level the transmit line had at time t, from the changes recorded.
  [[nodiscard]] bool SentLevelAt(std::uint64_t t) const;
  void DecodeUpTo(std::uint64_t now);

  std::uint64_t bit_cycles_ = 104;
  std::FILE* out_ = nullptr;
  Receiver receiver_;
  bool write_failed_ = false;
  // Transmit: the line's level, and its changes since the start bit of the frame under way.
  bool sent_level_ = true;
  bool sending_ = false;
  std::uint64_t send_start_ = 0;
  struct Change {
    std::uint64_t at;
    bool level;
  };
  std::vector<Change> changes_;
  // Receive: the frame on the line, if any.
  bool receiving_ = false;
  std::uint64_t receive_start_ = 0;
  std::uint8_t receive_byte_ = 0;
};

}  // namespace mc6800
