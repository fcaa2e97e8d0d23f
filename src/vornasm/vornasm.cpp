#include "vornasm/vornasm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/line_fields.h"
#include "asm/source_lines.h"
#include "image_formats/image_formats.h"
#include "vornasm/export.h"
#include "vornasm/options.h"
#include "whole_files/whole_files.h"
#include "vornasm/reports.h"
#include "vornasm/source_text.h"

namespace vornasm {

namespace {

// Reports a bad command line; returns its exit status.
int BadUse(const std::string& message) {
  std::fprintf(stderr, "vornasm: %s\nTry 'vornasm --help'.\n", message.c_str());
  return kStatusBadUse;
}

// The file name without its folder and its extension.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The path with its extension replaced by extension.
std::string WithExtension(const std::string& path, const char* extension) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has ? path.substr(0, dot) : path) + extension;
}

// The target monitor installed with vornasm: PREFIX/share/vornc/monitor.asm for
// PREFIX/bin/vornasm. The build tree has the same layout.
std::string InstalledMonitor() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "share/vornc/monitor.asm";
  return (program.parent_path().parent_path() / "share" / "vornc" / "monitor.asm").string();
}

// Writes each error as "FILE:LINE: error: TEXT" with the line below it, in the order of the
// files and their lines (an error that the second pass finds may stand above one of the first).
void ReportErrors(const std::vector<mcasm::SourceFile>& files, mcasm::Assembly& assembly, int limit) {
  std::stable_sort(assembly.errors.begin(), assembly.errors.end(), [](const mcasm::AsmError& a, const mcasm::AsmError& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  for (const mcasm::AsmError& error : assembly.errors) {
    const mcasm::SourceFile& file = files[static_cast<std::size_t>(error.file)];
    if (error.line > 0) {
      std::fprintf(stderr, "%s:%d: error: %s\n", file.name.c_str(), error.line, error.message.c_str());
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
    std::fprintf(stderr, "%s:%d: warning: %s\n", file.name.c_str(), warning.line, warning.message.c_str());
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
    problem = "cannot tell the format of " + output + " from its extension (use -f srec, ihex or bin)";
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
  std::deque<SourceText> texts(options.sources.size());  // a deque: the texts never move
  std::vector<mcasm::SourceFile> files;
  for (std::size_t i = 0; i < options.sources.size(); ++i) {
    if (int failure = texts[i].Open(options.sources[i]); failure != 0) {
      std::fprintf(stderr, "vornasm: cannot read %s: %s\n", options.sources[i].c_str(), std::strerror(failure));
      return kStatusFailed;
    }
    files.push_back({options.sources[i], mcasm::SplitLines(texts[i].Text())});
  }
  ReadIncludedFiles(texts, files);
  BasicListing basic;
  if (!options.basic_source.empty()) {
    if (options.listing.empty()) return BadUse("--source is for the listing: give -l FILE too");
    if (options.sources.size() != 1 || compile_basic == nullptr) return BadUse("--source goes with one assembly file");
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
  mcasm::AssemblyOptions assembly_options;
  assembly_options.max_errors = options.max_errors;
  assembly_options.keep_lines = !options.listing.empty() || options.exported != Export::kNone;
  assembly_options.start = options.start;
  for (const auto& [name, value] : options.definitions) assembly_options.definitions.push_back({name, value});
  // Without the line of each byte, the assembly touches less memory; a failed one is made
  // again with them, so that every message names what it should.
  assembly_options.record_sources = false;
  auto image = std::make_unique_for_overwrite<mcasm::Image>();
  auto assembly = std::make_unique<mcasm::Assembly>();
  if (!mcasm::Assemble(files, assembly_options, *image, *assembly)) {
    assembly_options.record_sources = true;
    image = std::make_unique_for_overwrite<mcasm::Image>();
    assembly = std::make_unique<mcasm::Assembly>();
    mcasm::Assemble(files, assembly_options, *image, *assembly);
    ReportWarnings(files, *assembly);
    ReportErrors(files, *assembly, options.max_errors);
    return kStatusFailed;
  }
  ReportWarnings(files, *assembly);

  std::vector<wholefiles::PendingFile> outputs;
  if (options.exported != Export::kNone) {
    outputs.push_back({options.output.empty() ? "-" : options.output, WriteExport(files, *assembly, *image, options.exported), ""});
  } else {
    std::string output = options.output.empty() ? WithExtension(options.sources.front(), ".s19") : options.output;
    std::string bytes = ImageBytes(options, output, *image, BaseName(options.sources.front()), problem);
    if (!problem.empty()) return BadUse(problem);
    outputs.push_back({output, std::move(bytes), ""});
  }
  if (!options.listing.empty()) outputs.push_back({options.listing, WriteListing(files, *assembly, *image, basic), ""});
  if (!options.map.empty()) outputs.push_back({options.map, WriteSymbolMap(files, *assembly), ""});
  problem = wholefiles::WriteAll(outputs);
  if (!problem.empty()) {
    std::fprintf(stderr, "vornasm: %s\n", problem.c_str());
    return kStatusFailed;
  }
  return kStatusWritten;
}

}  // namespace vornasm
