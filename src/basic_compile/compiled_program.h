// A VORN BASIC program compiled in memory by vornc's own code: vornc's exact output, where each
// source line's assembly begins in it, and the map from assembly lines back to source lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace basic_compile {

// vornc's output for a source with where each source line's assembly begins in it, for a tool
// that runs the program or lists it and speaks of its lines.
struct CompiledProgram {
  std::string assembly;
  std::vector<std::uint64_t> line_starts;  // of source line i + 1, an offset in assembly
  std::vector<std::string> line_texts;     // source line i + 1, as vornc read it
  std::uint64_t library_start = 0;         // where the library block begins
};

// The source line that wrote each assembly line of program.assembly (entry i for line i + 1):
// the last source line whose assembly begins at or before it; 0 for the prologue and the
// library block.
std::vector<std::int64_t> SourceLinesOfAssemblyLines(const CompiledProgram& program);

// Notes the lines of a compile as its listener hears them, into a CompiledProgram.
class LineRecorder {
 public:
  // Source line text (as it stands in the line buffer) begins at output_offset.
  void LineBegins(std::uint64_t output_offset, std::string_view text) {
    program_.line_starts.push_back(output_offset);
    program_.line_texts.emplace_back(text);
  }
  // The library block begins at output_offset.
  void LinesEnd(std::uint64_t output_offset) { program_.library_start = output_offset; }
  [[nodiscard]] const CompiledProgram& Program() const { return program_; }
  // Hands over the lines with the compile's assembly text.
  void TakeInto(std::string assembly, CompiledProgram& out) {
    program_.assembly = std::move(assembly);
    out = std::move(program_);
    program_ = {};
  }

 private:
  CompiledProgram program_;
};

}  // namespace basic_compile
