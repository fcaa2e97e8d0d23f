/*
 * Compiles a BASIC file in memory and hands the caller the assembly text together with what leads
 * from an assembly line back to its BASIC line. An unreadable file or a compile that stopped early
 * returns a nonzero status before either output parameter is assigned.
 */
#include "vornsim/basic_program.h"

#include <cstdio>

#include "basic_compile/compile_basic.h"
#include "check/checker.h"
#include "check/options.h"
#include "vornsim/simulator.h"

namespace vornsim {

int CompileBasicProgram(const std::string& file, std::string& assembly, BasicLines& lines) {
  basic_compile::CompiledProgram program;
  const basic_compile::CompileResult result = basic_compile::CompileBasicFile(file, program);
  if (!result.readable) {
    std::fprintf(stderr, "vornsim: cannot read %s: %s\n", file.c_str(), result.problem.c_str());
    return kStatusBadUse;
  }
  if (result.stop_line != 0) {
    // Each use of an undefined name is reported as vorncheck reports it.
    const vorncheck::Options options;
    vorncheck::FileCheck check(file, options);
    check.Run();
    check.KeepOnly(vorncheck::Finding::kUndefined);
    std::string report;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    bool first_json = true;
    check.AppendReport(report, errors, warnings, first_json);
    std::fputs(report.c_str(), stderr);
    return kStatusAssemblyError;
  }
  lines.file = file;
  // This call reads program, so it comes before the moves below take the texts and the assembly
  // out of it.
  lines.of_assembly_line = basic_compile::SourceLinesOfAssemblyLines(program);
  lines.texts = std::move(program.line_texts);
  assembly = std::move(program.assembly);
  return 0;
}

}  // namespace vornsim
