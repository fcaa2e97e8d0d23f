#include "cpu/acia.h"

namespace mc6800 {

std::uint8_t Acia6850::Status() const {
  std::uint8_t status = 0;
  if (full_) status |= kReceiveFull;
  if (!in_reset_) status |= kTransmitEmpty;
  if (irq_) status |= kIrqFlag;
  return status;
}

void Acia6850::Settle() {
  const bool receive_irq = (control_ & kReceiveIrq) != 0 && full_;
  const bool transmit_irq = (control_ & kTransmitBits) == kTransmitIrq && !in_reset_;
  irq_ = !in_reset_ && (receive_irq || transmit_irq);
  halts_ = receiver_.Ended();
  exhausted_ = receiver_.InputEnded();
}

void Acia6850::Arrive(int byte) {
  if (byte < 0) return;
  receive_ = static_cast<std::uint8_t>(byte);
  full_ = true;
  unread_ = true;
}

std::uint8_t Acia6850::Read(std::uint16_t offset) {
  if (offset == kDataOffset) {
    if (full_) receiver_.Taken();
    full_ = false;
    unread_ = false;
    Settle();
    return receive_;
  }
  if (!full_ && !in_reset_) {
    const int byte = receiver_.Looked();
    if (byte >= 0 || receiver_.Ended()) {
      Arrive(byte);
      Settle();
    }
  }
  return Status();
}

void Acia6850::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset == kDataOffset) {
    receiver_.Busy();
    if (std::fputc(value, out_) == EOF) write_failed_ = true;
    return;
  }
  control_ = value;
  // A master reset empties the receive register; a byte the program has not read arrives
  // again after it, so that no input is lost to a program that resets its ACIA late.
  in_reset_ = (value & kCounterBits) == kCounterBits;
  if (in_reset_) full_ = false;
  if (!in_reset_ && unread_) full_ = true;
  Settle();
}

std::uint64_t Acia6850::Clock(std::uint64_t now) {
  std::uint64_t next = kNoClock;
  Arrive(receiver_.Clock(!full_ && !in_reset_ && !unread_, now, next));
  Settle();
  return next;
}

void Acia6850::ProcessorWaits() {
  if ((control_ & kReceiveIrq) == 0 || full_ || unread_ || in_reset_) return;
  Arrive(receiver_.Wait());
  Settle();
}

bool Acia6850::MapAt(DeviceMap& map, std::uint16_t status, std::uint16_t data) {
  if (data == status + 1) return map.Add(status, kWindowSize, *this);
  return map.Add(status, 1, *this, DeviceMap::Takes::kReadsAndWrites, kStatusOffset) &&
         map.Add(data, 1, *this, DeviceMap::Takes::kReadsAndWrites, kDataOffset);
}

}  // namespace mc6800
