// vornsim's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vornsim/run.h"

namespace vornsim {

// Where --machine acia puts the ACIA when no address is given.
constexpr std::uint16_t kAciaBase = 0x8004;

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
  bool stats = false;  // instructions and cycles to standard error at the end
  bool dap = false;  // --dap: the Debug Adapter Protocol on standard input and output
  bool optimize = false;  // -O: the program's text goes through vornopt first
  bool help = false;
  bool version = false;
  bool has_org = false;        // --org was given: where a binary image goes and starts
  std::uint16_t org = 0;
  // --machine acia[=ADDR]: the bare processor with an MC6850 ACIA at acia_base, no services.
  bool machine_acia = false;
  std::uint16_t acia_base = kAciaBase;
  // --acia STATUS[,DATA]: an MC6850 with its status/control register at acia_base and its
  // data register at acia_data (acia_base+1 by default).
  std::uint16_t acia_data = kAciaBase + 1;
  // --pia ADDR: an MC6821 at pia_base.
  bool has_pia = false;
  std::uint16_t pia_base = 0;
  // --pia-serial BAUD[,RX,TX]: the PIA's terminal is bit-banged at BAUD on a 1 MHz clock, on
  // the lines RX (sampled by the program) and TX (driven by it), "a0" to "b7".
  std::uint32_t pia_baud = 0;
  int pia_rx_side = 0;
  int pia_rx_line = 0;
  int pia_tx_side = 1;
  int pia_tx_line = 0;
  // --input FILE: what the ACIA (or else the PIA) receives; empty for standard input. With
  // --debug it is checked and not read.
  std::string input_file;
  bool input_hold = false;  // --input-end=hold: the program goes on polling after the end
  StartAt start_at = StartAt::kImage;
  // for kAddress (crasm's S9 0000, for one, says nothing of where its program starts)
  std::uint16_t start = 0;
  std::vector<AddressRange> roms;  // --rom RANGE
  bool rom_writes_ignored = false;  // --rom-writes=ignore
  std::vector<AddressRange> dumps;  // --dump RANGE
  // --labels[=MAP]: the trace names the code labels, of the source or of vornasm's map MAP.
  bool labels = false;
  std::vector<std::string> label_maps;
  std::string program;  // the assembly file or the (first) image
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
