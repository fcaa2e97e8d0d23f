// The processor's interrupts (IRQ, NMI, the wait of wai), the built-in services hook for swi,
// undefined opcodes, and the device window with the MC6850 ACIA.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cpu/acia.h"
#include "cpu/cpu.h"
#include "cpu_case.h"

namespace cpu_test {
namespace {

using mc6800::Cpu;
using mc6800::Memory;
using mc6800::Step;
using mc6800::StepOutcome;

// A machine with code at kAt, the handlers' vectors set, and a stack at $01FF.
struct Machine {
  // Cells that no test fills hold $00, which is an undefined opcode here, so a step beyond the
  // given code does not execute anything.
  std::unique_ptr<Memory> memory = std::make_unique<Memory>();
  Cpu cpu;

  explicit Machine(const std::vector<std::uint8_t>& code, const char* flags = "------") {
    for (std::size_t i = 0; i < code.size(); ++i) (*memory)[kAt + i] = code[i];
    // Each vector has a target of its own, so PC alone shows which one an entry went through.
    SetVector(mc6800::vector::kIrq, 0x0600);
    SetVector(mc6800::vector::kSwi, 0x0700);
    SetVector(mc6800::vector::kNmi, 0x0800);
    SetVector(mc6800::vector::kReset, 0x0900);
    cpu.pc = kAt;
    cpu.sp = 0x01FF;
    cpu.cc = CcOf(flags);
    // The bytes of A, B and X all differ, so a register stacked in the wrong place shows. Frame
    // repeats these values: change them in both places.
    cpu.a = 0x11;
    cpu.b = 0x22;
    cpu.x = 0x3344;
  }

  // The high byte goes to the lower address, as the MC6800 keeps its words: target $0600 is stored
  // as $06, then $00.
  void SetVector(std::uint16_t address, std::uint16_t target) {
    (*memory)[address] = static_cast<std::uint8_t>(target >> 8);
    (*memory)[address + 1] = static_cast<std::uint8_t>(target);
  }

  mc6800::StepResult Next() { return Step(cpu, *memory); }

  // The seven bytes an interrupt stacked below $01FF, from CC up to the low byte of PC.
  std::vector<std::uint8_t> Stacked() const {
    // The range ends before $0200, where the code starts, and so holds $01F9 to $01FF. It fits a
    // single entry made with SP at $01FF, which leaves SP at $01F8.
    return {memory->begin() + 0x01F9, memory->begin() + 0x0200};
  }
};

// The stack an interrupt leaves: CC, B, A, X high and low, PC high and low, from SP+1 up.
std::vector<std::uint8_t> Frame(const char* flags, std::uint16_t pc) {
  // The register bytes are the ones Machine starts with, so this matches only if the code has not
  // changed A, B or X before the entry.
  return {CcOf(flags),
          0x22,
          0x11,
          0x33,
          0x44,
          static_cast<std::uint8_t>(pc >> 8),
          static_cast<std::uint8_t>(pc)};
}

TEST(Interrupts, IrqIsTakenBetweenInstructionsWhenIIsClear) {
  Machine machine({0x01, 0x01}, "---Z--");  // nop, nop
  machine.Next();
  mc6800::SetIrq(machine.cpu, true);
  mc6800::StepResult entry = machine.Next();
  EXPECT_EQ(entry.outcome, StepOutcome::kInterrupt);
  EXPECT_EQ(entry.cycles, 12);
  EXPECT_EQ(machine.cpu.pc, 0x0600);
  EXPECT_EQ(machine.cpu.sp, 0x01F8);
  EXPECT_EQ(FlagsOf(machine.cpu.cc), "-I-Z--");
  EXPECT_EQ(machine.Stacked(), Frame("---Z--", kAt + 1)) << "the interrupted instruction's address";
  // With I set the line, still asserted, waits: the handler's instruction runs.
  (*machine.memory)[0x0600] = 0x01;
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kExecuted);
  EXPECT_EQ(machine.cpu.pc, 0x0601);
}

TEST(Interrupts, IrqWaitsWhileIIsSetAndAfterRtiIsTakenAgainWhileAsserted) {
  Machine machine({0x0E, 0x01}, "-I----");  // cli, nop
  mc6800::SetIrq(machine.cpu, true);
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kExecuted) << "cli runs: I was set";
  // The entry comes right after cli; the nop at kAt + 1 has not run, and its address is what rti
  // returns to.
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kInterrupt);
  (*machine.memory)[0x0600] = 0x3B;  // rti: the handler does not serve the device
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kExecuted);
  EXPECT_EQ(machine.cpu.pc, kAt + 1);
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kInterrupt) << "the line is a level, not an edge";
  // The line drops while the second handler is running, so after its rti the nop runs at last and
  // PC reaches kAt + 2.
  mc6800::SetIrq(machine.cpu, false);
  machine.Next();  // rti
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kExecuted);
  EXPECT_EQ(machine.cpu.pc, kAt + 2);
}

TEST(Interrupts, NmiIsTakenOnceWhateverI) {
  Machine machine({0x01, 0x01}, "-I---C");
  mc6800::RaiseNmi(machine.cpu);
  mc6800::StepResult entry = machine.Next();
  EXPECT_EQ(entry.outcome, StepOutcome::kInterrupt);
  EXPECT_EQ(entry.cycles, 12);
  EXPECT_EQ(machine.cpu.pc, 0x0800);
  EXPECT_EQ(machine.Stacked(), Frame("-I---C", kAt));
  (*machine.memory)[0x0800] = 0x01;
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kExecuted) << "an edge is taken once";
}

TEST(Interrupts, NmiComesBeforeIrq) {
  Machine machine({0x01});
  mc6800::SetIrq(machine.cpu, true);
  // Both requests are pending before the first instruction. PC at $0800 and not at $0600 shows
  // which one won.
  mc6800::RaiseNmi(machine.cpu);
  machine.Next();
  EXPECT_EQ(machine.cpu.pc, 0x0800);
}

TEST(Interrupts, WaiStacksFirstAndAnIrqThenOnlyFetchesTheVector) {
  Machine machine({0x3E, 0x01}, "------");  // wai, nop
  // The stacking is paid for here: 9 cycles now and 3 at the entry below make the 12 of an
  // ordinary interrupt.
  EXPECT_EQ(machine.Next().cycles, 9);
  EXPECT_TRUE(mc6800::Waiting(machine.cpu));
  EXPECT_FALSE(mc6800::StoppedInWai(machine.cpu)) << "I is clear: an IRQ may come";
  Cpu before = machine.cpu;
  mc6800::StepResult wait = machine.Next();
  // A step while waiting changes neither PC nor the cycle count, so a caller that loops on Step
  // has to move time on by itself.
  EXPECT_EQ(wait.outcome, StepOutcome::kWaiting);
  EXPECT_EQ(wait.cycles, 0);
  EXPECT_EQ(machine.cpu.pc, before.pc);
  mc6800::SetIrq(machine.cpu, true);
  mc6800::StepResult entry = machine.Next();
  EXPECT_EQ(entry.outcome, StepOutcome::kInterrupt);
  EXPECT_EQ(entry.cycles, 3);
  EXPECT_EQ(machine.cpu.sp, 0x01F8) << "nothing stacked twice";
  EXPECT_EQ(machine.cpu.pc, 0x0600);
  EXPECT_FALSE(mc6800::Waiting(machine.cpu));
  EXPECT_EQ(machine.Stacked(), Frame("------", kAt + 1));
  EXPECT_EQ(FlagsOf(machine.cpu.cc), "-I----");
}

TEST(Interrupts, WaiWithIMaskedStopsTillAnNmi) {
  Machine machine({0x3E}, "-I----");
  machine.Next();
  mc6800::SetIrq(machine.cpu, true);
  EXPECT_TRUE(mc6800::StoppedInWai(machine.cpu));
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kWaiting);
  mc6800::RaiseNmi(machine.cpu);
  EXPECT_FALSE(mc6800::StoppedInWai(machine.cpu));
  EXPECT_EQ(machine.Next().outcome, StepOutcome::kInterrupt);
  EXPECT_EQ(machine.cpu.pc, 0x0800);
}

TEST(Interrupts, SwiGoesThroughItsVectorOrToTheBuiltInServices) {
  Machine bare({0x3F, 0x24});
  // With the built-in services off, swi is one byte long: it stacks kAt + 1, the address of the
  // $24, and goes through the vector.
  bare.Next();
  EXPECT_EQ(bare.cpu.pc, 0x0700);
  EXPECT_EQ(bare.Stacked(), Frame("------", kAt + 1)) << "the return address is the byte after swi";

  Machine monitored({0x3F, 0x24});
  monitored.cpu.swi_services = true;
  mc6800::StepResult call = monitored.Next();
  EXPECT_EQ(call.outcome, StepOutcome::kService);
  EXPECT_EQ(call.service, 0x24);
  EXPECT_EQ(call.cycles, 12);
  // Here the byte after swi is the service number, so PC passes over both bytes and execution
  // would go on behind them.
  EXPECT_EQ(monitored.cpu.pc, kAt + 2);
  EXPECT_EQ(monitored.cpu.sp, 0x01FF) << "nothing stacked";
}

TEST(Interrupts, ResetLoadsPcFromItsVector) {
  Machine machine({0x01}, "------");
  machine.Next();
  mc6800::Reset(machine.cpu, *machine.memory);
  EXPECT_EQ(machine.cpu.pc, 0x0900);
  EXPECT_EQ(FlagsOf(machine.cpu.cc), "-I----");
}

TEST(Interrupts, AnUndefinedOpcodeChangesNothing) {
  // Holes of the MC6800's map, some of them instructions on later processors.
  for (const std::uint8_t opcode : std::initializer_list<std::uint8_t>{
           0x00, 0x02, 0x21, 0x3D, 0x41, 0x87, 0x8F, 0x9D, 0xCD, 0xFD}) {
    SCOPED_TRACE(opcode);
    Machine machine({opcode, 0x01});
    // The copy is taken before the step. PC has to stay on the opcode, so stepping again would
    // meet it again.
    Cpu before = machine.cpu;
    mc6800::StepResult result = machine.Next();
    EXPECT_EQ(result.outcome, StepOutcome::kUndefinedOpcode);
    EXPECT_EQ(result.cycles, 0);
    EXPECT_EQ(machine.cpu.pc, before.pc);
    EXPECT_EQ(machine.cpu.sp, before.sp);
    EXPECT_EQ(machine.cpu.cc, before.cc);
    EXPECT_EQ(machine.cpu.a, before.a);
  }
}

// A device that keeps a log of what the processor did to it.
class Recorder final : public mc6800::Device {
 public:
  std::uint8_t Read(std::uint16_t offset) override {
    log += "r" + std::to_string(offset) + " ";
    // The answer $A0 plus the offset also tests the way back: inc on offset 0 reads $A0 and must
    // write $A1, logged as 161.
    return static_cast<std::uint8_t>(0xA0 + offset);
  }
  void Write(std::uint16_t offset, std::uint8_t value) override {
    log += "w" + std::to_string(offset) + "=" + std::to_string(value) + " ";
  }
  std::string log;
};

struct WindowCase {
  const char* what;
  // One instruction, run from kAt. An indexed operand is added to X, so offset $07 means $8007,
  // the device's register 3.
  std::vector<std::uint8_t> code;
  const char* log;  // what the device saw
};

// The window is $8004-$8007; X is $8000.
const WindowCase kWindowCases[] = {
    {"ldaa ext reads the device", {0xB6, 0x80, 0x05}, "r1 "},
    {"staa ext writes it", {0xB7, 0x80, 0x04}, "w0=17 "},
    {"ldaa idx", {0xA6, 0x07}, "r3 "},
    {"ldx reads two registers", {0xFE, 0x80, 0x06}, "r2 r3 "},
    {"stx straddles the window's start: the low byte goes in", {0xFF, 0x80, 0x03}, "w0=0 "},
    {"inc reads, then writes", {0x7C, 0x80, 0x04}, "r0 w0=161 "},
    {"tst only reads", {0x7D, 0x80, 0x04}, "r0 "},
    {"clr reads, then writes", {0x6F, 0x05}, "r1 w1=0 "},
    {"below the window: memory", {0xB6, 0x80, 0x03}, ""},
    {"above the window: memory", {0xB7, 0x80, 0x08}, ""},
    {"jmp into it fetches nothing from it", {0x7E, 0x80, 0x04}, ""},
};

// In the stx row X is $8000 and the address $8003: the high byte $80 goes to memory and the low
// byte $00 to $8004, logged as "w0=0". The jmp row takes one step, so PC enters the window but no
// opcode is fetched there.
TEST(DeviceWindow, DataAccessesInTheWindowGoToTheDevice) {
  for (const WindowCase& c : kWindowCases) {
    SCOPED_TRACE(c.what);
    Machine machine(c.code);
    Recorder recorder;
    machine.cpu.devices.Add(0x8004, 4, recorder);
    machine.cpu.a = 0x11;
    machine.cpu.x = 0x8000;
    (*machine.memory)[0x8003] = 0x55;
    machine.Next();
    EXPECT_EQ(recorder.log, c.log);
    EXPECT_EQ((*machine.memory)[0x8004], 0) << "memory behind the window is not touched";
    EXPECT_EQ((*machine.memory)[0x8005], 0);
  }
}

TEST(DeviceWindow, TheStackAndTheVectorsGoThroughTheWindowToo) {
  Machine machine({0x36});  // psha, with SP in the window
  Recorder recorder;
  // The window covers $01FE and $01FF. SP starts at $01FF, so psha writes A, $11 or 17, to offset
  // 1.
  machine.cpu.devices.Add(0x01FE, 2, recorder);
  machine.Next();
  EXPECT_EQ(recorder.log, "w1=17 ");
  Machine vectored({0x3F});
  Recorder vectors;
  vectored.cpu.devices.Add(mc6800::vector::kSwi, 2, vectors);
  vectored.Next();
  EXPECT_EQ(vectors.log, "r0 r1 ");
  // The vector's high byte is read first: offset 0 answers $A0 and offset 1 answers $A1, which
  // together make the new PC.
  EXPECT_EQ(vectored.cpu.pc, 0xA0A1);
}

TEST(DeviceWindow, TheAciaSaysItCanSendAndPassesEachByteOn) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  mc6800::Acia6850 acia(out);
  // poll: ldab $8004; bitb #2; beq poll; staa $8005; clr $8004 (a control write), then swi.
  const std::vector<std::uint8_t> code = {0xF6, 0x80, 0x04, 0xC5, 0x02, 0x27, 0xF9,
                                          0xB7, 0x80, 0x05, 0x7F, 0x80, 0x04};
  Machine machine(code);
  acia.MapAt(machine.cpu.devices, 0x8004);
  for (std::uint8_t byte :
       {std::uint8_t{'h'}, std::uint8_t{'\r'}, std::uint8_t{0}, std::uint8_t{0xFF}}) {
    machine.cpu.pc = kAt;
    machine.cpu.a = byte;
    // Five steps are ldab, bitb, beq, staa and clr, with the branch not taken. If the first poll
    // did not find the transmitter ready, beq would go back 7 bytes from $0207 to $0200 and the
    // steps would run out before the store.
    for (int i = 0; i < 5; ++i) machine.Next();
    // B still holds the status read at the top of the loop. Equality means that no other bit was
    // set, also after the clr of the round before wrote 0 to the control register.
    EXPECT_EQ(machine.cpu.b, mc6800::Acia6850::kTransmitEmpty);
  }
  EXPECT_FALSE(acia.WriteFailed());
  std::rewind(out);
  char text[8] = {};
  // The buffer is larger than the four bytes sent, so a count of 4 also shows that nothing extra,
  // such as a line feed after the '\r', was added.
  EXPECT_EQ(std::fread(text, 1, sizeof text, out), 4u);
  // The explicit length is needed because the third byte is 0, which would otherwise end the text.
  EXPECT_EQ(std::string(text, 4), std::string("h\r\0\xFF", 4));
  std::fclose(out);
}

}  // namespace
}  // namespace cpu_test
