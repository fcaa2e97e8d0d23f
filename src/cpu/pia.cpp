/*
 * Emulates the PIA's two sides and builds one from the command line. The processor's reads and
 * writes come in by offset, a received byte lands on side A's lines with the C1 flag, and Settle
 * then derives from the flags and the input what the processor looks at. In serial mode one
 * sampled line and one driven line replace the byte-wide terminal. PiaSetup collects the options
 * through Read, Check judges them together, and Build makes the device, maps it and only then
 * switches it to serial.
 */
#include "cpu/pia.h"

namespace mc6800 {

namespace {

// Whether a side asserts its IRQ output: a flag set whose interrupt is enabled.
bool SideIrq(std::uint8_t control) {
  const bool c1 = (control & Pia6821::kC1Flag) != 0 && (control & Pia6821::kC1Enable) != 0;
  // Both bits are compared at once because the enable bit counts only while C2 is an input: $08
  // enables the interrupt, $28 does not.
  const bool c2_input_enabled =
      (control & (Pia6821::kC2Output | Pia6821::kC2Enable)) == Pia6821::kC2Enable;
  const bool c2 = (control & Pia6821::kC2Flag) != 0 && c2_input_enabled;
  return c1 || c2;
}

// The byte a read of the peripheral register finds: the output register on the output
// lines, the peripheral's lines on the inputs.
std::uint8_t Lines(std::uint8_t output, std::uint8_t direction, std::uint8_t lines) {
  // With output $A5, direction $F0 and lines $3C the program reads $AC: the high half from its own
  // register, the low half from the peripheral.
  return static_cast<std::uint8_t>((output & direction) | (lines & ~direction));
}

}  // namespace

// Recomputes the inherited flags from scratch, so code that changes a control register or moves
// the input on must call it afterwards, or the processor acts on a stale IRQ level.
void Pia6821::Settle() {
  irq_ = SideIrq(a_.control) || SideIrq(b_.control);
  // In serial mode the input is consumed through the serial line's receiver, so that one knows
  // when it has ended.
  const Receiver& input = serial_on_ ? serial_.Input() : receiver_;
  halts_ = input.Ended();
  exhausted_ = input.InputEnded();
}

std::uint8_t Pia6821::LinesOf(int side_number) {
  Side& side = side_number == 0 ? a_ : b_;
  if (serial_on_ && side_number == pins_.receive_side) {
    const auto bit = static_cast<std::uint8_t>(1u << pins_.receive_line);
    // Only the receive line's bit is replaced; the side's other seven lines keep their values.
    side.lines =
        static_cast<std::uint8_t>(serial_.Sample(now_) ? side.lines | bit : side.lines & ~bit);
  }
  return Lines(side.output, side.direction, side.lines);
}

std::uint8_t Pia6821::Read(std::uint16_t offset) {
  Side& side = offset < kDataB ? a_ : b_;
  if ((offset & 1) != 0) {  // a control register
    // A program polling for a key may be given its byte here. The flag is set before the return
    // below, so the same read already shows bit 7.
    if (offset == kControlA && (a_.control & kC1Flag) == 0) {
      if (const int byte = receiver_.Looked(); byte >= 0) {
        a_.lines = static_cast<std::uint8_t>(byte);
        a_.control |= kC1Flag;
      }
      Settle();
    }
    return side.control;
  }
  // Reading the direction register leaves the flags alone, so a waiting byte is not lost.
  if ((side.control & kPeripheral) == 0) return side.direction;
  // Reading the peripheral register clears the side's flags.
  if (offset == kDataA && (a_.control & kC1Flag) != 0) receiver_.Taken();
  // This must follow the test above, which needs the old C1 flag to know that a received byte is
  // being taken.
  side.control &= static_cast<std::uint8_t>(~(kC1Flag | kC2Flag));
  const std::uint8_t lines = LinesOf(offset < kDataB ? 0 : 1);
  Settle();
  return lines;
}

void Pia6821::Write(std::uint16_t offset, std::uint8_t value) {
  Side& side = offset < kDataB ? a_ : b_;
  if ((offset & 1) != 0) {  // the flags cannot be written
    // With a flag waiting, control $80 written with $05 becomes $85, and Settle raises IRQ at
    // once.
    side.control = static_cast<std::uint8_t>((side.control & (kC1Flag | kC2Flag)) | (value & 0x3F));
    Settle();
    return;
  }
  if ((side.control & kPeripheral) == 0) {
    side.direction = value;
    return;
  }
  side.output = value;
  if (serial_on_) {
    const int side_number = offset < kDataB ? 0 : 1;
    const auto bit = static_cast<std::uint8_t>(1u << pins_.transmit_line);
    // The line's level is passed on only while its direction bit makes it an output.
    if (side_number == pins_.transmit_side && (side.direction & bit) != 0)
      serial_.Send((value & bit) != 0, now_);
    Settle();
    return;
  }
  if (offset == kDataB) {
    receiver_.Busy();
    // Lines set as inputs go out as 0: $C1 with direction $7F sends $41.
    if (std::fputc(value & b_.direction, out_) == EOF) write_failed_ = true;
  }
}

std::uint64_t Pia6821::Clock(std::uint64_t now) {
  if (serial_on_) {
    const std::uint64_t next = serial_.Clock(now);
    Settle();
    return next;
  }
  std::uint64_t next = kNoClock;
  // A negative result means no byte. The first argument tells the receiver whether side A's last
  // byte has been read, and next stays kNoClock unless the receiver changes it.
  if (const int byte = receiver_.Clock((a_.control & kC1Flag) == 0, now, next); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
  return next;
}

void Pia6821::ProcessorWaits() {
  if (serial_on_) return;  // a bit-banged line is sampled, not waited for
  // Waiting for a key helps only if its strobe can raise IRQ and none is pending already.
  if ((a_.control & kC1Enable) == 0 || (a_.control & kC1Flag) != 0) return;
  if (const int byte = receiver_.Wait(); byte >= 0) {
    a_.lines = static_cast<std::uint8_t>(byte);
    a_.control |= kC1Flag;
  }
  Settle();
}

}  // namespace mc6800

namespace mc6800 {

namespace {

// Reads a PIA line, "a0" to "b7", into its side (0 for A) and line.
bool ReadPiaLine(std::string_view text, int& side, int& line) {
  // The length is tested first, so both characters exist when they are looked at.
  if (text.size() != 2 || (text[0] != 'a' && text[0] != 'b') || text[1] < '0' || text[1] > '7')
    return false;
  side = text[0] == 'a' ? 0 : 1;
  line = text[1] - '0';
  return true;
}

}  // namespace

std::string PiaSetup::Read(std::string_view option, std::string_view value, NumberReader number) {
  if (option == "--pia") {
    unsigned base = 0;
    // The limit leaves room for all four registers below the top of memory.
    if (!number(value, 0xFFFC, base))
      return "--pia needs an address from $0000 to $FFFC, not \"" + std::string(value) + "\"";
    base_ = static_cast<std::uint16_t>(base);
    present_ = true;
    return "";
  }
  // --pia-serial BAUD[,RX,TX]
  const std::string wrong =
      "--pia-serial needs BAUD or BAUD,RX,TX (50 to 115200; lines a0 to b7), not \"" +
      std::string(value) + "\"";
  const std::size_t comma = value.find(',');
  unsigned baud = 0;
  // Without a comma, substr takes the whole text as the baud rate.
  if (!number(value.substr(0, comma), 115200, baud) || baud < 50) return wrong;
  baud_ = baud;
  if (comma == std::string_view::npos) return "";
  const std::string_view lines = value.substr(comma + 1);
  const std::size_t second = lines.find(',');
  if (second == std::string_view::npos ||
      !ReadPiaLine(lines.substr(0, second), pins_.receive_side, pins_.receive_line) ||
      !ReadPiaLine(lines.substr(second + 1), pins_.transmit_side, pins_.transmit_line)) {
    return wrong;
  }
  return "";
}

// Judged after all options are read, since --pia may follow --pia-serial.
std::string PiaSetup::Check() const {
  return baud_ != 0 && !present_ ? "--pia-serial needs --pia ADDR, the PIA whose lines it uses"
                                 : "";
}

std::string PiaSetup::Build(DeviceSurroundings& around) const {
  auto pia = std::make_unique<Pia6821>(around.output, around.input);
  // The reference outlives the move below, because only the pointer's ownership changes hands.
  Pia6821& made = *pia;
  around.made.push_back(std::move(pia));
  if (!around.map.Add(base_, Pia6821::kWindowSize, made))
    return "the PIA's registers overlap another device";
  // Adding half the rate before dividing rounds: 115200 baud gives 1057600 / 115200 = 9 cycles,
  // where plain division gives 8.
  if (baud_ != 0) {
    // A bit's time on the MC6800's 1 MHz clock, to the nearest cycle.
    const std::uint64_t bit_cycles = (1000000 + baud_ / 2) / baud_;
    made.UseSerial(SerialLine(bit_cycles, around.output, around.input), pins_);
  }
  return "";
}

namespace {

// Kept at namespace scope because kPiaKind holds only a span over this array.
constexpr DeviceOption kPiaOptions[] = {{"--pia", ""},
                                        {"--pia-serial", "--pia-serial needs a baud rate"}};

}  // namespace

const DeviceKind kPiaKind{
    .name = "pia",
    .article = "the PIA",
    .options = kPiaOptions,
    .help =
        "  --pia ADDR     an MC6821 PIA at ADDR to ADDR+3: side A receives the input, a byte\n"
        "                 a CA1 strobe; each write of side B goes to standard output\n"
        "  --pia-serial BAUD[,RX,TX]\n"
        "                 the PIA's terminal is bit-banged serial at BAUD (1 MHz clock; 8 data\n"
        "                 bits, 1 stop bit): RX (default a0) is the line the program samples,\n"
        "                 TX (default b0) the line it drives\n",
    .receives = true,
    .sends = true,
    .make = []() -> std::unique_ptr<DeviceSetup> { return std::make_unique<PiaSetup>(); },
};

}  // namespace mc6800
