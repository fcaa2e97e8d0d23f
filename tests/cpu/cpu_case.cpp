/*
 * Runs one table row through the emulator and compares the machine it leaves with the row. CcOf
 * turns the row's flag text into a register before the step, and FlagsOf turns the register back
 * so that a mismatch prints as letters. Memory is checked against a copy patched with the row's
 * expected cells.
 */
#include "cpu_case.h"

#include <gtest/gtest.h>

#include <memory>

namespace cpu_test {

namespace {

constexpr char kLetters[] = "HINZVC";
constexpr std::uint8_t kBits[] = {mc6800::flag::kH, mc6800::flag::kI, mc6800::flag::kN,
                                  mc6800::flag::kZ, mc6800::flag::kV, mc6800::flag::kC};

}  // namespace

std::uint8_t CcOf(const char* flags) {
  std::uint8_t cc = mc6800::flag::kAlwaysSet;
  for (int i = 0; i < 6; ++i) {
    if (flags[i] != '-') cc = static_cast<std::uint8_t>(cc | kBits[i]);
  }
  return cc;
}

std::string FlagsOf(std::uint8_t cc) {
  std::string text = "------";
  for (int i = 0; i < 6; ++i) {
    if ((cc & kBits[i]) != 0) text[static_cast<std::size_t>(i)] = kLetters[i];
  }
  return text;
}

void Check(const Case& row) {
  SCOPED_TRACE(row.what);
  auto memory = std::make_unique<mc6800::Memory>();
  for (std::size_t i = 0; i < row.code.size(); ++i) (*memory)[kAt + i] = row.code[i];
  for (const Cell& cell : row.memory_before) (*memory)[cell.address] = cell.value;
  // Copied after memory_before and before the step, so a write the row does not list shows as a
  // difference.
  auto expected = std::make_unique<mc6800::Memory>(*memory);
  for (const Cell& cell : row.memory_after) (*expected)[cell.address] = cell.value;

  mc6800::Cpu cpu;
  cpu.pc = kAt;
  cpu.a = row.before.a;
  cpu.b = row.before.b;
  cpu.x = row.before.x;
  cpu.sp = row.before.sp;
  cpu.cc = CcOf(row.before.flags);
  mc6800::StepResult result = mc6800::Step(cpu, *memory);

  EXPECT_EQ(result.outcome, mc6800::StepOutcome::kExecuted);
  EXPECT_EQ(result.cycles, row.cycles);
  EXPECT_EQ(cpu.a, row.after.a);
  EXPECT_EQ(cpu.b, row.after.b);
  EXPECT_EQ(cpu.x, row.after.x);
  EXPECT_EQ(cpu.sp, row.after.sp);
  EXPECT_EQ(FlagsOf(cpu.cc), row.after.flags);
  // FlagsOf drops these bits, so the comparison above cannot see them.
  EXPECT_EQ(cpu.cc & mc6800::flag::kAlwaysSet, mc6800::flag::kAlwaysSet);
  EXPECT_EQ(cpu.pc, row.pc < 0 ? kAt + row.code.size() : static_cast<std::size_t>(row.pc));
  for (std::size_t address = 0; address < memory->size(); ++address) {
    if ((*memory)[address] != (*expected)[address]) {
      ADD_FAILURE() << "memory at " << address << " holds " << int{(*memory)[address]} << ", not "
                    << int{(*expected)[address]};
    }
  }
}

}  // namespace cpu_test
