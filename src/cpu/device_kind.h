// A device as a machine's command line knows it: its name, its options and their lines of
// help, and how it is made and mapped. A program keeps a list of these (vornsim's is
// vornsim/device_list.cpp) and walks it to read its options and to build its machine, so a new
// device is its own file and one entry in that list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/receiver.h"

namespace mc6800 {

// The command line's reader of numbers ("$hex", "0xhex" or decimal, up to limit), which the
// device's options read their numbers with, so every tool takes numbers alike.
using NumberReader = bool (*)(std::string_view text, unsigned limit, unsigned& value);

// What a device is made in: the map it puts its windows (and so its clock) in, the stream
// it sends to, and what it receives (nothing when another device takes the input).
struct DeviceSurroundings {
  DeviceMap& map;
  std::FILE* output;
  Receiver input;
  std::vector<std::unique_ptr<Device>>& made;  // the machine keeps what the device makes here
};

// A device's settings as its options give them, and how it is built from them.
class DeviceSetup {
 public:
  virtual ~DeviceSetup() = default;
  // Reads one of its kind's options: the option's name as listed and its value (for
  // "--machine", the whole machine, "acia=ADDR"). Returns an empty text or what is wrong.
  virtual std::string Read(std::string_view option, std::string_view value,
                           NumberReader number) = 0;
  // What is wrong with its options taken together, once the command line is read.
  [[nodiscard]] virtual std::string Check() const { return ""; }
  // Whether the options put the device in the machine.
  [[nodiscard]] virtual bool Present() const = 0;
  // Makes the device (into around.made) and maps it. Returns an empty text or what overlaps.
  virtual std::string Build(DeviceSurroundings& around) const = 0;
};

// One option of a device.
struct DeviceOption {
  std::string_view name;  // "--acia"
  // The message when the value is missing; empty: Read is called with an empty value and
  // says what is wrong itself.
  std::string_view missing;
  // Only "NAME=VALUE" (as --rom-writes=ignore), not "NAME VALUE".
  bool equals_only = false;
};

struct DeviceKind {
  std::string_view name;     // as --machine names it ("acia")
  std::string_view article;  // as the help names it among those that receive ("the ACIA")
  // Its options; the first one puts it in the machine (--help lists those).
  std::span<const DeviceOption> options;
  std::string_view help;  // its lines of --help
  // --machine NAME[=...]: its values in a message ("acia", "acia=ADDR"), its form and its
  // line in --help; none: --machine does not know it.
  std::span<const std::string_view> machine_values{};
  std::string_view machine_form{};
  std::string_view machine_help{};
  // It receives the command line's input (the first present one that does takes it), and it
  // sends to standard output.
  bool receives = false;
  bool sends = false;
  // Added to the note about a program that polls where nothing is, when the device is there.
  std::string_view polled_nowhere_hint{};
  std::unique_ptr<DeviceSetup> (*make)() = nullptr;
};

}  // namespace mc6800
