#include "opt/program.h"

#include <array>
#include <charconv>

#include "asm/line_fields.h"

namespace vornopt {

namespace {

// Every mnemonic vornc writes, in its statements and its library.
constexpr std::array<std::string_view, 22> kVorncMnemonics{
    "ldx", "stx", "ldaa", "staa", "ldab", "stab", "adda", "adcb", "suba", "sbcb", "sbca",
    "cmpa", "cpx", "jsr", "jmp", "bne", "beq", "bge", "ble", "bra", "int", "rts"};

bool IsVorncMnemonic(std::string_view mnemonic) {
  for (std::string_view known : kVorncMnemonics) {
    if (mnemonic == known) return true;
  }
  return false;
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
  if (raw.size() != size || !raw.starts_with(line.label) || raw[line.label.size()] != '\t') return false;
  if (raw.substr(line.label.size() + 1, line.mnemonic.size()) != line.mnemonic) return false;
  return line.operand.empty() || (raw[head] == '\t' && raw.substr(head + 1) == line.operand);
}

// Reads one line; false when vornc never writes it so.
bool ReadLine(std::string_view raw, Line& line) {
  if (!raw.empty() && raw.front() == '*') {
    line.kind = LineKind::kComment;
    line.text = raw;
    return true;
  }
  mcasm::LineFields fields;
  if (mcasm::ReadLineFields(raw, fields) != mcasm::LayoutProblem::kNone) return false;
  if (fields.mnemonic.empty()) {
    if (fields.label.empty()) return false;
    line.kind = LineKind::kLabel;
    line.label = fields.label;
    line.text = raw;
    return true;
  }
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
  return InVorncsLayout(line, raw);
}

}  // namespace

bool IsCode(const Line& line, std::string_view mnemonic) {
  return line.kind == LineKind::kCode && line.mnemonic == mnemonic;
}

bool IsCode(const Line& line, std::string_view mnemonic, std::string_view operand) {
  return IsCode(line, mnemonic) && line.operand == operand;
}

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
  line.text = name;
  return line;
}

std::string TextOf(const Line& line) {
  switch (line.kind) {
    case LineKind::kComment:
    case LineKind::kLabel:
      return line.text;
    case LineKind::kCode:
    case LineKind::kOrigin:
    case LineKind::kEnd:
      return line.operand.empty() ? "\t" + line.mnemonic : "\t" + line.mnemonic + "\t" + line.operand;
    case LineKind::kData:
    case LineKind::kEquate:
      return line.label + "\t" + line.mnemonic + "\t" + line.operand;
  }
  return {};
}

bool ReadProgram(const std::vector<std::string_view>& input, const std::vector<std::int64_t>& source_lines,
                 std::vector<Line>& lines, Refusal& refusal) {
  lines.clear();
  lines.reserve(input.size());
  std::int64_t annotated = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    Line line;
    if (!ReadLine(input[i], line)) {
      refusal = {static_cast<int>(i + 1), "a line vornc does not write (hand-written assembly?)"};
      return false;
    }
    if (line.kind == LineKind::kComment && AnnotatedLine(line.text) != 0) annotated = AnnotatedLine(line.text);
    line.source = i < source_lines.size() ? source_lines[i] : annotated;
    line.input_line = static_cast<int>(i + 1);
    if (line.kind == LineKind::kEnd) {
      if (i + 1 != input.size()) {
        refusal = {static_cast<int>(i + 2), "lines after the end"};
        return false;
      }
      annotated = 0;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace vornopt
