// The state of one file's check, for the files that make up the checker: the listener that
// hears the compile and runs the checks (checker.cpp), the checks of each line as it ends
// (line_checks.cpp), the checks of the whole program after the compile (program_checks.cpp),
// and the report (report.cpp). Only they include it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

#include "basic_compile/compile_basic.h"
#include "basic_compile/compiled_program.h"
#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/label_table.h"
#include "check/line_facts.h"
#include "common/byte_blocks.h"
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

// A map from texts to values that keeps its own copies of the keys and is looked up by
// string_view. libstdc++'s look-up by a key of another type than the map's own (a string_view
// in a map of strings) walks far more of the table than the plain look-up, which made the
// labels of a label-heavy program cost more than the rest of the check. The entries and the
// kept keys stay where they are while the map grows.
template <typename Value>
class TextMap {
 public:
  using Map = std::unordered_map<std::string_view, Value>;
  using value_type = typename Map::value_type;
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  iterator find(std::string_view key) { return map_.find(key); }
  const_iterator find(std::string_view key) const { return map_.find(key); }
  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }

  // The entry of key, added with a value made of args when there is none.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
    const iterator found = map_.find(key);
    if (found != map_.end()) return {found, false};
    const std::string& kept = keys_.emplace_back(key);
    return map_.try_emplace(std::string_view(kept), std::forward<Args>(args)...);
  }

 private:
  std::deque<std::string> keys_;
  Map map_;
};

struct Declaration {
  Place declared;  // the first defint or defchar; line 0 for none
  Place reserved;  // the first var; line 0 for none
  bool used = false;
};

struct Label {
  Place defined;  // line 0 while no line defines it
};

// A label line or a jump whose label waits for the table until kLabelsAhead more have come,
// or the compile ends: its slot is asked for at once and is in the cache by then, so the
// look-ups of a label-heavy program do not wait on memory one after the other. They go to the
// table in the order they came, so what it finds is the same.
struct PendingLabel {
  enum class Kind : unsigned char { kNone, kDefinition, kJump } kind = Kind::kNone;
  // The text, copied out of the line buffer: a piece of it is no longer than its positions.
  std::array<char, vornc::kFirstOutsidePosition> characters;
  std::size_t size = 0;
  Place place;
  std::uint64_t hash = 0;
  LabelTable<Label>::SlotKey key;
  [[nodiscard]] std::string_view Text() const { return {characters.data(), size}; }
};

inline constexpr std::size_t kLabelsAhead = 8;

// A jump to a label that no line had defined when the jump was read.
struct ForwardJump {
  LabelTable<Label>::Id label;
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

// An operand of if or if.b that no line above declares; reported when none below does either.
struct OperandUse {
  Place place;
  std::string name;
  Statement statement;  // if or if.b
};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr unsigned char kCtrlZ = 26;

// The characters of the line in the line buffer.
inline std::string_view StoredLine() {
  return {reinterpret_cast<const char*>(&vornc::LineBuffer.at[1]),
          static_cast<std::size_t>(vornc::LineBuffer.length)};
}

// Whether the line in the line buffer, length characters, holds a control character but TAB:
// a look at each block of the line, made for every line before the pieces are looked at.
inline bool LineHoldsControlChar(int length) {
  for (int p = 1; p <= length; p += static_cast<int>(vornc::kBlockSize)) {
    const vornc::ByteBlock block =
        vornc::ByteBlock::Load(&vornc::LineBuffer.at[static_cast<std::size_t>(p)]);
    vornc::BlockMask found = (block.Below(32) & ~block.Equal('\t')) | block.Equal(127);
    const int left = length - p + 1;
    if (left < static_cast<int>(vornc::kBlockSize)) found &= (vornc::BlockMask{1} << left) - 1;
    if (found != 0) return true;
  }
  return false;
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
  [[gnu::noinline]] void RecordLine(std::uint64_t output_offset);  // for the annotated output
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
  // place by value: in registers, where a Place just made and read back at once stalls.
  void Defer(PendingLabel::Kind kind, vornc::LinePiece text, Place place);
  void Settle();  // every waiting one, the oldest first
  void Settle(PendingLabel& pending);
  void CheckText();
  void CheckCondition();
  void CheckLiteral();
  void CheckLiteralValue(const Piece& literal, bool byte);
  void CheckOperands();
  void CheckDropped(int rest);
  void CheckNearLabel(const Piece& word);
  void CheckOperator();
  void CheckLeftovers();
  std::string ReadsBehindLine(const std::vector<int>& read, std::vector<Note>& related) const;
  std::string LeftoverCause(int first, std::optional<FixIt>& fixit) const;
  // The control character of the line's pieces that goes into the assembly text, for a line
  // that holds one or reads behind its end.
  void CheckControlChars();
  void NoteUses();
  void ReadAgain();
  void CheckLongLine(std::uint64_t line_offset, std::uint64_t next_offset);
  void CheckAfterEnd(std::uint64_t end_offset, std::uint64_t last_line_offset, int last_length);
  std::string ReadAt(std::uint64_t offset, std::size_t size) const;
  void AttachReader(vornc::SourceFile& reader) const;
  void ReportUndefinedUses();
  void ReportUndefinedLabels();
  void ReportUndeclaredOperands();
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
  std::uint64_t read_to_ = 0;  // how far the compile read: size_, or where a Ctrl-Z ended it
  LineFacts facts_;
  std::int64_t line_ = 0;
  std::uint64_t line_output_ = 0;  // where the line's assembly begins
  vornc::LineOrigins origins_;
  // What the compile's scans read behind the line's end, taken from the notes as the line ends.
  std::array<vornc::BehindLineRead, vornc::LineNotes::kMostReads> reads_{};
  int read_count_ = 0;
  bool full_line_seen_ = false;  // a line of 255 characters, which may have been cut
  TextMap<Declaration> declarations_;
  LabelTable<Label> labels_;
  std::vector<ForwardJump> forward_jumps_;
  // In turn, the oldest at next_pending_.
  std::array<PendingLabel, kLabelsAhead> pending_{};
  std::size_t next_pending_ = 0;
  std::vector<UndefinedUse> undefined_;
  std::vector<OperandUse> operands_;  // of if and if.b, not declared above
  TextMap<Place> near_labels_;        // the label texts that lines nearly define, and the first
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
