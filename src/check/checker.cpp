#include "check/checker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "basic_compile/compile_basic.h"
#include "basic_compile/compiled_program.h"
#include "check/line_facts.h"
#include "check/source_access.h"
#include "check/words.h"
#include "common/byte_blocks.h"
#include "common/compile_listener.h"
#include "driver/end_in_process.h"
#include "driver/run.h"
#include "driver/source_file.h"
#include "scanner/scanner.h"

namespace vorncheck {

namespace {

using vornc::LineBuffer;

// A place in the file: a line and columns of it.
struct Place {
  std::int64_t line = 0;
  int column = 1;
  int end_column = 1;
};

// Finds std::string keys by string_view, without making a string per look-up.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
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
void KeepLine(const Place& place, ShownLines& lines) { lines.try_emplace(place.line); }

struct UndefinedUse {
  Place place;
  std::string name;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr unsigned char kCtrlZ = 26;

// The characters of the line in the line buffer.
std::string_view StoredLine() {
  return {reinterpret_cast<const char*>(&vornc::LineBuffer.at[1]), static_cast<std::size_t>(vornc::LineBuffer.length)};
}

}  // namespace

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
  Place PlaceOf(const Piece& piece) const { return PlaceOf(piece.column, std::max(piece.column, piece.EndColumn())); }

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
  void ReportUndefinedUses();
  void ReportUndefinedLabels();
  void ReportUnused();
  void ReportFallOffEnd();
  void WriteAnnotated(AnnotatedOutput& annotated) const;

  std::string_view name_;
  const Options& options_;
  CheckResult& result_;
  int fd_ = -1;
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
  fd_ = ::memfd_create("vorncheck-text", MFD_CLOEXEC);
  for (std::size_t done = 0; fd_ >= 0 && done < text.size();) {
    const ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ::close(fd_), fd_ = -1;
    done += put > 0 ? static_cast<std::size_t>(put) : 0;
  }
  if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) != 0) ::close(fd_), fd_ = -1;
  if (fd_ < 0) {
    result_.readable = false;
    result_.problem = std::strerror(errno);
    return false;
  }
  size_ = text.size();
  return true;
}

Diagnostic& FileCheck::State::AddDiagnostic(Finding finding, const Place& place, std::string text) {
  Diagnostic& diagnostic = result_.diagnostics.emplace_back();
  diagnostic.finding = finding;
  diagnostic.line = place.line;
  diagnostic.column = place.column;
  diagnostic.end_column = place.end_column;
  diagnostic.text = std::move(text);
  ShownLine& shown = shown_lines_[place.line];
  // A finding on the line being compiled keeps its text now, while the line buffer holds it.
  if (!shown.known && place.line == line_ && facts_.length == vornc::LineBuffer.length) {
    shown.known = true;
    shown.text = StoredLine();
  }
  return diagnostic;
}

void FileCheck::State::Add(Finding finding, const Place& place, std::string text) {
  if (options_.Enabled(finding)) AddDiagnostic(finding, place, std::move(text));
}

// A note that names another place; its line is kept for the report like a finding's.
Note NoteAt(const Place& place, std::string text, ShownLines& shown_lines) {
  KeepLine(place, shown_lines);
  return {place.line, place.column, place.end_column, std::move(text)};
}

void FileCheck::State::Check(AnnotatedOutput* annotated) {
  annotating_ = annotated != nullptr;
  vornc::MemoryCompile compile;
  compile.source_fd = fd_;
  compile.source_name = name_;
  compile.assembly = annotating_ ? &assembly_ : nullptr;
  compile.listener = this;
  const vornc::InProcessEnd end = vornc::RunInProcess([&] { return vornc::CompileInMemory(compile); });
  // The listener goes on past every undefined name, so only a failed read ends the run early.
  if (end.ended_early) {
    result_.readable = false;
    result_.problem = "read failed";
    return;
  }
  result_.lines = line_;
  ReportUndefinedUses();
  ReportUndefinedLabels();
  ReportUnused();
  ReportFallOffEnd();
  ReadAgain();
  std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  if (annotated != nullptr && result_.stop_line == 0) WriteAnnotated(*annotated);
}

void FileCheck::State::LineBegins(std::int64_t number, std::uint64_t output_offset) {
  line_ = number;
  line_output_ = output_offset;
  origins_.Store(number, vornc::LineBuffer.length);
  if (vornc::LineBuffer.length == vornc::kLineCapacity) full_line_seen_ = true;
  if (annotating_) annotated_lines_.LineBegins(output_offset, StoredLine());
}

bool FileCheck::State::NameNotFound(vornc::LinePiece name) {
  if (result_.stop_line == 0) result_.stop_line = line_;
  const int at = vornc::PositionOf(name);
  const int column = at != 0 ? at : vornc::kFirstOutsidePosition;
  undefined_.push_back({{line_, column, column + static_cast<int>(name.size()) - 1}, std::string(name)});
  ShownLine& shown = shown_lines_[line_];
  if (!shown.known) {
    shown.known = true;
    shown.text = StoredLine();
  }
  return true;  // the check goes on where vornc stops
}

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
    last_writer_ = PlaceOf(facts_.first_word);
    // Data that control cannot reach does not make what follows it reachable.
    if (!data || !last_writer_stops_) {
      last_writer_stops_ = statement == Statement::kGoto || statement == Statement::kReturn ||
                           statement == Statement::kEnd || statement == Statement::kStop;
    }
  }
}

// Checks the line as it ends, with vornc's own scanners. The compiler is done with the line:
// its scans change only Token and Cursor, which the next line's first scan sets anew.
void FileCheck::State::CheckLine() {
  ReadLineFacts(facts_);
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
  if (facts_.behind_count != 0) CheckLeftovers();
  if (options_.Enabled(Finding::kControlChar)) CheckControlChars();
  if (options_.Enabled(Finding::kUnused)) NoteUses();
  if (facts_.statement == Statement::kVar || facts_.statement == Statement::kDefchar ||
      facts_.statement == Statement::kDefint) {
    auto [entry, added] = declarations_.try_emplace(std::string(facts_.name.text));
    Place& first = facts_.statement == Statement::kVar ? entry->second.reserved : entry->second.declared;
    if (first.line == 0) first = PlaceOf(facts_.name);
  }
}

// Marks the declared names the line uses: those it looks up, and the operands of if.
void FileCheck::State::NoteUses() {
  const auto use = [&](const Piece& piece) {
    if (!piece.present) return;
    auto found = declarations_.find(std::string_view(piece.text));
    if (found != declarations_.end()) found->second.used = true;
  };
  for (int i = 0; i < facts_.lookup_count; ++i) use(facts_.lookups[static_cast<std::size_t>(i)]);
  use(facts_.left);
  use(facts_.right);
}

void FileCheck::State::CheckPassedOver() {
  const Piece& word = facts_.first_word;
  if (word.column > facts_.length) return;  // an empty line or one of blanks
  const std::string_view text = word.text;
  const Place place = PlaceOf(word);
  const std::string passed = ": the line is passed over";
  if (line_ == 1 && text.starts_with(kByteOrderMark)) {
    const std::string_view rest = text.substr(kByteOrderMark.size());
    if (IsStatementWord(rest) || rest.ends_with(':')) {
      if (!options_.Enabled(Finding::kBom)) return;
      Diagnostic& d = AddDiagnostic(Finding::kBom, PlaceOf(1, 3),
                                    "the file begins with a UTF-8 byte-order mark, which vornc takes into the first word " +
                                        Quoted(text) + passed);
      d.fixit = FixIt{1, 3, ""};
    }
    return;
  }
  if (text.front() == '\t') {
    const std::size_t tabs = text.find_first_not_of('\t');
    const std::string_view rest = tabs == std::string_view::npos ? std::string_view{} : text.substr(tabs);
    if (IsStatementWord(rest) || IsStatementWord(Lowered(rest)) || !GluedStatementWord(rest).empty()) {
      if (!options_.Enabled(Finding::kTab)) return;
      Diagnostic& d = AddDiagnostic(Finding::kTab, PlaceOf(word.column, word.column + static_cast<int>(tabs) - 1),
                                    "a TAB is no blank: the first word is " + Quoted(text) + passed);
      d.fixit = FixIt{word.column, word.column + static_cast<int>(tabs) - 1, std::string(tabs, ' ')};
    }
    return;
  }
  if (AllDigits(text)) {
    const int saved = vornc::Cursor;
    vornc::ScanWord(saved, ' ');
    const std::string_view next = vornc::Token;
    if (vornc::Cursor - 1 > facts_.length + 1 || !(IsStatementWord(next) || IsStatementWord(Lowered(next)))) return;
    const int next_column = static_cast<int>(reinterpret_cast<const unsigned char*>(next.data()) - LineBuffer.at.data());
    if (!options_.Enabled(Finding::kLineNumber)) return;
    Diagnostic& d = AddDiagnostic(Finding::kLineNumber, place,
                                  "VORN BASIC has no line numbers: the first word is " + Quoted(text) + passed);
    d.fixit = FixIt{word.column, next_column - 1, ""};
    return;
  }
  const std::string lowered = Lowered(text);
  if (lowered != text && IsStatementWord(lowered)) {
    if (!options_.Enabled(Finding::kCase)) return;
    Diagnostic& d = AddDiagnostic(Finding::kCase, place,
                                  Quoted(text) + " is no statement word, since statement words are in lower case" + passed);
    d.fixit = FixIt{word.column, word.EndColumn(), lowered};
    return;
  }
  const std::string_view glued = GluedStatementWord(text);
  if (!glued.empty()) {
    const int after = word.column + static_cast<int>(glued.size());
    const std::string_view rest = text.substr(glued.size());
    if (rest.front() == '\t') {
      if (!options_.Enabled(Finding::kTab)) return;
      Diagnostic& d = AddDiagnostic(Finding::kTab, PlaceOf(after, after),
                                    "a TAB is no blank: the first word is " + Quoted(text) + passed);
      d.fixit = FixIt{after, after, " "};
      return;
    }
    if (!options_.Enabled(Finding::kNearMiss)) return;
    Diagnostic& d = AddDiagnostic(Finding::kNearMiss, place,
                                  Quoted(text) + " is no statement word: " + Quoted(glued) +
                                      " must be followed by a blank or end the line" + passed);
    // A lone ';' behind a statement that reads nothing more is dropped; otherwise a blank goes in.
    const bool reads_nothing = glued == "end" || glued == "stop" || glued == "return";
    if (rest == ";" && reads_nothing) {
      d.fixit = FixIt{after, after, ""};
    } else {
      d.fixit = FixIt{after, after - 1, " "};
    }
    return;
  }
  const std::string_view near = NearStatementWord(text);
  if (!near.empty()) {
    if (!options_.Enabled(Finding::kNearMiss)) return;
    Diagnostic& d = AddDiagnostic(Finding::kNearMiss, place,
                                  Quoted(text) + " is no statement word" + passed + " (did you mean " + Quoted(near) + "?)");
    d.fixit = FixIt{word.column, word.EndColumn(), std::string(near)};
  }
}

void FileCheck::State::CheckDeclaration() {
  const Piece& name = facts_.name;
  if (IsLabelName(name.text)) return;
  const std::string_view trimmed = WithoutTrailingBlanks(name.text);
  std::string text = "the declared name " + Quoted(name.text) + " cannot be an assembler label";
  Diagnostic* d = nullptr;
  if (trimmed.size() != name.text.size() && IsLabelName(trimmed)) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name),
                       text + ": it takes in the blank before ';', which is part of the name");
    const int first_blank = name.column + static_cast<int>(trimmed.size());
    d->fixit = FixIt{first_blank, name.EndColumn(), ""};
  } else if (name.text.find(' ') != std::string_view::npos) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it holds a blank");
  } else if (name.text.find(';') != std::string_view::npos) {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it holds a ';'");
  } else if (name.text.front() >= '0' && name.text.front() <= '9') {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name), text + ": it begins with a digit");
  } else {
    d = &AddDiagnostic(Finding::kBadName, PlaceOf(name),
                       text + ": a label is a letter, '_' or '.' followed by letters, digits, '_' and '.'");
  }
}

void FileCheck::State::CheckLabelLine() {
  const Piece& label = facts_.label;
  const std::string_view text = label.text;
  const Place place = PlaceOf(facts_.first_word);
  if (!IsLabelName("L" + std::string(text))) {
    AddDiagnostic(Finding::kBadName, place,
                  "the label " + Quoted(text) + " becomes " + Quoted("L" + std::string(text)) +
                      ", which the assembler cannot take as a label");
  }
  auto entry = labels_.find(text);
  if (entry == labels_.end()) entry = labels_.try_emplace(std::string(text)).first;
  Label& found = entry->second;
  if (found.defined.line != 0) {
    Diagnostic& d = AddDiagnostic(Finding::kDuplicateLabel, place, "the label " + Quoted(text) + " is defined twice");
    d.notes.push_back(NoteAt(found.defined, "first defined here", shown_lines_));
    return;
  }
  found.defined = place;
}

void FileCheck::State::CheckJump() {
  const Piece& label = facts_.label;
  auto entry = labels_.find(std::string_view(label.text));
  if (entry == labels_.end()) entry = labels_.try_emplace(std::string(label.text)).first;
  if (entry->second.defined.line != 0) return;
  // Before the list grows, the jumps whose labels are defined by now leave it: it holds no more
  // than the jumps still waiting for their labels, twice over.
  if (forward_jumps_.size() == forward_jumps_.capacity()) {
    std::erase_if(forward_jumps_, [](const ForwardJump& jump) { return jump.label->second.defined.line != 0; });
  }
  forward_jumps_.push_back({&*entry, PlaceOf(label)});
}

void FileCheck::State::CheckText() {
  // The usual text: quotes at both ends and none, nor an apostrophe, between them.
  const std::string_view source = facts_.text.text;
  if (source.size() >= 2 && source.back() == '"' &&
      source.substr(1, source.size() - 2).find_first_of("\"'") == std::string_view::npos) {
    return;
  }
  std::string turned(source);
  std::replace(turned.begin(), turned.end(), '"', '\'');
  if (IsClosedText(turned)) return;
  const Piece& text = facts_.text;
  std::string why;
  const std::size_t closing = turned.find('\'', 1);
  if (closing == std::string::npos) {
    why = "it has no closing quote before the ';' or the end of the line";
  } else if (closing + 1 < turned.size() && turned[closing + 1] != '\'' &&
             WithoutTrailingBlanks(turned).size() == closing + 1) {
    why = "the blank between the text and ';' is part of it";
  } else {
    why = "an apostrophe inside it ends it early (write '' for one)";
  }
  AddDiagnostic(Finding::kUnclosedText, PlaceOf(text),
                "vornc writes the text as " + Quoted(turned) + ", which the assembler cannot close: " + why);
}

void FileCheck::State::CheckCondition() {
  if (options_.Enabled(Finding::kBlankInName) && facts_.left.column <= facts_.length &&
      facts_.left.text.back() == ' ') {
    Add(Finding::kBlankInName, PlaceOf(facts_.left),
        "the left operand " + Quoted(facts_.left.text) + " takes in the blank before '.'");
  }
  const Piece& relation = facts_.relation;
  if (relation.column <= facts_.length && !IsRelation(relation.text)) {
    const std::string_view trimmed = WithoutTrailingBlanks(relation.text);
    if (trimmed.size() != relation.text.size() && IsRelation(trimmed)) {
      Add(Finding::kBlankInName, PlaceOf(relation),
          "the relation " + Quoted(relation.text) +
              " takes in the blank before '.', so it is none of the six and the jump is always made");
    } else {
      Add(Finding::kRelation, PlaceOf(relation),
          Quoted(relation.text) + " is none of the relations = < > <= >= <>: no skip branch is written, and the jump "
                                  "is always made");
    }
  }
  const Piece& word = facts_.jump_word;
  if (word.column <= facts_.length && word.text != "goto" && word.text != "gosub") {
    Add(Finding::kJumpWord, PlaceOf(word),
        Quoted(word.text) + " is neither 'goto' nor 'gosub': the comparison is written, and no jump");
  }
}

// Another character than '+' or '-' between the operands of let calls no routine. A blank
// there makes the rest a name, which the look-up reports; one behind the line is a leftover.
void FileCheck::State::CheckOperator() {
  const unsigned char c = facts_.operator_char;
  if (c == ';' || c == '+' || c == '-' || c == ' ' || facts_.operator_column > facts_.length) return;
  Add(Finding::kOperator, PlaceOf(facts_.operator_column, facts_.operator_column),
      Quoted(std::string(1, static_cast<char>(c))) +
          " is neither '+' nor '-': no routine is called, and the target gets the second operand");
}

void FileCheck::State::CheckLiteral() {
  const Piece& literal = facts_.literal;
  if (literal.column > facts_.length || literal.text.back() != ' ') return;
  Add(Finding::kBlankInName, PlaceOf(literal),
      "the literal " + Quoted(literal.text) + " takes in the blank before ';' and is written so");
}

// The columns as ranges: "9-10, 12".
std::string ColumnList(const std::vector<int>& columns) {
  std::string list;
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t j = i;
    while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
    if (!list.empty()) list += ", ";
    list += std::to_string(columns[i]);
    if (j != i) list += "-" + std::to_string(columns[j]);
    i = j + 1;
  }
  return (columns.size() == 1 ? "column " : "columns ") + list;
}

// What owns a column that a scan read behind the line, besides the number of the line that
// left it there.
constexpr std::int64_t kNoLine = 0;         // code 0 where no line reached
constexpr std::int64_t kGuardCode = -1;     // the guard code 1 at 256
constexpr std::int64_t kBeyondBuffer = -2;  // code 0 beyond the line buffer

// The columns (sorted) that a scan read behind the line, grouped by what left them there, each
// group where its first column stands: "'AB' left at 9-10 by line 3, code 0 at 12, where no
// line reached".
std::string FileCheck::State::ReadsBehindLine(const std::vector<int>& read, std::vector<Note>& related) const {
  std::vector<std::pair<std::int64_t, std::vector<int>>> by_owner;
  for (const int column : read) {
    const std::int64_t owner = column <= vornc::kLineCapacity       ? origins_.LeftBy(column)
                               : column == vornc::kLineCapacity + 1 ? kGuardCode
                                                                    : kBeyondBuffer;
    auto found = std::find_if(by_owner.begin(), by_owner.end(), [&](const auto& entry) { return entry.first == owner; });
    if (found == by_owner.end()) found = by_owner.insert(by_owner.end(), {owner, {}});
    found->second.push_back(column);
  }
  std::string reads;
  for (const auto& [owner, columns] : by_owner) {
    if (!reads.empty()) reads += ", ";
    if (owner > kNoLine) {
      std::string chars;
      for (const int column : columns) chars += static_cast<char>(LineBuffer.at[static_cast<std::size_t>(column)]);
      reads += Quoted(chars) + " left at " + ColumnList(columns) + " by line " + std::to_string(owner);
      related.push_back({owner, columns.front(), columns.back(), Quoted(chars) + " left here"});
    } else if (owner == kNoLine) {
      reads += "code 0 at " + ColumnList(columns) + ", where no line reached";
    } else if (owner == kGuardCode) {
      reads += "code 1 at column 256, behind the line buffer";
    } else {
      reads += "code 0 at " + ColumnList(columns) + ", behind the line buffer";
    }
  }
  return reads;
}

// Why the line's scans ran past its end, first reading behind it at column first; a fix-it
// when one ';' mends the line.
std::string FileCheck::State::LeftoverCause(int first, std::optional<FixIt>& fixit) const {
  const std::string word = Quoted(StatementWordOf(facts_.statement));
  switch (facts_.statement) {
    case Statement::kLabel:
      return "the line has no first word of its own, so the scan for it runs past the line's end";
    case Statement::kLet:
      if (facts_.operator_char != 0 && first > facts_.length && facts_.lookups[0].column <= facts_.length &&
          facts_.lookup_count >= 1) {
        fixit = FixIt{facts_.length + 1, facts_.length, ";"};
        return "no ';' ends the first operand, so the operator is read behind the line's end";
      }
      return word + " lacks a piece, so a scan runs past the line's end";
    case Statement::kIf:
    case Statement::kIfByte:
      return "the condition lacks a '.' or a blank, so the scans run past the line's end";
    case Statement::kGoto:
    case Statement::kGosub:
      return word + " has no label, so the scan for it runs past the line's end";
    case Statement::kVar:
    case Statement::kDefchar:
    case Statement::kDefint:
      return word + " has no name, so the scan for it runs past the line's end";
    default:
      return word + " lacks a piece, so a scan runs past the line's end";
  }
}

void FileCheck::State::CheckLeftovers() {
  if (!options_.Enabled(Finding::kLeftover)) return;
  // What the compile's scans read behind the line (the checker's own reading of the pieces
  // says that the line uses some of it), in the order of the columns.
  std::vector<int> read;
  for (int i = 0; i < read_count_; ++i) {
    for (int p = reads_[static_cast<std::size_t>(i)].from; p <= reads_[static_cast<std::size_t>(i)].to; ++p) {
      if (std::find(read.begin(), read.end(), p) == read.end()) read.push_back(p);
    }
  }
  if (read.empty()) {
    for (int i = 0; i < facts_.behind_count; ++i) read.push_back(facts_.behind[static_cast<std::size_t>(i)].column);
  }
  std::sort(read.begin(), read.end());
  std::optional<FixIt> fixit;
  std::vector<Note> related;
  std::string text = LeftoverCause(read.front(), fixit) + ": it reads " + ReadsBehindLine(read, related);
  if (facts_.statement == Statement::kLabel) text += ", and vornc writes the label line " + Quoted("L" + std::string(facts_.label.text) + " ");
  Diagnostic& d = AddDiagnostic(Finding::kLeftover, PlaceOf(read.front(), read.back()), std::move(text));
  d.fixit = fixit;
  d.related = std::move(related);
}

// The pieces vornc writes into the assembly as they stand: a NUL or other control character in
// one goes into the assembly text.
void FileCheck::State::CheckControlChars() {
  // The usual line holds no control character but TABs and reads nothing behind its end.
  if (facts_.behind_count == 0) {
    bool any = false;
    for (int p = 1; p <= facts_.length; p += static_cast<int>(vornc::kBlockSize)) {
      const vornc::ByteBlock block = vornc::ByteBlock::Load(&vornc::LineBuffer.at[static_cast<std::size_t>(p)]);
      vornc::BlockMask found = (block.Below(32) & ~block.Equal('\t')) | block.Equal(127);
      const int left = facts_.length - p + 1;
      if (left < static_cast<int>(vornc::kBlockSize)) found &= (vornc::BlockMask{1} << left) - 1;
      if (found != 0) {
        any = true;
        break;
      }
    }
    if (!any) return;
  }
  const std::array<const Piece*, 9> written{&facts_.name,  &facts_.label, &facts_.text,       &facts_.literal,
                                            &facts_.left,  &facts_.right, &facts_.lookups[0], &facts_.lookups[1],
                                            &facts_.lookups[2]};
  for (const Piece* piece : written) {
    if (!piece->present) continue;
    for (std::size_t i = 0; i < piece->text.size(); ++i) {
      const auto c = static_cast<unsigned char>(piece->text[i]);
      if (c == '\t' || (c >= 32 && c != 127)) continue;
      const int column = piece->column + static_cast<int>(i);
      AddDiagnostic(Finding::kControlChar, PlaceOf(column, column),
                    "the control character " + Shown(std::string(1, static_cast<char>(c))) + " in " +
                        Quoted(piece->text) + " goes into the assembly text");
      return;
    }
  }
}

// Reads the file again with vornc's reader, when the report needs it: for the text of lines
// that findings after the compile point at, for the part of a line that a cut dropped, and for
// the place of a Ctrl-Z.
void FileCheck::State::ReadAgain() {
  const bool texts_wanted = std::any_of(shown_lines_.begin(), shown_lines_.end(), [](const auto& e) { return !e.second.known; });
  const bool ctrl_z = options_.Enabled(Finding::kAfterCtrlZ) && HoldsCtrlZ(fd_, size_);
  const bool long_lines = full_line_seen_ && options_.Enabled(Finding::kLongLine);
  if (!texts_wanted && !ctrl_z && !long_lines) return;
  vornc::SourceFile reader;
  reader.AttachAt(fd_, name_, 0, size_);
  reader.KeepFailures();
  std::int64_t line = 0;
  std::uint64_t line_offset = 0;
  while (!reader.AtEnd()) {
    line_offset = reader.Offset();
    reader.ReadLine();
    ++line;
    line_ = line;
    if (long_lines) CheckLongLine(line_offset, reader.Offset());
    auto shown = shown_lines_.find(line);
    if (shown != shown_lines_.end() && !shown->second.known) {
      shown->second.known = true;
      shown->second.text = StoredLine();
    }
  }
  if (ctrl_z) CheckAfterEnd(reader.Offset(), line_offset, line == 0 ? 0 : vornc::LineBuffer.length);
}

void FileCheck::State::CheckLongLine(std::uint64_t line_offset, std::uint64_t next_offset) {
  if (vornc::LineBuffer.length < vornc::kLineCapacity || next_offset - line_offset <= vornc::kLineCapacity + 2) return;
  // What was cut: up to the line's end, read again from the file.
  std::string rest(static_cast<std::size_t>(next_offset - line_offset - vornc::kLineCapacity), '\0');
  const ssize_t got = ::pread(fd_, rest.data(), rest.size(), static_cast<off_t>(line_offset + vornc::kLineCapacity));
  rest.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::size_t end = rest.find_first_of("\r\n\x1a");
  if (end != std::string::npos) rest.resize(end);
  const std::string shown = rest.size() > 24 ? rest.substr(0, 24) + "..." : rest;
  std::string text = "the line has " + std::to_string(vornc::kLineCapacity + rest.size()) +
                     " characters; vornc keeps the first 255 and drops " + Quoted(shown);
  if (rest.find(';') != std::string::npos) text += ", a ';' among them";
  AddDiagnostic(Finding::kLongLine, PlaceOf(vornc::kLineCapacity + 1, vornc::kLineCapacity + 1), std::move(text));
  ShownLine& shown_line = shown_lines_[line_];
  shown_line.known = true;
  shown_line.text = StoredLine();
}

void FileCheck::State::CheckAfterEnd(std::uint64_t end_offset, std::uint64_t last_line_offset, int last_length) {
  if (end_offset >= size_) return;
  std::string rest(static_cast<std::size_t>(std::min<std::uint64_t>(size_ - end_offset, 1 << 20)), '\0');
  const ssize_t got = ::pread(fd_, rest.data(), rest.size(), static_cast<off_t>(end_offset));
  rest.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  if (rest.empty() || static_cast<unsigned char>(rest.front()) != kCtrlZ) return;
  if (rest.find_first_not_of("\x1a\r\n") == std::string::npos) return;  // the end mark of DOS files
  // The Ctrl-Z stands right behind the last line's text, or at the start of a line of its own.
  const bool in_last_line = line_ != 0 && end_offset == last_line_offset + static_cast<std::uint64_t>(last_length);
  const Place place = in_last_line ? Place{line_, last_length + 1, last_length + 1} : Place{line_ + 1, 1, 1};
  const std::uint64_t ignored = size_ - end_offset - 1;
  AddDiagnostic(Finding::kAfterCtrlZ, place,
                "a Ctrl-Z ends the source: the " + std::to_string(ignored) + " byte" + (ignored == 1 ? "" : "s") +
                    " after it are ignored");
  shown_lines_[place.line].known = true;
  if (in_last_line) shown_lines_[place.line].text = StoredLine();
}

void FileCheck::State::ReportUndefinedUses() {
  if (undefined_.empty()) return;
  TextMap<const std::pair<const std::string, Declaration>*> loosened;
  for (const auto& entry : declarations_) {
    if (entry.second.declared.line != 0) loosened.try_emplace(Loosened(entry.first), &entry);
  }
  bool first = true;
  for (const UndefinedUse& use : undefined_) {
    std::string text = "use of undeclared variable " + Quoted(use.name);
    if (first) text += "; vornc stops at this line";
    first = false;
    if (!options_.Enabled(Finding::kUndefined)) continue;
    Diagnostic& d = AddDiagnostic(Finding::kUndefined, use.place, std::move(text));
    const auto exact = declarations_.find(use.name);
    if (exact != declarations_.end() && exact->second.declared.line > use.place.line) {
      d.notes.push_back(NoteAt(exact->second.declared,
                               Quoted(use.name) + " is declared here, below its use; vornc reads the program once, "
                                                  "from the top",
                               shown_lines_));
      continue;
    }
    if (exact != declarations_.end() && exact->second.reserved.line != 0 && exact->second.declared.line == 0) {
      d.notes.push_back(NoteAt(exact->second.reserved,
                               Quoted(use.name) + " is reserved here with 'var', which declares nothing; 'defint' "
                                                  "declares a word",
                               shown_lines_));
      continue;
    }
    const auto similar = loosened.find(Loosened(use.name));
    if (similar != loosened.end()) {
      const std::string& declared = similar->second->first;
      d.notes.push_back(NoteAt(similar->second->second.declared,
                               "the variable " + Quoted(declared) + " declared here differs " +
                                   std::string(HowTheyDiffer(declared, use.name)),
                               shown_lines_));
    }
  }
}

void FileCheck::State::ReportUndefinedLabels() {
  TextMap<const std::pair<const std::string, Label>*> loosened;
  bool loosened_made = false;
  for (const ForwardJump& jump : forward_jumps_) {
    const std::string& name = jump.label->first;
    if (jump.label->second.defined.line != 0) continue;
    if (!loosened_made) {
      for (const auto& entry : labels_) {
        if (entry.second.defined.line != 0) loosened.try_emplace(Loosened(entry.first), &entry);
      }
      loosened_made = true;
    }
    Diagnostic& d = AddDiagnostic(Finding::kUndefinedLabel, jump.place, "jump to the label " + Quoted(name) + ", which no line defines");
    const auto similar = loosened.find(Loosened(name));
    if (similar != loosened.end()) {
      d.notes.push_back(NoteAt(similar->second->second.defined,
                               "the label " + Quoted(similar->second->first) + " defined here differs " +
                                   std::string(HowTheyDiffer(similar->second->first, name)),
                               shown_lines_));
    }
  }
}

void FileCheck::State::ReportUnused() {
  if (!options_.Enabled(Finding::kUnused)) return;
  for (const auto& [name, declaration] : declarations_) {
    if (declaration.used || declaration.declared.line == 0) continue;
    AddDiagnostic(Finding::kUnused, declaration.declared, "the variable " + Quoted(name) + " is declared but never used");
  }
}

void FileCheck::State::ReportFallOffEnd() {
  if (last_writer_.line == 0 || last_writer_stops_) return;
  Add(Finding::kFallOffEnd, last_writer_,
      "control can run off the end of the program into the library block: the last statement is not 'end', "
      "'stop', 'goto' or 'return'");
}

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

FileCheck::FileCheck(std::string name, const Options& options) : name_(std::move(name)), options_(options) {}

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

void FileCheck::KeepOnly(Finding finding) {
  std::erase_if(result_.diagnostics, [&](const Diagnostic& d) { return d.finding != finding; });
}

void FileCheck::AppendReport(std::string& out, std::int64_t& errors, std::int64_t& warnings, bool& first_json) {
  const auto lookup = [](void* context, std::int64_t line) { return static_cast<State*>(context)->LineText(line); };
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
