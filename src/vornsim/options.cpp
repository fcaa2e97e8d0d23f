#include "vornsim/options.h"

#include <string_view>

#include "asm/command_line.h"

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

// Reads an address from $0000 to $FFFF, as the command lines take numbers.
bool ReadAddress(std::string_view text, std::uint16_t& address) {
  unsigned value = 0;
  if (!mcasm::ReadCommandNumber(text, 0xFFFF, value)) return false;
  address = static_cast<std::uint16_t>(value);
  return true;
}

// Reads the machine that --machine names: "acia" or "acia=ADDR"; an empty text or what is wrong.
std::string ReadMachine(std::string_view machine, Options& options) {
  std::string_view name = machine.substr(0, machine.find('='));
  if (name != "acia") return "--machine knows only acia, not \"" + std::string(machine) + "\"";
  options.machine_acia = true;
  options.run.builtin_services = false;
  if (name.size() == machine.size()) return "";
  std::string_view address = machine.substr(name.size() + 1);
  // The ACIA's two registers must both lie below $10000.
  if (!ReadAddress(address, options.acia_base) || options.acia_base == 0xFFFF) {
    return "--machine acia=ADDR needs an address from $0000 to $FFFE, not \"" + std::string(address) + "\"";
  }
  return "";
}

}  // namespace

const char* VersionText() { return "vornsim (vornc) " VORNC_VERSION "\n"; }

const char* UsageText() {
  return "Usage: vornsim [--trace] [--stats] [--max-steps N] [--profile[=FILE]]\n"
         "               PROGRAM.asm | PROGRAM.bas\n"
         "       vornsim --trace=basic [options] PROGRAM.bas\n"
         "       vornsim [options] PROGRAM.s19 | PROGRAM.hex | --org ADDR PROGRAM.bin\n"
         "       vornsim --dap\n"
         "Assembles PROGRAM.asm, MC6800 assembly text as vornc writes it, or loads an image that\n"
         "vornasm wrote, and runs it on a simulated MC6800 with 64 KiB of memory. The program's\n"
         "output goes to standard output. An image runs from the start address it holds; a raw\n"
         "binary is loaded at ADDR and runs from there. PROGRAM.bas is compiled with vornc's own\n"
         "code in memory first, and the faults and the trace then name its lines.\n"
         "\n"
         "  --trace        one line per instruction on standard error: address, instruction,\n"
         "                 and A, B, X, SP and the flags HNZVC after it ran\n"
         "  --trace=basic  one line on standard error for each BASIC line that control enters\n"
         "                 (of PROGRAM.bas)\n"
         "  --stats        the number of instructions and cycles on standard error at the end\n"
         "  -O             optimize the program with vornopt before it runs (its BASIC lines\n"
         "                 are kept; a program vornopt refuses runs as it is, with a note)\n"
         "  --profile[=FILE]\n"
         "                 at the end, the instructions, cycles and entries of each line (of\n"
         "                 PROGRAM.bas: each BASIC line and library routine), most cycles first,\n"
         "                 on standard error or in FILE\n"
         "  --profile-format=table|callgrind\n"
         "                 callgrind: the profile for callgrind_annotate and KCachegrind, in FILE\n"
         "                 or callgrind.out.NAME (NAME the program's file name); implies --profile\n"
         "  --max-steps N  stop with a fault after N instructions (default 100000000)\n"
         "  --org ADDR     where a .bin image goes and starts ($hex, 0xhex or decimal)\n"
         "  --start ADDR   an image runs from ADDR instead of the start address it holds\n"
         "  --machine acia[=ADDR]\n"
         "                 the bare processor: no built-in services, swi through its vector,\n"
         "                 and an MC6850 ACIA at ADDR (default $8004) whose transmitted bytes\n"
         "                 go to standard output; for a program assembled with the monitor\n"
         "  --warm-start ADDR\n"
         "                 the run ends, with status 0, when execution reaches ADDR\n"
         "  --debug        the debugger: breakpoints, watches and steps at BASIC lines,\n"
         "                 forwards and backwards (type \"help\" at its prompt)\n"
         "  --batch        with --debug: no prompt; run the commands and end\n"
         "  -x FILE        with --debug: the commands from FILE\n"
         "  --input FILE   with --debug: the program's input from FILE\n"
         "  --map FILE     with --debug: an image's labels from FILE, as vornasm -m writes it\n"
         "  --dap          serve the Debug Adapter Protocol on standard input and output, for\n"
         "                 an editor's debugger (the client's launch request names PROGRAM)\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "\n"
         "Exit status: 0 when the program ends through int $38, stops in wai with interrupts\n"
         "masked or reaches the warm start; 1 for an assembly error; 2 for a run-time fault;\n"
         "3 for a bad command line, an unreadable file or a profile that cannot be written.\n"
         "With --debug: 0 when every command ran, 1 when one was refused.\n";
}

std::string ReadOptions(int argc, const char* const* argv, Options& options) {
  bool only_files = false;
  bool format_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!only_files && arg.size() > 1 && arg.front() == '-') {
      if (arg == "--") {
        only_files = true;
      } else if (arg == "--help" || arg == "-h") {
        options.help = true;
      } else if (arg == "--version") {
        options.version = true;
      } else if (arg == "--dap") {
        options.dap = true;
      } else if (arg == "--org" || arg.starts_with("--org=")) {
        std::string_view address;
        if (!mcasm::OptionValue(argc, argv, i, "--org", address)) return "--org needs an address";
        if (!ReadAddress(address, options.org)) return "--org needs an address from $0000 to $FFFF, not \"" + std::string(address) + "\"";
        options.has_org = true;
      } else if (arg == "--start" || arg.starts_with("--start=")) {
        std::string_view address;
        if (options.has_start) return "--start is given twice";
        if (!mcasm::OptionValue(argc, argv, i, "--start", address)) return "--start needs an address";
        if (!ReadAddress(address, options.start)) return "--start needs an address from $0000 to $FFFF, not \"" + std::string(address) + "\"";
        options.has_start = true;
      } else if (arg == "--machine" || arg.starts_with("--machine=")) {
        std::string_view machine;
        if (!mcasm::OptionValue(argc, argv, i, "--machine", machine)) return "--machine needs a machine: acia or acia=ADDR";
        if (std::string wrong = ReadMachine(machine, options); !wrong.empty()) return wrong;
      } else if (arg == "--warm-start" || arg.starts_with("--warm-start=")) {
        std::string_view address;
        std::uint16_t warm_start = 0;
        if (!mcasm::OptionValue(argc, argv, i, "--warm-start", address)) return "--warm-start needs an address";
        if (!ReadAddress(address, warm_start)) return "--warm-start needs an address from $0000 to $FFFF, not \"" + std::string(address) + "\"";
        options.run.warm_start = warm_start;
      } else if (arg == "--trace") {
        options.run.trace = true;
      } else if (arg == "--trace=basic") {
        options.run.trace_basic = true;
      } else if (arg == "--profile" || arg.starts_with("--profile=")) {
        options.profile = true;
        if (arg != "--profile") {
          if (!options.profile_file.empty()) return "--profile=FILE is given twice";
          options.profile_file = arg.substr(std::string_view("--profile=").size());
          if (options.profile_file.empty()) return "--profile=FILE needs a file name";
        }
      } else if (arg.starts_with("--profile-format=")) {
        std::string_view format = arg.substr(std::string_view("--profile-format=").size());
        if (format_given) return "--profile-format is given twice";
        format_given = true;
        if (format == "table") {
          options.profile_format = ProfileFormat::kTable;
        } else if (format == "callgrind") {
          options.profile_format = ProfileFormat::kCallgrind;
        } else {
          return "--profile-format knows table and callgrind, not \"" + std::string(format) + "\"";
        }
        options.profile = true;
      } else if (arg == "--debug") {
        options.debug = true;
      } else if (arg == "--batch") {
        options.batch = true;
      } else if (arg == "-x" || arg == "--input" || arg.starts_with("--input=") || arg == "--map" ||
                 arg.starts_with("--map=")) {
        const char* name = arg == "-x" ? "-x" : arg.starts_with("--map") ? "--map" : "--input";
        std::string_view file;
        if (!mcasm::OptionValue(argc, argv, i, name, file) || file.empty()) return std::string(name) + " needs a file";
        (arg == "-x" ? options.commands_file : arg.starts_with("--map") ? options.map_file : options.input_file) = file;
      } else if (arg == "--stats") {
        options.stats = true;
      } else if (arg == "-O") {
        options.optimize = true;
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
  if (options.dap && options.debug) return "--dap and --debug are two ways to debug: one at a time";
  if (options.dap && !options.program.empty()) {
    return "--dap takes no program: the debug client names it in its launch request";
  }
  if (options.program.empty() && !options.help && !options.version && !options.dap) return "no program named";
  if (!options.debug && (options.batch || !options.commands_file.empty() || !options.input_file.empty() ||
                         !options.map_file.empty())) {
    return "--batch, -x, --input and --map go with --debug";
  }
  return "";
}

}  // namespace vornsim
