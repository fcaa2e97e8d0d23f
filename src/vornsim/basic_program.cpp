#include "vornsim/basic_program.h"

#include <algorithm>
#include <cstdio>

#include "asm/source_lines.h"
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
    check.KeepOnly(vorncheck::Finding::kUndefined);
    std::string report;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
    bool first_json = true;
    check.AppendReport(report, errors, warnings, first_json);
    std::fputs(report.c_str(), stderr);
    return kStatusAssemblyError;
  }
  assembly = std::move(program.assembly);
  lines.file = file;
  lines.texts = std::move(program.line_texts);
  lines.of_assembly_line.clear();
  // Each assembly line belongs to the last source line whose assembly begins at or before it;
  // the prologue and the library block belong to none.
  for (const std::string_view line : mcasm::SplitLines(assembly)) {
    const auto offset = static_cast<std::uint64_t>(line.data() - assembly.data());
    const auto after = std::upper_bound(program.line_starts.begin(), program.line_starts.end(), offset);
    const bool in_frame = after == program.line_starts.begin() || offset >= program.library_start;
    lines.of_assembly_line.push_back(in_frame ? 0 : after - program.line_starts.begin());
  }
  return 0;
}

}  // namespace vornsim
