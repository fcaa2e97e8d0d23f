// The report of a check: the findings as text or JSON, and the annotated assembly.
#include "check/check_state.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vorncheck {

// The view points into the text held by shown_lines_, so it lasts only while that entry is
// unchanged; a line without an entry gives an empty view.
std::string_view FileCheck::State::LineText(std::int64_t line) {
  const auto found = shown_lines_.find(line);
  return found == shown_lines_.end() ? std::string_view{} : std::string_view(found->second.text);
}

void FileCheck::State::WriteAnnotated(AnnotatedOutput& annotated) const {
  const std::string_view text = assembly_;
  const basic_compile::CompiledProgram& lines = annotated_lines_.Program();
  const std::vector<std::uint64_t>& starts = lines.line_starts;
  std::uint64_t done = starts.empty() ? lines.library_start : starts.front();
  annotated.Put(text.substr(0, done));  // the prologue
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::uint64_t end = i + 1 < starts.size() ? starts[i + 1] : lines.library_start;
    annotated.Put("* " + std::to_string(i + 1) + ": " + Shown(lines.line_texts[i]) + "\r\n");
    annotated.Put(text.substr(done, end - done));
    done = end;
  }
  annotated.Put(text.substr(done));
}

void FileCheck::AppendReport(std::string& out, std::int64_t& errors, std::int64_t& warnings,
                             bool& first_json) {
  // The lambda captures nothing; the state reaches it through the context pointer.
  const auto lookup = [](void* context, std::int64_t line) {
    return static_cast<State*>(context)->LineText(line);
  };
  for (const Diagnostic& diagnostic : result_.diagnostics) {
    if (ReportedSeverity(diagnostic.finding, options_.warnings_are_errors) == Severity::kError) {
      ++errors;
    } else {
      ++warnings;
    }
    if (options_.json) {
      // The caller holds first_json, as it does the counts, so the comma also separates findings
      // appended by successive calls.
      if (!first_json) out += ",\n";
      first_json = false;
      AppendJson(out, name_, diagnostic, options_.warnings_are_errors);
    } else {
      AppendText(out, name_, diagnostic, options_.warnings_are_errors, lookup, state_.get());
    }
  }
}

}  // namespace vorncheck
