// The run loop of vornsim's machine: one instruction at a time under the monitor's guards, with
// the services, the trace and the profile. vornsim's run and the debugging engine both drive it;
// the engine's stop checks come in through the one seam of RunUntil, a hook called before each
// instruction, which for a plain run is NoStop and costs nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "mc6800/isa.h"
#include "vornsim/profile.h"
#include "vornsim/run.h"
#include "vornsim/services.h"
#include "vornsim/trace.h"

namespace vornsim {

// Internal to each file that runs the loop, as the loop was when it lived in one file: the
// compiler then inlines the step into the loop as it did there (a quarter faster than with
// the loop's functions visible to every file).
namespace {

namespace runner_detail {

inline std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

// What the guards of vornc's machine look at in an opcode, looked up in one load.
enum class Guard : std::uint8_t {
  kNone,
  kReturn,  // rts
  kCall,    // bsr, jsr indexed, jsr extended: they push a return address
  kSwi,     // swi: on the bare machine it goes through the vector at $FFFA
};

constexpr std::array<Guard, 256> BuildGuards() {
  std::array<Guard, 256> guards{};
  guards[0x39] = Guard::kReturn;
  guards[0x8D] = guards[0xAD] = guards[0xBD] = Guard::kCall;
  guards[0x3F] = Guard::kSwi;
  return guards;
}

inline constexpr std::array<Guard, 256> kGuards = BuildGuards();

// Runs on from where the step limit stopped the program, on a copy of the machine without
// devices, and counts the reads of addresses that neither the program nor a device holds;
// the one read most, when the loop read it again and again, is what it waits on.
inline std::optional<std::uint16_t> PolledNowhere(const Image& image, const mc6800::Cpu& stopped) {
  constexpr int kSteps = 512;
  constexpr int kPolls = 16;
  auto memory = std::make_unique<Memory>(image.memory);
  mc6800::Cpu cpu = stopped;
  cpu.devices = mc6800::DeviceMap{};
  std::array<int, 8> counts{};
  std::array<std::uint16_t, 8> addresses{};
  for (int i = 0; i < kSteps; ++i) {
    const Memory& m = *memory;
    const std::uint16_t pc = cpu.pc;
    const mc6800::OpcodeInfo& info = mc6800::kOpcodeTable[m[pc]];
    const bool reads = !info.mnemonic.starts_with("st") && !info.mnemonic.starts_with("j") &&
                       !info.mnemonic.starts_with("clr");
    std::optional<std::uint16_t> address;
    const auto at = [&](int offset) { return m[static_cast<std::uint16_t>(pc + offset)]; };
    if (info.mode == mc6800::Mode::kDirect) address = at(1);
    if (info.mode == mc6800::Mode::kExtended)
      address = static_cast<std::uint16_t>(at(1) << 8 | at(2));
    if (info.mode == mc6800::Mode::kIndexed) address = static_cast<std::uint16_t>(cpu.x + at(1));
    std::uint16_t offset = 0;
    const bool device = address && stopped.devices.ForRead(*address, offset) != nullptr;
    if (reads && address && !image.written[*address] && !device) {
      std::size_t slot = 0;
      while (slot + 1 < counts.size() && counts[slot] != 0 && addresses[slot] != *address) ++slot;
      addresses[slot] = *address;
      ++counts[slot];
    }
    if (Step(cpu, *memory).outcome != mc6800::StepOutcome::kExecuted) break;
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  if (*most < kPolls) return std::nullopt;
  return addresses[static_cast<std::size_t>(most - counts.begin())];
}

}  // namespace runner_detail

// The run of one program: the machine, the counters and where it went wrong. With kProfile,
// each instruction is counted for the profile as well; with kShows, the trace (of instructions
// or of source lines) may show it. Without either, the loop does only what every run needs.
template <bool kProfile, bool kShows = true>
struct Runner {
  using Guard = runner_detail::Guard;

  Image& image;
  const RunOptions& options;
  std::FILE* out;
  std::FILE* trace;
  RunOutcome outcome;
  bool has_previous = false;
  std::uint16_t previous = 0;        // the address of the instruction that ran last
  std::int64_t basic_line = 0;       // the source line control is in, for the trace of source lines
  std::uint16_t previous_next_ = 0;  // where the instruction that ran last was followed in memory
  std::uint32_t lowest_ = mcasm::LowestWritten(image);  // the program's lowest byte
  bool waiting_ = false;                                // in wai, since the cycle waiting_since_
  bool told_devices_ = false;                           // the devices know of this wait
  std::uint64_t waiting_since_ = 0;

  void Fault(std::uint16_t address, std::string message) {
    outcome.fault_address = address;
    outcome.fault_line = image.written[address] ? image.line_of_address[address] : 0;
    outcome.fault = std::move(message);
  }

  // Tests what the monitor guards before an instruction runs; false after a fault or at the
  // warm start. The usual answer (an instruction, no guard) is a few compares kept inline; the
  // rest, with the faults' texts, is out of the run loop.
  bool MayRun(std::uint16_t pc) {
    const Guard guard = runner_detail::kGuards[image.memory[pc]];
    if (pc != options.warm_start && outcome.instructions != options.max_steps &&
        image.instruction_start[pc] &&
        (guard == Guard::kNone || (!options.builtin_services && guard != Guard::kSwi))) [[likely]] {
      return true;
    }
    return MayRunGuarded(pc);
  }

  [[gnu::noinline]] bool MayRunGuarded(std::uint16_t pc) {
    if (pc == options.warm_start) {
      outcome.ended = true;
      outcome.reached_warm_start = true;
      return false;
    }
    if (outcome.instructions == options.max_steps) {
      Fault(pc,
            "more than " + std::to_string(options.max_steps) + " instructions (see --max-steps)");
      outcome.polled_nowhere = runner_detail::PolledNowhere(image, outcome.cpu);
      return false;
    }
    if (!image.instruction_start[pc]) {
      bool inside = image.written[pc];
      std::string from =
          has_previous ? ", coming from the instruction at " + runner_detail::Hex(previous, 4) : "";
      Fault(pc, "execution reached " + runner_detail::Hex(pc, 4) + ", which holds no instruction" +
                    (inside ? " (it is data or inside an instruction)"
                            : " (it is outside the program)") +
                    from);
      return false;
    }
    Guard guard = runner_detail::kGuards[image.memory[pc]];
    if (guard == Guard::kNone) return true;
    if (!options.builtin_services) {
      if (guard == Guard::kSwi &&
          !(image.written[mc6800::vector::kSwi] && image.written[mc6800::vector::kSwi + 1])) {
        Fault(pc,
              "swi with no SWI vector at $FFFA: the services of the bare machine come from the "
              "target monitor, "
              "which vornasm --monitor assembles behind the program");
        return false;
      }
      return true;
    }
    if (guard == Guard::kSwi) return true;
    const mc6800::Cpu& cpu = outcome.cpu;
    if (guard == Guard::kReturn && cpu.sp == kStackTop) {
      Fault(pc, "rts with nothing to return to");
      return false;
    }
    // Only a stack that has come down into the program's bytes: one below them (a ROM's stack
    // in RAM under its code) is where its program put it.
    if (guard == Guard::kCall && cpu.sp < image.end + 1 && cpu.sp >= lowest_) {
      Fault(pc, "stack overflow: the stack has grown down to the program");
      return false;
    }
    return true;
  }

  // Performs the service that int asked for; false when the run is over.
  bool Service(std::uint16_t pc, std::uint8_t number) {
    switch (PerformService(number, outcome.cpu, image.memory, out)) {
      case ServiceOutcome::kContinue:
        if (options.trace) std::fflush(out);
        return true;
      case ServiceOutcome::kEnd:
        outcome.ended = true;
        return false;
      case ServiceOutcome::kUnknown:
        Fault(pc, "unknown service " + runner_detail::Hex(number, 2));
        return false;
      case ServiceOutcome::kTextWithoutEnd:
        Fault(pc, "the text at " + runner_detail::Hex(outcome.cpu.x, 4) +
                      " has no zero byte to end it by $FFFF");
        return false;
      case ServiceOutcome::kWriteFailed:
        Fault(pc, "cannot write to standard output");
        return false;
    }
    return false;
  }

  // The processor sits in the wai that ran last, with nothing to wake it now: time passes to
  // the next device clock, or the run is over (false).
  bool Waited() {
    mc6800::Cpu& cpu = outcome.cpu;
    if (mc6800::StoppedInWai(cpu)) {
      outcome.ended = true;
      outcome.stopped_in_wai = true;
      return false;
    }
    if (!told_devices_) {  // once a wait: a device may wait for its input now
      told_devices_ = true;
      mc6800::TellDevicesTheProcessorWaits(cpu);
      if ((cpu.attention & mc6800::attention::kIrqLine) != 0) return true;
    }
    const std::uint64_t next = cpu.devices.NextClock();
    if (next != mc6800::Device::kNoClock) {
      const std::uint64_t at = std::max(next, outcome.cycles);
      if (at - waiting_since_ <= options.max_wait_cycles) {
        outcome.cycles = at;
        mc6800::ClockDevices(cpu, at);
        return true;
      }
    }
    for (int i = 0; i < cpu.devices.Count(); ++i) {
      if (cpu.devices.At(i).Exhausted()) {  // it waits for input after the end
        outcome.ended = true;
        outcome.input_ended = true;
        return false;
      }
    }
    Fault(previous,
          "wai waits for an interrupt with interrupts enabled, and nothing will raise one");
    return false;
  }

  // A device asked the run to end: a fault it names (a write into ROM), or input that has ended.
  bool Halted() {
    const mc6800::DeviceMap& devices = outcome.cpu.devices;
    for (int i = 0; i < devices.Count(); ++i) {
      if (!devices.At(i).Halts()) continue;
      if (std::string fault = devices.At(i).HaltFault(); !fault.empty()) {
        Fault(previous, std::move(fault));
        return false;
      }
    }
    outcome.ended = true;
    outcome.input_ended = true;
    return false;
  }

  // Whether the trace shows the instruction at pc.
  [[nodiscard]] bool Traced(std::uint16_t pc) const {
    return kShows && options.trace && (pc >= options.trace_first && pc <= options.trace_last);
  }

  void Trace(std::uint16_t pc, const char* instruction) {
    char line[96];
    FormatTraceLine(pc, instruction, outcome.cpu, line, sizeof line);
    std::fputs(line, trace);
    if (options.labels != nullptr) TraceLabel(pc);
    const std::int64_t basic =
        options.basic != nullptr ? options.basic->Of(image.line_of_address[pc]) : 0;
    if (basic != 0)
      std::fprintf(trace, "  %s:%lld", options.basic->file.c_str(), static_cast<long long>(basic));
    std::fputc('\n', trace);
  }

  // "  name" or "  name+N": the code label at or below pc, N bytes below it.
  void TraceLabel(std::uint16_t pc) {
    auto label = options.labels->upper_bound(pc);
    if (label == options.labels->begin()) return;
    --label;
    if (label->first == pc) {
      std::fprintf(trace, "  %s", label->second.c_str());
    } else {
      std::fprintf(trace, "  %s+%u", label->second.c_str(),
                   static_cast<unsigned>(pc - label->first));
    }
  }

  // The source line of the instruction at address; 0 for the frame.
  std::int64_t BasicLineAt(std::uint32_t address) const {
    return options.basic->Of(image.line_of_address[address]);
  }

  // Whether pc is the first instruction of its source line: the instruction before it in memory
  // belongs to another line, or there is none.
  bool StartsItsLine(std::uint16_t pc, std::int64_t basic) const {
    for (std::uint32_t at = pc; at-- > image.start;) {
      if (image.instruction_start[at]) return BasicLineAt(at) != basic;
    }
    return true;
  }

  // Shows the source line that control enters at pc: coming from another line, or back to the
  // line's first instruction. A call into the library block and back stays in the line.
  void TraceBasic(std::uint16_t pc) {
    const std::int64_t basic = BasicLineAt(pc);
    if (basic == 0) return;  // the frame: the prologue or the library block
    if (basic == basic_line && !(pc != previous_next_ && StartsItsLine(pc, basic))) return;
    basic_line = basic;
    const std::string& text = options.basic->Text(basic);
    std::fprintf(trace, "%s:%lld: %s\n", options.basic->file.c_str(), static_cast<long long>(basic),
                 text.c_str());
  }

  // Counts the instruction at pc for the profile: its unit, and the call or return it makes.
  void Profile(std::uint16_t pc, std::uint8_t opcode, std::uint16_t sp_before,
               std::uint8_t cycles) {
    Profiler& profiler = *options.profiler;
    profiler.Instruction(pc, cycles, pc != previous_next_);
    const Guard kind = runner_detail::kGuards[opcode];
    if (kind == Guard::kNone) [[likely]]
      return;
    const mc6800::Cpu& cpu = outcome.cpu;
    if (kind == Guard::kCall) {
      profiler.Call(pc, cpu.pc, cpu.sp, outcome.instructions, outcome.cycles);
    } else if (kind == Guard::kReturn) {
      profiler.Return(sp_before, outcome.instructions, outcome.cycles);
    }
  }

  // In wai: takes the interrupt that ends the wait, or ends the run; false when it is over.
  bool Wake() {
    std::uint16_t pc = outcome.cpu.pc;
    mc6800::StepResult step = Step(outcome.cpu, image.memory);
    if (step.outcome == mc6800::StepOutcome::kHalted) return Halted();
    if (step.outcome != mc6800::StepOutcome::kInterrupt) return Waited();
    waiting_ = false;  // the interrupt ends the wait
    outcome.cycles += step.cycles;
    if (Traced(pc)) Trace(pc, "interrupt");
    return true;
  }

  // Runs one instruction, or takes an interrupt; false when the run is over.
  bool Next() {
    if (outcome.cycles >= outcome.cpu.devices.NextClock()) [[unlikely]]
      mc6800::ClockDevices(outcome.cpu, outcome.cycles);
    if (mc6800::Waiting(outcome.cpu)) [[unlikely]] {
      if (!waiting_) {
        waiting_since_ = outcome.cycles;
        told_devices_ = false;
      }
      waiting_ = true;
      return Wake();
    }
    std::uint16_t pc = outcome.cpu.pc;
    if (!MayRun(pc)) return false;
    if (kShows && options.trace_basic && options.basic != nullptr) [[unlikely]]
      TraceBasic(pc);
    char instruction[32] = "";
    const bool traced = Traced(pc);
    if (traced) [[unlikely]]
      Disassemble(image.memory, pc, options.builtin_services, instruction, sizeof instruction);
    [[maybe_unused]] const std::uint8_t opcode = image.memory[pc];
    [[maybe_unused]] const std::uint16_t sp_before = outcome.cpu.sp;
    mc6800::StepResult step = Step(outcome.cpu, image.memory);
    outcome.cycles += step.cycles;
    switch (step.outcome) {
      case mc6800::StepOutcome::kExecuted:
      case mc6800::StepOutcome::kService:
        break;
      case mc6800::StepOutcome::kInterrupt:
        if (Traced(pc)) Trace(pc, "interrupt");
        return true;
      case mc6800::StepOutcome::kWaiting:
        return Waited();
      case mc6800::StepOutcome::kHalted:
        return Halted();
      case mc6800::StepOutcome::kUndefinedOpcode:
        Fault(pc, "undefined opcode " + runner_detail::Hex(image.memory[pc], 2));
        return false;
    }
    ++outcome.instructions;
    if constexpr (kProfile) Profile(pc, opcode, sp_before, step.cycles);
    has_previous = true;
    previous = pc;
    if constexpr (kProfile || kShows) {
      // int is swi and its service byte.
      const int length = step.outcome == mc6800::StepOutcome::kService
                             ? 2
                             : mc6800::kOpcodeTable[image.memory[pc]].bytes;
      previous_next_ = static_cast<std::uint16_t>(pc + length);
    }
    if (traced) [[unlikely]]
      Trace(pc, instruction);
    if (step.outcome == mc6800::StepOutcome::kService) return Service(pc, step.service);
    return true;
  }

  // Runs instructions until the run is over (false) or hook.Before(*this), asked before each
  // instruction, says stop (true). The one seam through which a debugger stops the loop.
  template <typename Hook>
  bool RunUntil(Hook& hook) {
    while (!hook.Before(*this)) {
      if (!Next()) return false;
    }
    return true;
  }
};

// The hook of a plain run: it never stops the loop.
struct NoStop {
  template <typename AnyRunner>
  bool Before(AnyRunner&) {
    return false;
  }
};

}  // namespace

}  // namespace vornsim
