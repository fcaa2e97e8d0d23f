/*
 * Models a serial port between a Receiver and an output stream, and reads the options that place
 * it in the address map. A byte enters through Arrive on a clock, a status poll or a processor
 * wait, and stays in receive_ for a data read; written data goes straight to the stream. Changes
 * to the receive or control state are followed by Settle, which rederives the interrupt and
 * end-of-input state. For setup, Read collects the addresses before Build maps the device.
 */
#include "cpu/acia.h"

namespace mc6800 {

std::uint8_t Acia6850::Status() const {
  std::uint8_t status = 0;
  if (full_) status |= kReceiveFull;
  if (!in_reset_) status |= kTransmitEmpty;
  if (irq_) status |= kIrqFlag;
  return status;
}

void Acia6850::Settle() {
  const bool receive_irq = (control_ & kReceiveIrq) != 0 && full_;
  // Both transmitter bits are compared: control $35 gives $20 and interrupts, $75 gives $60 and
  // does not.
  const bool transmit_irq = (control_ & kTransmitBits) == kTransmitIrq && !in_reset_;
  irq_ = !in_reset_ && (receive_irq || transmit_irq);
  halts_ = receiver_.Ended();
  exhausted_ = receiver_.InputEnded();
}

// A negative byte means nothing came and leaves the register as it was.
void Acia6850::Arrive(int byte) {
  if (byte < 0) return;
  receive_ = static_cast<std::uint8_t>(byte);
  full_ = true;
  unread_ = true;
}

std::uint8_t Acia6850::Read(std::uint16_t offset) {
  if (offset == kDataOffset) {
    // Taken is reported only for a full register; reading an empty one returns the last byte
    // again.
    if (full_) receiver_.Taken();
    full_ = false;
    unread_ = false;
    Settle();
    return receive_;
  }
  // A poll may fetch a byte ahead of the next clock. At the end of input Arrive ignores the
  // negative byte, but Settle must still run to pick up Ended().
  if (!full_ && !in_reset_) {
    const int byte = receiver_.Looked();
    if (byte >= 0 || receiver_.Ended()) {
      Arrive(byte);
      Settle();
    }
  }
  return Status();
}

void Acia6850::Write(std::uint16_t offset, std::uint8_t value) {
  if (offset == kDataOffset) {
    receiver_.Busy();
    if (std::fputc(value, out_) == EOF) write_failed_ = true;
    return;
  }
  control_ = value;
  // A master reset empties the receive register; a byte the program has not read arrives
  // again after it, so that no input is lost to a program that resets its ACIA late.
  in_reset_ = (value & kCounterBits) == kCounterBits;
  if (in_reset_) full_ = false;
  // Writing $03 clears full_ but not unread_, so a following $15 makes the same receive_ byte
  // available again.
  if (!in_reset_ && unread_) full_ = true;
  Settle();
}

std::uint64_t Acia6850::Clock(std::uint64_t now) {
  std::uint64_t next = kNoClock;
  // unread_ also blocks reception, since a new byte would overwrite one held over a reset.
  Arrive(receiver_.Clock(!full_ && !in_reset_ && !unread_, now, next));
  Settle();
  return next;
}

void Acia6850::ProcessorWaits() {
  // Without receive interrupts a new byte could not wake the processor, so none is requested.
  if ((control_ & kReceiveIrq) == 0 || full_ || unread_ || in_reset_) return;
  Arrive(receiver_.Wait());
  Settle();
}

bool Acia6850::MapAt(DeviceMap& map, std::uint16_t status, std::uint16_t data) {
  // The sum is an int, so status $FFFF with data $0000 does not count as adjacent and gets two
  // windows.
  if (data == status + 1) return map.Add(status, kWindowSize, *this);
  return map.Add(status, 1, *this, DeviceMap::Takes::kReadsAndWrites, kStatusOffset) &&
         map.Add(data, 1, *this, DeviceMap::Takes::kReadsAndWrites, kDataOffset);
}

}  // namespace mc6800

namespace mc6800 {

std::string AciaSetup::Read(std::string_view option, std::string_view value, NumberReader number) {
  unsigned status = 0;
  unsigned data = 0;
  if (option == "--machine") {
    present_ = true;
    const std::size_t equals = value.find('=');
    // A plain "acia" keeps the default addresses.
    if (equals == std::string_view::npos) return "";
    const std::string_view address = value.substr(equals + 1);
    // The ACIA's two registers must both lie below $10000.
    if (!number(address, 0xFFFE, status)) {
      return "--machine acia=ADDR needs an address from $0000 to $FFFE, not \"" +
             std::string(address) + "\"";
    }
    base_ = static_cast<std::uint16_t>(status);
    data_ = static_cast<std::uint16_t>(status + 1);
    return "";
  }
  // --acia STATUS[,DATA]
  const std::size_t comma = value.find(',');
  const std::string wrong =
      "--acia needs STATUS or STATUS,DATA, the addresses of its registers, not \"" +
      std::string(value) + "\"";
  if (comma == std::string_view::npos) {
    if (!number(value, 0xFFFE, status)) return wrong;
    data = status + 1;
  } else if (!number(value.substr(0, comma), 0xFFFF, status) ||
             !number(value.substr(comma + 1), 0xFFFF, data) || data == status) {
    return wrong;
  }
  present_ = true;
  base_ = static_cast<std::uint16_t>(status);
  data_ = static_cast<std::uint16_t>(data);
  return "";
}

std::string AciaSetup::Build(DeviceSurroundings& around) const {
  auto acia = std::make_unique<Acia6850>(around.output, around.input);
  const bool mapped = acia->MapAt(around.map, base_, data_);
  // Ownership passes on even when mapping failed, because the map may already point to this device
  // through its status window.
  around.made.push_back(std::move(acia));
  return mapped ? "" : "the ACIA's registers overlap another device";
}

namespace {

constexpr DeviceOption kAciaOptions[] = {{"--acia", "--acia needs an address"}};
constexpr std::string_view kAciaMachines[] = {"acia", "acia=ADDR"};

}  // namespace

// Each call of make returns a new AciaSetup, so parsed addresses are not shared between setups.
const DeviceKind kAciaKind{
    .name = "acia",
    .article = "the ACIA",
    .options = kAciaOptions,
    .help =
        "  --acia STATUS[,DATA]\n"
        "                 an MC6850 ACIA, its status/control register at STATUS and its data\n"
        "                 register at DATA (default STATUS+1): it sends to standard output and\n"
        "                 receives standard input or --input\n",
    .machine_values = kAciaMachines,
    .machine_form = "acia[=ADDR]",
    .machine_help = "acia: with an MC6850 ACIA at ADDR (default $8004)",
    .receives = true,
    .sends = true,
    .polled_nowhere_hint =
        " (the ACIA is where --machine acia=ADDR or --acia STATUS puts it; the monitor's ACIA "
        "setting must agree)",
    .make = []() -> std::unique_ptr<DeviceSetup> { return std::make_unique<AciaSetup>(); },
};

}  // namespace mc6800
