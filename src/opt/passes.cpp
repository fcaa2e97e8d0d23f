#include "opt/passes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>

#include "asm/assembler.h"

namespace vornopt {

namespace {

// The first line from i on that is an instruction or data, past labels and comments.
std::size_t NextCode(const std::vector<Line>& lines, std::size_t i) {
  while (i < lines.size() && (lines[i].kind == LineKind::kLabel || lines[i].kind == LineKind::kComment)) ++i;
  return i;
}

bool IsGeneratedLabel(std::string_view name) {
  return name.size() >= 2 && name.front() == 'S' && name.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// The branch that is taken exactly when mnemonic's is not; empty when there is none.
std::string_view Opposite(std::string_view m) {
  static constexpr std::string_view kPairs[][2] = {{"bne", "beq"}, {"bge", "blt"}, {"ble", "bgt"}, {"bpl", "bmi"},
                                                   {"bcc", "bcs"}, {"bvc", "bvs"}, {"bhi", "bls"}};
  for (const auto& pair : kPairs) {
    if (m == pair[0]) return pair[1];
    if (m == pair[1]) return pair[0];
  }
  return {};
}

void EraseMarked(std::vector<Line>& lines, const std::vector<bool>& erase) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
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

}  // namespace

void RemoveUnreachable(std::vector<Line>& lines, Facts& facts) {
  IndexLabels(lines, facts);
  MarkReachable(lines, facts);
  std::vector<bool> erase(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    erase[i] = lines[i].kind == LineKind::kCode && !lines[i].frame && !facts.reachable[i];
  }
  EraseMarked(lines, erase);
  IndexLabels(lines, facts);
}

void FollowJumps(std::vector<Line>& lines, const Facts& facts) {
  for (Line& line : lines) {
    if (!IsCode(line, "jmp") && !IsCode(line, "jsr")) continue;
    // A few steps at most, so that a loop of jumps ends.
    for (int step = 0; step < 8; ++step) {
      const auto target = facts.label_at.find(line.operand);
      if (target == facts.label_at.end()) break;
      const std::size_t next = NextCode(lines, target->second);
      if (next == lines.size() || !IsCode(lines[next], "jmp") || lines[next].operand == line.operand) break;
      line.operand = lines[next].operand;
    }
  }
}

void RemoveJumpsToNext(std::vector<Line>& lines) {
  std::vector<bool> erase(lines.size(), false);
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
  EraseMarked(lines, erase);
}

void MoveTextsToEnd(std::vector<Line>& lines) {
  std::vector<Line> kept;
  std::vector<Line> texts;
  kept.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    const bool banner = line.frame && line.kind == LineKind::kData && line.label.empty() && line.mnemonic == "db" &&
                        line.operand.starts_with("'Copyright");
    // A print's text: its label, then its bytes on a data line of their own.
    const bool text = line.kind == LineKind::kLabel && i + 1 < lines.size() && lines[i + 1].kind == LineKind::kData &&
                      lines[i + 1].label.empty() && !lines[i + 1].frame;
    if (text) {
      texts.push_back(std::move(line));
      texts.push_back(std::move(lines[++i]));
    } else {
      (banner ? texts : kept).push_back(std::move(line));
    }
  }
  const std::size_t end = EndLine(kept);
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(end), std::make_move_iterator(texts.begin()),
              std::make_move_iterator(texts.end()));
  lines = std::move(kept);
}

void RemoveUnusedRoutines(std::vector<Line>& lines) {
  // The names point into the lines, which do not change until the set is done with.
  std::unordered_set<std::string_view> called;
  for (const Line& line : lines) {
    if (IsCode(line, "jsr") || IsCode(line, "bsr")) called.insert(line.operand);
  }
  std::vector<bool> erase(lines.size(), false);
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
  std::vector<bool> erase(lines.size(), false);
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
  EraseMarked(lines, erase);
  // The cells go behind the program, and the location counter back to where it was, so that a
  // file assembled after this one (the target monitor) goes on from there and the image still
  // starts at the program's first byte.
  std::vector<Line> block{Label(kResumeLabel)};
  for (auto [cells, origin] : {std::pair{&low, "$0000"}, std::pair{&high, "$0084"}}) {
    if (cells->empty()) continue;
    Line org = Code("org", origin);
    org.kind = LineKind::kOrigin;
    block.push_back(std::move(org));
    block.insert(block.end(), std::make_move_iterator(cells->begin()), std::make_move_iterator(cells->end()));
  }
  Line back = Code("org", kResumeLabel);
  back.kind = LineKind::kOrigin;
  block.push_back(std::move(back));
  const std::size_t end = EndLine(lines);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), std::make_move_iterator(block.begin()),
               std::make_move_iterator(block.end()));
  lines.insert(lines.begin(), std::make_move_iterator(equates.begin()), std::make_move_iterator(equates.end()));
}

void RemoveUnusedLabels(std::vector<Line>& lines) {
  std::unordered_set<std::string_view> named;
  named.reserve(lines.size());
  for (const Line& line : lines) {
    if (line.kind == LineKind::kCode && !line.operand.empty()) {
      const std::string_view operand = line.operand;
      named.insert(operand.front() == '#' ? operand.substr(1) : operand);
    }
  }
  std::vector<bool> erase(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    erase[i] = lines[i].kind == LineKind::kLabel && IsGeneratedLabel(lines[i].label) && !named.contains(lines[i].label);
  }
  EraseMarked(lines, erase);
}

bool ShortenBranches(std::vector<Line>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const Line& line : lines) texts.push_back(TextOf(line));
  std::vector<std::string_view> views(texts.begin(), texts.end());
  auto image = std::make_unique<mcasm::Image>();
  mcasm::Assembly assembly;
  mcasm::AssemblyOptions options;
  options.keep_lines = true;
  options.record_sources = false;
  if (!mcasm::Assemble({mcasm::SourceFile{"", views}}, options, *image, assembly)) return false;
  const std::vector<mcasm::LineInfo>& info = assembly.lines[0];
  auto in_reach = [&](std::size_t branch, std::string_view target) {
    const mcasm::Symbol* symbol = assembly.symbols.Find(target);
    if (symbol == nullptr) return false;
    const long distance = static_cast<long>(symbol->value) - static_cast<long>(info[branch].address + 2);
    return distance >= -128 && distance <= 127;
  };
  std::vector<bool> erase(lines.size(), false);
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
    if (!IsCode(jump, "jmp") || after.kind != LineKind::kLabel || after.label != line.operand) continue;
    if (!in_reach(i, jump.operand)) continue;
    line.mnemonic = opposite;
    line.operand = jump.operand;
    erase[i + 1] = true;
    ++i;
  }
  EraseMarked(lines, erase);
  return true;
}

}  // namespace vornopt
