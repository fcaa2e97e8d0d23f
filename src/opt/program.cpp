#include "opt/program.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "asm/line_fields.h"

namespace vornopt {

namespace {

// Every mnemonic vornc writes, in its statements and its library.
constexpr std::array<std::string_view, 22> kVorncMnemonics{
    "ldx",  "stx", "ldaa", "staa", "ldab", "stab", "adda", "adcb", "suba", "sbcb", "sbca",
    "cmpa", "cpx", "jsr",  "jmp",  "bne",  "beq",  "bge",  "ble",  "bra",  "int",  "rts"};

// A mnemonic of up to four letters as one number, so that a look-up compares numbers; 0 for a
// longer one.
constexpr std::uint32_t Packed(std::string_view mnemonic) {
  if (mnemonic.size() > 4) return 0;
  std::uint32_t packed = 0;
  for (char c : mnemonic) packed = packed << 8 | static_cast<unsigned char>(c);
  return packed;
}

bool IsVorncMnemonic(std::string_view mnemonic) {
  static constexpr auto kPacked = [] {
    std::array<std::uint32_t, kVorncMnemonics.size()> packed{};
    for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = Packed(kVorncMnemonics[i]);
    return packed;
  }();
  const std::uint32_t packed = Packed(mnemonic);
  return packed != 0 && std::find(kPacked.begin(), kPacked.end(), packed) != kPacked.end();
}

// The BASIC line a "* N: ..." comment names, or 0.
std::int64_t AnnotatedLine(std::string_view text) {
  if (text.size() < 4 || text.substr(0, 2) != "* ") return 0;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() + text.size() || *end != ':') return 0;
  return number;
}

// Whether raw is line's text in vornc's layout, TextOf(line), told without making it.
bool InVorncsLayout(const Line& line, std::string_view raw) {
  const std::size_t head = line.label.size() + 1 + line.mnemonic.size();
  const std::size_t size = head + (line.operand.empty() ? 0 : 1 + line.operand.size());
  if (raw.size() != size || !raw.starts_with(line.label) || raw[line.label.size()] != '\t')
    return false;
  if (raw.substr(line.label.size() + 1, line.mnemonic.size()) != line.mnemonic) return false;
  return line.operand.empty() || (raw[head] == '\t' && raw.substr(head + 1) == line.operand);
}

// Cuts the lines vornc writes most, as the assembler's field reader cuts them: a label of
// label characters alone (with the blank of a BASIC label after it), or before a TAB; then a
// TAB, a mnemonic of lower-case letters, and a TAB and an operand without blank, TAB or ";".
// False for any other line, which goes to that reader.
bool ReadPlainLine(std::string_view raw, mcasm::LineFields& fields) {
  // The assembler's label characters, asked once for each character rather than once a place.
  static const std::array<bool, 256> kLabelChar = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
      table[c] = mcasm::IsLabelChar(static_cast<char>(c));
    return table;
  }();
  fields = mcasm::LineFields{};
  std::size_t tab = 0;
  while (tab < raw.size() && kLabelChar[static_cast<unsigned char>(raw[tab])]) ++tab;
  if (tab > 0) {
    if (tab == raw.size() || (raw[tab] == ' ' && tab + 1 == raw.size())) {
      fields.label = raw.substr(0, tab);
      return true;
    }
    fields.label = raw.substr(0, tab);
  }
  if (tab + 1 >= raw.size() || raw[tab] != '\t') return false;
  std::size_t end = tab + 1;
  while (end < raw.size() && raw[end] >= 'a' && raw[end] <= 'z') ++end;
  if (end == tab + 1) return false;
  fields.mnemonic = raw.substr(tab + 1, end - tab - 1);
  if (end == raw.size()) return true;
  if (raw[end] != '\t' || end + 1 == raw.size()) return false;
  const std::string_view operand = raw.substr(end + 1);
  // A loop of its own: find_first_of looks for each character of the set in turn.
  for (char c : operand) {
    if (c == ' ' || c == '\t' || c == ';') return false;
  }
  fields.operand = operand;
  fields.has_operand = true;
  return true;
}

// Reads one line; false when vornc never writes it so.
bool ReadLine(std::string_view raw, Line& line) {
  if (!raw.empty() && raw.front() == '*') {
    // "* = VALUE" is no comment: the assembler moves its location counter there.
    const std::size_t next = raw.find_first_not_of(" \t", 1);
    if (next != std::string_view::npos && raw[next] == '=') return false;
    line.kind = LineKind::kComment;
    line.operand = raw;
    return true;
  }
  mcasm::LineFields fields;
  const bool plain = ReadPlainLine(raw, fields);  // cut from vornc's layout, so in it
  if (!plain && mcasm::ReadLineFields(raw, fields) != mcasm::LayoutProblem::kNone) return false;
  if (fields.mnemonic.empty()) {
    if (fields.label.empty()) return false;
    line.kind = LineKind::kLabel;
    line.label = fields.label;
    line.operand = raw;
    return true;
  }
  if (fields.mnemonic.size() > Mnemonic::kMaxSize) return false;
  line.label = fields.label;
  line.mnemonic = fields.mnemonic;
  line.operand = fields.operand;
  if (line.mnemonic == "db" || line.mnemonic == "dw") {
    line.kind = LineKind::kData;
  } else if (line.mnemonic == "end" && !fields.has_operand && line.label.empty()) {
    line.kind = LineKind::kEnd;
  } else if (IsVorncMnemonic(line.mnemonic) && line.label.empty()) {
    line.kind = LineKind::kCode;
  } else {
    return false;
  }
  return plain || InVorncsLayout(line, raw);
}

}  // namespace

Line Code(std::string_view mnemonic, std::string_view operand) {
  Line line;
  line.kind = LineKind::kCode;
  line.mnemonic = mnemonic;
  line.operand = operand;
  return line;
}

Line Label(std::string_view name) {
  Line line;
  line.kind = LineKind::kLabel;
  line.label = name;
  line.operand = name;
  return line;
}

void AppendTextOf(const Line& line, std::string& text) {
  switch (line.kind) {
    case LineKind::kComment:
    case LineKind::kLabel:
      text += line.operand;
      return;
    case LineKind::kCode:
    case LineKind::kOrigin:
    case LineKind::kEnd:
      break;
    case LineKind::kData:
    case LineKind::kEquate:
      text += line.label;
      break;
  }
  text += '\t';
  text += std::string_view(line.mnemonic);
  if (!line.operand.empty() || line.kind == LineKind::kData || line.kind == LineKind::kEquate) {
    text += '\t';
    text += line.operand;
  }
}

std::string TextOf(const Line& line) {
  std::string text;
  AppendTextOf(line, text);
  return text;
}

bool ReadProgram(const std::vector<std::string_view>& input,
                 const std::vector<std::int64_t>& source_lines, std::vector<Line>& lines,
                 Refusal& refusal) {
  lines.clear();
  lines.reserve(input.size());
  std::int64_t annotated = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    Line& line = lines.emplace_back();
    if (!ReadLine(input[i], line)) {
      refusal = {static_cast<int>(i + 1), "a line vornc does not write (hand-written assembly?)"};
      return false;
    }
    if (line.kind == LineKind::kComment) {
      if (const std::int64_t named = AnnotatedLine(line.operand); named != 0) annotated = named;
    }
    line.source = i < source_lines.size() ? source_lines[i] : annotated;
    line.input_line = static_cast<int>(i + 1);
    if (line.kind == LineKind::kEnd) {
      if (i + 1 != input.size()) {
        refusal = {static_cast<int>(i + 2), "lines after the end"};
        return false;
      }
      annotated = 0;
    }
  }
  return true;
}

}  // namespace vornopt
