// The run on the bare processor, as a target monitor's program has it: no built-in services,
// swi through its vector, output through an ACIA, the end in a wai with interrupts masked;
// the fault of an undefined opcode, and the trace's view of each addressing mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cpu/acia.h"
#include "vornsim/run.h"
#include "vornsim/trace.h"

namespace {

// An image put together by hand, one instruction at a time.
struct Program {
  std::unique_ptr<vornsim::Image> image = std::make_unique<vornsim::Image>();

  // Puts an instruction's bytes at address and marks it as an instruction.
  void Put(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    image->instruction_start[address] = true;
    Data(address, bytes);
  }

  void Data(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      image->memory[address + i] = bytes[i];
      image->written[address + i] = true;
    }
    image->end =
        std::max<std::uint32_t>(image->end, static_cast<std::uint32_t>(address + bytes.size()));
  }
};

// What a run wrote and how it ended.
struct Ran {
  vornsim::RunOutcome outcome;
  std::string output;
};

Ran RunBare(Program& program) {
  std::FILE* out = std::tmpfile();
  mc6800::Acia6850 acia(out);
  vornsim::RunOptions options;
  options.builtin_services = false;
  acia.MapAt(options.devices, 0x8004);
  Ran ran{vornsim::Run(*program.image, options, out, stderr), ""};
  std::rewind(out);
  char text[256];
  std::size_t count = std::fread(text, 1, sizeof text, out);
  ran.output.assign(text, count);
  std::fclose(out);
  return ran;
}

// A program that writes through the ACIA, calls a swi handler and a subroutine with its
// stack at $7FFF, under the vector at $FFFA, and ends in wai (with sei, or cli before it).
Program Greeter(std::uint8_t mask) {
  Program program;
  program.Put(0x0100, {0x8E, 0x7F, 0xFF});  // lds #$7FFF
  program.Put(0x0103, {0x86, 'h'});         // ldaa #'h'
  program.Put(0x0105, {0xB7, 0x80, 0x05});  // staa $8005
  program.Put(0x0108, {0x3F});              // swi
  program.Put(0x0109, {0x8D, 0x75});        // bsr $0180
  program.Put(0x010B, {0x86, '\n'});        // ldaa #10
  program.Put(0x010D, {0xB7, 0x80, 0x05});  // staa $8005
  program.Put(0x0110, {mask});              // sei or cli
  program.Put(0x0111, {0x3E});              // wai
  program.Put(0x0180, {0x39});              // rts
  program.Put(0x0200, {0x86, 'i'});         // the swi handler: ldaa #'i'
  program.Put(0x0202, {0xB7, 0x80, 0x05});  // staa $8005
  program.Put(0x0205, {0x3B});              // rti
  program.Data(0xFFFA, {0x02, 0x00});
  return program;
}

TEST(BareRun, EndsInWaiWithInterruptsMasked) {
  Program program = Greeter(0x0F);
  Ran ran = RunBare(program);
  EXPECT_TRUE(ran.outcome.ended) << ran.outcome.fault;
  EXPECT_TRUE(ran.outcome.stopped_in_wai);
  EXPECT_EQ(ran.output, "hi\n");
  EXPECT_EQ(ran.outcome.instructions, 13u);
  // lds 3, ldaa 2, staa 5, swi 12, ldaa 2, staa 5, rti 10, bsr 8, rts 5, ldaa 2, staa 5,
  // sei 2, wai 9.
  EXPECT_EQ(ran.outcome.cycles, 70u);
  EXPECT_EQ(ran.outcome.cpu.sp, 0x7FFF - 7) << "wai has stacked the registers";
}

TEST(BareRun, WaiWithInterruptsEnabledAndNothingToRaiseOneIsAFault) {
  Program program = Greeter(0x0E);
  Ran ran = RunBare(program);
  EXPECT_FALSE(ran.outcome.ended);
  EXPECT_EQ(ran.outcome.fault,
            "wai waits for an interrupt with interrupts enabled, and nothing will raise one");
  EXPECT_EQ(ran.outcome.fault_address, 0x0111) << "the wai";
  EXPECT_EQ(ran.output, "hi\n");
}

TEST(BareRun, SwiWithoutAVectorIsAFaultThatNamesTheMonitor) {
  Program program;
  program.Put(0x0100, {0x3F, 0x38});  // as vornc writes int $38, with nothing at $FFFA
  Ran ran = RunBare(program);
  EXPECT_FALSE(ran.outcome.ended);
  EXPECT_EQ(ran.outcome.fault_address, 0x0100)
      << "the swi itself, before it jumps through an empty vector";
  EXPECT_EQ(ran.outcome.instructions, 0u);
  EXPECT_EQ(ran.outcome.fault,
            "swi with no SWI vector at $FFFA: the services of the bare machine come from the "
            "target monitor, which vornasm --monitor assembles behind the program");
}

TEST(BuiltInRun, AnUndefinedOpcodeIsAFaultNamingIt) {
  Program program;
  program.Put(0x0100, {0x86, 0x3D});        // ldaa #$3D
  program.Put(0x0102, {0xB7, 0x01, 0x05});  // staa $0105: over the next instruction's opcode
  program.Put(0x0105, {0x01});
  vornsim::RunOptions options;
  vornsim::RunOutcome outcome = vornsim::Run(*program.image, options, stdout, stderr);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.fault_address, 0x0105);
  EXPECT_EQ(outcome.fault, "undefined opcode $3D");
  EXPECT_EQ(outcome.instructions, 2u);
}

struct DisassemblyCase {
  std::vector<std::uint8_t> bytes;  // at $0200
  bool services;
  const char* text;
};

const DisassemblyCase kDisassemblyCases[] = {
    {{0xA6, 0x05}, false, "ldaa $05,X"},
    {{0x6F, 0x00}, false, "clr  $00,X"},
    {{0x4F}, false, "clra"},
    {{0x8E, 0x01, 0xFF}, false, "lds  #$01FF"},
    {{0x8C, 0x00, 0x00}, false, "cpx  #$0000"},
    {{0x86, 0x0A}, false, "ldaa #$0A"},
    {{0x8D, 0xFE}, false, "bsr  $0200"},
    {{0x7F, 0x80, 0x04}, false, "clr  $8004"},
    {{0x3F, 0x23}, false, "swi"},
    {{0x3F, 0x23}, true, "int  $23"},
    {{0x02}, false, "??? $02"},
};

TEST(Trace, ShowsEveryModeAndIntOnlyWithTheServices) {
  for (const DisassemblyCase& c : kDisassemblyCases) {
    auto memory = std::make_unique<vornsim::Memory>();
    for (std::size_t i = 0; i < c.bytes.size(); ++i) (*memory)[0x0200 + i] = c.bytes[i];
    char text[32];
    vornsim::Disassemble(*memory, 0x0200, c.services, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
