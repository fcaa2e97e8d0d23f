// libFuzzer target for the assembler: arbitrary bytes as one or more assembly files (a form
// feed starts the next file) with the lines of their macros' uses, through both passes, then
// the listing, the symbol map and the three exports of what assembles. Every error must name a file
// and a line that exist; the run that keeps every line's details and notes each byte's line and the
// one that does neither (where the first pass settles lines) must agree on the outcome, the first
// error's place and the image; a program that assembles must assemble again from its Motorola
// export to the same image, start, instructions and names, and the single-file entry that vornsim
// uses must agree with the general one. Anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "asm/macros.h"
#include "asm/source_lines.h"
#include "vornasm/export.h"
#include "vornasm/reports.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "asm_fuzz: %s\n", what.c_str());
  std::abort();
}

// The files of the input: a form feed at the start of a line begins the next one.
std::vector<mcasm::SourceFile> FilesOf(std::string_view text) {
  std::vector<mcasm::SourceFile> files;
  std::size_t at = 0;
  for (;;) {
    std::size_t next = text.find("\n\f", at);
    std::string_view piece =
        text.substr(at, next == std::string_view::npos ? std::string_view::npos : next + 1 - at);
    files.push_back({"file" + std::to_string(files.size()) + ".asm", mcasm::SplitLines(piece)});
    if (next == std::string_view::npos || files.size() == 4) break;
    at = next + 2;
  }
  // A single file goes nameless, as vornsim's does: its messages name lines alone.
  if (files.size() == 1) files.front().name.clear();
  return files;
}

// Whether two images hold the same bytes at the same addresses and the same start.
bool SameImage(const mcasm::Image& a, const mcasm::Image& b) {
  return a.memory == b.memory && a.written == b.written && a.start == b.start;
}

// Every error names a file of the program and, when it names a line, one of that file.
void CheckErrorPlaces(const std::vector<mcasm::SourceFile>& files,
                      const mcasm::Assembly& assembly) {
  for (const mcasm::AsmError& error : assembly.errors) {
    if (error.file < 0 || static_cast<std::size_t>(error.file) >= files.size())
      Fail("an error names no file");
    const auto lines = files[static_cast<std::size_t>(error.file)].lines.size();
    if (error.line < 0 || static_cast<std::size_t>(error.line) > lines)
      Fail("an error names no line: " + error.message);
    if (error.message.empty()) Fail("an error without a message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<mcasm::SourceFile> files = FilesOf(text);
  const std::size_t program_files = files.size();
  std::deque<std::string> expanded;
  mcasm::ExpandMacros(files, expanded);

  mcasm::AssemblyOptions options;
  options.max_errors = 20;
  options.keep_lines = true;
  auto image = std::make_unique<mcasm::Image>();
  auto assembly = std::make_unique<mcasm::Assembly>();
  const bool ok = mcasm::Assemble(files, options, *image, *assembly);
  CheckErrorPlaces(files, *assembly);
  if (!ok && assembly->errors.empty()) Fail("a failed assembly without an error");
  if (ok && !assembly->errors.empty()) Fail("an assembly with errors that succeeded");

  // vornasm assembles without the line of each byte first, and without a listing or an export
  // the first pass settles the lines it can: the same outcome, the same errors' places, the
  // same image.
  mcasm::AssemblyOptions quick_options = options;
  quick_options.record_sources = false;
  quick_options.keep_lines = false;
  auto quick_image = std::make_unique<mcasm::Image>();
  auto quick = std::make_unique<mcasm::Assembly>();
  if (mcasm::Assemble(files, quick_options, *quick_image, *quick) != ok)
    Fail("settling lines changed the outcome");
  if (ok && (!SameImage(*image, *quick_image) ||
             image->instruction_start != quick_image->instruction_start)) {
    Fail("settling lines changed the image");
  }
  // Behind a line that failed, the passes may disagree on addresses, which a settled line does
  // not see again: the later errors may differ, the first may not.
  if (!ok && (quick->errors.front().file != assembly->errors.front().file ||
              quick->errors.front().line != assembly->errors.front().line)) {
    Fail("settling lines moved the first error");
  }

  if (program_files == 1) {
    auto single_image = std::make_unique<mcasm::Image>();
    mcasm::AsmError error;
    if (mcasm::Assemble(files.front().lines, *single_image, error) != ok)
      Fail("the single-file entry disagrees");
    if (ok && !SameImage(*image, *single_image)) Fail("the single-file entry gave another image");
    // It names the line of the macro's use where the first error is in the use's lines.
    mcasm::AsmError first = ok ? mcasm::AsmError{} : assembly->errors.front();
    while (first.file > 0) {
      first.line = files[static_cast<std::size_t>(first.file)].use_line;
      first.file = files[static_cast<std::size_t>(first.file)].use_file;
    }
    if (!ok && (error.message != first.message || error.line != first.line)) {
      Fail("the single-file entry gave another first error");
    }
  }
  if (!ok) return 0;

  const std::string listing = vornasm::WriteListing(files, *assembly, *image);
  const std::string map = vornasm::WriteSymbolMap(files, *assembly);
  const std::string crasm = vornasm::WriteExport(files, *assembly, *image, vornasm::Export::kCrasm);
  const std::string motorola =
      vornasm::WriteExport(files, *assembly, *image, vornasm::Export::kMotorola);
  const std::string gas = vornasm::WriteExport(files, *assembly, *image, vornasm::Export::kGas);
  if (listing.empty()) Fail("an empty listing");

  const std::vector<mcasm::SourceFile> exported = {{"exported.asm", mcasm::SplitLines(motorola)}};
  auto again_image = std::make_unique<mcasm::Image>();
  auto again = std::make_unique<mcasm::Assembly>();
  if (!mcasm::Assemble(exported, options, *again_image, *again)) {
    Fail("the Motorola export does not assemble: line " +
         std::to_string(again->errors.front().line) + ": " + again->errors.front().message);
  }
  if (!SameImage(*image, *again_image)) Fail("the Motorola export assembles to another image");
  // The Motorola export keeps every name and the instructions as instructions.
  if (image->instruction_start != again_image->instruction_start)
    Fail("the Motorola export moved an instruction");
  for (const mcasm::Symbol& symbol : assembly->symbols.All()) {
    const mcasm::Symbol* same = again->symbols.Find(symbol.name);
    if (same == nullptr || same->value != symbol.value)
      Fail("the Motorola export lost the value of " + std::string(symbol.name));
  }
  return 0;
}
