// The checks of the whole program, after the compile: the look-ups of names never declared,
// the jumps to labels no line defines, the unused declarations, the end control runs off, and
// what only a second reading of the file shows (the cut of a long line, a Ctrl-Z).
#include "check/check_state.h"

#include <unistd.h>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include "check/words.h"
#include "driver/source_file.h"

namespace vorncheck {

using vornc::LineBuffer;

// Reads the file again with vornc's reader, when the report needs it: for the text of lines
// that findings after the compile point at, for the part of a line that a cut dropped, and for
// the place of a Ctrl-Z.
void FileCheck::State::ReadAgain() {
  const bool texts_wanted = std::any_of(shown_lines_.begin(), shown_lines_.end(),
                                        [](const auto& e) { return !e.second.known; });
  // The compile's reading ends at the first Ctrl-Z, so only one ends it before the file's end.
  const bool ctrl_z = options_.Enabled(Finding::kAfterCtrlZ) &&
                      (in_text_ ? text_.find(static_cast<char>(kCtrlZ)) != std::string_view::npos
                                : read_to_ < size_);
  const bool long_lines = full_line_seen_ && options_.Enabled(Finding::kLongLine);
  if (!texts_wanted && !ctrl_z && !long_lines) return;
  vornc::SourceFile reader;
  AttachReader(reader);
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

// Up to size bytes of the source from offset; fewer at its end or after a failed read.
std::string FileCheck::State::ReadAt(std::uint64_t offset, std::size_t size) const {
  if (in_text_)
    return offset >= text_.size() ? std::string() : std::string(text_.substr(offset, size));
  std::string bytes(size, '\0');
  const ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// Sets vornc's reader on the whole source, to read it again.
void FileCheck::State::AttachReader(vornc::SourceFile& reader) const {
  reader.AttachAt(fd_, name_, 0, size_);
  if (in_text_) reader.ReadFrom(text_);
}

void FileCheck::State::CheckLongLine(std::uint64_t line_offset, std::uint64_t next_offset) {
  if (vornc::LineBuffer.length < vornc::kLineCapacity ||
      next_offset - line_offset <= vornc::kLineCapacity + 2)
    return;
  // What was cut: up to the line's end, read again from the file.
  std::string rest =
      ReadAt(line_offset + vornc::kLineCapacity,
             static_cast<std::size_t>(next_offset - line_offset - vornc::kLineCapacity));
  const std::size_t end = rest.find_first_of("\r\n\x1a");
  if (end != std::string::npos) rest.resize(end);
  const std::string shown = rest.size() > 24 ? rest.substr(0, 24) + "..." : rest;
  std::string text = "the line has " + std::to_string(vornc::kLineCapacity + rest.size()) +
                     " characters; vornc keeps the first 255 and drops " + Quoted(shown);
  if (rest.find(';') != std::string::npos) text += ", a ';' among them";
  AddDiagnostic(Finding::kLongLine, PlaceOf(vornc::kLineCapacity + 1, vornc::kLineCapacity + 1),
                std::move(text));
  ShownLine& shown_line = shown_lines_[line_];
  shown_line.known = true;
  shown_line.text = StoredLine();
}

void FileCheck::State::CheckAfterEnd(std::uint64_t end_offset, std::uint64_t last_line_offset,
                                     int last_length) {
  if (end_offset >= size_) return;
  const std::string rest = ReadAt(
      end_offset, static_cast<std::size_t>(std::min<std::uint64_t>(size_ - end_offset, 1 << 20)));
  if (rest.empty() || static_cast<unsigned char>(rest.front()) != kCtrlZ) return;
  if (rest.find_first_not_of("\x1a\r\n") == std::string::npos) return;  // the end mark of DOS files
  // The Ctrl-Z stands right behind the last line's text, or at the start of a line of its own.
  const bool in_last_line =
      line_ != 0 && end_offset == last_line_offset + static_cast<std::uint64_t>(last_length);
  const Place place =
      in_last_line ? Place{line_, last_length + 1, last_length + 1} : Place{line_ + 1, 1, 1};
  const std::uint64_t ignored = size_ - end_offset - 1;
  AddDiagnostic(Finding::kAfterCtrlZ, place,
                "a Ctrl-Z ends the source: the " + std::to_string(ignored) + " byte" +
                    (ignored == 1 ? "" : "s") + " after it are ignored");
  shown_lines_[place.line].known = true;
  if (in_last_line) shown_lines_[place.line].text = StoredLine();
}

void FileCheck::State::ReportUndefinedUses() {
  if (undefined_.empty()) return;
  TextMap<const TextMap<Declaration>::value_type*> loosened;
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
      d.notes.push_back(NoteAt(
          exact->second.declared,
          Quoted(use.name) + " is declared here, below its use; vornc reads the program once, "
                             "from the top",
          shown_lines_));
      continue;
    }
    if (exact != declarations_.end() && exact->second.reserved.line != 0 &&
        exact->second.declared.line == 0) {
      d.notes.push_back(NoteAt(exact->second.reserved,
                               Quoted(use.name) +
                                   " is reserved here with 'var', which declares nothing; 'defint' "
                                   "declares a word",
                               shown_lines_));
      continue;
    }
    const auto similar = loosened.find(Loosened(use.name));
    if (similar != loosened.end()) {
      const std::string_view declared = similar->second->first;
      d.notes.push_back(NoteAt(similar->second->second.declared,
                               "the variable " + Quoted(declared) + " declared here differs " +
                                   std::string(HowTheyDiffer(declared, use.name)),
                               shown_lines_));
    }
  }
}

void FileCheck::State::ReportUndefinedLabels() {
  // The defined labels by their loosened texts, the first defined of those that loosen alike.
  TextMap<LabelTable<Label>::Id> loosened;
  bool loosened_made = false;
  for (const ForwardJump& jump : forward_jumps_) {
    const std::string_view name = labels_.Text(jump.label);
    if (labels_[jump.label].defined.line != 0) continue;
    if (!loosened_made) {
      for (LabelTable<Label>::Id id = 0; id < labels_.size(); ++id) {
        if (labels_[id].defined.line != 0) loosened.try_emplace(Loosened(labels_.Text(id)), id);
      }
      loosened_made = true;
    }
    Diagnostic& d = AddDiagnostic(Finding::kUndefinedLabel, jump.place,
                                  "jump to the label " + Quoted(name) + ", which no line defines");
    const auto similar = loosened.find(Loosened(name));
    if (similar != loosened.end()) {
      const std::string_view defined = labels_.Text(similar->second);
      d.notes.push_back(NoteAt(labels_[similar->second].defined,
                               "the label " + Quoted(defined) + " defined here differs " +
                                   std::string(HowTheyDiffer(defined, name)),
                               shown_lines_));
      continue;
    }
    const auto nearly = near_labels_.find(name);
    if (nearly != near_labels_.end()) {
      d.notes.push_back(NoteAt(
          nearly->second, "this line nearly defines " + Quoted(name) + ", but vornc passes it over",
          shown_lines_));
    }
  }
}

namespace {

// Whether the assembly defines name without a declaration: a label of the program frame, a
// generated label, or a user label's "L" and text.
bool FrameOrGeneratedLabel(std::string_view name) {
  if (name == "startup" || name == "lib_sum" || name == "lib_chast" || name == "lib_cmpw")
    return true;
  return name.size() >= 2 && name.front() == 'S' && AllDigits(name.substr(1));
}

}  // namespace

void FileCheck::State::ReportUndeclaredOperands() {
  for (const OperandUse& use : operands_) {
    // A declaration below, or a var, gives the assembler its label.
    if (declarations_.find(use.name) != declarations_.end() || FrameOrGeneratedLabel(use.name))
      continue;
    if (use.name.size() >= 2 && use.name.front() == 'L') {
      const LabelTable<Label>::Id id = labels_.Find(std::string_view(use.name).substr(1));
      if (id != LabelTable<Label>::kNone && labels_[id].defined.line != 0) continue;
    }
    // The declared word or byte it is most likely a slip for: the same when loosened, or one
    // edit away.
    const TextMap<Declaration>::value_type* near = nullptr;
    for (const auto& entry : declarations_) {
      if (entry.second.declared.line == 0) continue;
      if (Loosened(entry.first) != Loosened(use.name) && !OneEditApart(entry.first, use.name))
        continue;
      if (near == nullptr || entry.second.declared.line < near->second.declared.line) near = &entry;
    }
    std::string text = Quoted(use.name) + " is declared nowhere: vornc writes an operand of " +
                       Quoted(StatementWordOf(use.statement)) +
                       " as it stands, without a look-up, and the assembler finds no label " +
                       Quoted(use.name);
    if (near != nullptr) text += " (did you mean " + Quoted(near->first) + "?)";
    Diagnostic& d = AddDiagnostic(Finding::kUndeclaredOperand, use.place, std::move(text));
    if (near == nullptr) continue;
    d.fixit = FixIt{use.place.column, use.place.end_column, std::string(near->first)};
    d.notes.push_back(
        NoteAt(near->second.declared, Quoted(near->first) + " is declared here", shown_lines_));
  }
}

void FileCheck::State::ReportUnused() {
  if (!options_.Enabled(Finding::kUnused)) return;
  for (const auto& [name, declaration] : declarations_) {
    if (declaration.used || declaration.declared.line == 0) continue;
    AddDiagnostic(Finding::kUnused, declaration.declared,
                  "the variable " + Quoted(name) + " is declared but never used");
  }
}

void FileCheck::State::ReportFallOffEnd() {
  if (last_writer_.line == 0) {
    // No line writes anything: the frame's first instruction is the library block's.
    Add(Finding::kFallOffEnd, Place{1, 1, 1},
        std::string(line_ == 0 ? "the program is empty"
                               : "every line of the program is passed over") +
            ": no instruction stands between 'startup' and the library block, and control runs "
            "into its data");
    return;
  }
  if (last_writer_stops_) return;
  Add(Finding::kFallOffEnd, last_writer_,
      "control can run off the end of the program into the library block: the last statement is "
      "not 'end', "
      "'stop', 'goto' or 'return'");
}

}  // namespace vorncheck
