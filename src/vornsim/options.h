// vornsim's command line.
#pragma once

#include <cstdint>
#include <string>

#include "vornsim/run.h"

namespace vornsim {

// Where --machine acia puts the ACIA when no address is given.
constexpr std::uint16_t kAciaBase = 0x8004;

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
  // --start ADDR: an image runs from ADDR instead of the start it holds (crasm's S9 0000, for
  // one, says nothing of where its program starts).
  bool has_start = false;
  std::uint16_t start = 0;
  // --machine acia[=ADDR]: the bare processor with an MC6850 ACIA at acia_base, no services.
  bool machine_acia = false;
  std::uint16_t acia_base = kAciaBase;
  std::string program;  // the assembly file or the image
  // --debug: the debugger's command line; --batch: no prompt, commands from -x FILE (or
  // standard input), and the end after them; --input FILE: the program's input.
  bool debug = false;
  bool batch = false;
  std::string commands_file;
  std::string input_file;
  std::string map_file;  // --map FILE: an image's labels, as vornasm -m writes them
};

// Reads argv into options. Returns an empty text, or a message saying what is wrong.
std::string ReadOptions(int argc, const char* const* argv, Options& options);

// The help text, which --help writes to standard output.
const char* UsageText();

// The version text, which --version writes to standard output.
const char* VersionText();

}  // namespace vornsim
