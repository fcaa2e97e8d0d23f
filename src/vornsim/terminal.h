// The input of the simulated machine's terminal: bytes from a file descriptor (standard input
// or --input FILE), and a terminal put in raw mode for as long as the run lasts.
#pragma once

#include "cpu/receiver.h"

namespace vornsim {

// Reads one byte at a time from fd, so that nothing is read before the program asks for it.
class FileSource final : public mc6800::ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  int Next(bool wait) override;

 private:
  int fd_;
};

// Puts the terminal on fd into raw mode (no line editing, no echo, CR kept as CR, output
// unchanged; ^C still interrupts) until RestoreTerminal, the program's exit, or a signal that
// ends it. Does nothing when fd is no terminal. Returns whether the mode was changed.
bool EnterRawMode(int fd);

// Restores the mode EnterRawMode changed; harmless when it changed none.
void RestoreTerminal();

}  // namespace vornsim
