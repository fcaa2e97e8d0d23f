// The check of one file: vornc compiles it in memory with the check as its listener, which
// runs the checks of each line as it ends and those of the whole program after the compile.
#include "check/check_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>
#include "check/words.h"
#include "driver/end_in_process.h"
#include "driver/run.h"

namespace vorncheck {

using vornc::LineBuffer;

bool FileCheck::State::Open() {
  basic_compile::OpenedSource source = basic_compile::OpenSource(name_);
  if (source.fd < 0) {
    result_.readable = false;
    result_.problem = std::move(source.problem);
    return false;
  }
  fd_ = source.fd;
  size_ = source.size;
  return true;
}

bool FileCheck::State::OpenText(std::string_view text) {
  in_text_ = true;
  text_ = text;
  size_ = text.size();
  return true;
}

// Adds the finding without asking the options, and returns it so that the caller can attach a
// fix-it or notes. That must be done before the next finding is added, since the container may
// move its entries.
Diagnostic& FileCheck::State::AddDiagnostic(Finding finding, const Place& place, std::string text) {
  Diagnostic& diagnostic = result_.diagnostics.emplace_back();
  diagnostic.finding = finding;
  diagnostic.line = place.line;
  diagnostic.column = place.column;
  diagnostic.end_column = place.end_column;
  diagnostic.text = std::move(text);
  // A line not seen before gets an entry without text here, which is what makes ReadAgain fetch it
  // if the text is not kept below.
  ShownLine& shown = shown_lines_[place.line];
  // A finding on the line being compiled keeps its text now, while the line buffer holds it.
  if (!shown.known && place.line == line_ && facts_.length == vornc::LineBuffer.length) {
    shown.known = true;
    shown.text = StoredLine();
  }
  return diagnostic;
}

// The short way for findings that are just a text; what an option has switched off is dropped
// here. Checks that attach a fix-it or a note call AddDiagnostic themselves.
void FileCheck::State::Add(Finding finding, const Place& place, std::string text) {
  if (options_.Enabled(finding)) AddDiagnostic(finding, place, std::move(text));
}

void FileCheck::State::Check(AnnotatedOutput* annotated) {
  annotating_ = annotated != nullptr;
  // A label-heavy program has a label every few hundred bytes, and as many jumps waiting for
  // one; the room for them is made at once, up to a few megabytes, rather than grown step by
  // step.
  constexpr std::uint64_t kBytesPerLabel = 256;
  constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 18;
  const auto expected = static_cast<std::size_t>(std::min(size_ / kBytesPerLabel, kMostReserved));
  labels_.Reserve(expected);
  forward_jumps_.reserve(expected);
  vornc::MemoryCompile compile;
  compile.source_fd = fd_;
  compile.from_text = in_text_;
  compile.source_text = text_;
  compile.source_name = name_;
  compile.assembly = annotating_ ? &assembly_ : nullptr;
  compile.listener = this;
  // The checks need only whether a line writes lines, unless the annotated output is written.
  compile.without_lines = !annotating_;
  compile.read_to = &read_to_;
  const vornc::InProcessEnd end =
      vornc::RunInProcess([&] { return vornc::CompileInMemory(compile); });
  // The listener goes on past every undefined name, so only a failed read ends the run early.
  if (end.ended_early) {
    result_.readable = false;
    result_.problem = "read failed";
    return;
  }
  result_.lines = line_;
  Settle();
  ReportUndefinedUses();
  ReportUndefinedLabels();
  ReportUndeclaredOperands();
  ReportUnused();
  ReportFallOffEnd();
  ReadAgain();
  std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  if (annotated != nullptr && result_.stop_line == 0) WriteAnnotated(*annotated);
}

void FileCheck::State::LineBegins(std::int64_t number, std::uint64_t output_offset) {
  line_ = number;
  line_output_ = output_offset;
  origins_.Store(number, vornc::LineBuffer.length);
  if (vornc::LineBuffer.length == vornc::kLineCapacity) full_line_seen_ = true;
  if (annotating_) [[unlikely]]
    RecordLine(output_offset);
}

// Out of line, so that the usual line's start saves no registers for it.
void FileCheck::State::RecordLine(std::uint64_t output_offset) {
  annotated_lines_.LineBegins(output_offset, StoredLine());
}

bool FileCheck::State::NameNotFound(vornc::LinePiece name) {
  if (result_.stop_line == 0) result_.stop_line = line_;
  const int at = vornc::PositionOf(name);
  const int column = at != 0 ? at : vornc::kFirstOutsidePosition;
  undefined_.push_back(
      {{line_, column, column + static_cast<int>(name.size()) - 1}, std::string(name)});
  ShownLine& shown = shown_lines_[line_];
  if (!shown.known) {
    shown.known = true;
    shown.text = StoredLine();
  }
  return true;  // the check goes on where vornc stops
}

// Checks the line as it ends, with vornc's own scanners. The compiler is done with the line:
// its scans change only Token and Cursor, which the next line's first scan sets anew.
// Inlined into LineEnds, its one caller: a call per line costs more than its set-up.
[[gnu::always_inline]] inline void FileCheck::State::CheckLine() {
  // The compile's own reading of the line, which the line loop keeps for every heard line: the
  // line is not read twice.
  TakeLineFacts(facts_, *reading);
  const int rest = facts_.rest;
  if (observer_ != nullptr) observer_->LineRead(line_, facts_);
  switch (facts_.statement) {
    case Statement::kNone:
      CheckPassedOver();
      break;
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      CheckDeclaration();
      break;
    case Statement::kLabel:
      CheckLabelLine();
      break;
    case Statement::kIf:
    case Statement::kIfByte:
      CheckCondition();
      if (options_.Enabled(Finding::kUndeclaredOperand)) CheckOperands();
      if (options_.Enabled(Finding::kLiteral) && vornc::IsLiteral(facts_.right.text)) {
        CheckLiteralValue(facts_.right, facts_.statement == Statement::kIfByte);
      }
      break;
    case Statement::kPrint:
      if (facts_.text.present) CheckText();
      break;
    case Statement::kLet:
      CheckOperator();
      break;
    default:
      break;
  }
  if (facts_.jumps) CheckJump();
  if (facts_.literal.present) CheckLiteral();
  if (options_.Enabled(Finding::kLiteral)) {
    if (facts_.literal.present)
      CheckLiteralValue(facts_.literal, facts_.statement == Statement::kLetByte);
    if (facts_.first_literal.present) CheckLiteralValue(facts_.first_literal, false);
  }
  if (rest <= facts_.length && options_.Enabled(Finding::kDroppedStatement)) CheckDropped(rest);
  if (facts_.behind_count != 0) CheckLeftovers();
  // The usual line holds no control character but TABs and reads nothing behind its end.
  if (options_.Enabled(Finding::kControlChar) &&
      (facts_.behind_count != 0 || LineHoldsControlChar(facts_.length)))
    CheckControlChars();
  if (options_.Enabled(Finding::kUnused)) NoteUses();
  if (facts_.statement == Statement::kVar || facts_.statement == Statement::kDefchar ||
      facts_.statement == Statement::kDefint) {
    auto [entry, added] = declarations_.try_emplace(std::string_view(facts_.name.text));
    Place& first =
        facts_.statement == Statement::kVar ? entry->second.reserved : entry->second.declared;
    if (first.line == 0) first = PlaceOf(facts_.name);
  }
}

// Checks the line and then follows whether control can run on from it. A line counts for that only
// if it wrote assembly, which shows in an offset that has moved since LineBegins.
void FileCheck::State::LineEnds(std::uint64_t output_offset) {
  // The notes first: the checker's own scans below report their reads too.
  read_count_ = std::min(notes.read_count, static_cast<int>(reads_.size()));
  std::copy_n(notes.reads.begin(), read_count_, reads_.begin());
  CheckLine();
  if (output_offset != line_output_) {
    const Statement statement = facts_.statement;
    // The data of var and defchar stands where the line stands: control that reaches the line
    // runs into it. A label line is no stop, so the line after one is reached.
    const bool data = statement == Statement::kVar || statement == Statement::kDefchar;
    if (data && (!last_writer_stops_ || last_writer_.line == 0)) {
      Add(Finding::kReachedData, PlaceOf(facts_.first_word),
          "control can run into the data that " + Quoted(StatementWordOf(statement)) +
              " writes here, which holds no instruction: put declarations behind a 'goto'");
    }
    // Set after the test above, which needs the writer before this line.
    last_writer_ = PlaceOf(facts_.first_word);
    // Data that control cannot reach does not make what follows it reachable.
    if (!data || !last_writer_stops_) {
      // After a goto, a var does not come here and the flag stays true, so a defchar behind it is
      // not reported either. A label line does come here and clears the flag, since a jump can
      // lead to it.
      last_writer_stops_ = statement == Statement::kGoto || statement == Statement::kReturn ||
                           statement == Statement::kEnd || statement == Statement::kStop;
    }
  }
}

FileCheck::FileCheck(std::string name, const Options& options)
    : name_(std::move(name)), options_(options) {}

// Defined here, where State is a complete type, so that its owner can delete it.
FileCheck::~FileCheck() = default;

const CheckResult& FileCheck::Run(AnnotatedOutput* annotated) {
  state_ = std::make_unique<State>(name_, options_, result_);
  if (state_->Open()) state_->Check(annotated);
  return result_;
}

const CheckResult& FileCheck::RunOnText(std::string_view text, LineObserver* observer) {
  state_ = std::make_unique<State>(name_, options_, result_);
  state_->Listen(observer);
  if (state_->OpenText(text)) state_->Check(nullptr);
  return result_;
}

// Meant for after a run: it thins out the findings, while the line count and the stop line in the
// result stay.
void FileCheck::KeepOnly(Finding finding) {
  std::erase_if(result_.diagnostics, [&](const Diagnostic& d) { return d.finding != finding; });
}

}  // namespace vorncheck
