#include "vornsim/options.h"

#include <string_view>

namespace vornsim {

namespace {

// Reads a count of instructions: decimal digits only.
bool ReadCount(std::string_view text, std::uint64_t& count) {
  if (text.empty() || text.size() > 19) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

const char* UsageText() {
  return "Usage: vornsim [--trace] [--stats] [--max-steps N] PROGRAM.asm\n"
         "Assembles PROGRAM.asm, MC6800 assembly text as vornc writes it, and runs it on a\n"
         "simulated MC6800 with 64 KiB of memory. The program's output goes to standard output.\n"
         "\n"
         "  --trace        one line per instruction on standard error: address, instruction,\n"
         "                 and A, B, X, SP and the flags HNZVC after it ran\n"
         "  --stats        the number of instructions and cycles on standard error at the end\n"
         "  --max-steps N  stop with a fault after N instructions (default 100000000)\n"
         "  --help         this text\n"
         "\n"
         "Exit status: 0 when the program ends through int $38; 1 for an assembly error;\n"
         "2 for a run-time fault; 3 for a bad command line or an unreadable file.\n";
}

std::string ReadOptions(int argc, const char* const* argv, Options& options) {
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!only_files && arg.size() > 1 && arg.front() == '-') {
      if (arg == "--") {
        only_files = true;
      } else if (arg == "--help" || arg == "-h") {
        options.help = true;
      } else if (arg == "--trace") {
        options.run.trace = true;
      } else if (arg == "--stats") {
        options.stats = true;
      } else if (arg == "--max-steps" || arg.starts_with("--max-steps=")) {
        std::string_view count;
        if (arg == "--max-steps") {
          if (i + 1 == argc) return "--max-steps needs a number";
          count = argv[++i];
        } else {
          count = arg.substr(std::string_view("--max-steps=").size());
        }
        if (!ReadCount(count, options.run.max_steps)) return "--max-steps needs a number, not \"" + std::string(count) + "\"";
      } else {
        return "unknown option " + std::string(arg);
      }
      continue;
    }
    if (!options.program.empty()) return "only one program can be run at a time";
    options.program = arg;
  }
  if (options.program.empty() && !options.help) return "no program named";
  return "";
}

}  // namespace vornsim
