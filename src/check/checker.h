// Checks one source file: reads it with vornc's reader, compiles each line with vornc's own
// dispatch and statement compilers into memory, and collects what vornc does that the writer
// may not expect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/options.h"

namespace vorncheck {

// Where the annotated assembly goes: vornc's output, each source line in front of its lines.
class AnnotatedOutput {
 public:
  virtual ~AnnotatedOutput() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// vornc's output for the file with where each source line's assembly begins in it, for a tool
// that runs the program and speaks of its lines.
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

struct CheckResult {
  bool readable = true;
  std::string problem;  // why the file cannot be read, as strerror says it
  std::vector<Diagnostic> diagnostics;  // in the order of their lines and columns
  std::int64_t stop_line = 0;  // the line at which vornc stops for an undefined variable; 0 for none
  std::int64_t lines = 0;
};

class FileCheck {
 public:
  FileCheck(std::string name, const Options& options);
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // Checks the file; with annotated, also writes its annotated assembly there, and with
  // compiled, keeps vornc's output and its lines there.
  const CheckResult& Run(AnnotatedOutput* annotated = nullptr, CompiledProgram* compiled = nullptr);

  // Drops every finding but those of one kind.
  void KeepOnly(Finding finding);

  // Appends the report of the findings, in the text form or as JSON objects separated by
  // ",\n"; counts the errors and warnings.
  void AppendReport(std::string& out, std::int64_t& errors, std::int64_t& warnings, bool& first_json);

 private:
  class State;
  std::string name_;
  const Options& options_;
  std::unique_ptr<State> state_;
  CheckResult result_;
};

}  // namespace vorncheck
