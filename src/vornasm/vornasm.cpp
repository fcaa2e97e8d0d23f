#include "vornasm/vornasm.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/line_fields.h"
#include "asm/macros.h"
#include "asm/source_lines.h"
#include "image_formats/image_formats.h"
#include "opt/optimizer.h"
#include "vornasm/export.h"
#include "vornasm/options.h"
#include "vornasm/reports.h"
#include "vornasm/source_text.h"
#include "whole_files/whole_files.h"

namespace vornasm {

namespace {

// Reports a bad command line; returns its exit status.
int BadUse(const std::string& message) {
  std::fprintf(stderr, "vornasm: %s\nTry 'vornasm --help'.\n", message.c_str());
  return kStatusBadUse;
}

// The file name without its folder and its extension.
std::string BaseName(const std::string& path) {
  // A leading dot starts no extension: ".asm" stays whole, while "dir/a.b.asm" gives "a.b".
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The path with its extension replaced by extension.
std::string WithExtension(const std::string& path, const char* extension) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // The dot must lie in the last part of the path: in "a.b/prog" the dot at 1 comes before the
  // slash at 3, so the extension is appended and gives "a.b/prog.s19".
  bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has ? path.substr(0, dot) : path) + extension;
}

bool IsBasicSource(const std::string& name) { return name.size() > 4 && name.ends_with(".bas"); }

// The files a run makes, for --deps: standard output is none.
std::vector<std::string> DependencyTargets(const std::string& image_output,
                                           const Options& options) {
  std::vector<std::string> targets;
  for (const std::string* name : {&image_output, &options.listing, &options.map}) {
    if (!name->empty() && *name != "-") targets.push_back(*name);
  }
  return targets;
}

std::string DependencyFile(const std::string& image_output, const Options& options) {
  return options.deps_file.empty() ? WithExtension(image_output, ".d") : options.deps_file;
}

// A name as make reads it in a rule: blanks and # escaped with \\, $ doubled.
std::string ForMake(const std::string& name) {
  std::string escaped;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '#' || c == '\\') escaped += '\\';
    if (c == '$') escaped += '$';
    escaped += c;
  }
  return escaped;
}

// "TARGETS: SOURCES" and a line end: the sources as named, the installed monitor by its path.
std::string DependencyLine(const std::string& image_output, const Options& options) {
  std::string line;
  // Each word appended by itself: g++ -O3 takes a prefix added to a temporary for an
  // overlapping copy and warns.
  for (const std::string& target : DependencyTargets(image_output, options)) {
    if (!line.empty()) line += ' ';
    line += ForMake(target);
  }
  line += ':';
  for (const std::string& source : options.sources) (line += ' ') += ForMake(source);
  if (!options.basic_source.empty()) (line += ' ') += ForMake(options.basic_source);
  return line += '\n';
}

// The target monitor installed with vornasm: PREFIX/share/vornc/monitor.asm for
// PREFIX/bin/vornasm. The build tree has the same layout.
std::string InstalledMonitor() {
  char program[4096];
  const ssize_t size = ::readlink("/proc/self/exe", program, sizeof program);
  if (size <= 0 || static_cast<std::size_t>(size) == sizeof program)
    return "share/vornc/monitor.asm";
  std::string prefix(program, static_cast<std::size_t>(size));
  for (int folder = 0; folder < 2; ++folder)
    prefix.resize(std::min(prefix.size(), prefix.rfind('/')));
  return prefix + "/share/vornc/monitor.asm";
}

// Writes each error as "FILE:LINE: error: TEXT" with the line below it, in the order of the
// files and their lines (an error that the second pass finds may stand above one of the first);
// a file without an end directive first, as it explains the errors it causes.
void ReportErrors(const std::vector<mcasm::SourceFile>& files, mcasm::Assembly& assembly,
                  int limit) {
  std::stable_sort(assembly.errors.begin(), assembly.errors.end(),
                   [](const mcasm::AsmError& a, const mcasm::AsmError& b) {
                     if (a.cut_short != b.cut_short) return a.cut_short;
                     return a.file != b.file ? a.file < b.file : a.line < b.line;
                   });
  for (const mcasm::AsmError& error : assembly.errors) {
    const mcasm::SourceFile& file = files[static_cast<std::size_t>(error.file)];
    if (error.line > 0) {
      std::fprintf(stderr, "%s:%d: error: %s\n", file.name.c_str(), error.line,
                   error.message.c_str());
      std::string_view text = file.lines[static_cast<std::size_t>(error.line - 1)];
      std::fprintf(stderr, "    %.*s\n", static_cast<int>(text.size()), text.data());
    } else {
      std::fprintf(stderr, "%s: error: %s\n", file.name.c_str(), error.message.c_str());
    }
  }
  if (static_cast<int>(assembly.errors.size()) >= limit) {
    std::fprintf(stderr, "vornasm: stopped after %d errors (see --max-errors)\n", limit);
  }
}

// Writes each warning as "FILE:LINE: warning: TEXT" with the line below it.
void ReportWarnings(const std::vector<mcasm::SourceFile>& files, const mcasm::Assembly& assembly) {
  for (const mcasm::AsmError& warning : assembly.warnings) {
    const mcasm::SourceFile& file = files[static_cast<std::size_t>(warning.file)];
    std::fprintf(stderr, "%s:%d: warning: %s\n", file.name.c_str(), warning.line,
                 warning.message.c_str());
    std::string_view text = file.lines[static_cast<std::size_t>(warning.line - 1)];
    std::fprintf(stderr, "    %.*s\n", static_cast<int>(text.size()), text.data());
  }
}

// Reads every file that an include directive names, once, behind the sources; the assembler
// assembles each where it is named. A file that cannot be read is left out, and the assembler
// reports the include that names it.
void ReadIncludedFiles(std::deque<SourceText>& texts, std::vector<mcasm::SourceFile>& files) {
  std::set<std::string> tried;
  for (const mcasm::SourceFile& source : files) tried.insert(source.name);
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!mcasm::MayInclude(texts[f].Text())) continue;
    for (std::size_t l = 0; l < files[f].lines.size(); ++l) {
      mcasm::LineFields fields;
      mcasm::ReadLineFields(files[f].lines[l], fields);
      if (fields.word.directive != mcasm::Directive::kInclude || !fields.has_operand) continue;
      std::string path = mcasm::IncludedPath(files[f].name, fields.operand);
      if (!tried.insert(path).second) continue;
      SourceText& text = texts.emplace_back();
      if (text.Open(path) != 0) {
        texts.pop_back();
        continue;
      }
      mcasm::SourceFile included{path, mcasm::SplitLines(text.Text())};
      included.included = true;
      files.push_back(std::move(included));
    }
  }
}

// The image in the format the options or the output's name ask for.
std::string ImageBytes(const Options& options, const std::string& output, const mcasm::Image& image,
                       const std::string& module, std::string& problem) {
  image_formats::Format format = image_formats::Format::kSRecords;
  if (options.format) {
    format = *options.format;
  } else if (!image_formats::FormatOfName(output, format)) {
    problem =
        "cannot tell the format of " + output + " from its extension (use -f srec, ihex or bin)";
    return "";
  }
  switch (format) {
    case image_formats::Format::kSRecords:
      if (options.record_bytes > image_formats::kMaxSRecordBytes) {
        problem = "--record-bytes for S-records needs a number from 1 to 252";
        return "";
      }
      return image_formats::WriteSRecords(image, module, options.record_bytes);
    case image_formats::Format::kIntelHex:
      return image_formats::WriteIntelHex(image, options.record_bytes);
    case image_formats::Format::kBinary:
      return image_formats::WriteBinary(image, options.fill);
  }
  return "";
}

}  // namespace

int RunAssembler(int argc, const char* const* argv, BasicCompiler compile_basic) {
  Options options;
  std::string problem = ReadOptions(argc, argv, options);
  if (!problem.empty()) return BadUse(problem);
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return kStatusWritten;
  }
  if (options.version) {
    std::fputs(VersionText(), stdout);
    return kStatusWritten;
  }
  if (options.monitor) options.sources.push_back(InstalledMonitor());
  for (std::size_t i = 1; i < options.sources.size(); ++i) {
    if (compile_basic != nullptr && IsBasicSource(options.sources[i])) {
      return BadUse("a VORN BASIC program goes alone, as the one source (" + options.sources[i] +
                    ")");
    }
  }
  if (compile_basic != nullptr && IsBasicSource(options.sources.front()) &&
      !options.basic_source.empty()) {
    return BadUse("--source is for an assembly file; the listing of " + options.sources.front() +
                  " shows its lines anyway");
  }
  const std::string image_output =
      options.exported != Export::kNone
          ? (options.output.empty() ? "-" : options.output)
          : (options.output.empty() ? WithExtension(options.sources.front(), ".s19")
                                    : options.output);
  {
    std::vector<std::string> inputs = options.sources;
    if (!options.basic_source.empty()) inputs.push_back(options.basic_source);
    std::vector<wholefiles::NamedFile> outputs{
        {options.output.empty() ? "the image" : "-o", image_output}};
    if (!options.listing.empty()) outputs.push_back({"-l", options.listing});
    if (!options.map.empty()) outputs.push_back({"-m", options.map});
    if (options.deps) {
      if (options.deps_file.empty() && image_output == "-") {
        return BadUse("--deps with the image on standard output needs --deps=FILE");
      }
      if (DependencyTargets(image_output, options).empty()) {
        return BadUse("--deps names the files made, and this run makes none but standard output");
      }
      outputs.push_back({"--deps", DependencyFile(image_output, options)});
    }
    if (problem = wholefiles::RefusedOutputs(inputs, outputs); !problem.empty())
      return BadUse(problem);
  }
  std::deque<SourceText> texts(options.sources.size());  // a deque: the texts never move
  std::vector<mcasm::SourceFile> files;
  BasicListing basic;
  // A VORN BASIC program is compiled in memory, as vornsim does, and stands first.
  std::string compiled_program;
  const bool from_basic = compile_basic != nullptr && IsBasicSource(options.sources.front());
  for (std::size_t i = 0; i < options.sources.size(); ++i) {
    if (i == 0 && from_basic) {
      basic.file = options.sources.front();
      problem = compile_basic(basic.file, compiled_program, basic.of_assembly_line, basic.texts);
      if (!problem.empty()) {
        std::fprintf(stderr, "vornasm: %s\n", problem.c_str());
        return kStatusFailed;
      }
      files.push_back({basic.file + " (compiled)", mcasm::SplitLines(compiled_program)});
      continue;
    }
    if (int failure = texts[i].Open(options.sources[i]); failure != 0) {
      std::fprintf(stderr, "vornasm: cannot read %s: %s\n", options.sources[i].c_str(),
                   std::strerror(failure));
      return kStatusFailed;
    }
    // The installed monitor goes by its name in the listing, the map and the messages: its
    // place is the installation's, the same for every user (man vornasm, FILES).
    const bool monitor = options.monitor && i + 1 == options.sources.size();
    files.push_back(
        {monitor ? "monitor.asm" : options.sources[i], mcasm::SplitLines(texts[i].Text())});
  }
  ReadIncludedFiles(texts, files);
  // The lines of each macro's use, behind the files, for the assembler to assemble where the
  // use stands; only a file that holds "macr" is looked through for definitions.
  std::deque<std::string> expanded;
  if (std::any_of(texts.begin(), texts.end(),
                  [](const SourceText& text) { return mcasm::MayDefineMacros(text.Text()); })) {
    mcasm::ExpandMacros(files, expanded);
  }
  if (!options.basic_source.empty()) {
    if (options.listing.empty()) return BadUse("--source is for the listing: give -l FILE too");
    if (options.sources.size() != 1 || compile_basic == nullptr)
      return BadUse("--source goes with one assembly file");
    std::string compiled;
    basic.file = options.basic_source;
    problem = compile_basic(options.basic_source, compiled, basic.of_assembly_line, basic.texts);
    if (problem.empty() && compiled != texts.front().Text()) {
      problem = options.sources.front() + " is not vornc's output for " + options.basic_source;
    }
    if (!problem.empty()) {
      std::fprintf(stderr, "vornasm: %s\n", problem.c_str());
      return kStatusFailed;
    }
  }
  std::string optimized;
  if (options.optimize) {
    optimized = texts.front().Text();
    vornopt::OptimizeOnTheWay(options.sources.front(), optimized, basic.of_assembly_line);
    files.front().lines = mcasm::SplitLines(optimized);
  }
  mcasm::AssemblyOptions assembly_options;
  assembly_options.max_errors = options.max_errors;
  assembly_options.keep_lines = !options.listing.empty() || options.exported != Export::kNone;
  assembly_options.start = options.start;
  for (const auto& [name, value] : options.definitions)
    assembly_options.definitions.push_back({name, value});
  // Without the line of each byte, the assembly touches less memory; a failed one is made
  // again with them, so that every message names what it should.
  assembly_options.record_sources = false;
  auto image = std::unique_ptr<mcasm::Image>(new mcasm::Image);
  auto assembly = std::make_unique<mcasm::Assembly>();
  if (!mcasm::Assemble(files, assembly_options, *image, *assembly)) {
    assembly_options.record_sources = true;
    image = std::unique_ptr<mcasm::Image>(new mcasm::Image);
    assembly = std::make_unique<mcasm::Assembly>();
    mcasm::Assemble(files, assembly_options, *image, *assembly);
    ReportWarnings(files, *assembly);
    ReportErrors(files, *assembly, options.max_errors);
    return kStatusFailed;
  }
  ReportWarnings(files, *assembly);

  std::vector<wholefiles::PendingFile> outputs(1);
  outputs[0].path = image_output;
  if (options.exported != Export::kNone) {
    outputs[0].bytes = WriteExport(files, *assembly, *image, options.exported);
  } else {
    outputs[0].bytes =
        ImageBytes(options, image_output, *image, BaseName(options.sources.front()), problem);
    if (!problem.empty()) return BadUse(problem);
  }
  auto add = [&outputs](const std::string& path, std::string bytes) {
    outputs.emplace_back();
    outputs.back().path = path;
    outputs.back().bytes = std::move(bytes);
  };
  if (!options.listing.empty()) add(options.listing, WriteListing(files, *assembly, *image, basic));
  if (!options.map.empty()) add(options.map, WriteSymbolMap(files, *assembly));
  if (options.deps)
    add(DependencyFile(image_output, options), DependencyLine(image_output, options));
  problem = wholefiles::WriteAll(outputs);
  if (!problem.empty()) {
    std::fprintf(stderr, "vornasm: %s\n", problem.c_str());
    return kStatusFailed;
  }
  // crasm has no way to name a start address: its S-records end with S9 0000.
  if (options.exported == Export::kCrasm && image->start != 0) {
    std::fprintf(stderr,
                 "vornasm: note: crasm's S-records end with S9 0000 whatever the start; this "
                 "program starts at "
                 "$%04X, which the loader must be told (vornsim --start $%04X)\n",
                 image->start, image->start);
  }
  return kStatusWritten;
}

}  // namespace vornasm
