#include "opt/assembles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "asm/image.h"
#include "asm/instruction_set.h"
#include "asm/line_fields.h"
#include "asm/words.h"
#include "opt/instruction_cache.h"

namespace vornopt {

namespace {

// Every line is read the same way by the assembler as by ReadProgram, but for a name: one
// that names an instruction or a directive may be read as one where it stands in column 1.
// Those are all letters, as most names of a program are not.
bool IsPlainName(std::string_view name) {
  if (!mcasm::IsLabelName(name)) return false;
  const bool letters = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
  return !letters || !mcasm::LookUpWord(name).known();
}

// A "$" and one to four hexadecimal digits: its value.
std::optional<std::uint32_t> HexNumber(std::string_view text) {
  if (text.size() < 2 || text.size() > 5 || text.front() != '$') return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text.substr(1)) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Decimal digits, as vornc writes its literals (the assembler reads leading zeros as
// nothing), or two runs of them with a minus between (a negative one, "0-0128"): its value;
// nullopt for anything else, or for more digits than a word needs.
std::optional<std::int64_t> LiteralValue(std::string_view text) {
  std::int64_t value = 0;
  std::int64_t run = 0;
  std::size_t digits = 0;
  bool minus = false;
  for (char c : text) {
    if (c == '-' && !minus && digits > 0) {
      minus = true;
      value = run;
      run = 0;
      digits = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++digits > 9) return std::nullopt;
    run = run * 10 + (c - '0');
  }
  if (digits == 0) return std::nullopt;
  return minus ? value - run : run;
}

bool IsDefined(std::string_view name, const Facts& facts) {
  return facts.label_at.contains(name) || facts.data.contains(name);
}

// The bytes of a data line of zeros or texts ("0", "'TEXT'", "'TEXT',0", TEXT without an
// apostrophe, which would double or end it); nullopt for any other.
std::optional<std::uint32_t> DataSize(const Line& line) {
  const std::string_view operand = line.operand;
  const bool word = line.mnemonic == "dw";
  if (operand == "0") return word ? 2 : 1;
  if (word || operand.size() < 2 || operand.front() != '\'') return std::nullopt;
  const std::size_t close = operand.find('\'', 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view rest = operand.substr(close + 1);
  const auto text = static_cast<std::uint32_t>(close - 1);
  if (rest.empty()) return text;
  return rest == ",0" ? std::optional<std::uint32_t>(text + 1) : std::nullopt;
}

// The bytes of an instruction whose operand surely reads and fits, in the mode the assembler
// chooses; nullopt otherwise. A branch's reach is left to the caller: branch is set for one.
// checked: the line is one of the program's own code, whose names GatherFacts found defined
// (a jump's label, a variable); not its literals, which it reads with another origin.
std::optional<std::uint32_t> CodeSize(const Line& line, const Facts& facts, bool checked,
                                      InstructionCache& instructions, bool& branch) {
  const std::string_view operand = line.operand;
  if (line.mnemonic == "int") {
    const std::optional<std::uint32_t> service = HexNumber(operand);
    return service && *service <= 0xFF ? std::optional<std::uint32_t>(2) : std::nullopt;
  }
  const mcasm::Instruction* instruction = instructions.Of(line.mnemonic);
  if (instruction == nullptr) return std::nullopt;
  auto bytes = [&](mcasm::Mode mode) -> std::optional<std::uint32_t> {
    const mcasm::Encoding& encoding = instruction->in(mode);
    if (!encoding.exists()) return std::nullopt;
    return encoding.bytes;
  };
  // Whatever stands behind an instruction that takes no operand is a comment.
  if (const auto inherent = bytes(mcasm::Mode::kInherent)) return inherent;
  if (operand.empty()) return std::nullopt;
  if (operand.front() == '#') {
    const std::optional<std::uint32_t> size = bytes(mcasm::Mode::kImmediate);
    if (!size) return std::nullopt;
    const bool word = *size == 3;
    const std::string_view value = operand.substr(1);
    if (const std::optional<std::int64_t> number = LiteralValue(value)) {
      const bool fits =
          word ? *number >= -32768 && *number <= 0xFFFF : *number >= -128 && *number <= 0xFF;
      return fits ? size : std::nullopt;
    }
    // A name's value is an address of the program, which a word holds.
    return word && IsDefined(value, facts) ? size : std::nullopt;
  }
  if (instruction->in(mcasm::Mode::kRelative).exists()) {
    branch = true;  // its label is looked up for the reach
    return bytes(mcasm::Mode::kRelative);
  }
  // An address: direct for a number below $100; a name stands at the origin ($0100) or
  // behind it, with no org to move it, and so takes the extended form.
  if (operand.front() == '$') {
    const std::optional<std::uint32_t> number = HexNumber(operand);
    if (!number) return std::nullopt;
    if (*number <= 0xFF) {
      if (const auto direct = bytes(mcasm::Mode::kDirect)) return direct;
    }
    return bytes(mcasm::Mode::kExtended);
  }
  return checked || IsDefined(operand, facts) ? bytes(mcasm::Mode::kExtended) : std::nullopt;
}

}  // namespace

bool SurelyAssembles(const std::vector<Line>& lines, const Facts& facts) {
  // Where each line begins, as the assembler places it from the origin on.
  std::vector<std::uint16_t> address(lines.size());
  std::vector<std::size_t> branches;
  InstructionCache instructions;
  std::uint32_t at = mcasm::kDefaultOrigin;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    address[i] = static_cast<std::uint16_t>(at);
    std::optional<std::uint32_t> size;
    switch (line.kind) {
      case LineKind::kComment:
        // ReadProgram takes no "* = VALUE" line, which would move the location counter, for a
        // comment: a comment assembles to nothing.
        size = 0;
        break;
      case LineKind::kLabel:
        if (!IsPlainName(line.label)) return false;
        size = 0;
        break;
      case LineKind::kData:
        if (!line.label.empty() && !IsPlainName(line.label)) return false;
        size = DataSize(line);
        break;
      case LineKind::kCode: {
        bool branch = false;
        const bool checked = i >= facts.code_begin && i < facts.library_begin;
        size = CodeSize(line, facts, checked, instructions, branch);
        if (branch) branches.push_back(i);
        break;
      }
      case LineKind::kEnd:
        size = 0;
        break;
      case LineKind::kEquate:
      case LineKind::kOrigin:
        break;  // the optimizer's own lines, never read
    }
    if (!size) return false;
    at += *size;
    // Short of the top, so that no line and no label runs past $FFFF.
    if (at > 0xFFFF) return false;
  }
  for (std::size_t i : branches) {
    const auto label = facts.label_at.find(lines[i].operand);
    if (label == facts.label_at.end()) return false;
    const long target = address[label->second];
    const long offset = target - (static_cast<long>(address[i]) + 2);
    if (offset < -128 || offset > 127) return false;
  }
  return true;
}

}  // namespace vornopt
