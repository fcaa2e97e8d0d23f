#include "vornsim/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vornsim {

Machine::~Machine() {
  if (raw) RestoreTerminal();
  if (input_fd > STDIN_FILENO) close(input_fd);
}

bool Machine::WriteFailed() const {
  return (acia != nullptr && acia->WriteFailed()) || (pia != nullptr && pia->WriteFailed());
}

std::string OpenInput(const Options& options, Machine& machine, bool raw_now, bool standard_input) {
  if (!options.machine_acia && !options.has_pia) return "";
  if (options.input_file.empty()) {
    if (!standard_input) return "";
    machine.input_fd = STDIN_FILENO;
    machine.terminal = isatty(STDIN_FILENO) != 0;
    if (raw_now) machine.raw = EnterRawMode(STDIN_FILENO);
  } else {
    machine.input_fd = open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (machine.input_fd < 0) return "cannot read " + options.input_file + ": " + std::strerror(errno);
  }
  machine.source = std::make_unique<FileSource>(machine.input_fd);
  return "";
}

std::string BuildMachine(Options& options, Machine& machine, std::FILE* out, mc6800::ByteSource* receives) {
  mc6800::DeviceMap& map = options.run.devices;
  const mc6800::Receiver receiver(receives != nullptr ? receives : machine.source.get(), options.input_hold);
  // With both an ACIA and a PIA, the input goes to the ACIA.
  const mc6800::Receiver pia_receiver = options.machine_acia ? mc6800::Receiver{} : receiver;
  if (options.machine_acia) {
    machine.acia = std::make_unique<mc6800::Acia6850>(out, receiver);
    if (!machine.acia->MapAt(map, options.acia_base, options.acia_data)) return "the ACIA's registers overlap another device";
  }
  if (options.has_pia) {
    machine.pia = std::make_unique<mc6800::Pia6821>(out, pia_receiver);
    if (!map.Add(options.pia_base, mc6800::Pia6821::kWindowSize, *machine.pia)) return "the PIA's registers overlap another device";
    if (options.pia_baud != 0) {
      // A bit's time on the MC6800's 1 MHz clock, to the nearest cycle.
      const std::uint64_t bit_cycles = (1000000 + options.pia_baud / 2) / options.pia_baud;
      machine.pia->UseSerial(mc6800::SerialLine(bit_cycles, out, pia_receiver),
                             {options.pia_rx_side, options.pia_rx_line, options.pia_tx_side, options.pia_tx_line});
    }
  }
  for (const AddressRange& range : options.roms) {
    machine.roms.push_back(std::make_unique<mc6800::Rom>(range.first, options.rom_writes_ignored));
    if (!machine.roms.back()->MapOver(map, range.last)) return "a --rom range overlaps a device or another range";
  }
  return "";
}

}  // namespace vornsim
