/*
 * Turns the command line into an Options record and holds the help and version texts. ReadOptions
 * walks the arguments once, offering each one that looks like an option first to ValuedOption,
 * which handles those that carry a value, and then to its own chain of plain switches. Both report
 * trouble by returning a message, an empty string meaning success, and the first message ends the
 * reading. Rules that involve several options are checked after the walk, so the order of options
 * on the command line does not matter to them.
 */
#include "vornasm/options.h"

#include <string_view>

#include "asm/command_line.h"
#include "asm/line_fields.h"

namespace vornasm {

namespace {

// Whether arg is the option short or long, alone or as "long=VALUE".
bool Is(std::string_view arg, std::string_view short_name, std::string_view long_name) {
  // The test for an empty short name keeps an option that has none from matching an empty
  // argument. A short name matches only when it stands alone.
  if (!short_name.empty() && arg == short_name) return true;
  // The character behind the long name must be "=", so "--format=bin" matches "--format" but
  // "--formats" does not.
  return arg == long_name || (arg.starts_with(long_name) && arg.size() > long_name.size() &&
                              arg[long_name.size()] == '=');
}

// The text between double quotes, for messages.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

// The options that name a file, short and long, and where each keeps its name.
struct FileOption {
  // The views refer to string literals, which live as long as the program, so the table can be
  // constexpr.
  std::string_view short_name;
  std::string_view long_name;
  // A pointer to member lets one loop check and store all the file names; a further file option
  // needs only a row in the table.
  std::string Options::*file;
};

constexpr FileOption kFileOptions[] = {
    {"-o", "--output", &Options::output},
    {"-l", "--listing", &Options::listing},
    {"-m", "--map", &Options::map},
};

// Reads one option with a value; returns a message when it is wrong.
std::string ValuedOption(int argc, const char* const* argv, int& i, Options& options, bool& known) {
  // Taken before OptionValue runs, because that call gets i by reference and may step to the next
  // argument, where a separate value stands.
  std::string_view arg = argv[i];
  // Assumed true and cleared only in the last branch, so a recognized option with a bad value
  // still counts as known.
  known = true;
  std::string_view value;
  // On success value holds the option's text and the result is empty; otherwise the result is the
  // finished message. Each branch must call this before it reads value.
  auto need = [&](std::string_view name, const char* what) -> std::string {
    if (!mcasm::OptionValue(argc, argv, i, name, value))
      return std::string(name) + " needs " + what;
    return "";
  };
  for (const FileOption& option : kFileOptions) {
    if (!Is(arg, option.short_name, option.long_name)) continue;
    // The message uses the spelling that was typed, long or short.
    std::string problem =
        need(arg.starts_with("--") ? option.long_name : option.short_name, "a file name");
    if (!problem.empty()) return problem;
    // A name already stored is the only sign of an earlier use, so this test must come before the
    // assignment below.
    if (!(options.*option.file).empty()) return std::string(option.short_name) + " is given twice";
    // "-l -m prog.bas" would write the listing to a file named -m and the map over the program.
    if (value.size() > 1 && value.front() == '-') {
      return std::string(option.short_name) + " needs a file name, not the option " +
             Quoted(value) + " (a file whose name begins with '-' is ./" + std::string(value) + ")";
    }
    options.*option.file = value;
    return problem;
  }
  std::string problem;
  unsigned number = 0;
  if (arg == "--source" || arg.starts_with("--source=")) {
    if (problem = need("--source", "the VORN BASIC program"); problem.empty())
      options.basic_source = value;
  } else if (Is(arg, "-f", "--format")) {
    if (problem = need(arg.starts_with("--") ? "--format" : "-f", "srec, ihex or bin");
        !problem.empty())
      return problem;
    if (value == "srec") {
      options.format = image_formats::Format::kSRecords;
    } else if (value == "ihex") {
      options.format = image_formats::Format::kIntelHex;
    } else if (value == "bin") {
      options.format = image_formats::Format::kBinary;
    } else {
      problem = "unknown format " + Quoted(value) + " (srec, ihex or bin)";
    }
  } else if (Is(arg, "", "--record-bytes")) {
    if (problem = need("--record-bytes", "a number"); !problem.empty()) return problem;
    // The bound here is the Intel HEX one, since -f or -o may still follow. The tighter S-record
    // limit is checked at the end of ReadOptions.
    if (!mcasm::ReadCommandNumber(value, image_formats::kMaxIntelHexBytes, number) || number == 0) {
      return "--record-bytes needs a number from 1 to 255, not " + Quoted(value);
    }
    options.record_bytes = static_cast<int>(number);
  } else if (Is(arg, "", "--fill")) {
    if (problem = need("--fill", "a byte"); !problem.empty()) return problem;
    // The bound of 0xFF is what makes the narrowing cast below lossless; --start and -D rely on
    // 0xFFFF in the same way.
    if (!mcasm::ReadCommandNumber(value, 0xFF, number))
      return "--fill needs a byte from 0 to 255 ($FF), not " + Quoted(value);
    options.fill = static_cast<std::uint8_t>(number);
  } else if (Is(arg, "", "--start")) {
    if (problem = need("--start", "an address"); !problem.empty()) return problem;
    if (!mcasm::ReadCommandNumber(value, 0xFFFF, number))
      return "--start needs an address from $0000 to $FFFF, not " + Quoted(value);
    options.start = static_cast<std::uint16_t>(number);
  } else if (arg.starts_with("-D") || Is(arg, "", "--define")) {
    // Longer than two characters means the definition is attached, as in -DROM=$C000. A bare -D
    // and both forms of --define go through need instead.
    if (arg.size() > 2 && !arg.starts_with("--")) {
      value = arg.substr(2);  // -DNAME=VALUE
    } else if (problem = need(arg.starts_with("--") ? "--define" : "-D", "NAME=VALUE");
               !problem.empty()) {
      return problem;
    }
    // Splits at the first "=": "ROM=$C000" gives the name ROM and the text $C000, stored as 49152.
    // Without "=", find returns npos, name covers the whole value and the text becomes "1". "ROM="
    // is not that case: its text is empty and goes to ReadCommandNumber as it is.
    std::string_view name = value.substr(0, value.find('='));
    std::string_view text = name.size() < value.size() ? value.substr(name.size() + 1) : "1";
    if (!mcasm::IsLabelName(name)) return "-D needs a label name, not " + Quoted(name);
    if (!mcasm::ReadCommandNumber(text, 0xFFFF, number))
      return "-D " + std::string(name) + " needs a value from 0 to $FFFF, not " + Quoted(text);
    // Definitions are kept in the order given, and a repeated name is not looked for here.
    options.definitions.emplace_back(std::string(name), static_cast<std::uint16_t>(number));
  } else if (Is(arg, "", "--max-errors")) {
    if (problem = need("--max-errors", "a number"); !problem.empty()) return problem;
    if (!mcasm::ReadCommandNumber(value, 100000, number) || number == 0)
      return "--max-errors needs a positive number, not " + Quoted(value);
    options.max_errors = static_cast<int>(number);
  } else {
    // No message goes with this, which tells ReadOptions to try the plain switches.
    known = false;
  }
  return problem;
}

}  // namespace

// The defaults and limits in this text are written out by hand, so a change to one in the code
// must be repeated here.
const char* UsageText() {
  return "Usage: vornasm [options] SOURCE.asm...\n"
         "       vornasm [options] PROGRAM.bas\n"
         "Assembles MC6800 assembly text (vornc's output or hand-written code in the Motorola\n"
         "conventions, in one or more files) into one 64 KiB image and writes it. A VORN BASIC\n"
         "program, PROGRAM.bas, is compiled in memory with vornc's own code first, and the\n"
         "listing then shows its lines.\n"
         "\n"
         "  -o, --output FILE    the image (default: the first SOURCE with .s19)\n"
         "  -f, --format FMT     srec (S-records), ihex (Intel HEX) or bin (raw binary);\n"
         "                       by default from the extension: .s19 .srec .s28 .mot, .hex .ihx, "
         ".bin\n"
         "      --record-bytes N at most N data bytes in each record (default 32)\n"
         "      --fill BYTE      what fills the gaps of a raw binary (default $FF)\n"
         "      --start ADDR     the start address when no end directive names one\n"
         "                       (default: the first byte assembled)\n"
         "  -l, --listing FILE   a listing: address, bytes, cycles, line and source, symbols\n"
         "      --source PROG.bas\n"
         "                       with -l and vornc's output of PROG.bas: each BASIC line\n"
         "                       shown in the listing in front of its assembly lines\n"
         "  -m, --map FILE       the symbols sorted by name and by address\n"
         "      --deps[=FILE]    a make-style line: the outputs depend on the sources (default:\n"
         "                       the image's name with .d)\n"
         "      --monitor        assemble the target monitor installed with vornc behind the\n"
         "                       sources: the image runs on an MC6800 machine with an ACIA\n"
         "      --motorola       write the program in plain Motorola syntax instead of an image\n"
         "      --crasm          write it in the syntax of crasm, Debian's MC6800 assembler\n"
         "      --gas            write it for GNU as for the 68HC11 (m68hc11-as), each run\n"
         "                       of bytes a section .at_ADDR for ld --section-start\n"
         "                       (each to -o FILE, or to standard output)\n"
         "  -D, --define NAME[=VALUE]  NAME stands for VALUE (default 1), as if by equ\n"
         "  -O                   optimize the program (vornc's output, the one source) with\n"
         "                       vornopt first; a program it refuses is assembled as it is\n"
         "      --max-errors N   stop after N errors (default 20)\n"
         "      --help           this text\n"
         "      --version        the version\n"
         "Numbers on the command line are decimal, $hex or 0xhex. Nothing is written when\n"
         "there is an error, nor over an input; -o, -l and -m name three different files.\n"
         "\n"
         "Exit status: 0 when everything is written; 1 for errors in the input or a file that\n"
         "cannot be read or written; 2 for a bad command line.\n";
}

// VORNC_VERSION must expand to a string literal, since it is joined to its neighbours at compile
// time.
const char* VersionText() { return "vornasm (vornc) " VORNC_VERSION "\n"; }

// Returns an empty string when the options can be used. On a message, options may already be
// partly filled and should not be acted on.
std::string ReadOptions(int argc, const char* const* argv, Options& options) {
  bool only_files = false;
  // A view into argv, so it stays valid from one turn of the loop to the next.
  std::string_view export_option;  // the export asked for first
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // An empty argument and a lone "-" count as sources, as does everything behind "--", even if
    // it begins with "-".
    if (only_files || arg.size() < 2 || arg.front() != '-') {
      options.sources.emplace_back(arg);
      continue;
    }
    bool known = false;
    // May advance i past a separate value, which keeps that value from being read as a source or
    // option on the next turn.
    std::string problem = ValuedOption(argc, argv, i, options, known);
    if (!problem.empty()) return problem;
    if (known) continue;
    if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--motorola" || arg == "--crasm" || arg == "--gas") {
      const Export wanted = arg == "--motorola" ? Export::kMotorola
                            : arg == "--crasm"  ? Export::kCrasm
                                                : Export::kGas;
      // Repeating the same switch is harmless; only two different ones clash, as in "--gas and
      // --crasm: give one of them".
      if (options.exported != Export::kNone && options.exported != wanted) {
        return std::string(export_option) + " and " + std::string(arg) + ": give one of them";
      }
      options.exported = wanted;
      export_option = arg;
    } else if (arg == "--monitor") {
      options.monitor = true;
    } else if (arg == "-O") {
      options.optimize = true;
    } else if (arg == "--deps" || arg.starts_with("--deps=")) {
      options.deps = true;
      // The file name is optional, so it is taken only behind "=". In "--deps prog.asm" the second
      // word remains a source.
      if (arg != "--deps") options.deps_file = arg.substr(std::string_view("--deps=").size());
      // An empty deps_file stands for "no name given" in the check after the loop, so an explicit
      // empty name has to be refused here.
      if (arg != "--deps" && options.deps_file.empty()) return "--deps=FILE needs a file name";
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  // Help and version need no source, so the checks below are skipped. A bad option anywhere on the
  // line has already returned its message.
  if (options.help || options.version) return "";
  if (options.sources.empty()) return "no source file named";
  if (options.optimize && options.sources.size() != 1)
    return "-O optimizes one program: give one source file";
  // An export without -o goes to standard output, which leaves no file name for the dependency
  // line to use.
  if (options.deps && options.deps_file.empty() && options.exported != Export::kNone &&
      options.output.empty()) {
    return "--deps names the files made: with --motorola or --crasm give -o FILE or --deps=FILE";
  }
  // format is optional and holds a value only after -f, so this catches even an -f that names the
  // default format.
  if (options.exported != Export::kNone && options.format) {
    return "-f chooses the format of an image; --motorola and --crasm write assembly text";
  }
  // Without -f the format counts as S-records for now, and the output's name then decides. With
  // --record-bytes 255, "-o prog.hex" is accepted because the extension selects Intel HEX, while
  // "-o prog.s19" is refused. An export writes no records, so the limit does not apply to it.
  if (options.record_bytes > image_formats::kMaxSRecordBytes &&
      options.format.value_or(image_formats::Format::kSRecords) ==
          image_formats::Format::kSRecords &&
      options.exported == Export::kNone) {
    image_formats::Format format = image_formats::Format::kSRecords;
    bool named = image_formats::FormatOfName(options.output, format);
    // If -f was given, it can only be srec at this point, and it outweighs the extension. A name
    // whose format is not recognized is treated as S-records too.
    if (options.format || !named || format == image_formats::Format::kSRecords) {
      return "--record-bytes for S-records needs a number from 1 to 252";
    }
  }
  return "";
}

}  // namespace vornasm
