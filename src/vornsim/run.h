// Runs an assembled program on the simulated machine until it ends or faults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "asm/image.h"
#include "cpu/cpu.h"

namespace vornsim {

using mcasm::Image;

class Profiler;

// No address: the value of RunOptions::warm_start when no warm start is set.
constexpr std::uint32_t kNoWarmStart = 0x10000;

// The source lines of a program that vornsim compiled from VORN BASIC, so that the trace and
// the faults speak of them.
struct BasicLines {
  std::string file;  // the source's name
  std::vector<std::int64_t>
      of_assembly_line;            // the source line of assembly line i + 1; 0 for the frame
  std::vector<std::string> texts;  // source line i + 1, as vornc read it

  // The source line that wrote an assembly line (counted from 1); 0 for none.
  [[nodiscard]] std::int64_t Of(int assembly_line) const {
    const auto index = static_cast<std::size_t>(assembly_line - 1);
    return assembly_line >= 1 && index < of_assembly_line.size() ? of_assembly_line[index] : 0;
  }
  // The text of a source line, counted from 1.
  [[nodiscard]] const std::string& Text(std::int64_t line) const {
    return texts[static_cast<std::size_t>(line - 1)];
  }
};

struct RunOptions {
  bool trace = false;                   // one line per instruction to the trace stream
  std::uint64_t max_steps = 100000000;  // more instructions than this are a fault
  // vornc's machine: swi and the byte after it call a built-in service, and the stack, which
  // runs down from $FFFF, is guarded (an rts with nothing to return to, a call that would push
  // into the program). Off, the bare processor: swi goes through the vector at $FFFA and the
  // program keeps its stack where it likes.
  bool builtin_services = true;
  // Code labels by address, for the trace: each line then ends with the label at or below its
  // instruction ("  putc", "  putc+3"); none when null.
  const std::map<std::uint16_t, std::string>* labels = nullptr;
  // --trace shows only the instructions at trace_first to trace_last.
  std::uint16_t trace_first = 0;
  std::uint16_t trace_last = 0xFFFF;
  // How long a program may wait in wai with interrupts enabled, in cycles, for a device to
  // raise one; more is a fault.
  std::uint64_t max_wait_cycles = 1000000000;
  // The run ends, as a program's end, when execution reaches this address (a ROM monitor's
  // warm start, where the target monitor returns); kNoWarmStart for none.
  std::uint32_t warm_start = kNoWarmStart;
  // For a program compiled from VORN BASIC: its lines, which each trace line then names.
  const BasicLines* basic = nullptr;
  // One line to the trace stream for each source line that control enters, with its text.
  bool trace_basic = false;
  // Counts each instruction, and the calls and returns, for --profile; none when null.
  Profiler* profiler = nullptr;
  // The memory-mapped devices: ACIAs, PIAs, ROM; none for vornc's machine. Last, away from
  // what the run reads at each instruction.
  mc6800::DeviceMap devices;
};

struct RunOutcome {
  // The program ended: through service $38, by stopping in wai with interrupts masked
  // (stopped_in_wai), by reaching the warm start (reached_warm_start), or by waiting for input
  // after its end (input_ended). Otherwise it faulted.
  bool ended = false;
  bool input_ended = false;
  bool stopped_in_wai = false;
  bool reached_warm_start = false;
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
  mc6800::Cpu cpu;
  // For a fault: what happened, at which address, and the line of the program it concerns
  // (0 when no line of the program is there).
  std::string fault;
  std::uint16_t fault_address = 0;
  int fault_line = 0;
  // The instruction that ran last, if any.
  bool has_previous = false;
  std::uint16_t previous = 0;
  // For a run stopped at the step limit that kept reading an address where neither the program
  // nor a device is (such as a monitor polling an ACIA that sits elsewhere): that address.
  std::optional<std::uint16_t> polled_nowhere;
};

// Runs image from its start with a fresh CPU: the services write to out, the trace to trace.
// The image's memory changes as the program runs.
RunOutcome Run(Image& image, const RunOptions& options, std::FILE* out, std::FILE* trace);

}  // namespace vornsim
