#include "basic_compile/compiled_program.h"

#include <algorithm>

namespace basic_compile {

std::vector<std::int64_t> SourceLinesOfAssemblyLines(const CompiledProgram& program) {
  std::vector<std::int64_t> lines;
  const std::string& text = program.assembly;
  // vornc ends every line with CR LF and puts no other CR or LF in one.
  for (std::size_t at = 0; at < text.size();) {
    const auto after = std::upper_bound(program.line_starts.begin(), program.line_starts.end(), at);
    const bool in_frame = after == program.line_starts.begin() || at >= program.library_start;
    lines.push_back(in_frame ? 0 : after - program.line_starts.begin());
    const std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace basic_compile
