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

// Reads a range "FIRST-LAST" (or one address) into range; false when it is none.
bool ReadRange(std::string_view text, AddressRange& range) {
  const std::size_t dash = text.find('-');
  if (!ReadAddress(text.substr(0, dash), range.first)) return false;
  range.last = range.first;
  if (dash == std::string_view::npos) return true;
  return ReadAddress(text.substr(dash + 1), range.last) && range.last >= range.first;
}

// Reads the machine that --machine names: "bare", "acia" or "acia=ADDR"; an empty text or what is wrong.
std::string ReadMachine(std::string_view machine, Options& options) {
  std::string_view name = machine.substr(0, machine.find('='));
  UseBareMachine(options);
  if (machine == "bare") return "";
  if (name != "acia") return "--machine knows bare and acia, not \"" + std::string(machine) + "\"";
  options.machine_acia = true;
  options.run.builtin_services = false;
  if (name.size() == machine.size()) return "";
  std::string_view address = machine.substr(name.size() + 1);
  // The ACIA's two registers must both lie below $10000.
  if (!ReadAddress(address, options.acia_base) || options.acia_base == 0xFFFF) {
    return "--machine acia=ADDR needs an address from $0000 to $FFFE, not \"" + std::string(address) + "\"";
  }
  options.acia_data = static_cast<std::uint16_t>(options.acia_base + 1);
  return "";
}

// Reads --acia STATUS[,DATA]; an empty text or what is wrong.
std::string ReadAcia(std::string_view value, Options& options) {
  const std::size_t comma = value.find(',');
  const std::string wrong = "--acia needs STATUS or STATUS,DATA, the addresses of its registers, not \"" +
                            std::string(value) + "\"";
  if (!ReadAddress(value.substr(0, comma), options.acia_base)) return wrong;
  if (comma == std::string_view::npos) {
    if (options.acia_base == 0xFFFF) return wrong;
    options.acia_data = static_cast<std::uint16_t>(options.acia_base + 1);
  } else if (!ReadAddress(value.substr(comma + 1), options.acia_data) || options.acia_data == options.acia_base) {
    return wrong;
  }
  options.machine_acia = true;
  UseBareMachine(options);
  return "";
}

// Reads a PIA line, "a0" to "b7", into its side (0 for A) and line.
bool ReadPiaLine(std::string_view text, int& side, int& line) {
  if (text.size() != 2 || (text[0] != 'a' && text[0] != 'b') || text[1] < '0' || text[1] > '7') return false;
  side = text[0] == 'a' ? 0 : 1;
  line = text[1] - '0';
  return true;
}

// Reads --pia-serial BAUD[,RX,TX]; an empty text or what is wrong.
std::string ReadPiaSerial(std::string_view value, Options& options) {
  const std::string wrong = "--pia-serial needs BAUD or BAUD,RX,TX (50 to 115200; lines a0 to b7), not \"" +
                            std::string(value) + "\"";
  const std::size_t comma = value.find(',');
  unsigned baud = 0;
  if (!mcasm::ReadCommandNumber(value.substr(0, comma), 115200, baud) || baud < 50) return wrong;
  options.pia_baud = baud;
  if (comma == std::string_view::npos) return "";
  const std::string_view lines = value.substr(comma + 1);
  const std::size_t second = lines.find(',');
  if (second == std::string_view::npos || !ReadPiaLine(lines.substr(0, second), options.pia_rx_side, options.pia_rx_line) ||
      !ReadPiaLine(lines.substr(second + 1), options.pia_tx_side, options.pia_tx_line)) {
    return wrong;
  }
  return "";
}

// Reads an option whose value is an address range into ranges; false when it has none.
bool ReadRangeOption(int argc, const char* const* argv, int& i, std::string_view name, AddressRange& range,
                     std::string& wrong) {
  std::string_view value;
  if (!mcasm::OptionValue(argc, argv, i, name, value) || !ReadRange(value, range)) {
    wrong = std::string(name) + " needs a range FIRST-LAST of addresses from $0000 to $FFFF, not \"" +
            std::string(value) + "\"";
    return false;
  }
  return true;
}

}  // namespace

const char* VersionText() { return "vornsim (vornc) " VORNC_VERSION "\n"; }

const char* UsageText() {
  return "Usage: vornsim [--trace] [--stats] [--max-steps N] [--profile[=FILE]]\n"
         "               PROGRAM.asm | PROGRAM.bas\n"
         "       vornsim --trace=basic [options] PROGRAM.bas\n"
         "       vornsim [options] PROGRAM.s19 | PROGRAM.hex | --org ADDR PROGRAM.bin\n"
         "       vornsim [options] --acia ADDR|--pia ADDR [--input FILE] IMAGE...\n"
         "       vornsim --dap\n"
         "Assembles PROGRAM.asm, MC6800 assembly text as vornc writes it, or loads an image that\n"
         "vornasm wrote, and runs it on a simulated MC6800 with 64 KiB of memory. The program's\n"
         "output goes to standard output. An image runs from the start address it holds; a raw\n"
         "binary is loaded at ADDR and runs from there. PROGRAM.bas is compiled with vornc's own\n"
         "code in memory first, and the faults and the trace then name its lines.\n"
         "\n"
         "  --trace        one line per instruction on standard error: address, instruction,\n"
         "                 and A, B, X, SP and the flags HNZVC after it ran\n"
         "  --trace=FIRST-LAST\n"
         "                 the same, for the instructions at FIRST to LAST alone\n"
         "  --trace=basic  one line on standard error for each BASIC line that control enters\n"
         "                 (of PROGRAM.bas)\n"
         "  --labels[=MAP] each trace line ends with the code label at or below its address\n"
         "                 (\"putc+3\"), from the program's source or vornasm's symbol map MAP\n"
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
         "  --dump FIRST-LAST\n"
         "                 at the end, memory from FIRST to LAST as a hex dump on standard error\n"
         "  --warm-start ADDR\n"
         "                 the run ends, with status 0, when execution reaches ADDR\n"
         "\n"
         "The bare machine (no built-in services, swi through its vector, no stack guards) runs\n"
         "with --machine, --acia, --pia, --rom or --start reset, with several images, and with\n"
         "an image whose start address is absent or 0:\n"
         "  --machine bare | acia[=ADDR]\n"
         "                 the bare machine; acia: with an MC6850 ACIA at ADDR (default $8004)\n"
         "  --acia STATUS[,DATA]\n"
         "                 an MC6850 ACIA, its status/control register at STATUS and its data\n"
         "                 register at DATA (default STATUS+1): it sends to standard output and\n"
         "                 receives standard input or --input\n"
         "  --pia ADDR     an MC6821 PIA at ADDR to ADDR+3: side A receives the input, a byte\n"
         "                 a CA1 strobe; each write of side B goes to standard output\n"
         "  --pia-serial BAUD[,RX,TX]\n"
         "                 the PIA's terminal is bit-banged serial at BAUD (1 MHz clock; 8 data\n"
         "                 bits, 1 stop bit): RX (default a0) is the line the program samples,\n"
         "                 TX (default b0) the line it drives\n"
         "  --input FILE   what the ACIA (else the PIA) receives, instead of standard input; a\n"
         "                 terminal on standard input is put in raw mode for the run\n"
         "  --input-end=stop|hold\n"
         "                 stop (default): a program that keeps polling for input after its end\n"
         "                 ends with status 0; hold: it polls on\n"
         "  --rom FIRST-LAST\n"
         "                 memory from FIRST to LAST is read-only: a write is a fault\n"
         "  --rom-writes=fault|ignore\n"
         "                 ignore: a write into ROM changes nothing and the run goes on\n"
         "  --start reset|ADDR\n"
         "                 start from the reset vector at $FFFE (the default for images without\n"
         "                 a start address, or with 0), or at ADDR\n"
         "  --debug        the debugger: breakpoints, watches and steps at BASIC lines,\n"
         "                 forwards and backwards (type \"help\" at its prompt)\n"
         "  --batch        with --debug: no prompt; run the commands and end\n"
         "  -x FILE        with --debug: the commands from FILE\n"
         "  --map FILE     with --debug: an image's labels from FILE, as vornasm -m writes it\n"
         "  --dap          serve the Debug Adapter Protocol on standard input and output, for\n"
         "                 an editor's debugger (the client's launch request names PROGRAM)\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "\n"
         "Exit status: 0 when the program ends through int $38, stops in wai with interrupts\n"
         "masked, reaches the warm start or waits for input after its end; 1 for an assembly\n"
         "error; 2 for a run-time fault; 3 for a bad command line, an unreadable file or a\n"
         "profile that cannot be written. With --debug: 0 when every command ran, 1 when one\n"
         "was refused.\n";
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
      } else if (arg == "--machine" || arg.starts_with("--machine=")) {
        std::string_view machine;
        if (!mcasm::OptionValue(argc, argv, i, "--machine", machine)) return "--machine needs a machine: bare, acia or acia=ADDR";
        if (std::string wrong = ReadMachine(machine, options); !wrong.empty()) return wrong;
      } else if (arg == "--warm-start" || arg.starts_with("--warm-start=")) {
        std::string_view address;
        std::uint16_t warm_start = 0;
        if (!mcasm::OptionValue(argc, argv, i, "--warm-start", address)) return "--warm-start needs an address";
        if (!ReadAddress(address, warm_start)) return "--warm-start needs an address from $0000 to $FFFF, not \"" + std::string(address) + "\"";
        options.run.warm_start = warm_start;
      } else if (arg == "--acia" || arg.starts_with("--acia=")) {
        std::string_view value;
        if (!mcasm::OptionValue(argc, argv, i, "--acia", value)) return "--acia needs an address";
        if (std::string wrong = ReadAcia(value, options); !wrong.empty()) return wrong;
      } else if (arg == "--pia" || arg.starts_with("--pia=")) {
        std::string_view value;
        if (!mcasm::OptionValue(argc, argv, i, "--pia", value) || !ReadAddress(value, options.pia_base) ||
            options.pia_base > 0xFFFC) {
          return "--pia needs an address from $0000 to $FFFC, not \"" + std::string(value) + "\"";
        }
        options.has_pia = true;
        UseBareMachine(options);
      } else if (arg == "--pia-serial" || arg.starts_with("--pia-serial=")) {
        std::string_view value;
        if (!mcasm::OptionValue(argc, argv, i, "--pia-serial", value)) return "--pia-serial needs a baud rate";
        if (std::string wrong = ReadPiaSerial(value, options); !wrong.empty()) return wrong;
      } else if (arg == "--input" || arg.starts_with("--input=")) {
        std::string_view value;
        if (!mcasm::OptionValue(argc, argv, i, "--input", value) || value.empty()) return "--input needs a file name";
        options.input_file = value;
      } else if (arg.starts_with("--input-end=")) {
        std::string_view value = arg.substr(std::string_view("--input-end=").size());
        if (value != "stop" && value != "hold") return "--input-end knows stop and hold, not \"" + std::string(value) + "\"";
        options.input_hold = value == "hold";
      } else if (arg == "--start" || arg.starts_with("--start=")) {
        std::string_view value;
        if (options.start_at != StartAt::kImage) return "--start is given twice";
        if (!mcasm::OptionValue(argc, argv, i, "--start", value)) return "--start needs reset or an address";
        if (value == "reset") {
          options.start_at = StartAt::kReset;
        } else if (ReadAddress(value, options.start)) {
          options.start_at = StartAt::kAddress;
        } else {
          return "--start needs reset or an address from $0000 to $FFFF, not \"" + std::string(value) + "\"";
        }
      } else if (arg == "--rom" || arg.starts_with("--rom=")) {
        AddressRange range;
        std::string wrong;
        if (!ReadRangeOption(argc, argv, i, "--rom", range, wrong)) return wrong;
        options.roms.push_back(range);
        UseBareMachine(options);
      } else if (arg.starts_with("--rom-writes=")) {
        std::string_view value = arg.substr(std::string_view("--rom-writes=").size());
        if (value != "fault" && value != "ignore") return "--rom-writes knows fault and ignore, not \"" + std::string(value) + "\"";
        options.rom_writes_ignored = value == "ignore";
      } else if (arg == "--labels" || arg.starts_with("--labels=")) {
        options.labels = true;
        if (arg != "--labels") {
          options.label_maps.emplace_back(arg.substr(std::string_view("--labels=").size()));
          if (options.label_maps.back().empty()) return "--labels=MAP needs a file name";
        }
      } else if (arg == "--dump" || arg.starts_with("--dump=")) {
        AddressRange range;
        std::string wrong;
        if (!ReadRangeOption(argc, argv, i, "--dump", range, wrong)) return wrong;
        options.dumps.push_back(range);
      } else if (arg.starts_with("--trace=$") || arg.starts_with("--trace=0") ||
                 (arg.size() > 8 && arg.starts_with("--trace=") && arg[8] >= '1' && arg[8] <= '9')) {
        AddressRange range;
        if (!ReadRange(arg.substr(std::string_view("--trace=").size()), range)) {
          return "--trace=FIRST-LAST needs a range of addresses from $0000 to $FFFF, not \"" +
                 std::string(arg.substr(8)) + "\"";
        }
        options.run.trace = true;
        options.run.trace_first = range.first;
        options.run.trace_last = range.last;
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
      } else if (arg == "-x" || arg == "--map" || arg.starts_with("--map=")) {
        const char* name = arg == "-x" ? "-x" : "--map";
        std::string_view file;
        if (!mcasm::OptionValue(argc, argv, i, name, file) || file.empty()) return std::string(name) + " needs a file";
        (arg == "-x" ? options.commands_file : options.map_file) = file;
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
    if (options.program.empty()) options.program = arg;
    options.programs.emplace_back(arg);
  }
  if (options.dap && options.debug) return "--dap and --debug are two ways to debug: one at a time";
  if (options.dap && !options.program.empty()) {
    return "--dap takes no program: the debug client names it in its launch request";
  }
  if (options.program.empty() && !options.help && !options.version && !options.dap) return "no program named";
  if (options.programs.size() > 1) {
    // Several images make one machine's memory: the bare machine's.
    UseBareMachine(options);
  }
  if (options.start_at == StartAt::kReset) {
    UseBareMachine(options);
  }
  if (options.pia_baud != 0 && !options.has_pia) return "--pia-serial needs --pia ADDR, the PIA whose lines it uses";
  if (!options.debug && (options.batch || !options.commands_file.empty() || !options.map_file.empty())) {
    return "--batch, -x and --map go with --debug";
  }
  return "";
}

}  // namespace vornsim
