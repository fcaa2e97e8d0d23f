// vornsim's command line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cpu/device_kind.h"
#include "vornsim/run.h"

namespace vornsim {

// A range of addresses, first to last.
struct AddressRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0xFFFF;
};

// Where the run starts: the image's own start address (the reset vector for an image without
// one, or with 0), the reset vector, or an address.
enum class StartAt : std::uint8_t { kImage, kReset, kAddress };

// What --profile writes: the table of lines by cycles, or the callgrind format.
enum class ProfileFormat : std::uint8_t { kTable, kCallgrind };

struct Options {
  RunOptions run;
  // --profile[=FILE], --profile-format=table|callgrind: the counts per line at the end, to
  // profile_file (empty: the table to standard error, the callgrind file to
  // callgrind.out.NAME).
  bool profile = false;
  std::string profile_file;
  ProfileFormat profile_format = ProfileFormat::kTable;
  bool stats = false;     // instructions and cycles to standard error at the end
  bool dap = false;       // --dap: the Debug Adapter Protocol on standard input and output
  bool optimize = false;  // -O: the program's text goes through vornopt first
  bool help = false;
  bool version = false;
  bool has_org = false;  // --org was given: where a binary image goes and starts
  std::uint16_t org = 0;
  // The devices' settings, one for each of DeviceKinds() (device_list.h), in its order.
  std::vector<std::unique_ptr<mc6800::DeviceSetup>> devices;
  // --input FILE: what the ACIA (or else the PIA) receives; empty for standard input. With
  // --debug it is checked and not read.
  std::string input_file;
  bool input_hold = false;  // --input-end=hold: the program goes on polling after the end
  StartAt start_at = StartAt::kImage;
  // for kAddress (crasm's S9 0000, for one, says nothing of where its program starts)
  std::uint16_t start = 0;
  std::vector<AddressRange> dumps;  // --dump RANGE
  // --labels[=MAP]: the trace names the code labels, of the source or of vornasm's map MAP.
  bool labels = false;
  std::vector<std::string> label_maps;
  std::string program;                // the assembly file or the (first) image
  std::vector<std::string> programs;  // every file named, program first
  // --debug: the debugger's command line; --batch: no prompt, commands from -x FILE (or
  // standard input), and the end after them.
  bool debug = false;
  bool batch = false;
  std::string commands_file;
  std::string map_file;  // --map FILE: an image's labels, as vornasm -m writes them
};

// Chooses the bare machine: no built-in services, no stack guards (--machine, a device, ROM,
// several images, a start from the reset vector).
inline void UseBareMachine(Options& options) { options.run.builtin_services = false; }

// Reads argv into options. Returns an empty text, or a message saying what is wrong.
std::string ReadOptions(int argc, const char* const* argv, Options& options);

// The help text, which --help writes to standard output.
const char* UsageText();

// The version text, which --version writes to standard output.
const char* VersionText();

}  // namespace vornsim
