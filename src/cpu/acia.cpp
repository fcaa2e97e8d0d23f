/*
 * Passes data-register bytes to the stream; one failure stays recorded while later bytes are still
 * tried.
 */
#include "cpu/acia.h"

namespace mc6800 {

std::uint8_t Acia6850::Read(std::uint16_t offset) { return offset == kStatusOffset ? kTransmitEmpty : 0; }

void Acia6850::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset != kDataOffset) return;
  if (std::fputc(value, out_) == EOF) write_failed_ = true;
}

}  // namespace mc6800
