// The receiving side of a device that takes bytes from outside (an ACIA's receiver, a PIA's
// keyboard port): when the next byte arrives, and when the program has waited for one that
// will not come.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mc6800 {

// Where received bytes come from: a file, a pipe, a terminal, a text in a test.
class ByteSource {
 public:
  static constexpr int kNone = -1;  // no byte yet (only when not waiting)
  static constexpr int kEnd = -2;   // the input has ended
  virtual ~ByteSource() = default;
  // The next byte (0 to 255), kNone when none is there now and wait is false, or kEnd. With
  // wait, it waits for a byte or the end.
  virtual int Next(bool wait) = 0;
};

// The bytes of a text, then the end.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int Next(bool /*wait*/) override {
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : kEnd;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// The pace of the bytes: one arrives when the device's register is free and at least one
// character time has passed since the program took the one before, as a terminal that sends
// when the line is clear. So no byte is ever lost, and a polling program sees the register
// full, then empty. A program that keeps finding the register empty (kPatience looks in a
// row, with no byte taken or sent between) is waiting: it gets the next byte at once (from a
// terminal or a pipe, when it comes); after the end of the input, its run ends, unless the
// receiver holds (the program then polls on).
class Receiver {
 public:
  // One character at 9600 baud (ten bits) on the MC6800's 1 MHz clock, in cycles.
  static constexpr std::uint64_t kCharacterCycles = 1042;
  static constexpr int kPatience = 64;

  Receiver() = default;
  Receiver(ByteSource* source, bool hold) : source_(source), hold_(hold) {}

  // The device's clock, with whether its register is free: the byte that arrives now, or -1.
  // next is the cycle of the next clock it needs.
  int Clock(bool free, std::uint64_t now, std::uint64_t& next);
  // The program took the byte from the register.
  void Taken() {
    looks_ = 0;
    gap_ = true;
  }
  // The program sent something: it is not waiting.
  void Busy() { looks_ = 0; }
  // The program found the register empty: the byte that arrives for a waiting program, or -1.
  // Inline up to the last look of its patience, since a polling loop asks it at every turn.
  int Looked() {
    if (looks_ + 1 < kPatience) {
      ++looks_;
      return -1;
    }
    return LookedLong();
  }
  // The program waits for the next byte and does nothing else: it, or -1 at the end.
  int Wait() {
    gap_ = false;
    return Fetch(true);
  }

  // Whether the run should end: the input has ended and the program waits for more.
  [[nodiscard]] bool Ended() const { return ended_ && !hold_ && looks_ >= kPatience; }
  // Whether no byte will ever come again: there is no input, or it has ended.
  [[nodiscard]] bool Exhausted() const { return source_ == nullptr || ended_; }
  // Whether the input has ended (there was one) and the receiver does not hold: a program
  // waiting for it waits for good.
  [[nodiscard]] bool InputEnded() const { return ended_ && !hold_; }

 private:
  int Fetch(bool wait);
  int LookedLong();

  ByteSource* source_ = nullptr;
  bool hold_ = false;
  bool ended_ = false;
  bool gap_ = false;  // a byte was taken and its character time has not passed
  int looks_ = 0;
};

}  // namespace mc6800
