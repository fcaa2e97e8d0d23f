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
  halts_ = receiver_.Ended();
  exhausted_ = receiver_.InputEnded();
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
  Settle();
  return Lines(side.output, side.direction, side.lines);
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
  if (offset == kDataB) {
    receiver_.Busy();
    if (std::fputc(value & b_.direction, out_) == EOF) write_failed_ = true;
  }
}

std::uint64_t Pia6821::Clock(std::uint64_t now) {
  std::uint64_t next = kNoClock;
  if (const int byte = receiver_.Clock((a_.control & kC1Flag) == 0, now, next); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
  return next;
}

void Pia6821::ProcessorWaits() {
  if ((a_.control & kC1Enable) == 0 || (a_.control & kC1Flag) != 0) return;
  if (const int byte = receiver_.Wait(); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
}

}  // namespace mc6800
