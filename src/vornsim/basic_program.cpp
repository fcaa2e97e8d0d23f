/*
 * Runs the checker over one BASIC file and passes the assembly and its line tables to the caller
 * only when the file was readable and no stop line was found; on either failure both outputs stay
 * untouched.
 */
#include "vornsim/basic_program.h"

#include <cstdio>

#include "check/checker.h"
#include "check/options.h"
#include "vornsim/simulator.h"

namespace vornsim {

int CompileBasicProgram(const std::string& file, std::string& assembly, BasicLines& lines) {
  const vorncheck::Options options;
  vorncheck::FileCheck check(file, options);
  vorncheck::CompiledProgram program;
  const vorncheck::CheckResult& result = check.Run(nullptr, &program);
  if (!result.readable) {
    std::fprintf(stderr, "vornsim: cannot read %s: %s\n", file.c_str(), result.problem.c_str());
    return kStatusBadUse;
  }
  if (result.stop_line != 0) {
    // Narrowed before the report is built, so that standard error shows only the
    // undefined-variable findings.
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
  // Worked out while program is still whole, since the moves below take its texts and assembly
  // away.
  lines.of_assembly_line = vorncheck::SourceLinesOfAssemblyLines(program);
  lines.texts = std::move(program.line_texts);
  assembly = std::move(program.assembly);
  return 0;
}

}  // namespace vornsim
