/*
 * Turns the device settings in the options into the machine's devices and connects their input.
 * OpenInput chooses the descriptor and wraps it in machine.source, and BuildMachine hands that
 * source to a device, so OpenInput must run first unless the caller passes its own source. The
 * settings and DeviceKinds() are walked with one index and must keep the same order.
 */
#include "vornsim/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vornsim/device_list.h"

namespace vornsim {

namespace {

// Whether a device of the options receives the input.
bool Receives(const Options& options) {
  const std::span<const mc6800::DeviceKind* const> kinds = DeviceKinds();
  for (std::size_t k = 0; k < options.devices.size(); ++k) {
    if (kinds[k]->receives && options.devices[k]->Present()) return true;
  }
  return false;
}

}  // namespace

Machine::~Machine() {
  if (raw) RestoreTerminal();
  // Neither -1 (nothing opened) nor standard input is closed here.
  if (input_fd > STDIN_FILENO) close(input_fd);
}

bool Machine::WriteFailed() const {
  for (const std::unique_ptr<mc6800::Device>& device : devices) {
    if (device->WriteFailed()) return true;
  }
  return false;
}

std::string OpenInput(const Options& options, Machine& machine, bool raw_now, bool standard_input) {
  if (!Receives(options)) return "";
  if (options.input_file.empty()) {
    if (!standard_input) return "";
    machine.input_fd = STDIN_FILENO;
    machine.terminal = isatty(STDIN_FILENO) != 0;
    if (raw_now) machine.raw = EnterRawMode(STDIN_FILENO);
  } else {
    machine.input_fd = open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (machine.input_fd < 0)
      return "cannot read " + options.input_file + ": " + std::strerror(errno);
  }
  machine.source = std::make_unique<FileSource>(machine.input_fd);
  return "";
}

std::string BuildMachine(Options& options, Machine& machine, std::FILE* out,
                         mc6800::ByteSource* receives) {
  // A source from the caller wins over machine.source, which is null when OpenInput found nothing
  // to open.
  mc6800::Receiver input(receives != nullptr ? receives : machine.source.get(), options.input_hold);
  const std::span<const mc6800::DeviceKind* const> kinds = DeviceKinds();
  for (std::size_t k = 0; k < options.devices.size(); ++k) {
    const mc6800::DeviceKind& kind = *kinds[k];
    // Skipping absent devices before the input is handed out keeps it for the first receiving
    // device that is really there.
    if (!options.devices[k]->Present()) continue;
    mc6800::DeviceSurroundings around{options.run.devices, out,
                                      kind.receives ? input : mc6800::Receiver{}, machine.devices};
    // The first device that receives takes the input; the others receive nothing.
    if (kind.receives) input = mc6800::Receiver{};
    machine.sends = machine.sends || kind.sends;
    machine.polled_nowhere_hint += kind.polled_nowhere_hint;
    if (std::string overlap = options.devices[k]->Build(around); !overlap.empty()) return overlap;
  }
  return "";
}

}  // namespace vornsim
