#include "opt/passes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "asm/assembler.h"
#include "asm/image.h"
#include "asm/instruction_set.h"
#include "opt/instruction_cache.h"

namespace vornopt {

namespace {

// The first line from i on that is an instruction or data, past labels and comments.
std::size_t NextCode(const std::vector<Line>& lines, std::size_t i) {
  while (i < lines.size() &&
         (lines[i].kind == LineKind::kLabel || lines[i].kind == LineKind::kComment))
    ++i;
  return i;
}

bool IsGeneratedLabel(std::string_view name) {
  if (name.size() < 2 || name.front() != 'S') return false;
  // A loop of its own: find_first_not_of looks each character up in the set with memchr.
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The branch that is taken exactly when mnemonic's is not; empty when there is none.
std::string_view Opposite(std::string_view m) {
  if (!m.starts_with('b')) return {};  // most lines are no branch
  static constexpr std::string_view kPairs[][2] = {{"bne", "beq"}, {"bge", "blt"}, {"ble", "bgt"},
                                                   {"bpl", "bmi"}, {"bcc", "bcs"}, {"bvc", "bvs"},
                                                   {"bhi", "bls"}};
  for (const auto& pair : kPairs) {
    if (m == pair[0]) return pair[1];
    if (m == pair[1]) return pair[0];
  }
  return {};
}

void EraseMarked(std::vector<Line>& lines, const LineMarks& erase) {
  std::size_t kept = 0;
  while (kept < lines.size() && !erase[kept]) ++kept;
  for (std::size_t i = kept; i < lines.size(); ++i) {
    if (erase[i]) continue;
    if (kept != i) lines[kept] = std::move(lines[i]);
    ++kept;
  }
  lines.resize(kept);
}

// The index of the end line.
std::size_t EndLine(const std::vector<Line>& lines) {
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i].kind == LineKind::kEnd) return i;
  }
  return lines.size();
}

// Marks the generated labels that no line left unmarked names, beside the marks already made,
// so that one compaction takes both.
void MarkUnusedLabels(const std::vector<Line>& lines, LineMarks& erase) {
  // The generated labels named, by their number (S1, S2, ...); one written with a leading
  // zero, a different name, by its name.
  std::vector<bool> numbered;
  std::unordered_set<std::string_view, NameHash> other;
  auto number_of = [](std::string_view name, std::size_t& number) {
    if (name[1] == '0' || name.size() > 7) return false;
    number = 0;
    for (char c : name.substr(1)) number = number * 10 + static_cast<std::size_t>(c - '0');
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind != LineKind::kCode || line.operand.empty() || erase[i]) continue;
    std::string_view operand = line.operand;
    if (operand.front() == '#') operand.remove_prefix(1);
    if (!IsGeneratedLabel(operand)) continue;
    std::size_t number = 0;
    if (!number_of(operand, number)) {
      other.insert(operand);
      continue;
    }
    if (number >= numbered.size()) numbered.resize(number + 1, false);
    numbered[number] = true;
  }
  auto named = [&](std::string_view name) {
    std::size_t number = 0;
    if (!number_of(name, number)) return other.contains(name);
    return number < numbered.size() && numbered[number];
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kLabel && IsGeneratedLabel(lines[i].label) &&
        !named(lines[i].label))
      erase[i] = 1;
  }
}

}  // namespace

void RemoveUnreachable(std::vector<Line>& lines, Facts& facts) {
  IndexLabels(lines, facts);
  MarkReachable(lines, facts);
  LineMarks erase(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    erase[i] = lines[i].kind == LineKind::kCode && !lines[i].frame && !facts.reachable[i];
  }
  EraseMarked(lines, erase);
}

void FollowJumps(std::vector<Line>& lines, const Facts& facts) {
  for (Line& line : lines) {
    if (!IsCode(line, "jmp") && !IsCode(line, "jsr")) continue;
    // A few steps at most, so that a loop of jumps ends.
    for (int step = 0; step < 8; ++step) {
      const auto target = facts.label_at.find(line.operand);
      if (target == facts.label_at.end()) break;
      const std::size_t next = NextCode(lines, target->second);
      if (next == lines.size() || !IsCode(lines[next], "jmp") ||
          lines[next].operand == line.operand)
        break;
      line.operand = lines[next].operand;
    }
  }
}

namespace {

// Marks every jmp or bra to the label that follows it (with only labels and comments between).
void MarkJumpsToNext(const std::vector<Line>& lines, LineMarks& erase) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsCode(lines[i], "jmp") && !IsCode(lines[i], "bra")) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].kind == LineKind::kComment) continue;
      if (lines[j].kind != LineKind::kLabel) break;
      if (lines[j].label == lines[i].operand) {
        erase[i] = true;
        break;
      }
    }
  }
}

}  // namespace

void RemoveJumpsToNext(std::vector<Line>& lines) {
  LineMarks erase(lines.size(), 0);
  MarkJumpsToNext(lines, erase);
  MarkUnusedLabels(lines, erase);
  EraseMarked(lines, erase);
}

void RemoveJumpsToNextAndUnreachable(std::vector<Line>& lines, Facts& facts) {
  // Control reaches the same lines with a jump to the next line as without it, and a label
  // that nothing names changes nowhere it goes: all three go in one compaction.
  IndexLabels(lines, facts);
  MarkReachable(lines, facts);
  LineMarks erase(lines.size(), 0);
  MarkJumpsToNext(lines, erase);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::kCode && !lines[i].frame && !facts.reachable[i]) erase[i] = 1;
  }
  MarkUnusedLabels(lines, erase);
  EraseMarked(lines, erase);
  // What the unreachable lines stood between.
  RemoveJumpsToNext(lines);
}

void MoveTextsToEnd(std::vector<Line>& lines) {
  // The lines that stay close up in place; only the texts are moved out and back.
  std::vector<Line> texts;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    const bool banner = line.frame && line.kind == LineKind::kData && line.label.empty() &&
                        line.mnemonic == "db" && line.operand.starts_with("'Copyright");
    // A print's text: its label, then its bytes on a data line of their own.
    const bool text = line.kind == LineKind::kLabel && i + 1 < lines.size() &&
                      lines[i + 1].kind == LineKind::kData && lines[i + 1].label.empty() &&
                      !lines[i + 1].frame;
    if (text) {
      texts.push_back(std::move(line));
      texts.push_back(std::move(lines[++i]));
    } else if (banner) {
      texts.push_back(std::move(line));
    } else {
      if (kept != i) lines[kept] = std::move(line);
      ++kept;
    }
  }
  lines.resize(kept);
  const std::size_t end = EndLine(lines);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end),
               std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
}

void RemoveUnusedRoutines(std::vector<Line>& lines) {
  // The names point into the lines, which do not change until the set is done with.
  std::unordered_set<std::string_view, NameHash> called;
  for (const Line& line : lines) {
    if (IsCode(line, "jsr") || IsCode(line, "bsr")) called.insert(line.operand);
  }
  LineMarks erase(lines.size(), 0);
  bool any_left = false;
  std::size_t title = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].frame) continue;
    if (lines[i].kind == LineKind::kData && lines[i].operand == "'VORN BASIC LIBRARY'") title = i;
    if (lines[i].kind != LineKind::kLabel || !lines[i].label.starts_with("lib_")) continue;
    const bool unused = !called.contains(lines[i].label);
    any_left = any_left || !unused;
    for (std::size_t j = i; j < lines.size() && unused; ++j) {
      erase[j] = true;
      if (IsCode(lines[j], "rts")) break;
    }
  }
  if (!any_left && title < lines.size()) erase[title] = true;
  EraseMarked(lines, erase);
}

void MoveVariablesToDirectPage(std::vector<Line>& lines, const Facts& facts) {
  if (facts.data.contains(kResumeLabel) || facts.label_at.contains(kResumeLabel)) return;
  unsigned next = 0x00;
  std::vector<Line> equates;
  std::vector<Line> low;   // the cells at $00-$7F
  std::vector<Line> high;  // the cells at $84-$FF
  LineMarks erase(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind != LineKind::kData || !facts.IsVariable(line.label)) continue;
    const unsigned size = line.mnemonic == "dw" ? 2 : 1;
    if (next < 0x84 && next + size > 0x80) next = 0x84;
    if (next + size > 0x100) break;
    char address[16];
    std::snprintf(address, sizeof address, "$%02X", next);
    Line equate = line;
    equate.kind = LineKind::kEquate;
    equate.mnemonic = "equ";
    equate.operand = address;
    equates.push_back(std::move(equate));
    Line cell = line;
    cell.label.clear();
    (next < 0x80 ? low : high).push_back(std::move(cell));
    erase[i] = true;
    next += size;
  }
  if (equates.empty()) return;
  // The equates take the first lines in the variables' stead, as many as there are: from the
  // last line back, each line that stays moves up by the variables behind it, in one pass.
  std::size_t to = lines.size();
  for (std::size_t from = lines.size(); from-- > 0;) {
    if (erase[from]) continue;
    if (--to != from) lines[to] = std::move(lines[from]);
  }
  std::move(equates.begin(), equates.end(), lines.begin());
  // The cells go behind the program, and the location counter back to where it was, so that a
  // file assembled after this one (the target monitor) goes on from there and the image still
  // starts at the program's first byte.
  std::vector<Line> block{Label(kResumeLabel)};
  for (auto [cells, origin] : {std::pair{&low, "$0000"}, std::pair{&high, "$0084"}}) {
    if (cells->empty()) continue;
    Line org = Code("org", origin);
    org.kind = LineKind::kOrigin;
    block.push_back(std::move(org));
    block.insert(block.end(), std::make_move_iterator(cells->begin()),
                 std::make_move_iterator(cells->end()));
  }
  Line back = Code("org", kResumeLabel);
  back.kind = LineKind::kOrigin;
  block.push_back(std::move(back));
  const std::size_t end = EndLine(lines);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end),
               std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
}

void RemoveUnusedLabels(std::vector<Line>& lines) {
  LineMarks erase(lines.size(), 0);
  MarkUnusedLabels(lines, erase);
  EraseMarked(lines, erase);
}

namespace {

// Where each line of a program begins and where each name is, as the assembler would place
// them.
struct Placement {
  static constexpr std::uint32_t kFurtherOn = 0xFFFFFFFF;  // a name of a line not yet placed
  std::vector<std::uint32_t> address;                      // per line
  NameTable<std::uint32_t> names;                          // labels and equates
  std::size_t placed = 0;                                  // the lines from here on are not placed
};

// A "$" and hex digits: its value.
std::optional<std::uint32_t> HexValue(std::string_view text) {
  std::uint32_t value = 0;
  if (text.size() < 2 || text.size() > 5 || text.front() != '$') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The bytes of a line from the instruction table, and what the first pass knows of the names
// before it; nullopt for a line this does not know to size the assembler's way.
std::optional<std::uint32_t> SizeOf(const Line& line, const Placement& placed,
                                    InstructionCache& instructions) {
  switch (line.kind) {
    case LineKind::kComment:
    case LineKind::kLabel:
    case LineKind::kEquate:
      return 0;
    case LineKind::kData:
      if (line.operand != "0") return std::nullopt;
      if (line.mnemonic == "dw") return 2;
      return line.mnemonic == "db" ? std::optional<std::uint32_t>(1) : std::nullopt;
    case LineKind::kCode:
      break;
    case LineKind::kOrigin:
    case LineKind::kEnd:
      return std::nullopt;
  }
  if (line.mnemonic == "int") return 2;  // swi and the service byte
  const mcasm::Instruction* instruction = instructions.Of(line.mnemonic);
  if (instruction == nullptr) return std::nullopt;
  const std::string_view operand = line.operand;
  auto bytes = [&](mcasm::Mode mode) -> std::optional<std::uint32_t> {
    const mcasm::Encoding& encoding = instruction->in(mode);
    if (!encoding.exists()) return std::nullopt;
    return encoding.bytes;
  };
  if (operand.empty()) return bytes(mcasm::Mode::kInherent);
  if (operand.front() == '#') return bytes(mcasm::Mode::kImmediate);
  if (instruction->in(mcasm::Mode::kRelative).exists()) return bytes(mcasm::Mode::kRelative);
  // An address: direct when the first pass knows it below $100 (a number, or an equate above
  // the line, plus one for a word's low byte), extended for a name defined further on or at a
  // place of the program, which begins at $0100.
  std::optional<std::uint32_t> value = HexValue(operand);
  if (!value) {
    std::string_view name = operand;
    std::uint32_t offset = 0;
    if (name.ends_with("+1")) {
      name.remove_suffix(2);
      offset = 1;
    }
    const auto known = placed.names.find(name);
    if (known == placed.names.end()) return std::nullopt;
    if (known->second != Placement::kFurtherOn) value = known->second + offset;
  }
  if (value && *value <= 0xFF && instruction->in(mcasm::Mode::kDirect).exists())
    return bytes(mcasm::Mode::kDirect);
  return bytes(mcasm::Mode::kExtended);
}

// Places the lines from the program's origin up to the first one SizeOf cannot size.
Placement Place(const std::vector<Line>& lines) {
  Placement placed;
  placed.address.resize(lines.size());
  for (const Line& line : lines) {
    if (!line.label.empty()) placed.names.emplace(line.label, Placement::kFurtherOn);
  }
  std::uint32_t address = mcasm::kDefaultOrigin;
  InstructionCache instructions;
  for (; placed.placed < lines.size(); ++placed.placed) {
    const Line& line = lines[placed.placed];
    const std::optional<std::uint32_t> size = SizeOf(line, placed, instructions);
    if (!size) break;
    if (line.kind == LineKind::kEquate) {
      const std::optional<std::uint32_t> value = HexValue(line.operand);
      if (!value || line.label.empty()) break;
      placed.names.try_emplace(line.label, 0).first->second = *value;
    } else if (!line.label.empty()) {
      placed.names.try_emplace(line.label, 0).first->second = address;
    }
    placed.address[placed.placed] = address;
    address += *size;
  }
  return placed;
}

// Whether every instruction is placed, and every label that a jmp or jsr names.
bool AllPlaced(const std::vector<Line>& lines, const Placement& placed) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind != LineKind::kCode) continue;
    if (i >= placed.placed) return false;
    if (line.mnemonic == "jmp" || line.mnemonic == "jsr") {
      const auto target = placed.names.find(line.operand);
      if (target == placed.names.end() || target->second == Placement::kFurtherOn) return false;
    }
  }
  return true;
}

}  // namespace

bool PlaceLines(const std::vector<Line>& lines, std::vector<std::uint32_t>& addresses) {
  Placement placed = Place(lines);
  addresses = std::move(placed.address);
  return AllPlaced(lines, placed);
}

bool ShortenBranches(std::vector<Line>& lines) {
  // The lines placed from the instruction sizes, which is what the assembler's first pass does
  // too; only for a program with a line of another kind among its code does the assembler
  // place them.
  Placement placed = Place(lines);
  std::unique_ptr<mcasm::Image> image;
  mcasm::Assembly assembly;
  if (!AllPlaced(lines, placed)) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const Line& line : lines) texts.push_back(TextOf(line));
    std::vector<std::string_view> views(texts.begin(), texts.end());
    image = std::make_unique<mcasm::Image>();
    mcasm::AssemblyOptions options;
    options.keep_lines = true;
    options.record_sources = false;
    if (!mcasm::Assemble({mcasm::SourceFile{"", views}}, options, *image, assembly)) return false;
    placed.names = {};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      placed.address[i] = assembly.lines[0][i].address;
      if (!lines[i].label.empty()) {
        const mcasm::Symbol* symbol = assembly.symbols.Find(lines[i].label);
        if (symbol != nullptr) placed.names.emplace(lines[i].label, symbol->value);
      }
    }
  }
  auto in_reach = [&](std::size_t branch, std::string_view target) {
    const auto found = placed.names.find(target);
    if (found == placed.names.end()) return false;
    const long distance =
        static_cast<long>(found->second) - static_cast<long>(placed.address[branch] + 2);
    return distance >= -128 && distance <= 127;
  };
  LineMarks erase(lines.size(), 0);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (line.kind != LineKind::kCode) continue;
    if (line.mnemonic == "jsr" && in_reach(i, line.operand)) {
      line.mnemonic = "bsr";
      continue;
    }
    const std::string_view opposite = Opposite(line.mnemonic);
    if (opposite.empty() || i + 2 >= lines.size()) continue;
    Line& jump = lines[i + 1];
    const Line& after = lines[i + 2];
    if (!IsCode(jump, "jmp") || after.kind != LineKind::kLabel || after.label != line.operand)
      continue;
    if (!in_reach(i, jump.operand)) continue;
    line.mnemonic = opposite;
    line.operand = jump.operand;
    erase[i + 1] = true;
    ++i;
  }
  MarkUnusedLabels(lines, erase);
  EraseMarked(lines, erase);
  return true;
}

}  // namespace vornopt
