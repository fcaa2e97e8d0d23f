#include "cpu/serial_line.h"

namespace mc6800 {

namespace {

constexpr int kFrameBits = 10;  // start, eight data bits, stop

}  // namespace

bool SerialLine::SentLevelAt(std::uint64_t t) const {
  bool level = false;  // the start bit's, the first change recorded
  for (const Change& change : changes_) {
    if (change.at > t) break;
    level = change.level;
  }
  return level;
}

void SerialLine::DecodeUpTo(std::uint64_t now) {
  while (sending_ && now >= send_start_ + kFrameBits * bit_cycles_) {
    // Each data bit is sampled in its middle.
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const std::uint64_t middle =
          send_start_ + static_cast<std::uint64_t>(2 * bit + 3) * bit_cycles_ / 2;
      if (SentLevelAt(middle)) byte |= 1u << bit;
    }
    if (std::fputc(static_cast<int>(byte), out_) == EOF) write_failed_ = true;
    receiver_.Busy();
    // The next frame starts at the first fall to 0 after the middle of the stop bit.
    const std::uint64_t stop_middle = send_start_ + (2 * kFrameBits - 1) * bit_cycles_ / 2;
    std::vector<Change> later;
    for (const Change& change : changes_) {
      if (change.at > stop_middle) later.push_back(change);
    }
    sending_ = false;
    changes_.clear();
    for (const Change& change : later) {
      if (!sending_ && change.level) continue;
      if (!sending_) {
        sending_ = true;
        send_start_ = change.at;
      }
      changes_.push_back(change);
    }
  }
}

void SerialLine::Send(bool level, std::uint64_t now) {
  DecodeUpTo(now);
  if (level == sent_level_) return;
  sent_level_ = level;
  if (!sending_) {
    if (level) return;  // back to idle
    sending_ = true;
    send_start_ = now;
  }
  changes_.push_back({now, level});
}

bool SerialLine::Sample(std::uint64_t now) {
  if (receiving_) {
    const std::uint64_t bit = (now - receive_start_) / bit_cycles_;
    if (bit == 0) return false;
    if (bit <= 8) return ((receive_byte_ >> (bit - 1)) & 1u) != 0;
    if (bit < kFrameBits) return true;
    receiving_ = false;
    receiver_.Taken();
  }
  // The idle line: the program looks for a start bit.
  if (const int byte = receiver_.Looked(); byte >= 0) {
    receiving_ = true;
    receive_start_ = now;
    receive_byte_ = static_cast<std::uint8_t>(byte);
    return false;
  }
  return true;
}

void SerialLine::Finish(std::uint64_t now) {
  const std::uint64_t frame_end = send_start_ + kFrameBits * bit_cycles_;
  if (sending_ && sent_level_) DecodeUpTo(now > frame_end ? now : frame_end);
}

std::uint64_t SerialLine::Clock(std::uint64_t now) {
  DecodeUpTo(now);
  return sending_ ? send_start_ + kFrameBits * bit_cycles_ : now + kFrameBits * bit_cycles_;
}

}  // namespace mc6800
