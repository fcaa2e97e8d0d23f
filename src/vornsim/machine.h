// The bare machine's devices, as the command line names them (device_list.h), and the input
// they receive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "vornsim/options.h"
#include "vornsim/terminal.h"

namespace vornsim {

// The devices of a run and what they read; the input is closed and a terminal restored when
// it goes.
struct Machine {
  std::unique_ptr<FileSource> source;
  int input_fd = -1;
  bool raw = false;
  bool terminal = false;  // the input is the terminal on standard input
  std::vector<std::unique_ptr<mc6800::Device>> devices;
  bool sends = false;  // a device sends to standard output
  // What the note about a program polling where nothing is adds for the devices there.
  std::string polled_nowhere_hint;

  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // Whether a device could not write a byte to standard output.
  [[nodiscard]] bool WriteFailed() const;
};

// Opens what the devices receive, when one in the options does: --input FILE, or standard
// input (a terminal there put in raw mode). Returns an empty text, or why not. With raw_now
// false, a terminal is left as it is (machine.terminal says it is one); without
// standard_input, the devices receive nothing unless --input names a file.
std::string OpenInput(const Options& options, Machine& machine, bool raw_now = true,
                      bool standard_input = true);

// Makes the devices and maps them into options.run.devices. Returns an empty text, or what
// overlaps. The devices write to out and receive from receives when it is set, else from the
// input.
std::string BuildMachine(Options& options, Machine& machine, std::FILE* out = stdout,
                         mc6800::ByteSource* receives = nullptr);

}  // namespace vornsim
