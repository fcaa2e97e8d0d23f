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
  std::string program;  // the assembly file
};

// Reads argv into options. Returns an empty text, or a message saying what is wrong.
std::string ReadOptions(int argc, const char* const* argv, Options& options);

// The help text, which --help writes to standard output.
const char* UsageText();

}  // namespace vornsim
