// Microbenchmarks of the MC6800 CPU alone, without vornsim's guards, reported in instructions
// per second ("items_per_second"): a vornc-style word loop and a multiply by shifts and adds.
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
const std::vector<std::uint8_t> kMultiply = {0x7F, 0x00, 0x42, 0x7F, 0x00, 0x43, 0xC6, 0x08, 0x78, 0x00, 0x43,
                                             0x79, 0x00, 0x42, 0x78, 0x00, 0x41, 0x24, 0x0C, 0x96, 0x43, 0x9B,
                                             0x40, 0x97, 0x43, 0x96, 0x42, 0x89, 0x00, 0x97, 0x42, 0x5A, 0x26,
                                             0xE6, 0x7E, 0x01, 0x00};

void Put(mc6800::Memory& memory, std::uint16_t at, const std::vector<std::uint8_t>& code) {
  for (std::size_t i = 0; i < code.size(); ++i) memory[at + i] = code[i];
}

// Runs the machine for the benchmark's iterations, 1000 instructions each.
void RunSteps(benchmark::State& state, mc6800::Cpu& cpu, mc6800::Memory& memory) {
  std::uint64_t cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) cycles += mc6800::Step(cpu, memory).cycles;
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
  cpu.window = acia.WindowAt(0x8004);
  RunSteps(state, cpu, *memory);
}
BENCHMARK(BM_WordLoopWithDevice);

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
