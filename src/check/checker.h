// Checks one source file: reads it with vornc's reader, compiles each line with vornc's own
// dispatch and statement compilers into memory, and collects what vornc does that the writer
// may not expect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/line_facts.h"
#include "check/options.h"

namespace vorncheck {

// Where the annotated assembly goes: vornc's output, each source line in front of its lines.
class AnnotatedOutput {
 public:
  virtual ~AnnotatedOutput() = default;
  virtual void Put(std::string_view bytes) = 0;
};

struct CheckResult {
  bool readable = true;
  std::string problem;                  // why the file cannot be read, as strerror says it
  std::vector<Diagnostic> diagnostics;  // in the order of their lines and columns
  std::int64_t stop_line =
      0;  // the line at which vornc stops for an undefined variable; 0 for none
  std::int64_t lines = 0;
};

// Hears the pieces of each line as the check reads them, for a tool that indexes the program
// (an editor's language server). The pieces are views valid only during the call.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void LineRead(std::int64_t line, const LineFacts& facts) = 0;
};

class FileCheck {
 public:
  FileCheck(std::string name, const Options& options);
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // Checks the file; with annotated, also writes its annotated assembly there.
  const CheckResult& Run(AnnotatedOutput* annotated = nullptr);

  // Checks text, a whole source held in memory (an editor's document, which the file's name
  // only names), telling observer the pieces of each line.
  const CheckResult& RunOnText(std::string_view text, LineObserver* observer = nullptr);

  // Drops every finding but those of one kind.
  void KeepOnly(Finding finding);

  // Appends the report of the findings, in the text form or as JSON objects separated by
  // ",\n"; counts the errors and warnings.
  void AppendReport(std::string& out, std::int64_t& errors, std::int64_t& warnings,
                    bool& first_json);

 private:
  class State;
  std::string name_;
  const Options& options_;
  std::unique_ptr<State> state_;
  CheckResult result_;
};

}  // namespace vorncheck
