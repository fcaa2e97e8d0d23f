#include "cpu/pia.h"

namespace mc6800 {

namespace {

// Whether a side asserts its IRQ output: a flag set whose interrupt is enabled.
bool SideIrq(std::uint8_t control) {
  const bool c1 = (control & Pia6821::kC1Flag) != 0 && (control & Pia6821::kC1Enable) != 0;
  const bool c2_input_enabled = (control & (Pia6821::kC2Output | Pia6821::kC2Enable)) == Pia6821::kC2Enable;
  const bool c2 = (control & Pia6821::kC2Flag) != 0 && c2_input_enabled;
  return c1 || c2;
}

// The byte a read of the peripheral register finds: the output register on the output
// lines, the peripheral's lines on the inputs.
std::uint8_t Lines(std::uint8_t output, std::uint8_t direction, std::uint8_t lines) {
  return static_cast<std::uint8_t>((output & direction) | (lines & ~direction));
}

}  // namespace

void Pia6821::Settle() {
  irq_ = SideIrq(a_.control) || SideIrq(b_.control);
  const Receiver& input = serial_on_ ? serial_.Input() : receiver_;
  halts_ = input.Ended();
  exhausted_ = input.InputEnded();
}

std::uint8_t Pia6821::LinesOf(int side_number) {
  Side& side = side_number == 0 ? a_ : b_;
  if (serial_on_ && side_number == pins_.receive_side) {
    const auto bit = static_cast<std::uint8_t>(1u << pins_.receive_line);
    side.lines = static_cast<std::uint8_t>(serial_.Sample(now_) ? side.lines | bit : side.lines & ~bit);
  }
  return Lines(side.output, side.direction, side.lines);
}

std::uint8_t Pia6821::Read(std::uint16_t offset) {
  Side& side = offset < kDataB ? a_ : b_;
  if ((offset & 1) != 0) {  // a control register
    if (offset == kControlA && (a_.control & kC1Flag) == 0) {
      if (const int byte = receiver_.Looked(); byte >= 0) {
        a_.lines = static_cast<std::uint8_t>(byte);
        a_.control |= kC1Flag;
      }
      Settle();
    }
    return side.control;
  }
  if ((side.control & kPeripheral) == 0) return side.direction;
  // Reading the peripheral register clears the side's flags.
  if (offset == kDataA && (a_.control & kC1Flag) != 0) receiver_.Taken();
  side.control &= static_cast<std::uint8_t>(~(kC1Flag | kC2Flag));
  const std::uint8_t lines = LinesOf(offset < kDataB ? 0 : 1);
  Settle();
  return lines;
}

void Pia6821::Write(std::uint16_t offset, std::uint8_t value) {
  Side& side = offset < kDataB ? a_ : b_;
  if ((offset & 1) != 0) {  // the flags cannot be written
    side.control = static_cast<std::uint8_t>((side.control & (kC1Flag | kC2Flag)) | (value & 0x3F));
    Settle();
    return;
  }
  if ((side.control & kPeripheral) == 0) {
    side.direction = value;
    return;
  }
  side.output = value;
  if (serial_on_) {
    const int side_number = offset < kDataB ? 0 : 1;
    const auto bit = static_cast<std::uint8_t>(1u << pins_.transmit_line);
    if (side_number == pins_.transmit_side && (side.direction & bit) != 0) serial_.Send((value & bit) != 0, now_);
    Settle();
    return;
  }
  if (offset == kDataB) {
    receiver_.Busy();
    if (std::fputc(value & b_.direction, out_) == EOF) write_failed_ = true;
  }
}

std::uint64_t Pia6821::Clock(std::uint64_t now) {
  if (serial_on_) {
    const std::uint64_t next = serial_.Clock(now);
    Settle();
    return next;
  }
  std::uint64_t next = kNoClock;
  if (const int byte = receiver_.Clock((a_.control & kC1Flag) == 0, now, next); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
  return next;
}

void Pia6821::ProcessorWaits() {
  if (serial_on_) return;  // a bit-banged line is sampled, not waited for
  if ((a_.control & kC1Enable) == 0 || (a_.control & kC1Flag) != 0) return;
  if (const int byte = receiver_.Wait(); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
}

}  // namespace mc6800
