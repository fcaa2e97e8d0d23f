/*
 * Compiles a BASIC file in memory and hands back the assembly, its line map and the source texts,
 * or an error message that leaves all three outputs untouched.
 */
#include "vornasm/basic_source.h"

#include "basic_compile/compile_basic.h"

namespace vornasm {

std::string CompileBasicSource(const std::string& file, std::string& assembly,
                               std::vector<std::int64_t>& of_assembly_line,
                               std::vector<std::string>& texts) {
  basic_compile::CompiledProgram program;
  const basic_compile::CompileResult result = basic_compile::CompileBasicFile(file, program);
  if (!result.readable) return "cannot read " + file + ": " + result.problem;
  if (result.stop_line != 0) {
    return "vornc stops at line " + std::to_string(result.stop_line) + " of " + file +
           " for an undefined variable, so it writes no complete assembly file";
  }
  // The line map is built from the whole program, so this comes before the moves that take members
  // out of it.
  of_assembly_line = basic_compile::SourceLinesOfAssemblyLines(program);
  texts = std::move(program.line_texts);
  assembly = std::move(program.assembly);
  return "";
}

}  // namespace vornasm
