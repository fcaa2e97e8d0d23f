#include "vornsim/simulator.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/macros.h"
#include "asm/source_lines.h"
#include "image_formats/image_formats.h"
#include "opt/optimizer.h"
#include "vornsim/machine.h"
#include "vornsim/options.h"
#include "vornsim/profile.h"
#include "vornsim/profile_report.h"
#include "vornsim/program.h"
#include "vornsim/run.h"
#include "whole_files/whole_files.h"

namespace vornsim {

namespace {

// Reads a whole file into text; false after saying why it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& text) {
  const int failure = wholefiles::ReadWholeFile(name, text);
  if (failure == 0) return true;
  std::fprintf(stderr, "vornsim: cannot read %s: %s\n", name.c_str(), std::strerror(failure));
  return false;
}

// Writes "FILE:LINE: " (or "FILE: " without a line), the message, and the line itself below it.
void Report(const std::string& file, const std::vector<std::string_view>& lines, int line,
            const std::string& message) {
  if (line > 0 && static_cast<std::size_t>(line) <= lines.size()) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
    std::string_view text = lines[static_cast<std::size_t>(line - 1)];
    std::fprintf(stderr, "    %.*s\n", static_cast<int>(text.size()), text.data());
  } else {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
  }
}

int BadUse(const std::string& message) {
  std::fprintf(stderr, "vornsim: %s\nTry 'vornsim --help'.\n", message.c_str());
  return kStatusBadUse;
}

// Reads the image file name into image; false after reporting what is wrong with it.
bool LoadImage(const Options& options, const std::string& name, const std::string& text,
               image_formats::Format format, Image& image, bool& start_given) {
  if (format == image_formats::Format::kBinary && !options.has_org) {
    std::fprintf(stderr, "vornsim: %s: a binary image needs --org ADDR, the address it goes to\n",
                 name.c_str());
    return false;
  }
  std::string problem = image_formats::ReadImage(text, format, options.org, image, &start_given);
  if (problem.empty()) return true;
  std::fprintf(stderr, "vornsim: %s: %s\n", name.c_str(), problem.c_str());
  return false;
}

// Loads the images after the first into image, each over what is there; the run starts where
// the last one with a start address says. Returns a status, kStatusEnded when all loaded.
int LoadMoreImages(const Options& options, Image& image, bool& start_given) {
  for (std::size_t i = 1; i < options.programs.size(); ++i) {
    const std::string& name = options.programs[i];
    image_formats::Format format = image_formats::Format::kSRecords;
    if (!image_formats::FormatOfName(name, format)) {
      return BadUse("only images can be loaded together (.s19, .hex, .bin), not " + name);
    }
    std::string text;
    if (!ReadWholeFile(name, text)) return kStatusBadUse;
    auto more = std::make_unique<Image>();
    bool more_start = false;
    if (!LoadImage(options, name, text, format, *more, more_start)) return kStatusAssemblyError;
    for (std::uint32_t at = 0; at < mcasm::kMemorySize; ++at) {
      if (!more->written[at]) continue;
      image.memory[at] = more->memory[at];
      image.written[at] = true;
      image.instruction_start[at] = true;
      image.line_of_address[at] = 0;
      image.file_of_address[at] = 0;
    }
    image.end = std::max(image.end, more->end);
    if (more_start && more->start != 0) {
      image.start = more->start;
      start_given = true;
    }
  }
  return kStatusEnded;
}

// Reads the code labels of a symbol map that vornasm wrote (its lines "$ADDR  NAME  KIND ...",
// the kinds code and library) into labels; false after saying why it cannot be read.
bool ReadLabelMap(const std::string& name, std::map<std::uint16_t, std::string>& labels) {
  std::string text;
  if (!ReadWholeFile(name, text)) return false;
  for (std::string_view line : mcasm::SplitLines(text)) {
    unsigned address = 0;
    char label[256];
    char kind[16];
    const std::string copy(line.substr(0, 400));
    if (std::sscanf(copy.c_str(), "$%4x %255s %15s", &address, label, kind) != 3) continue;
    if (std::string_view(kind) == "code" || std::string_view(kind) == "library")
      labels[static_cast<std::uint16_t>(address)] = label;
  }
  return true;
}

// Writes memory from first to last as a hex dump: the address, then up to 16 bytes a line.
void Dump(const mcasm::Memory& memory, const AddressRange& range, std::FILE* out) {
  for (std::uint32_t line = range.first; line <= range.last; line += 16) {
    std::fprintf(out, "%04X ", static_cast<unsigned>(line));
    for (std::uint32_t at = line; at < line + 16 && at <= range.last; ++at)
      std::fprintf(out, " %02X", memory[at]);
    std::fputc('\n', out);
  }
}

// Writes "FILE:N: " and the message about the source line N of a program compiled from VORN
// BASIC, and the line below it; without a source line, as Report does for the assembly text.
void ReportBasic(const BasicLines& basic, const std::vector<std::string_view>& lines, int line,
                 std::int64_t source_line, const std::string& message) {
  if (source_line == 0) {
    Report(basic.file + " (compiled)", lines, line, message);
    return;
  }
  std::fprintf(stderr, "%s:%lld: %s\n", basic.file.c_str(), static_cast<long long>(source_line),
               message.c_str());
  std::fprintf(stderr, "    %s\n", basic.Text(source_line).c_str());
}

// What is wrong with running the image on the machine the options choose: the target monitor
// sets the SWI vector, and so does a ROM image; they need --machine acia, where int goes through
// the vector (vornc's machine would meet its stack guard at the first call). "" when they agree.
// The other way round, an int on the bare machine with no vector, is a fault of the run.
std::string MachineMismatch(const Options& options, const Image& image) {
  const bool swi_vector =
      image.written[mc6800::vector::kSwi] && image.written[mc6800::vector::kSwi + 1];
  if (options.run.builtin_services && swi_vector) {
    return "this image sets the SWI vector at $FFFA, as the target monitor does: run it with "
           "--machine acia";
  }
  return "";
}

bool IsBasicSource(const std::string& name) { return name.size() > 4 && name.ends_with(".bas"); }

// The run's command line, one blank between the words, for the callgrind file's one line:
// a line end inside an argument shows as a blank.
std::string CommandLine(int argc, const char* const* argv) {
  std::string command = "vornsim";
  for (int i = 1; i < argc; ++i) command += std::string(" ") + argv[i];
  for (char& c : command) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return command;
}

// Where the callgrind file goes without --profile=FILE: callgrind.out. and the program's file
// name, in the current folder.
std::string DefaultCallgrindFile(const std::string& program) {
  const std::size_t slash = program.rfind('/');
  return "callgrind.out." + (slash == std::string::npos ? program : program.substr(slash + 1));
}

// The file the profile goes to; empty for standard error.
std::string ProfileFile(const Options& options) {
  if (!options.profile_file.empty()) return options.profile_file;
  return options.profile_format == ProfileFormat::kCallgrind ? DefaultCallgrindFile(options.program)
                                                             : "";
}

// Writes the profile where the options say; false after saying on standard error why not.
bool WriteProfile(const Options& options, const std::string& command, const ProfileLayout& layout,
                  const Profiler& profiler) {
  const bool callgrind = options.profile_format == ProfileFormat::kCallgrind;
  if (!callgrind && options.profile_file.empty()) {
    WriteProfileTable(stderr, options.program, layout, profiler);
    return std::fflush(stderr) == 0 && std::ferror(stderr) == 0;
  }
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&bytes, &size);
  if (memory == nullptr) {
    std::fprintf(stderr, "vornsim: cannot hold the profile: %s\n", std::strerror(errno));
    return false;
  }
  if (callgrind) {
    WriteCallgrind(memory, command, layout, profiler);
  } else {
    WriteProfileTable(memory, options.program, layout, profiler);
  }
  // A write into the memory that failed (the memory running out) leaves the profile short.
  const bool held = std::ferror(memory) == 0;
  if (std::fclose(memory) != 0 || !held) {
    std::fprintf(stderr, "vornsim: cannot hold the profile: %s\n",
                 std::strerror(errno != 0 ? errno : ENOMEM));
    std::free(bytes);
    return false;
  }
  std::vector<wholefiles::PendingFile> files(1);
  files[0].path = ProfileFile(options);
  files[0].bytes.assign(bytes, size);
  std::free(bytes);
  if (const std::string problem = wholefiles::WriteAll(files); !problem.empty()) {
    std::fprintf(stderr, "vornsim: the profile: %s\n", problem.c_str());
    return false;
  }
  return true;
}

}  // namespace

int LoadProgram(const Options& options, BasicCompiler compile_basic, bool keep_lines,
                LoadedProgram& program) {
  program.name = options.program;
  std::string& text = program.text;
  BasicLines& basic = program.basic;
  const bool from_basic = compile_basic != nullptr && IsBasicSource(options.program);
  program.from_basic = from_basic;
  if (from_basic) {
    if (options.has_org)
      return BadUse("--org is for a binary image (.bin), not " + options.program);
    if (options.start_at != StartAt::kImage)
      return BadUse("--start is for an image (.s19, .hex, .bin), not " + options.program);
    if (const int status = compile_basic(options.program, text, basic); status != 0) return status;
  } else if (!ReadWholeFile(options.program, text)) {
    return kStatusBadUse;
  }
  program.image = std::unique_ptr<Image>(new Image);
  Image& image = *program.image;
  image_formats::Format format = image_formats::Format::kSRecords;
  std::vector<std::string_view>& lines = program.lines;
  const bool is_image = image_formats::FormatOfName(options.program, format);
  if (options.optimize && is_image)
    return BadUse("-O optimizes a program's text (.asm or .bas), not the image " + options.program);
  if (options.optimize) vornopt::OptimizeOnTheWay(options.program, text, basic.of_assembly_line);
  if (is_image) {
    if (!LoadImage(options, options.program, text, format, image, program.start_given))
      return kStatusAssemblyError;
    if (format != image_formats::Format::kBinary && image.start == 0) program.start_given = false;
    if (const int status = LoadMoreImages(options, image, program.start_given);
        status != kStatusEnded)
      return status;
  } else if (options.programs.size() > 1) {
    return BadUse("only images can be loaded together (.s19, .hex, .bin), not " + options.program);
  } else if (options.has_org) {
    return BadUse("--org is for a binary image (.bin), not " + options.program);
  } else if (options.start_at != StartAt::kImage) {
    return BadUse("--start is for an image (.s19, .hex, .bin), not " + options.program +
                  ", whose end directive names where it starts");
  } else {
    lines = mcasm::SplitLines(text);
    std::vector<mcasm::SourceFile> files{{"", lines}};
    // A macro's uses are files of their own behind the program, as vornasm assembles them.
    if (mcasm::MayDefineMacros(text)) mcasm::ExpandMacros(files, program.expanded);
    mcasm::AssemblyOptions assembly_options;
    assembly_options.keep_lines = keep_lines;
    if (!mcasm::Assemble(files, assembly_options, image, program.assembly)) {
      const mcasm::AsmError& error = program.assembly.errors.front();
      if (from_basic) {
        ReportBasic(basic, lines, error.line, basic.Of(error.line),
                    "assembly error: " + error.message);
      } else {
        Report(options.program, lines, error.line, "assembly error: " + error.message);
      }
      return kStatusAssemblyError;
    }
  }
  // An image without its start runs on the bare machine (below), where the check has no place.
  const bool bare = !options.run.builtin_services ||
                    (options.start_at == StartAt::kImage && !program.start_given);
  if (const std::string problem = bare ? "" : MachineMismatch(options, image); !problem.empty()) {
    return BadUse(options.program + ": " + problem);
  }
  return 0;
}

int SetUpMachine(Options& options, LoadedProgram& program, Machine& machine,
                 const MachineWorld& world) {
  Image& image = *program.image;
  // An image without a start address (or with 0) starts from the reset vector, on the bare
  // machine, as a ROM does.
  if (options.start_at == StartAt::kImage && !program.start_given) {
    options.start_at = StartAt::kReset;
    UseBareMachine(options);
  }
  if (options.start_at == StartAt::kReset) {
    image.start = static_cast<std::uint16_t>(image.memory[mc6800::vector::kReset] << 8 |
                                             image.memory[mc6800::vector::kReset + 1]);
  } else if (options.start_at == StartAt::kAddress) {
    image.start = options.start;
  }
  if (const std::string unreadable =
          OpenInput(options, machine, world.raw_now, world.standard_input);
      !unreadable.empty()) {
    std::fprintf(stderr, "vornsim: %s\n", unreadable.c_str());
    return kStatusBadUse;
  }
  mc6800::ByteSource* receives = nullptr;
  if (world.keep_input && machine.source != nullptr)
    receives = world.keep_input(machine.source.get());
  if (const std::string overlap = BuildMachine(options, machine, world.out, receives);
      !overlap.empty()) {
    return BadUse(overlap);
  }
  return 0;
}

int RunSimulator(int argc, const char* const* argv, BasicCompiler compile_basic,
                 MachineFrontEnd debugger, FrontEnd dap_server) {
  Options options;
  std::string problem = ReadOptions(argc, argv, options);
  if (!problem.empty()) return BadUse(problem);
  if (options.help) {
    // The text is longer than standard output's buffer, so a write can fail inside fputs,
    // whose errno the last flush would no longer see.
    errno = 0;
    if (std::fputs(UsageText(), stdout) == EOF) {
      std::fprintf(stderr, "vornsim: cannot write to standard output: %s\n",
                   std::strerror(errno != 0 ? errno : EIO));
      return kStatusBadUse;
    }
    return kStatusEnded;
  }
  if (options.version) {
    std::fputs(VersionText(), stdout);
    return kStatusEnded;
  }
  if (options.dap) {
    if (dap_server == nullptr)
      return BadUse("--dap is not built into this vornsim (it needs nlohmann-json)");
    if (options.profile || options.run.trace || options.run.trace_basic || options.stats) {
      return BadUse("--dap does not go with --trace, --stats or --profile");
    }
    return dap_server(options, compile_basic);
  }
  if (options.debug) {
    if (debugger == nullptr) return BadUse("--debug is not built into this vornsim");
    if (options.profile || options.run.trace || options.run.trace_basic || options.stats) {
      return BadUse("--debug does not go with --trace, --stats or --profile");
    }
    return debugger(options, compile_basic);
  }
  image_formats::Format format_of_image = image_formats::Format::kSRecords;
  if (options.profile && image_formats::FormatOfName(options.program, format_of_image)) {
    return BadUse(
        "--profile counts the lines of a program: PROGRAM.asm or PROGRAM.bas, not the image " +
        options.program);
  }
  if (options.profile && !ProfileFile(options).empty()) {
    problem = wholefiles::RefusedOutputs({options.program}, {{"--profile", ProfileFile(options)}});
    if (!problem.empty()) return BadUse(problem);
  }
  if (options.run.trace_basic && !(compile_basic != nullptr && IsBasicSource(options.program))) {
    return BadUse(
        "--trace=basic shows the lines of a VORN BASIC program, which vornsim knows when it "
        "compiles "
        "PROGRAM.bas itself: give the .bas, not " +
        options.program);
  }
  LoadedProgram program;
  if (const int status = LoadProgram(options, compile_basic, false, program); status != 0)
    return status;
  const bool from_basic = program.from_basic;
  const BasicLines& basic = program.basic;
  if (from_basic) options.run.basic = &basic;
  const std::vector<std::string_view>& lines = program.lines;
  Image* image = program.image.get();
  std::map<std::uint16_t, std::string> labels;
  if (options.labels) {
    for (const mcasm::Symbol& symbol : program.assembly.symbols.All()) {
      if (symbol.kind == mcasm::SymbolKind::kCode) labels[symbol.value] = std::string(symbol.name);
    }
  }
  for (const std::string& map : options.label_maps) {
    if (!ReadLabelMap(map, labels)) return kStatusBadUse;
  }
  if (options.labels) options.run.labels = &labels;
  // The devices pass the program's bytes to standard output, which the trace interleaves
  // with unbuffered, and which a terminal shows at once.
  Machine machine;
  if (const int status = SetUpMachine(options, program, machine, MachineWorld{}); status != 0)
    return status;
  if (machine.sends && (options.run.trace || machine.raw || isatty(STDOUT_FILENO))) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  ProfileLayout layout;
  std::unique_ptr<Profiler> profiler;
  if (options.profile) {
    layout = LayOutProfile(*image, lines, options.program, from_basic ? &basic : nullptr);
    profiler = std::make_unique<Profiler>(layout);
    options.run.profiler = profiler.get();
  }
  RunOutcome outcome = Run(*image, options.run, stdout, stderr);
  bool written = std::fflush(stdout) == 0 && !machine.WriteFailed();
  if (!outcome.ended) {
    char where[32];
    std::snprintf(where, sizeof where, "run-time fault at $%04X: ", outcome.fault_address);
    if (from_basic) {
      // A fault in the frame (the library block) belongs to the line control came from.
      std::int64_t source_line = basic.Of(outcome.fault_line);
      if (source_line == 0 && outcome.has_previous)
        source_line = basic.Of(image->line_of_address[outcome.previous]);
      ReportBasic(basic, lines, outcome.fault_line, source_line, where + outcome.fault);
    } else {
      Report(options.program, lines, outcome.fault_line, where + outcome.fault);
    }
    if (outcome.polled_nowhere) {
      char note[200];
      std::snprintf(
          note, sizeof note,
          "%s: note: the program kept reading $%04X, where neither the program nor a device is",
          options.program.c_str(), *outcome.polled_nowhere);
      std::fprintf(stderr, "%s%s\n", note, machine.polled_nowhere_hint.c_str());
    }
  } else if (!written) {
    std::fprintf(stderr, "vornsim: %s: cannot write to standard output\n", options.program.c_str());
    outcome.ended = false;
  }
  for (const AddressRange& range : options.dumps) Dump(image->memory, range, stderr);
  if (options.stats) {
    std::fprintf(stderr, "instructions: %" PRIu64 "\ncycles: %" PRIu64 "\n", outcome.instructions,
                 outcome.cycles);
  }
  if (profiler != nullptr && !WriteProfile(options, CommandLine(argc, argv), layout, *profiler))
    return kStatusBadUse;
  return outcome.ended ? kStatusEnded : kStatusRunTimeFault;
}

}  // namespace vornsim
