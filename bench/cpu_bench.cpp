// Microbenchmarks of the MC6800 CPU alone, without vornsim's guards, reported in instructions
// per second ("items_per_second"): a vornc-style word loop, a multiply by shifts and adds, and
// a terminal's echo loop polling an ACIA with input attached.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cpu/acia.h"
#include "cpu/cpu.h"

namespace {

constexpr std::uint16_t kAt = 0x0100;

// A loop of the instructions compiled word arithmetic uses: ldx, stx, a lib_sum-like
// subroutine through jsr and rts, cpx and a branch back, for ever.
const std::vector<std::uint8_t> kWordLoop = {
    0xDE, 0x40,        // loop: ldx $40
    0xDF, 0x80,        // stx $80
    0xCE, 0x00, 0x01,  // ldx #1
    0xDF, 0x82,        // stx $82
    0xBD, 0x01, 0x20,  // jsr sum
    0xDF, 0x40,        // stx $40
    0x8C, 0x00, 0x00,  // cpx #0
    0x20, 0xED,        // bra loop
};

// sum: the 16-bit sum of $80:$81 and $82:$83 into X, as the compiled library does it.
const std::vector<std::uint8_t> kSum = {0x96, 0x81, 0xD6, 0x80, 0x9B, 0x83, 0xD9, 0x82,
                                        0x97, 0x81, 0xD7, 0x80, 0xDE, 0x80, 0x39};

// The multiply of the CPU tests, run over and over from its start.
const std::vector<std::uint8_t> kMultiply = {
    0x7F, 0x00, 0x42, 0x7F, 0x00, 0x43, 0xC6, 0x08, 0x78, 0x00, 0x43, 0x79, 0x00,
    0x42, 0x78, 0x00, 0x41, 0x24, 0x0C, 0x96, 0x43, 0x9B, 0x40, 0x97, 0x43, 0x96,
    0x42, 0x89, 0x00, 0x97, 0x42, 0x5A, 0x26, 0xE6, 0x7E, 0x01, 0x00};

void Put(mc6800::Memory& memory, std::uint16_t at, const std::vector<std::uint8_t>& code) {
  for (std::size_t i = 0; i < code.size(); ++i) memory[at + i] = code[i];
}

// Runs the machine for the benchmark's iterations, 1000 instructions each, with the devices'
// clocks as vornsim's run loop calls them.
void RunSteps(benchmark::State& state, mc6800::Cpu& cpu, mc6800::Memory& memory) {
  std::uint64_t cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      if (cycles >= cpu.devices.NextClock()) [[unlikely]]
        mc6800::ClockDevices(cpu, cycles);
      cycles += mc6800::Step(cpu, memory).cycles;
    }
  }
  benchmark::DoNotOptimize(cycles);
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_WordLoop(benchmark::State& state) {
  auto memory = std::make_unique<mc6800::Memory>();
  Put(*memory, kAt, kWordLoop);
  Put(*memory, 0x0120, kSum);
  mc6800::Cpu cpu;
  RunSteps(state, cpu, *memory);
}
BENCHMARK(BM_WordLoop);

// The same loop with an ACIA mapped, which it never touches: the cost of the window's compare.
void BM_WordLoopWithDevice(benchmark::State& state) {
  auto memory = std::make_unique<mc6800::Memory>();
  Put(*memory, kAt, kWordLoop);
  Put(*memory, 0x0120, kSum);
  mc6800::Acia6850 acia(stdout);
  mc6800::Cpu cpu;
  acia.MapAt(cpu.devices, 0x8004);
  RunSteps(state, cpu, *memory);
}
BENCHMARK(BM_WordLoopWithDevice);

// Input without end: the same few bytes over and over.
class EndlessSource final : public mc6800::ByteSource {
 public:
  int Next(bool /*wait*/) override { return "echo this\r"[at_++ % 10]; }

 private:
  unsigned at_ = 0;
};

// A terminal program's main loop: it polls the ACIA's status until a byte is received, reads
// it, waits until the transmitter is empty and echoes it; the input comes as fast as the
// receiver's pace lets it.
const std::vector<std::uint8_t> kEchoLoop = {
    0xB6, 0x80, 0x04,  // poll: ldaa $8004
    0x85, 0x01,        // bita #1 (RDRF)
    0x27, 0xF9,        // beq poll
    0xF6, 0x80, 0x05,  // ldab $8005
    0xB6, 0x80, 0x04,  // send: ldaa $8004
    0x85, 0x02,        // bita #2 (TDRE)
    0x27, 0xF9,        // beq send
    0xF7, 0x80, 0x05,  // stab $8005
    0x20, 0xEA,        // bra poll
};

void BM_EchoWithInput(benchmark::State& state) {
  auto memory = std::make_unique<mc6800::Memory>();
  Put(*memory, kAt, kEchoLoop);
  std::FILE* sink = std::fopen("/dev/null", "w");
  EndlessSource source;
  mc6800::Acia6850 acia(sink, mc6800::Receiver(&source, false));
  mc6800::Cpu cpu;
  acia.MapAt(cpu.devices, 0x8004);
  RunSteps(state, cpu, *memory);
  std::fclose(sink);
}
BENCHMARK(BM_EchoWithInput);

void BM_Multiply(benchmark::State& state) {
  auto memory = std::make_unique<mc6800::Memory>();
  Put(*memory, kAt, kMultiply);
  (*memory)[0x40] = 0xB7;
  (*memory)[0x41] = 0x5D;
  mc6800::Cpu cpu;
  RunSteps(state, cpu, *memory);
}
BENCHMARK(BM_Multiply);

}  // namespace

BENCHMARK_MAIN();
