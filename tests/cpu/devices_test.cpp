// The device map (windows, pages, writes-only devices, clocks), the MC6850 ACIA's receiver and
// control register, the MC6821 PIA's registers, and ROM. The register rows are worked from
// the data sheets' register descriptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cpu/acia.h"
#include "cpu/cpu.h"
#include "cpu/pia.h"
#include "cpu/receiver.h"
#include "cpu/rom.h"
#include "cpu/serial_line.h"

namespace {

using mc6800::Acia6850;
using mc6800::DeviceMap;
using mc6800::Pia6821;
using mc6800::Receiver;
using mc6800::TextSource;

// A device that answers each read with its offset plus $40 and counts its clocks.
class Echo final : public mc6800::Device {
 public:
  // The answer depends on the offset alone, so the value read tells which register was reached:
  // offset 7 gives $47. Memory cells in these tests hold other values.
  std::uint8_t Read(std::uint16_t offset) override {
    return static_cast<std::uint8_t>(0x40 + offset);
  }
  void Write(std::uint16_t offset, std::uint8_t value) override {
    // Offset and value go in as decimal text with a blank after each pair, so several writes would
    // show in their order.
    writes += std::to_string(offset) + "=" + std::to_string(value) + " ";
  }
  // The return value is the time at which the device wants its next clock: called at 0, it asks
  // for 100.
  std::uint64_t Clock(std::uint64_t now) override {
    ++clocks;
    return now + 100;
  }
  std::string writes;
  int clocks = 0;
};

// A stream to collect what a device sends.
struct Sent {
  // Sent owns the stream and closes it, while a device is handed the bare pointer. Declare Sent
  // before the device, so that it is destroyed after it.
  std::FILE* file = std::tmpfile();
  ~Sent() { std::fclose(file); }
  // A stream that was written must be flushed or repositioned before it is read, hence the flush
  // and the rewind. Reading starts at the first byte, so each call gives the whole text so far.
  // The int keeps a byte $FF apart from EOF.
  std::string Text() const {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
      text.push_back(static_cast<char>(c));
    return text;
  }
};

// ldaa ext at $0100 with the address given, run once; A is what the read found.
std::uint8_t ReadThrough(mc6800::Cpu& cpu, mc6800::Memory& memory, std::uint16_t address) {
  memory[0x0100] = 0xB6;
  memory[0x0101] = static_cast<std::uint8_t>(address >> 8);
  memory[0x0102] = static_cast<std::uint8_t>(address);
  // Setting PC here lets a test call this again and again on one processor. The three code bytes
  // at $0100 are overwritten each time, and A is left holding the value read.
  cpu.pc = 0x0100;
  mc6800::Step(cpu, memory);
  return cpu.a;
}

TEST(DeviceMap, DevicesShareAPageAndTheBytesBetweenThemAreMemory) {
  auto memory = std::make_unique<mc6800::Memory>();
  (*memory)[0x8003] = 0x11;
  (*memory)[0x8006] = 0x22;
  mc6800::Cpu cpu;
  Echo first;
  Echo second;
  ASSERT_TRUE(cpu.devices.Add(0x8004, 2, first));
  // The last argument is the offset of the window's first byte. With 4, address $8008 is the
  // device's offset 4 and reads $44, and $800B is offset 7 and reads $47.
  ASSERT_TRUE(cpu.devices.Add(0x8008, 4, second, DeviceMap::Takes::kReadsAndWrites, 4));
  // The first window covers $8004 and $8005, so a single byte at $8005 already collides.
  EXPECT_FALSE(cpu.devices.Add(0x8005, 1, second)) << "overlaps the first";
  EXPECT_FALSE(cpu.devices.Add(0xFFFF, 2, second)) << "runs past $FFFF";
  const struct {
    std::uint16_t address;
    std::uint8_t read;
  } rows[] = {{0x8003, 0x11}, {0x8004, 0x40}, {0x8005, 0x41},
              {0x8006, 0x22}, {0x8008, 0x44}, {0x800B, 0x47}};
  for (const auto& row : rows)
    EXPECT_EQ(ReadThrough(cpu, *memory, row.address), row.read) << row.address;
}

TEST(DeviceMap, AWritesOnlyDeviceLeavesItsReadsToMemory) {
  auto memory = std::make_unique<mc6800::Memory>();
  (*memory)[0xF000] = 0x5A;
  mc6800::Cpu cpu;
  Echo rom;
  // The window runs from $F000 to $FFFF. Since it takes writes alone, a read there must find the
  // memory cell and not Echo's $40.
  ASSERT_TRUE(cpu.devices.Add(0xF000, 0x1000, rom, DeviceMap::Takes::kWrites));
  EXPECT_EQ(ReadThrough(cpu, *memory, 0xF000), 0x5A);
  const std::vector<std::uint8_t> staa = {0xB7, 0xFF, 0xFE};  // staa $FFFE
  std::copy(staa.begin(), staa.end(), memory->begin() + 0x0100);
  cpu.pc = 0x0100;
  mc6800::Step(cpu, *memory);
  // $FFFE less $F000 is $0FFE, or 4094. The value 90 is $5A, still in A from the read above, so
  // that read has to come first.
  EXPECT_EQ(rom.writes, "4094=90 ");
  EXPECT_EQ((*memory)[0xFFFE], 0) << "the write went to the device, not to memory";
}

// One device stands behind two windows. Clocking it per window would count two clocks at time 0,
// where one is expected.
TEST(DeviceMap, EachDeviceIsClockedOnceWhenItsTimeComes) {
  mc6800::Cpu cpu;
  Echo device;
  ASSERT_TRUE(cpu.devices.Add(0x8000, 1, device));
  ASSERT_TRUE(cpu.devices.Add(0x9000, 1, device, DeviceMap::Takes::kReadsAndWrites,
                              1));  // its second register
  // A device that has not been clocked yet is due at once. After that its own return value sets
  // the time: clocked at 0 it asks for 100, so 99 is too early and 100 is on time.
  EXPECT_EQ(cpu.devices.NextClock(), 0u);
  mc6800::ClockDevices(cpu, 0);
  EXPECT_EQ(device.clocks, 1);
  EXPECT_EQ(cpu.devices.NextClock(), 100u);
  mc6800::ClockDevices(cpu, 99);
  EXPECT_EQ(device.clocks, 1);
  mc6800::ClockDevices(cpu, 100);
  EXPECT_EQ(device.clocks, 2);
}

// The ACIA's registers at offsets 0 (status, control) and 1 (data).
struct AciaRow {
  const char* what;
  std::vector<const char*>
      steps;         // "cXX" writes control, "s" reads status, "d" reads data, "k" clocks once
  std::string seen;  // what the reads found, in hexadecimal, blank after each
  // The line's state after the last step; what it was in between is not checked.
  bool irq;
};

// Status: bit 0 RDRF, bit 1 TDRE, bit 7 IRQ. Control: bits 1-0 %11 master reset, bits 6-5
// %01 transmit interrupt enabled, bit 7 receive interrupt enabled. $15: divide by 16, 8 bits,
// one stop bit.
const AciaRow kAciaRows[] = {
    {"at power-up it can send and has received nothing", {"s"}, "02 ", false},
    {"a master reset empties both sides", {"c03", "s"}, "00 ", false},
    {"a control byte after it readies the transmitter", {"c03", "c15", "s"}, "02 ", false},
    {"a byte received sets RDRF; reading it clears it", {"k", "s", "d", "s"}, "03 41 02 ", false},
    {"with the receive interrupt on, RDRF raises IRQ", {"c95", "k", "s"}, "83 ", true},
    {"reading the byte drops IRQ", {"c95", "k", "d", "s"}, "41 02 ", false},
    {"the transmit interrupt: TDRE raises IRQ", {"c35", "s"}, "82 ", true},
    {"a master reset keeps a byte not yet read",
     {"k", "c03", "s", "c15", "s", "d"},
     "00 03 41 ",
     false},
};

// Each row gets a fresh ACIA, so no state passes from one to the next. In "c95", "k", "s" the
// control byte enables the receive interrupt, the clock brings in 'A', and the status reads $83:
// IRQ $80, TDRE $02 and RDRF $01.
TEST(Acia6850, StatusAndControlAsTheDataSheetSays) {
  for (const AciaRow& row : kAciaRows) {
    SCOPED_TRACE(row.what);
    Sent sent;
    TextSource source("AB");
    Acia6850 acia(sent.file, Receiver(&source, true));
    std::string seen;
    std::uint64_t now = 0;
    // Building a std::string from the table's pointer makes the comparisons below compare text; on
    // const char* they would compare addresses.
    for (const std::string step : row.steps) {
      // Two digits, the blank and the closing null fill the four bytes exactly.
      char hex[4];
      if (step[0] == 'c')
        acia.Write(Acia6850::kStatusOffset,
                   static_cast<std::uint8_t>(std::stoi(step.substr(1), nullptr, 16)));
      // Time moves on to the moment the ACIA asked for, so a further "k" in a row would come when
      // the device is due.
      if (step == "k") now = acia.Clock(now);
      if (step == "s" || step == "d") {
        std::snprintf(hex, sizeof hex, "%02X ",
                      acia.Read(step == "s" ? Acia6850::kStatusOffset : Acia6850::kDataOffset));
        seen += hex;
      }
    }
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(acia.Irq(), row.irq);
  }
}

// Read is given no time, so the ACIA cannot date the moment 'A' was taken. The test expects the
// next clock to find no byte and to return the time at which 'B' is there.
TEST(Acia6850, TheNextByteComesOneCharacterTimeAfterTheLastWasTaken) {
  Sent sent;
  TextSource source("AB");
  Acia6850 acia(sent.file, Receiver(&source, false));
  std::uint64_t next = acia.Clock(0);
  EXPECT_EQ(acia.Read(Acia6850::kDataOffset), 'A');
  EXPECT_EQ(next, Receiver::kCharacterCycles);
  next = acia.Clock(next);
  EXPECT_EQ(acia.Read(Acia6850::kStatusOffset) & Acia6850::kReceiveFull, 0)
      << "the character time has not passed";
  acia.Clock(next);
  EXPECT_EQ(acia.Read(Acia6850::kStatusOffset) & Acia6850::kReceiveFull, Acia6850::kReceiveFull);
  EXPECT_EQ(acia.Read(Acia6850::kDataOffset), 'B');
}

// No clock is called here: the ACIA has to notice from the status reads alone that the program is
// waiting. The second pass sets hold, which keeps the run from ending once the input is used up.
TEST(Acia6850, AProgramThatKeepsPollingGetsItsByteAndAfterTheEndItsRunEnds) {
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "hold" : "stop");
    Sent sent;
    TextSource source("A");
    Acia6850 acia(sent.file, Receiver(&source, hold));
    int polls = 0;
    while ((acia.Read(Acia6850::kStatusOffset) & Acia6850::kReceiveFull) == 0) ++polls;
    // The loop counts the reads that found nothing. The read numbered kPatience finds the byte and
    // ends the loop uncounted, hence the 1 less.
    EXPECT_EQ(polls, Receiver::kPatience - 1) << "without a clock, the waiting program is served";
    EXPECT_EQ(acia.Read(Acia6850::kDataOffset), 'A');
    acia.Write(Acia6850::kDataOffset, 'A');  // the echo
    // The count has begun again after the byte was served. This many empty reads still leave the
    // program running, and the one after them is the read that halts it when hold is off.
    for (int i = 0; i < Receiver::kPatience - 1; ++i) acia.Read(Acia6850::kStatusOffset);
    EXPECT_FALSE(acia.Halts());
    acia.Read(Acia6850::kStatusOffset);
    EXPECT_EQ(acia.Halts(), !hold);
    EXPECT_EQ(acia.Exhausted(), !hold) << "holding, a program in wai waits on";
    EXPECT_EQ(sent.Text(), "A");
  }
}

TEST(Acia6850, ItsRegistersMayLieApart) {
  Sent sent;
  TextSource source("Z");
  Acia6850 acia(sent.file, Receiver(&source, false));
  auto memory = std::make_unique<mc6800::Memory>();
  (*memory)[0xC001] = 0x77;
  mc6800::Cpu cpu;
  // The status address comes first and the data address second, and neither has to be the lower
  // one.
  ASSERT_TRUE(acia.MapAt(cpu.devices, 0xC002, 0xC000));  // data below status, a byte between
  mc6800::ClockDevices(cpu, 0);
  // $03 is TDRE and RDRF together, as the clock at 0 has brought in 'Z'. The status must be read
  // before the data register, because taking the byte clears RDRF.
  EXPECT_EQ(ReadThrough(cpu, *memory, 0xC002), 0x03);
  EXPECT_EQ(ReadThrough(cpu, *memory, 0xC001), 0x77);
  EXPECT_EQ(ReadThrough(cpu, *memory, 0xC000), 'Z');
}

// The PIA's registers: 0 PRA or DDRA, 1 CRA, 2 PRB or DDRB, 3 CRB; control bit 2 selects the
// peripheral register, bits 6 and 7 are the read-only flags, bit 0 enables IRQ on the C1 flag.
struct PiaRow {
  const char* what;
  std::vector<std::pair<int, int>> writes;  // offset, value, in order
  int read;                                 // the offset read last
  int seen;
};

// In the third row DDRA $F0 makes the high four lines outputs. Port A then reads the A of $A5 from
// the output register and the C of $3C from the lines: $AC. In the fifth, writing $7F sets bits 0
// to 5, bit 6 stays clear and bit 7 comes from the strobe: $BF.
const PiaRow kPiaRows[] = {
    {"after reset offset 0 is DDRA", {{0, 0x0F}}, 0, 0x0F},
    {"CRA bit 2 selects the peripheral register; inputs read the lines", {{1, 0x04}}, 0, 0x3C},
    {"output lines read the output register", {{0, 0xF0}, {1, 0x04}, {0, 0xA5}}, 0, 0xAC},
    {"the DDR stays behind the output register",
     {{0, 0xF0}, {1, 0x04}, {0, 0xA5}, {1, 0x00}},
     0,
     0xF0},
    {"the flags cannot be written: bit 7 is the key's strobe, bit 6 stays clear",
     {{1, 0xFF}, {1, 0x00}, {1, 0x7F}},
     1,
     0xBF},
    {"side B: DDRB, then PRB", {{2, 0x0F}, {3, 0x04}, {2, 0xFF}}, 2, 0x0F},
    {"side B's inputs read what the peripheral puts there: nothing", {{3, 0x04}}, 2, 0x00},
};

TEST(Pia6821, RegistersAsTheDataSheetSays) {
  for (const PiaRow& row : kPiaRows) {
    SCOPED_TRACE(row.what);
    Sent sent;
    TextSource source("\x3C");
    Pia6821 pia(sent.file, Receiver(&source, true));
    pia.Clock(0);  // the keyboard puts $3C on side A
    // The key has arrived before these writes, so its flag is already up while control A is
    // written. After reset control bit 2 is clear, so a first write to offset 0 or 2 reaches the
    // direction register.
    for (auto [offset, value] : row.writes)
      pia.Write(static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(value));
    EXPECT_EQ(pia.Read(static_cast<std::uint16_t>(row.read)), row.seen);
  }
}

TEST(Pia6821, AKeyStrobesCa1AndReadingPortAClearsTheFlag) {
  Sent sent;
  TextSource source("k");
  Pia6821 pia(sent.file, Receiver(&source, true));
  pia.Write(Pia6821::kControlA, 0x05);  // the peripheral register, IRQ on CA1
  EXPECT_EQ(pia.Read(Pia6821::kControlA), 0x05);
  pia.Clock(0);
  // $85 is the $05 written above with the CA1 flag, bit 7, added by the key.
  EXPECT_EQ(pia.Read(Pia6821::kControlA), 0x85);
  EXPECT_TRUE(pia.Irq());
  // This read is what clears the flag and drops IRQ, so the checks of $85 and of the raised line
  // have to come before it.
  EXPECT_EQ(pia.Read(Pia6821::kDataA), 'k');
  EXPECT_EQ(pia.Read(Pia6821::kControlA), 0x05);
  EXPECT_FALSE(pia.Irq());
}

TEST(Pia6821, PortBSendsTheLinesItDrives) {
  Sent sent;
  Pia6821 pia(sent.file);
  pia.Write(Pia6821::kDataB, 0xFF);     // DDRB: all outputs
  pia.Write(Pia6821::kControlB, 0x04);  // then PRB
  pia.Write(Pia6821::kDataB, 'H');
  pia.Write(Pia6821::kDataB, 'i');
  // Clearing control bit 2 brings the direction register back to the data offset, so the $0F that
  // follows changes the lines and sends nothing.
  pia.Write(Pia6821::kControlB, 0x00);
  pia.Write(Pia6821::kDataB, 0x0F);  // DDRB: the low four lines
  pia.Write(Pia6821::kControlB, 0x04);
  pia.Write(Pia6821::kDataB, 0x41);
  // With the low four lines as outputs, $41 goes out as $01. The two values written to DDRB do not
  // appear in the text.
  EXPECT_EQ(sent.Text(), std::string("Hi\x01", 3));
}

// A frame of 'A' ($41, %01000001) at 20 cycles a bit: the start bit 0, the data bits low
// first 1 0 0 0 0 0 1 0, the stop bit 1. Each change is (cycle, level).
struct FrameRow {
  const char* what;
  // The line starts at 1, and an entry is needed just where the level changes. In the row for $00
  // and $80 the 1 from cycle 460 on stands for both the last data bit and the stop bit.
  std::vector<std::pair<std::uint64_t, bool>> changes;
  std::uint64_t finish;  // where the run ends
  std::string sent;
};

// For a start bit at 100 the data bits' middles fall at 130, 150 and so on to 270. With bits of 19
// cycles the last data bit lasts from 252 to 271, so 270 still hits it.
const FrameRow kFrameRows[] = {
    {"on time",
     {{100, false}, {120, true}, {140, false}, {240, true}, {260, false}, {280, true}},
     500,
     "A"},
    {"each bit 19 cycles: the middles still fall in their bits",
     {{100, false}, {119, true}, {138, false}, {233, true}, {252, false}, {271, true}},
     500,
     "A"},
    {"$00, then $80 right after its stop bit",
     {{100, false}, {280, true}, {300, false}, {460, true}},
     700,
     std::string("\x00\x80", 2)},
    {"the run ends in the stop bit",
     {{100, false}, {120, true}, {140, false}, {240, true}, {260, false}, {280, true}},
     285,
     "A"},
    {"the run ends inside the data bits: nothing",
     {{100, false}, {120, true}, {140, false}},
     150,
     ""},
};

TEST(SerialLine, TheProgramsFramesAreDecodedFromTheMiddleOfEachBit) {
  for (const FrameRow& row : kFrameRows) {
    SCOPED_TRACE(row.what);
    Sent sent;
    mc6800::SerialLine line(20, sent.file, Receiver());
    for (auto [at, level] : row.changes) line.Send(level, at);
    // The last change does not say how long its level lasted; Finish supplies that. At 285 the
    // data bits, which ended at 280, are complete and 'A' is sent, though the stop bit's middle at
    // 290 is not reached.
    line.Finish(row.finish);
    EXPECT_EQ(sent.Text(), row.sent);
  }
}

TEST(SerialLine, AProgramLookingForAStartBitGetsTheNextFrame) {
  Sent sent;
  TextSource source("A");
  mc6800::SerialLine line(10, sent.file, Receiver(&source, false));
  int looks = 0;
  std::uint64_t now = 0;
  // The look that returns 0 ends the loop without moving the time on, so now is left at the moment
  // the frame began.
  while (line.Sample(now)) {  // idle at 1 until the frame begins
    ++looks;
    now += 7;
  }
  EXPECT_EQ(looks, Receiver::kPatience - 1);
  const std::uint64_t start = now;
  std::string levels;
  // Adding 5 puts each look in the middle of a 10-cycle bit. Eleven looks cover the start bit,
  // eight data bits, the stop bit and one idle bit after it.
  for (int bit = 0; bit < 11; ++bit)
    levels += line.Sample(start + 10 * static_cast<std::uint64_t>(bit) + 5) ? '1' : '0';
  EXPECT_EQ(levels, "01000001011") << "start, 1 0 0 0 0 0 1 0 low first, stop, idle";
}

TEST(Rom, AWriteIsRefusedWithItsAddressOrIgnored) {
  for (bool ignore : {false, true}) {
    auto memory = std::make_unique<mc6800::Memory>();
    (*memory)[0x0100] = 0x7C;  // inc $F010
    (*memory)[0x0101] = 0xF0;
    (*memory)[0x0102] = 0x10;
    (*memory)[0x0103] = 0x01;  // nop
    (*memory)[0xF010] = 0x41;
    mc6800::Cpu cpu;
    mc6800::Rom rom(0xF000, ignore);
    ASSERT_TRUE(rom.MapOver(cpu.devices, 0xFFFF));
    // The inc itself counts as executed in both modes. A refusal shows in the outcome of the next
    // step, which gives kHalted where the nop would have run.
    EXPECT_EQ(mc6800::Step(cpu, *memory).outcome, mc6800::StepOutcome::kExecuted);
    EXPECT_EQ((*memory)[0xF010], 0x41);
    EXPECT_EQ(mc6800::Step(cpu, *memory).outcome,
              ignore ? mc6800::StepOutcome::kExecuted : mc6800::StepOutcome::kHalted);
    if (!ignore) {
      EXPECT_EQ(rom.WrittenAt(), 0xF010);
      // The inc read $41 and tried to store $42. The refused value is kept for the caller, while
      // the memory cell still holds $41.
      EXPECT_EQ(rom.Written(), 0x42);
      EXPECT_EQ(cpu.pc, 0x0103) << "the processor stops before the next instruction";
    }
  }
}

}  // namespace
