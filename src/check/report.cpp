// The report of a check: the findings as text or JSON, the annotated assembly, and the source
// line of each assembly line.
#include "check/check_state.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vorncheck {

std::string_view FileCheck::State::LineText(std::int64_t line) {
  const auto found = shown_lines_.find(line);
  return found == shown_lines_.end() ? std::string_view{} : std::string_view(found->second.text);
}

void FileCheck::State::WriteAnnotated(AnnotatedOutput& annotated) const {
  const std::string_view text = assembly_;
  std::uint64_t done = annotated_lines_.empty() ? library_offset_ : annotated_lines_.front().first;
  annotated.Put(text.substr(0, done));  // the prologue
  for (std::size_t i = 0; i < annotated_lines_.size(); ++i) {
    const std::uint64_t end =
        i + 1 < annotated_lines_.size() ? annotated_lines_[i + 1].first : library_offset_;
    annotated.Put("* " + std::to_string(i + 1) + ": " + Shown(annotated_lines_[i].second) + "\r\n");
    annotated.Put(text.substr(done, end - done));
    done = end;
  }
  annotated.Put(text.substr(done));
}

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

void FileCheck::AppendReport(std::string& out, std::int64_t& errors, std::int64_t& warnings,
                             bool& first_json) {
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
      if (!first_json) out += ",\n";
      first_json = false;
      AppendJson(out, name_, diagnostic, options_.warnings_are_errors);
    } else {
      AppendText(out, name_, diagnostic, options_.warnings_are_errors, lookup, state_.get());
    }
  }
}

}  // namespace vorncheck
