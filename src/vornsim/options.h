// vornsim's command line.
#pragma once

#include <cstdint>
#include <string>

#include "vornsim/run.h"

namespace vornsim {

struct Options {
  RunOptions run;
  bool stats = false;  // instructions and cycles to standard error at the end
  bool help = false;
  bool version = false;
  bool has_org = false;        // --org was given: where a binary image goes and starts
  std::uint16_t org = 0;
  std::string program;  // the assembly file or the image
};

// Reads argv into options. Returns an empty text, or a message saying what is wrong.
std::string ReadOptions(int argc, const char* const* argv, Options& options);

// The help text, which --help writes to standard output.
const char* UsageText();

// The version text, which --version writes to standard output.
const char* VersionText();

}  // namespace vornsim
