// The CPU in process: flags as the MC6800 sets them, branches, the stack and cycle counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/cpu.h"

namespace {

using mc6800::Cpu;
using mc6800::Memory;
using mc6800::Step;
using mc6800::StepOutcome;

// Flags written as "HNZVC" with "-" for a clear flag, as in "H-Z-C".
std::uint8_t Flags(const std::string& text) {
  const std::uint8_t bits[] = {mc6800::flag::kH, mc6800::flag::kN, mc6800::flag::kZ,
                               mc6800::flag::kV, mc6800::flag::kC};
  std::uint8_t cc = 0;
  for (int i = 0; i < 5; ++i) {
    if (text[i] != '-') cc |= bits[i];
  }
  return cc;
}

std::string FlagText(std::uint8_t cc) {
  std::string text = "-----";
  const char letters[] = "HNZVC";
  const std::uint8_t bits[] = {mc6800::flag::kH, mc6800::flag::kN, mc6800::flag::kZ,
                               mc6800::flag::kV, mc6800::flag::kC};
  for (int i = 0; i < 5; ++i) {
    if ((cc & bits[i]) != 0) text[i] = letters[i];
  }
  return text;
}

constexpr std::uint16_t kAt = 0x0200;  // where each case's instruction stands

// Puts code into memory at kAt and gives a CPU that starts there.
Cpu StartAt(Memory& memory, const std::vector<std::uint8_t>& code) {
  for (std::size_t i = 0; i < code.size(); ++i) memory[kAt + i] = code[i];
  Cpu cpu;
  cpu.pc = kAt;
  return cpu;
}

// One instruction with the registers and flags before it and what it must leave.
struct FlagCase {
  const char* what;
  std::vector<std::uint8_t> code;
  std::uint8_t a, b;
  std::uint16_t x;
  const char* flags_in;
  std::uint8_t want_a, want_b;
  std::uint16_t want_x;
  const char* want_flags;
};

// Immediate operands throughout; expected values worked out by hand from the manual's rules.
const FlagCase kFlagCases[] = {
    // adda: H is the carry out of bit 3; V when two operands of one sign give the other sign.
    {"adda 08+08 half carry", {0x8B, 0x08}, 0x08, 0, 0, "-----", 0x10, 0, 0, "H----"},
    {"adda 7F+01 overflow", {0x8B, 0x01}, 0x7F, 0, 0, "-----", 0x80, 0, 0, "HN-V-"},
    {"adda FF+01 carry, zero", {0x8B, 0x01}, 0xFF, 0, 0, "-----", 0x00, 0, 0, "H-Z-C"},
    {"adda 80+80 overflow, carry", {0x8B, 0x80}, 0x80, 0, 0, "-----", 0x00, 0, 0, "--ZVC"},
    {"adda ignores the carry in", {0x8B, 0x01}, 0x01, 0, 0, "HNZVC", 0x02, 0, 0, "-----"},
    // adcb adds the carry in, and sets H like adda.
    {"adcb 0F+00+1 half carry", {0xC9, 0x00}, 0, 0x0F, 0, "----C", 0, 0x10, 0, "H----"},
    {"adcb FF+00+1 carry, zero", {0xC9, 0x00}, 0, 0xFF, 0, "----C", 0, 0x00, 0, "H-Z-C"},
    {"adcb 7F+00+1 overflow", {0xC9, 0x00}, 0, 0x7F, 0, "----C", 0, 0x80, 0, "HN-V-"},
    {"adcb 40+40+0 overflow", {0xC9, 0x40}, 0, 0x40, 0, "-----", 0, 0x80, 0, "-N-V-"},
    // suba, sbcb, sbca: C is the borrow; H is left as it was.
    {"suba 00-01 borrow", {0x80, 0x01}, 0x00, 0, 0, "-----", 0xFF, 0, 0, "-N--C"},
    {"suba keeps H", {0x80, 0x01}, 0x00, 0, 0, "H----", 0xFF, 0, 0, "HN--C"},
    {"suba 80-01 overflow", {0x80, 0x01}, 0x80, 0, 0, "-----", 0x7F, 0, 0, "---V-"},
    {"suba 7F-FF overflow and borrow", {0x80, 0xFF}, 0x7F, 0, 0, "-----", 0x80, 0, 0, "-N-VC"},
    {"suba 05-05 zero", {0x80, 0x05}, 0x05, 0, 0, "----C", 0x00, 0, 0, "--Z--"},
    {"sbcb 00-00-1 borrow", {0xC2, 0x00}, 0, 0x00, 0, "----C", 0, 0xFF, 0, "-N--C"},
    {"sbcb 10-0F-1 zero", {0xC2, 0x0F}, 0, 0x10, 0, "----C", 0, 0x00, 0, "--Z--"},
    {"sbca 10-10-0 zero", {0x82, 0x10}, 0x10, 0, 0, "-----", 0x00, 0, 0, "--Z--"},
    {"sbca 80-00-1 overflow", {0x82, 0x00}, 0x80, 0, 0, "----C", 0x7F, 0, 0, "---V-"},
    // cmpa subtracts without keeping the result.
    {"cmpa equal", {0x81, 0x05}, 0x05, 0, 0, "-----", 0x05, 0, 0, "--Z--"},
    {"cmpa smaller", {0x81, 0x06}, 0x05, 0, 0, "-----", 0x05, 0, 0, "-N--C"},
    {"cmpa -5 with 5", {0x81, 0x05}, 0xFB, 0, 0, "-----", 0xFB, 0, 0, "-N---"},
    {"cmpa -128 with 1 overflows", {0x81, 0x01}, 0x80, 0, 0, "-----", 0x80, 0, 0, "---V-"},
    // Loads clear V and keep C and H.
    {"ldaa 00 zero, V cleared", {0x86, 0x00}, 0x55, 0, 0, "H--VC", 0x00, 0, 0, "H-Z-C"},
    {"ldaa 80 negative", {0x86, 0x80}, 0, 0, 0, "-----", 0x80, 0, 0, "-N---"},
    {"ldab 7F", {0xC6, 0x7F}, 0, 0, 0, "-NZV-", 0, 0x7F, 0, "-----"},
    {"ldx 8000 negative", {0xCE, 0x80, 0x00}, 0, 0, 0, "----C", 0, 0, 0x8000, "-N--C"},
    {"ldx 0000 zero", {0xCE, 0x00, 0x00}, 0, 0, 0x1234, "---V-", 0, 0, 0x0000, "--Z--"},
    // cpx on the MC6800: Z from all 16 bits, N and V from the high bytes' subtraction alone
    // (no borrow from the low bytes), C untouched.
    {"cpx equal keeps C", {0x8C, 0x12, 0x34}, 0, 0, 0x1234, "----C", 0, 0, 0x1234, "--Z-C"},
    {"cpx equal keeps no C", {0x8C, 0x12, 0x34}, 0, 0, 0x1234, "-N-V-", 0, 0, 0x1234, "--Z--"},
    {"cpx 8000 with 0001: N from 80-00, no V",
     {0x8C, 0x00, 0x01},
     0,
     0,
     0x8000,
     "-----",
     0,
     0,
     0x8000,
     "-N---"},
    {"cpx 0000 with 0001: high bytes equal",
     {0x8C, 0x00, 0x01},
     0,
     0,
     0x0000,
     "-----",
     0,
     0,
     0x0000,
     "-----"},
    {"cpx 8000 with 7FFF: 80-7F overflows",
     {0x8C, 0x7F, 0xFF},
     0,
     0,
     0x8000,
     "-----",
     0,
     0,
     0x8000,
     "---V-"},
    {"cpx 0100 with 0200: negative",
     {0x8C, 0x02, 0x00},
     0,
     0,
     0x0100,
     "-----",
     0,
     0,
     0x0100,
     "-N---"},
    {"cpx FFFF with 0000: negative",
     {0x8C, 0x00, 0x00},
     0,
     0,
     0xFFFF,
     "----C",
     0,
     0,
     0xFFFF,
     "-N--C"},
    {"cpx 0005 with 0000", {0x8C, 0x00, 0x00}, 0, 0, 0x0005, "-N-V-", 0, 0, 0x0005, "-----"},
};

TEST(CpuTest, FlagsFollowTheMc6800) {
  for (const FlagCase& c : kFlagCases) {
    SCOPED_TRACE(c.what);
    Memory memory{};
    Cpu cpu = StartAt(memory, c.code);
    cpu.a = c.a;
    cpu.b = c.b;
    cpu.x = c.x;
    cpu.cc =
        static_cast<std::uint8_t>(mc6800::flag::kAlwaysSet | mc6800::flag::kI | Flags(c.flags_in));
    mc6800::StepResult result = Step(cpu, memory);
    EXPECT_EQ(result.outcome, StepOutcome::kExecuted);
    EXPECT_EQ(cpu.a, c.want_a);
    EXPECT_EQ(cpu.b, c.want_b);
    EXPECT_EQ(cpu.x, c.want_x);
    EXPECT_EQ(FlagText(cpu.cc), c.want_flags);
    EXPECT_EQ(cpu.cc & 0xD0, 0xD0) << "bits 6 and 7 and the interrupt mask stay set";
    EXPECT_EQ(cpu.pc, kAt + c.code.size());
  }
}

// One instruction, its length and cycles, in every mode that compiled programs use.
struct CycleCase {
  const char* what;
  std::vector<std::uint8_t> code;
  int cycles;
  int length;  // how far PC moves; 0 for the jumps, whose target is tested elsewhere
};

const CycleCase kCycleCases[] = {
    {"ldx #", {0xCE, 0, 1}, 3, 3},
    {"ldx dir", {0xDE, 0x80}, 4, 2},
    {"ldx ext", {0xFE, 0x12, 0x34}, 5, 3},
    {"stx dir", {0xDF, 0x80}, 5, 2},
    {"stx ext", {0xFF, 0x12, 0x34}, 6, 3},
    {"cpx #", {0x8C, 0, 0}, 3, 3},
    {"cpx dir", {0x9C, 0x80}, 4, 2},
    {"cpx ext", {0xBC, 0x12, 0x34}, 5, 3},
    {"ldaa #", {0x86, 1}, 2, 2},
    {"ldaa dir", {0x96, 0x80}, 3, 2},
    {"ldaa ext", {0xB6, 0x12, 0x34}, 4, 3},
    {"staa dir", {0x97, 0x80}, 4, 2},
    {"staa ext", {0xB7, 0x12, 0x34}, 5, 3},
    {"ldab dir", {0xD6, 0x80}, 3, 2},
    {"stab dir", {0xD7, 0x80}, 4, 2},
    {"stab ext", {0xF7, 0x12, 0x34}, 5, 3},
    {"cmpa dir", {0x91, 0x80}, 3, 2},
    {"adda dir", {0x9B, 0x83}, 3, 2},
    {"adcb dir", {0xD9, 0x82}, 3, 2},
    {"suba dir", {0x90, 0x83}, 3, 2},
    {"sbcb dir", {0xD2, 0x82}, 3, 2},
    {"sbca dir", {0x92, 0x82}, 3, 2},
    {"adda ext", {0xBB, 0x12, 0x34}, 4, 3},
    {"sbca ext", {0xB2, 0x12, 0x34}, 4, 3},
    {"bne not taken", {0x26, 0x10}, 4, 2},
    {"beq taken", {0x27, 0x10}, 4, 0},
    {"bra", {0x20, 0x10}, 4, 0},
    {"jmp ext", {0x7E, 0x12, 0x34}, 3, 0},
    {"jsr ext", {0xBD, 0x12, 0x34}, 9, 0},
};

TEST(CpuTest, CyclesAndLengths) {
  for (const CycleCase& c : kCycleCases) {
    SCOPED_TRACE(c.what);
    Memory memory{};
    Cpu cpu = StartAt(memory, c.code);
    cpu.cc = static_cast<std::uint8_t>(cpu.cc | mc6800::flag::kZ);
    mc6800::StepResult result = Step(cpu, memory);
    EXPECT_EQ(result.cycles, c.cycles);
    if (c.length > 0) {
      EXPECT_EQ(cpu.pc, kAt + c.length);
    }
  }
  Memory memory{};
  Cpu cpu = StartAt(memory, {0x39});  // rts, with a return address on the stack
  cpu.sp = 0x1000 - 2;
  EXPECT_EQ(Step(cpu, memory).cycles, 5);
}

// Each conditional branch with flags that take it and flags that do not.
struct BranchCase {
  const char* what;
  std::uint8_t opcode;
  const char* flags;
  bool taken;
};

const BranchCase kBranchCases[] = {
    {"bne Z clear", 0x26, "-----", true},   {"bne Z set", 0x26, "--Z--", false},
    {"beq Z set", 0x27, "--Z--", true},     {"beq Z clear", 0x27, "-N-VC", false},
    {"bge N=V=0", 0x2C, "-----", true},     {"bge N=V=1", 0x2C, "-N-V-", true},
    {"bge N only", 0x2C, "-N---", false},   {"bge V only", 0x2C, "---V-", false},
    {"bge ignores C", 0x2C, "----C", true}, {"ble Z", 0x2F, "--Z--", true},
    {"ble N only", 0x2F, "-N---", true},    {"ble V only", 0x2F, "---V-", true},
    {"ble none", 0x2F, "----C", false},     {"ble N=V=1", 0x2F, "-N-V-", false},
    {"bra always", 0x20, "-----", true},
};

TEST(CpuTest, BranchesTestTheirFlags) {
  for (const BranchCase& c : kBranchCases) {
    SCOPED_TRACE(c.what);
    Memory memory{};
    Cpu cpu = StartAt(memory, {c.opcode, 0xFC});  // back 4 from the next instruction
    cpu.cc = static_cast<std::uint8_t>(mc6800::flag::kAlwaysSet | Flags(c.flags));
    Step(cpu, memory);
    EXPECT_EQ(cpu.pc, c.taken ? kAt + 2 - 4 : kAt + 2);
    EXPECT_EQ(FlagText(cpu.cc), c.flags) << "a branch changes no flag";
  }
}

TEST(CpuTest, JsrAndRtsUseTheStackHighByteBelow) {
  Memory memory{};
  const std::vector<std::uint8_t> code = {0xBD, 0x03, 0x00};  // jsr $0300
  memory[0x0300] = 0x39;                                      // rts
  Cpu cpu = StartAt(memory, code);
  Step(cpu, memory);
  EXPECT_EQ(cpu.pc, 0x0300);
  EXPECT_EQ(cpu.sp, 0xFFFD);
  EXPECT_EQ(memory[0xFFFF], 0x03) << "the low byte of the return address is pushed first";
  EXPECT_EQ(memory[0xFFFE], 0x02);
  Step(cpu, memory);
  EXPECT_EQ(cpu.pc, kAt + 3);
  EXPECT_EQ(cpu.sp, 0xFFFF);
}

TEST(CpuTest, StoresAndDirectLoadsUseMemoryHighByteFirst) {
  Memory memory{};
  const std::vector<std::uint8_t> code = {
      0xCE, 0xBE, 0xEF,  // ldx #$BEEF
      0xDF, 0x80,        // stx $80
      0x96, 0x81,        // ldaa $81
      0xF6, 0x00, 0x80,  // ldab $0080
      0xB7, 0x12, 0x34,  // staa $1234
      0xFE, 0x12, 0x34,  // ldx $1234
  };
  memory[0x1235] = 0x77;
  Cpu cpu = StartAt(memory, code);
  for (int i = 0; i < 6; ++i) Step(cpu, memory);
  EXPECT_EQ(memory[0x80], 0xBE);
  EXPECT_EQ(memory[0x81], 0xEF);
  EXPECT_EQ(cpu.a, 0xEF);
  EXPECT_EQ(cpu.b, 0xBE);
  EXPECT_EQ(memory[0x1234], 0xEF);
  EXPECT_EQ(cpu.x, 0xEF77);
}

TEST(CpuTest, IntHandsTheServiceToTheMonitorAndUnknownOpcodesStop) {
  Memory memory{};
  Cpu cpu = StartAt(memory, {0x3F, 0x24, 0x00});  // int $24, then no MC6800 instruction
  cpu.swi_services = true;
  mc6800::StepResult service = Step(cpu, memory);
  EXPECT_EQ(service.outcome, StepOutcome::kService);
  EXPECT_EQ(service.service, 0x24);
  EXPECT_EQ(cpu.pc, kAt + 2);
  Cpu before = cpu;
  EXPECT_EQ(Step(cpu, memory).outcome, StepOutcome::kUndefinedOpcode);
  EXPECT_EQ(cpu.pc, before.pc);
}

// The three library routines of every compiled program, run on the scratch cells.
TEST(CpuTest, LibraryRoutinesWrapAtSixteenBits) {
  // lib_sum, lib_chast, lib_cmpw as vornc writes them, each ending in rts.
  const std::vector<std::uint8_t> sum = {0x96, 0x81, 0xD6, 0x80, 0x9B, 0x83, 0xD9,
                                         0x82, 0x97, 0x81, 0xD7, 0x80, 0xDE, 0x80};
  const std::vector<std::uint8_t> chast = {0x96, 0x81, 0xD6, 0x80, 0x90, 0x83, 0xD2,
                                           0x82, 0x97, 0x81, 0xD7, 0x80, 0xDE, 0x80};
  const std::vector<std::uint8_t> cmpw = {0x96, 0x81, 0x90, 0x83, 0x97, 0x81, 0x96,
                                          0x80, 0x92, 0x82, 0x97, 0x80, 0xDE, 0x80};
  struct Case {
    const std::vector<std::uint8_t>* code;
    std::uint16_t first, second, result;
  };
  const Case cases[] = {
      {&sum, 0x00FF, 0x0001, 0x0100},   {&sum, 0x7FFF, 0x0001, 0x8000},
      {&sum, 0xFFFF, 0x0002, 0x0001},   {&chast, 0x0100, 0x0001, 0x00FF},
      {&chast, 0x0000, 0x0001, 0xFFFF}, {&chast, 0x8000, 0x0001, 0x7FFF},
      {&cmpw, 0x0005, 0x0005, 0x0000},  {&cmpw, 0x0003, 0x0007, 0xFFFC},
      {&cmpw, 0x7530, 0x8AD0, 0xEA60},
  };
  for (const Case& c : cases) {
    Memory memory{};
    Cpu cpu = StartAt(memory, *c.code);
    memory[0x80] = static_cast<std::uint8_t>(c.first >> 8);
    memory[0x81] = static_cast<std::uint8_t>(c.first);
    memory[0x82] = static_cast<std::uint8_t>(c.second >> 8);
    memory[0x83] = static_cast<std::uint8_t>(c.second);
    cpu.b = 0x5A;
    for (std::size_t i = 0; i < c.code->size() / 2; ++i) Step(cpu, memory);
    SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second));
    EXPECT_EQ(cpu.x, c.result);
    EXPECT_EQ(memory[0x80] << 8 | memory[0x81], c.result);
    EXPECT_EQ(memory[0x82] << 8 | memory[0x83], c.second) << "the second operand is never changed";
    if (c.code == &cmpw) {
      EXPECT_EQ(cpu.b, 0x5A) << "lib_cmpw leaves B alone";
    }
  }
}

}  // namespace
