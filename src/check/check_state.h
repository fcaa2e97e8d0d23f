// The state of one file's check, for the files that make up the checker: the listener that
// hears the compile and runs the checks (checker.cpp), the checks of each line as it ends
// (line_checks.cpp), the checks of the whole program after the compile (program_checks.cpp),
// and the report (report.cpp). Only they include it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic_compile/compile_basic.h"
#include "basic_compile/compiled_program.h"
#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/line_facts.h"
#include "common/compile_listener.h"
#include "scanner/scanner.h"

namespace vornc {
class SourceFile;
}

namespace vorncheck {

// A place in the file: a line and columns of it.
struct Place {
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
};

// Finds std::string keys by string_view, without making a string per look-up.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

struct Declaration {
  Place declared;  // the first defint or defchar; line 0 for none
  Place reserved;  // the first var; line 0 for none
  bool used = false;
};

struct Label {
  Place defined;  // line 0 while no line defines it
};

// A jump to a label that no line had defined when the jump was read.
struct ForwardJump {
  const std::pair<const std::string, Label>* label;  // its entry, which stays where it is
  Place place;
};

// The lines the report shows, by number, and their texts once known: a line with a finding
// found while it is compiled is kept at once, the others are read again after the compile.
struct ShownLine {
  bool known = false;
  std::string text;
};
using ShownLines = std::unordered_map<std::int64_t, ShownLine>;

// Keeps the place's line for the report.
inline void KeepLine(const Place& place, ShownLines& lines) { lines.try_emplace(place.line); }

struct UndefinedUse {
  Place place;
  std::string name;
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr unsigned char kCtrlZ = 26;

// The characters of the line in the line buffer.
inline std::string_view StoredLine() {
  return {reinterpret_cast<const char*>(&vornc::LineBuffer.at[1]),
          static_cast<std::size_t>(vornc::LineBuffer.length)};
}

// A note that names another place; its line is kept for the report like a finding's.
inline Note NoteAt(const Place& place, std::string text, ShownLines& shown_lines) {
  KeepLine(place, shown_lines);
  return {place.line, place.column, place.end_column, std::move(text)};
}

// Hears vornc compile the file in memory, line by line, and checks each line as it ends.
class FileCheck::State final : public vornc::CompileListener {
 public:
  State(std::string_view name, const Options& options, CheckResult& result)
      : name_(name), options_(options), result_(result) {}
  ~State() {
    if (fd_ >= 0) ::close(fd_);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  bool Open();
  bool OpenText(std::string_view text);
  void Listen(LineObserver* observer) { observer_ = observer; }
  void Check(AnnotatedOutput* annotated);
  std::string_view LineText(std::int64_t line);

  void LineBegins(std::int64_t number, std::uint64_t output_offset) override;
  void LineEnds(std::uint64_t output_offset) override;
  void LinesEnd(std::uint64_t output_offset) override { annotated_lines_.LinesEnd(output_offset); }
  bool NameNotFound(vornc::LinePiece name) override;

 private:
  void CheckLine();
  void Add(Finding finding, const Place& place, std::string text);
  Diagnostic& AddDiagnostic(Finding finding, const Place& place, std::string text);
  Place PlaceOf(int column, int end_column) const { return {line_, column, end_column}; }
  Place PlaceOf(const Piece& piece) const {
    return PlaceOf(piece.column, std::max(piece.column, piece.EndColumn()));
  }

  void CheckPassedOver();
  void CheckDeclaration();
  void CheckLabelLine();
  void CheckJump();
  void CheckText();
  void CheckCondition();
  void CheckLiteral();
  void CheckOperator();
  void CheckLeftovers();
  std::string ReadsBehindLine(const std::vector<int>& read, std::vector<Note>& related) const;
  std::string LeftoverCause(int first, std::optional<FixIt>& fixit) const;
  void CheckControlChars();
  void NoteUses();
  void ReadAgain();
  void CheckLongLine(std::uint64_t line_offset, std::uint64_t next_offset);
  void CheckAfterEnd(std::uint64_t end_offset, std::uint64_t last_line_offset, int last_length);
  std::string ReadAt(std::uint64_t offset, std::size_t size) const;
  void AttachReader(vornc::SourceFile& reader) const;
  void ReportUndefinedUses();
  void ReportUndefinedLabels();
  void ReportUnused();
  void ReportFallOffEnd();
  void WriteAnnotated(AnnotatedOutput& annotated) const;

  std::string_view name_;
  const Options& options_;
  CheckResult& result_;
  int fd_ = -1;
  // A text the caller holds (RunOnText) is read where it is, with no file between.
  bool in_text_ = false;
  std::string_view text_;
  std::uint64_t size_ = 0;
  LineFacts facts_;
  std::int64_t line_ = 0;
  std::uint64_t line_output_ = 0;  // where the line's assembly begins
  vornc::LineOrigins origins_;
  // What the compile's scans read behind the line's end, taken from the notes as the line ends.
  std::array<vornc::BehindLineRead, vornc::LineNotes::kMostReads> reads_{};
  int read_count_ = 0;
  bool full_line_seen_ = false;  // a line of 255 characters, which may have been cut
  TextMap<Declaration> declarations_;
  TextMap<Label> labels_;
  std::vector<ForwardJump> forward_jumps_;
  std::vector<UndefinedUse> undefined_;
  // The last line that wrote assembly, and whether its statement keeps control from running on.
  Place last_writer_;
  bool last_writer_stops_ = true;
  ShownLines shown_lines_;
  // For the annotated output: vornc's text, where each line's assembly begins, and its text.
  std::string assembly_;
  basic_compile::LineRecorder annotated_lines_;
  bool annotating_ = false;
  LineObserver* observer_ = nullptr;
};

}  // namespace vorncheck
