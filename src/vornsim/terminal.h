// The input of the simulated machine's terminal: bytes from a file descriptor (standard input
// or --input FILE), and a terminal put in raw mode for as long as the run lasts.
#pragma once

#include <cstddef>

#include "cpu/receiver.h"

namespace vornsim {

// The bytes of fd, a block at a time: from a plain file as much as the block holds; from a
// terminal or a pipe what has arrived when the program asks, so that it never waits for more.
class FileSource final : public mc6800::ByteSource {
 public:
  explicit FileSource(int fd);
  int Next(bool wait) override;

 private:
  int fd_;
  bool plain_file_ = false;
  unsigned char block_[4096];
  std::size_t at_ = 0;
  std::size_t held_ = 0;
};

// Puts the terminal on fd into raw mode (no line editing, no echo, CR kept as CR, output
// unchanged; ^C still interrupts) until RestoreTerminal, the program's exit, or a signal that
// ends it; while ^Z has stopped the program, the terminal is as it was. Does nothing when fd
// is no terminal. Returns whether the mode was changed.
bool EnterRawMode(int fd);

// Restores the mode EnterRawMode changed; harmless when it changed none.
void RestoreTerminal();

}  // namespace vornsim
