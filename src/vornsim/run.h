// Runs an assembled program on the simulated machine until it ends or faults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "asm/image.h"
#include "vornsim/cpu.h"

namespace vornsim {

using mcasm::Image;

struct RunOptions {
  bool trace = false;                   // one line per instruction to the trace stream
  std::uint64_t max_steps = 100000000;  // more instructions than this are a fault
};

struct RunOutcome {
  bool ended = false;  // the program ended through service $38; otherwise it faulted
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
  Cpu cpu;
  // For a fault: what happened, at which address, and the line of the program it concerns
  // (0 when no line of the program is there).
  std::string fault;
  std::uint16_t fault_address = 0;
  int fault_line = 0;
};

// Runs image from its start with a fresh CPU: the services write to out, the trace to trace.
// The image's memory changes as the program runs.
RunOutcome Run(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace);

}  // namespace vornsim
