// Small MC6800 routines run over whole ranges of operands, checked against arithmetic: the flags
// that chain instructions together (C through shifts and adc, H into daa, N and V into the
// signed branches) must agree for every value, not only for the rows of the tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "cpu/cpu.h"
#include "mc6800/isa.h"

namespace {

constexpr std::uint16_t kAt = 0x0200;

// Memory with a routine at kAt, and a CPU to run it.
struct Routine {
  std::unique_ptr<mc6800::Memory> memory = std::make_unique<mc6800::Memory>();
  std::vector<std::uint8_t> code;
  mc6800::Cpu cpu;

  explicit Routine(std::vector<std::uint8_t> bytes) : code(std::move(bytes)) {}

  // Runs the routine from its start until PC leaves its end; false on an undefined opcode or
  // when it does not get there.
  bool Run() {
    for (std::size_t i = 0; i < code.size(); ++i) (*memory)[kAt + i] = code[i];
    cpu.pc = kAt;
    for (int steps = 0; steps < 10000; ++steps) {
      if (cpu.pc == kAt + code.size()) return true;
      if (mc6800::Step(cpu, *memory).outcome != mc6800::StepOutcome::kExecuted) return false;
    }
    return false;
  }
};

// The BCD byte of a number 0 to 99.
std::uint8_t Bcd(int number) { return static_cast<std::uint8_t>(number / 10 * 16 + number % 10); }

TEST(Programs, DaaGivesTheDecimalSumOfEveryPairOfBcdBytes) {
  for (int carry_in = 0; carry_in <= 1; ++carry_in) {
    for (int left = 0; left < 100; ++left) {
      for (int right = 0; right < 100; ++right) {
        // ldaa #left; adca #right; daa, after clc or sec
        Routine routine({carry_in != 0 ? std::uint8_t{0x0D} : std::uint8_t{0x0C}, 0x86, Bcd(left),
                         0x89, Bcd(right), 0x19});
        ASSERT_TRUE(routine.Run());
        int sum = left + right + carry_in;
        ASSERT_EQ(routine.cpu.a, Bcd(sum % 100)) << left << "+" << right << "+" << carry_in;
        ASSERT_EQ((routine.cpu.cc & mc6800::flag::kC) != 0, sum >= 100)
            << left << "+" << right << "+" << carry_in;
        ASSERT_EQ((routine.cpu.cc & mc6800::flag::kZ) != 0, sum % 100 == 0);
      }
    }
  }
}

// An 8 by 8 bit multiply by shifts and adds: the product at $42:$43 of $40 and $41.
const std::vector<std::uint8_t> kMultiply = {
    0x7F, 0x00, 0x42,  // clr $0042
    0x7F, 0x00, 0x43,  // clr $0043
    0xC6, 0x08,        // ldab #8
    0x78, 0x00, 0x43,  // loop: asl $0043
    0x79, 0x00, 0x42,  // rol $0042
    0x78, 0x00, 0x41,  // asl $0041: the multiplier's top bit into C
    0x24, 0x0C,        // bcc skip
    0x96, 0x43,        // ldaa $43
    0x9B, 0x40,        // adda $40
    0x97, 0x43,        // staa $43
    0x96, 0x42,        // ldaa $42
    0x89, 0x00,        // adca #0
    0x97, 0x42,        // staa $42
    0x5A,              // skip: decb
    0x26, 0xE6,        // bne loop
};

TEST(Programs, ShiftAndAddMultipliesEveryPairOfBytes) {
  Routine routine(kMultiply);
  for (int left = 0; left < 256; ++left) {
    for (int right = 0; right < 256; ++right) {
      (*routine.memory)[0x40] = static_cast<std::uint8_t>(left);
      (*routine.memory)[0x41] = static_cast<std::uint8_t>(right);
      ASSERT_TRUE(routine.Run());
      int product = (*routine.memory)[0x42] << 8 | (*routine.memory)[0x43];
      ASSERT_EQ(product, left * right) << left << "*" << right;
    }
  }
}

// A 16-bit compare as subb and sbca leave it: blt follows the signed order, bcs the unsigned
// one, for words on both sides of every edge.
TEST(Programs, SixteenBitSubtractionBranchesAsTheWordsCompare) {
  std::vector<int> words;
  for (int edge : {0x0000, 0x0080, 0x0100, 0x7F00, 0x7FFF, 0x8000, 0xFF00, 0xFFFF}) {
    for (int delta = -2; delta <= 2; ++delta) words.push_back((edge + delta) & 0xFFFF);
  }
  for (int left : words) {
    for (int right : words) {
      // clr $0050; ldaa #hi(left); ldab #lo(left); subb #lo(right); sbca #hi(right); then the
      // branch over inc $0050, so that $50 says whether it was taken.
      for (std::uint8_t branch : {std::uint8_t{0x2D}, std::uint8_t{0x25}}) {
        Routine routine({0x7F, 0x00, 0x50, 0x86, static_cast<std::uint8_t>(left >> 8), 0xC6,
                         static_cast<std::uint8_t>(left), 0xC0, static_cast<std::uint8_t>(right),
                         0x82, static_cast<std::uint8_t>(right >> 8), branch, 0x03, 0x7C, 0x00,
                         0x50});
        ASSERT_TRUE(routine.Run());
        bool taken = (*routine.memory)[0x50] == 0;
        bool less = branch == 0x2D
                        ? static_cast<std::int16_t>(left) < static_cast<std::int16_t>(right)
                        : left < right;
        ASSERT_EQ(taken, less) << std::hex << left << " with " << right
                               << (branch == 0x2D ? " blt" : " bcs");
      }
    }
  }
}

// Random bytes run as code, with interrupts raised now and then: whatever runs, bits 6 and 7
// of CC stay set, an instruction takes the cycles of its opcode, and an undefined opcode
// changes nothing. Under the sanitizers this also shows any undefined behaviour.
TEST(Programs, RandomCodeKeepsTheMachineWhole) {
  std::mt19937 random(6800);
  auto memory = std::make_unique<mc6800::Memory>();
  for (auto& byte : *memory) byte = static_cast<std::uint8_t>(random());
  mc6800::Cpu cpu;
  for (int step = 0; step < 200000; ++step) {
    if (random() % 1000 == 0) mc6800::RaiseNmi(cpu);
    mc6800::SetIrq(cpu, random() % 100 == 0);
    const mc6800::Cpu before = cpu;
    std::uint8_t opcode = (*memory)[cpu.pc];
    mc6800::StepResult result = mc6800::Step(cpu, *memory);
    ASSERT_EQ(cpu.cc & mc6800::flag::kAlwaysSet, mc6800::flag::kAlwaysSet);
    switch (result.outcome) {
      case mc6800::StepOutcome::kExecuted:
        ASSERT_EQ(result.cycles, mc6800::Decode(opcode)->cycles);
        break;
      case mc6800::StepOutcome::kInterrupt:
        ASSERT_EQ(result.cycles, mc6800::Waiting(before) ? 3 : 12);
        ASSERT_NE(cpu.cc & mc6800::flag::kI, 0);
        break;
      case mc6800::StepOutcome::kUndefinedOpcode:
        ASSERT_EQ(mc6800::Decode(opcode), nullptr);
        ASSERT_EQ(cpu.pc, before.pc);
        cpu.pc = static_cast<std::uint16_t>(cpu.pc + 1);  // step over it, as a test may
        break;
      case mc6800::StepOutcome::kWaiting:
        mc6800::RaiseNmi(cpu);
        break;
      case mc6800::StepOutcome::kHalted:
        FAIL() << "no device is mapped to ask for a halt";
      case mc6800::StepOutcome::kService:
        FAIL() << "no services asked for";
    }
  }
}

}  // namespace
