/*
 * Reads vornsim's command line into Options and writes the help and version texts. ReadOptions
 * makes one settings object for each device kind, walks argv once, and only then checks the rules
 * that join several options, so the order of the options does not matter to those rules. Options
 * it does not know itself go to the devices through ReadDeviceOption, and the device part of the
 * help is built from the same DeviceKinds() list. Most helpers report through a text that is empty
 * on success, and the first problem found ends the reading.
 */
#include "vornsim/options.h"

#include <span>
#include <string_view>
#include <vector>

#include "asm/command_line.h"
#include "vornsim/device_list.h"

namespace vornsim {

namespace {

// Reads a count of instructions: decimal digits only.
bool ReadCount(std::string_view text, std::uint64_t& count) {
  // Nineteen digits are at most 9999999999999999999, below the 64-bit limit of
  // 18446744073709551615, so the loop needs no overflow check. Leading zeros count towards the
  // nineteen.
  if (text.empty() || text.size() > 19) return false;
  count = 0;
  for (char c : text) {
    // Signs and blanks are refused too. For "12x", count already holds 12 when the function fails,
    // so a caller must not use it after false.
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Reads an address from $0000 to $FFFF, as the command lines take numbers.
bool ReadAddress(std::string_view text, std::uint16_t& address) {
  unsigned value = 0;
  // On failure address keeps its old value.
  if (!mcasm::ReadCommandNumber(text, 0xFFFF, value)) return false;
  address = static_cast<std::uint16_t>(value);
  return true;
}

// Reads a range "FIRST-LAST" (or one address) into range; false when it is none.
bool ReadRange(std::string_view text, AddressRange& range) {
  const std::size_t dash = text.find('-');
  // Without a dash, find gives npos and substr takes the whole text, so one address and FIRST-LAST
  // share this call.
  if (!ReadAddress(text.substr(0, dash), range.first)) return false;
  // A single address is a range of one: "256" gives first = last = 256.
  range.last = range.first;
  if (dash == std::string_view::npos) return true;
  // Both ends belong to the range, so "5-5" is accepted while "5-3" is refused. By then range has
  // been changed, so it holds nothing useful after false.
  return ReadAddress(text.substr(dash + 1), range.last) && range.last >= range.first;
}

// Joins words as a sentence lists them: "a, b and c" (last is " and " or " or ").
std::string Listed(const std::vector<std::string_view>& words, std::string_view last) {
  std::string listed;
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Only the gap before the final word gets last: two words are joined by it alone, and a single
    // word gets no separator.
    if (k != 0) listed += k + 1 == words.size() ? last : ", ";
    listed += words[k];
  }
  return listed;
}

// The machines --machine knows ("bare and acia"), or all their values ("bare, acia or
// acia=ADDR").
std::string MachineNames(bool values) {
  // "bare" has no entry in the device list, so it is put in by hand.
  std::vector<std::string_view> words{"bare"};
  for (const mc6800::DeviceKind* kind : DeviceKinds()) {
    // A device without machine values cannot be chosen with --machine, so it must not be offered
    // here; ReadMachine skips it by the same test.
    if (kind->machine_values.empty()) continue;
    if (values) {
      words.insert(words.end(), kind->machine_values.begin(), kind->machine_values.end());
    } else {
      words.push_back(kind->name);
    }
  }
  return Listed(words, values ? " or " : " and ");
}

// Makes the devices' settings, once.
void MakeDeviceSetups(Options& options) {
  if (!options.devices.empty()) return;
  // The settings stand in the order of DeviceKinds(), and the code that uses both relies on that:
  // devices[k] belongs to kinds[k].
  for (const mc6800::DeviceKind* kind : DeviceKinds()) options.devices.push_back(kind->make());
}

// Reads the machine that --machine names: "bare" or a device's ("acia", "acia=ADDR"); an
// empty text or what is wrong.
std::string ReadMachine(std::string_view machine, Options& options) {
  // For "acia=$8000" the name is "acia"; without "=", it is the whole text. The device still gets
  // the full text and reads the address from it itself.
  const std::string_view name = machine.substr(0, machine.find('='));
  // This happens before the name is checked, so the options are changed even when the name turns
  // out to be unknown.
  UseBareMachine(options);
  // The whole text is compared, not name, so "bare=1" is not taken for the bare machine.
  if (machine == "bare") return "";
  const std::span<const mc6800::DeviceKind* const> kinds = DeviceKinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (!kinds[k]->machine_values.empty() && kinds[k]->name == name) {
      return options.devices[k]->Read("--machine", machine, mcasm::ReadCommandNumber);
    }
  }
  return "--machine knows " + MachineNames(false) + ", not \"" + std::string(machine) + "\"";
}

// Reads argv[i] when it is a device's option: true and wrong empty or what is wrong; false
// when no device has it.
bool ReadDeviceOption(int argc, const char* const* argv, int& i, Options& options,
                      std::string& wrong) {
  const std::string_view arg = argv[i];
  const std::span<const mc6800::DeviceKind* const> kinds = DeviceKinds();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (const mc6800::DeviceOption& option : kinds[k]->options) {
      // The size test comes first so that the character behind the name exists. Requiring "="
      // there keeps an option from matching a longer one that starts alike: "--acia=5" matches
      // "--acia", "--aciax" does not.
      const bool equals = arg.size() > option.name.size() && arg.starts_with(option.name) &&
                          arg[option.name.size()] == '=';
      // An equals_only option is matched only in its "NAME=VALUE" form; the others match with the
      // bare name as well.
      if (!equals && (option.equals_only || arg != option.name)) continue;
      std::string_view value;
      if (option.equals_only) {
        // The extra 1 steps over the "=", so "NAME=" gives an empty value, which the device's Read
        // has to judge.
        value = arg.substr(option.name.size() + 1);
      } else if (!mcasm::OptionValue(argc, argv, i, option.name, value) &&
                 !option.missing.empty()) {
        wrong = option.missing;
        return true;
      }
      // Read is told which option it was by option.name, without any "=VALUE", so one settings
      // object can serve several options. Its text becomes wrong, empty when the value was taken.
      wrong = options.devices[k]->Read(option.name, value, mcasm::ReadCommandNumber);
      return true;
    }
  }
  return false;
}

// Fills text to width columns, its first line after first, the others after indent.
std::string Filled(std::string_view first, std::string_view indent, std::string_view text,
                   std::size_t width) {
  // The text in first counts towards the width, and no blank is added after it, so it must bring
  // its own spacing.
  std::string filled(first);
  std::size_t line_start = 0;
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the blank before the word. With width 10 and "abcde" on the line, "fghi" still fits
    // (5 + 1 + 4 = 10), but "fghij" makes 11 and moves down. A word wider than the whole line is
    // not split: on an empty line it is placed regardless, which also keeps the loop from adding
    // lines without words.
    if (!line_empty && filled.size() - line_start + 1 + word.size() > width) {
      filled += '\n';
      // Set before the indent is added, so that the indent counts as part of the new line's width.
      line_start = filled.size();
      filled += indent;
      line_empty = true;
    }
    if (!line_empty) filled += ' ';
    filled += word;
    line_empty = false;
  }
  return filled + '\n';
}

// The help's lines are at most this wide where they are filled from the devices' names.
constexpr std::size_t kHelpWidth = 86;

// The help's part about the bare machine and its devices, from the device list.
std::string MachineHelp() {
  std::string help;
  std::vector<std::string_view> named{"--machine"};
  std::string machines = "  --machine bare";
  std::string machines_help = "                 the bare machine";
  std::string receivers;
  std::string receiving;
  std::string others;
  for (const mc6800::DeviceKind* kind : DeviceKinds()) {
    // A device kind must have at least one option, since front() on an empty list is undefined.
    // The first option stands for the device in the list of ways to get the bare machine.
    named.push_back(kind->options.front().name);
    if (!kind->machine_values.empty()) {
      machines += " | " + std::string(kind->machine_form);
      machines_help += "; " + std::string(kind->machine_help);
    }
    if (kind->receives) {
      // With receiving devices A and B in the list this becomes "A (else B)", which is the order
      // in which BuildMachine gives the input away.
      receivers += receivers.empty() ? std::string(kind->article)
                                     : " (else " + std::string(kind->article) + ")";
      receiving += kind->help;
    } else {
      others += kind->help;
    }
  }
  named.emplace_back("--start reset");
  help += Filled("", "",
                 "The bare machine (no built-in services, swi through its vector, no stack guards) "
                 "runs with " +
                     Listed(named, " or ") +
                     ", with several images, and with an image whose start address is "
                     "absent or 0:",
                 kHelpWidth);
  // The help of the receiving devices goes directly above --input, which refers to them; that of
  // the other devices follows after --input-end.
  help += machines + "\n" + machines_help + "\n" + receiving;
  help += Filled("  --input FILE   ", "                 ",
                 "what " + receivers +
                     " receives, instead of standard input; a terminal on standard input is put "
                     "in raw mode for the run",
                 kHelpWidth);
  help +=
      "  --input-end=stop|hold\n"
      "                 stop (default): a program that keeps polling for input after its end\n"
      "                 ends with status 0; hold: it polls on\n";
  return help + others;
}

// Reads an option whose value is an address range into ranges; false when it has none.
bool ReadRangeOption(int argc, const char* const* argv, int& i, std::string_view name,
                     AddressRange& range, std::string& wrong) {
  std::string_view value;
  // A missing value and an unreadable one get the same message, so callers need not tell them
  // apart.
  if (!mcasm::OptionValue(argc, argv, i, name, value) || !ReadRange(value, range)) {
    wrong = std::string(name) +
            " needs a range FIRST-LAST of addresses from $0000 to $FFFF, not \"" +
            std::string(value) + "\"";
    return false;
  }
  return true;
}

}  // namespace

// VORNC_VERSION must be a string literal, because it is joined to its neighbours by being written
// next to them.
const char* VersionText() { return "vornsim (vornc) " VORNC_VERSION "\n"; }

const char* UsageText() {
  static constexpr const char* kGeneral =
      "Usage: vornsim [--trace] [--stats] [--max-steps N] [--profile[=FILE]]\n"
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
      "\n";
  static constexpr const char* kEnd =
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
  // The text is put together on the first call, because the device part is only known at run time.
  // Being static, it keeps the returned pointer valid after the function returns.
  static const std::string kText = std::string(kGeneral) + MachineHelp() + kEnd;
  return kText.c_str();
}

// Returns an empty text, or the message for the first problem. After a problem, options holds
// whatever was read up to there and should not be run.
std::string ReadOptions(int argc, const char* const* argv, Options& options) {
  MakeDeviceSetups(options);
  bool only_files = false;
  bool format_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" is too short to be an option and counts as a program name, as does everything
    // behind "--".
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
        if (!ReadAddress(address, options.org))
          return "--org needs an address from $0000 to $FFFF, not \"" + std::string(address) + "\"";
        // A flag of its own is needed because 0 is a valid address and so cannot mean "not given".
        options.has_org = true;
      } else if (arg == "--machine" || arg.starts_with("--machine=")) {
        std::string_view machine;
        if (!mcasm::OptionValue(argc, argv, i, "--machine", machine))
          return "--machine needs a machine: " + MachineNames(true);
        if (std::string wrong = ReadMachine(machine, options); !wrong.empty()) return wrong;
      } else if (arg == "--warm-start" || arg.starts_with("--warm-start=")) {
        std::string_view address;
        std::uint16_t warm_start = 0;
        if (!mcasm::OptionValue(argc, argv, i, "--warm-start", address))
          return "--warm-start needs an address";
        if (!ReadAddress(address, warm_start))
          return "--warm-start needs an address from $0000 to $FFFF, not \"" +
                 std::string(address) + "\"";
        options.run.warm_start = warm_start;
      } else if (arg == "--input" || arg.starts_with("--input=")) {
        std::string_view value;
        // An empty name has to be refused here: OpenInput takes an empty input_file to mean
        // standard input.
        if (!mcasm::OptionValue(argc, argv, i, "--input", value) || value.empty())
          return "--input needs a file name";
        options.input_file = value;
      } else if (arg.starts_with("--input-end=")) {
        std::string_view value = arg.substr(std::string_view("--input-end=").size());
        if (value != "stop" && value != "hold")
          return "--input-end knows stop and hold, not \"" + std::string(value) + "\"";
        options.input_hold = value == "hold";
      } else if (arg == "--start" || arg.starts_with("--start=")) {
        std::string_view value;
        // kImage stands for "not given", so any second --start is refused, even one that repeats
        // the first.
        if (options.start_at != StartAt::kImage) return "--start is given twice";
        if (!mcasm::OptionValue(argc, argv, i, "--start", value))
          return "--start needs reset or an address";
        if (value == "reset") {
          options.start_at = StartAt::kReset;
        } else if (ReadAddress(value, options.start)) {
          options.start_at = StartAt::kAddress;
        } else {
          return "--start needs reset or an address from $0000 to $FFFF, not \"" +
                 std::string(value) + "\"";
        }
      } else if (arg == "--labels" || arg.starts_with("--labels=")) {
        options.labels = true;
        if (arg != "--labels") {
          // Each --labels=MAP adds a map to the list, while plain --labels only turns the labels
          // on.
          options.label_maps.emplace_back(arg.substr(std::string_view("--labels=").size()));
          if (options.label_maps.back().empty()) return "--labels=MAP needs a file name";
        }
      } else if (arg == "--dump" || arg.starts_with("--dump=")) {
        AddressRange range;
        std::string wrong;
        if (!ReadRangeOption(argc, argv, i, "--dump", range, wrong)) return wrong;
        // --dump may be repeated; the ranges are kept in the order given.
        options.dumps.push_back(range);
      } else if (arg.starts_with("--trace=$") || arg.starts_with("--trace=0") ||
                 (arg.size() > 8 && arg.starts_with("--trace=") && arg[8] >= '1' &&
                  arg[8] <= '9')) {
        // Only a value starting with "$" or a digit gets here ("--trace=" has 8 characters, so
        // arg[8] is the first of the value). "--trace=basic" therefore reaches its own branch, and
        // another word is passed on like any option not known here.
        AddressRange range;
        if (!ReadRange(arg.substr(std::string_view("--trace=").size()), range)) {
          return "--trace=FIRST-LAST needs a range of addresses from $0000 to $FFFF, not \"" +
                 std::string(arg.substr(8)) + "\"";
        }
        options.run.trace = true;
        options.run.trace_first = range.first;
        options.run.trace_last = range.last;
      } else if (arg == "--trace") {
        // The range is left alone, so a plain --trace after "--trace=$100-$1FF" does not widen the
        // trace again.
        options.run.trace = true;
      } else if (arg == "--trace=basic") {
        options.run.trace_basic = true;
      } else if (arg == "--profile" || arg.starts_with("--profile=")) {
        options.profile = true;
        if (arg != "--profile") {
          // Only a second file is refused; plain --profile may be repeated or stand beside
          // --profile=FILE. The test works because an empty file name is never accepted.
          if (!options.profile_file.empty()) return "--profile=FILE is given twice";
          options.profile_file = arg.substr(std::string_view("--profile=").size());
          if (options.profile_file.empty()) return "--profile=FILE needs a file name";
        }
      } else if (arg.starts_with("--profile-format=")) {
        std::string_view format = arg.substr(std::string_view("--profile-format=").size());
        // The flag records that the option was seen, whatever its value, so naming the same format
        // twice is refused as well.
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
        // The two options differ only in where the file name goes. "-x" takes no "=" form, since
        // only the exact text matches.
        const char* name = arg == "-x" ? "-x" : "--map";
        std::string_view file;
        if (!mcasm::OptionValue(argc, argv, i, name, file) || file.empty())
          return std::string(name) + " needs a file";
        (arg == "-x" ? options.commands_file : options.map_file) = file;
      } else if (arg == "--stats") {
        options.stats = true;
      } else if (arg == "-O") {
        options.optimize = true;
      } else if (arg == "--max-steps" || arg.starts_with("--max-steps=")) {
        std::string_view count;
        if (arg == "--max-steps") {
          // Checked before argv[++i] so that the end of the arguments is not taken for a value.
          // Any other next word is used as it is: in "--max-steps --stats" the count is "--stats",
          // which ReadCount refuses.
          if (i + 1 == argc) return "--max-steps needs a number";
          count = argv[++i];
        } else {
          count = arg.substr(std::string_view("--max-steps=").size());
        }
        if (!ReadCount(count, options.run.max_steps))
          return "--max-steps needs a number, not \"" + std::string(count) + "\"";
      } else if (std::string wrong; ReadDeviceOption(argc, argv, i, options, wrong)) {
        // The devices are asked last, so an option handled above wins over a device's option of
        // the same name. An empty text here means that a device took the option.
        if (!wrong.empty()) return wrong;
      } else {
        return "unknown option " + std::string(arg);
      }
      continue;
    }
    // program keeps the first name and programs all of them, so that several images can be told
    // from one below.
    if (options.program.empty()) options.program = arg;
    options.programs.emplace_back(arg);
  }
  // From here on the rules concern combinations of options, which can be judged only when all the
  // arguments have been read.
  if (options.dap && options.debug) return "--dap and --debug are two ways to debug: one at a time";
  if (options.dap && !options.program.empty()) {
    return "--dap takes no program: the debug client names it in its launch request";
  }
  // Help and version need no program, and with --dap the client names it later.
  if (options.program.empty() && !options.help && !options.version && !options.dap)
    return "no program named";
  if (options.programs.size() > 1) {
    // Several images make one machine's memory: the bare machine's.
    UseBareMachine(options);
  }
  if (options.start_at == StartAt::kReset) {
    UseBareMachine(options);
  }
  for (const std::unique_ptr<mc6800::DeviceSetup>& device : options.devices) {
    // Check runs for every device, even one that is not present, so that settings that do not fit
    // together are reported either way. It waits for the end of the loop because a device's
    // settings may come from several options.
    if (std::string wrong = device->Check(); !wrong.empty()) return wrong;
    // A device's own option is enough to choose the bare machine; --machine need not be given as
    // well.
    if (device->Present()) UseBareMachine(options);
  }
  if (!options.debug &&
      (options.batch || !options.commands_file.empty() || !options.map_file.empty())) {
    return "--batch, -x and --map go with --debug";
  }
  return "";
}

}  // namespace vornsim
