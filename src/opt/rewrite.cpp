#include "opt/rewrite.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "asm/expression.h"

namespace vornopt {

namespace {

// A placeholder "{x}" or "#{x}" in a template operand: its letter, or 0 for none.
char PlaceholderOf(std::string_view operand, bool& immediate) {
  immediate = operand.starts_with("#{");
  if (immediate) operand.remove_prefix(1);
  if (operand.size() == 3 && operand[0] == '{' && operand[2] == '}' && operand[1] >= 'a' &&
      operand[1] <= 'z') {
    return operand[1];
  }
  return 0;
}

// Cuts "mnemonic operand" at its blank.
void SplitTemplate(std::string_view text, std::string_view& mnemonic, std::string_view& operand) {
  const std::size_t blank = text.find(' ');
  mnemonic = text.substr(0, blank);
  operand = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
}

std::string Hex(unsigned value, int digits) {
  std::string text(static_cast<std::size_t>(digits) + 1, '$');
  for (int d = digits; d > 0; --d, value >>= 4)
    text[static_cast<std::size_t>(d)] = "0123456789ABCDEF"[value & 0xFu];
  return text;
}

// A pattern line cut into its pieces once.
struct PatternLine {
  Mnemonic mnemonic;  // compared as the lines keep it
  std::string_view operand;
  Text fixed;       // the operand written out, compared as the lines keep it
  char letter = 0;  // the placeholder of the operand, 0 for an operand written out
  bool immediate = false;
};

std::vector<PatternLine> CutPattern(const Rule& rule) {
  std::vector<PatternLine> lines;
  for (std::string_view text : rule.pattern) {
    PatternLine line;
    std::string_view mnemonic;
    SplitTemplate(text, mnemonic, line.operand);
    line.mnemonic = mnemonic;
    line.letter = PlaceholderOf(line.operand, line.immediate);
    line.fixed = line.operand;
    lines.push_back(line);
  }
  return lines;
}

// The pattern of rule, cut once for every rule of the table.
const std::vector<PatternLine>& PatternOf(const Rule& rule) {
  static const std::vector<std::vector<PatternLine>> kPatterns = [] {
    std::vector<std::vector<PatternLine>> patterns;
    for (const Rule& each : Rules()) patterns.push_back(CutPattern(each));
    return patterns;
  }();
  const Rule* first = Rules().data();
  const Rule* last = first + Rules().size();
  if (!std::less<const Rule*>()(&rule, first) && std::less<const Rule*>()(&rule, last)) {
    return kPatterns[static_cast<std::size_t>(&rule - first)];
  }
  // A rule from elsewhere (a test's): cut it now.
  thread_local std::vector<PatternLine> other;
  other = CutPattern(rule);
  return other;
}

// A rule of the table with its pattern cut.
struct Candidate {
  const Rule* rule;
  const std::vector<PatternLine>* pattern;
  // The last line of the pattern whose operand is written out, 0 for none: the rules of a
  // group share their first lines, and this one tells most of them apart ("jsr lib_sum",
  // "cpx #0").
  std::size_t key = 0;
};

// The rules of a set whose pattern begins with one mnemonic, in the table's order.
struct RuleGroup {
  Mnemonic first;
  std::vector<Candidate> rules;
  // Whether every pattern's second line is this one, written out ("stx $80" for all of vornc's
  // word operations): a line after which it does not stand starts none of them.
  bool second_shared = false;
  Mnemonic second_mnemonic;
  Text second_operand;
};

// The group of a set whose patterns begin with mnemonic; nullptr for none.
const RuleGroup* GroupStartingWith(RuleSet set, const Mnemonic& mnemonic) {
  // The groups of each set, kStatements' first.
  static const std::array<std::vector<RuleGroup>, 2> kGroups = [] {
    std::array<std::vector<RuleGroup>, 2> sets;
    for (const Rule& rule : Rules()) {
      std::vector<RuleGroup>& groups = sets[(rule.conditions & when::kStatementEnds) != 0 ? 0 : 1];
      const std::vector<PatternLine>& pattern = PatternOf(rule);
      auto group = std::find_if(groups.begin(), groups.end(), [&](const RuleGroup& g) {
        return g.first == pattern.front().mnemonic;
      });
      if (group == groups.end()) {
        group = groups.insert(groups.end(), RuleGroup{});
        group->first = pattern.front().mnemonic;
      }
      std::size_t key = 0;
      for (std::size_t p = 1; p < pattern.size(); ++p) key = pattern[p].letter == 0 ? p : key;
      group->rules.push_back({&rule, &pattern, key});
    }
    for (std::vector<RuleGroup>& groups : sets) {
      for (RuleGroup& group : groups) {
        const std::vector<PatternLine>& first = *group.rules.front().pattern;
        group.second_shared =
            std::all_of(group.rules.begin(), group.rules.end(), [&](const Candidate& c) {
              const std::vector<PatternLine>& pattern = *c.pattern;
              return first.size() > 1 && pattern.size() > 1 && pattern[1].letter == 0 &&
                     pattern[1].mnemonic == first[1].mnemonic && pattern[1].fixed == first[1].fixed;
            });
        if (group.second_shared) {
          group.second_mnemonic = first[1].mnemonic;
          group.second_operand = first[1].fixed;
        }
      }
    }
    return sets;
  }();
  for (const RuleGroup& group : kGroups[set == RuleSet::kStatements ? 0 : 1]) {
    if (group.first == mnemonic) return &group;
  }
  return nullptr;
}

Binding& Slot(Bindings& bindings, char letter) {
  return bindings[static_cast<std::size_t>(letter - 'a')];
}
const Binding& Slot(const Bindings& bindings, char letter) {
  return bindings[static_cast<std::size_t>(letter - 'a')];
}

// Binds letter to operand; false when the operand is not what the placeholder stands for or
// differs from what the letter matched before.
bool Bind(char letter, bool immediate, std::string_view operand, const Facts& facts,
          Bindings& bindings) {
  const bool literal = operand.starts_with('#');
  const std::string_view text = literal ? operand.substr(1) : operand;
  std::uint16_t value = 0;
  if (literal && !ReadLiteral(text, value)) return false;
  if (immediate && !literal) return false;
  const bool word_operand = letter != 't' && letter != 'm' && letter != 's';
  if (letter == 's' && !facts.label_at.contains(text)) return false;
  if ((letter == 't' || letter == 'm') && (literal || !facts.IsVariable(text))) return false;
  if (word_operand && !literal && !facts.IsWordVariable(text)) return false;
  Binding& slot = Slot(bindings, letter);
  if (slot.bound) return slot.literal == literal && slot.text == text;
  slot.bound = true;
  slot.literal = literal;
  slot.text = text;
  slot.value = value;
  return true;
}

// Whether A, B, X, the flags and the scratch cells are dead at line i: a statement begins
// there. Every statement of vornc's begins by loading what it uses, by a jump, a call, a
// return or the end; a label is where some jump comes to, and so the same holds after it.
bool StatementBeginsAt(const std::vector<Line>& lines, std::size_t i) {
  while (i < lines.size() &&
         (lines[i].kind == LineKind::kComment || lines[i].kind == LineKind::kLabel))
    ++i;
  if (i == lines.size()) return true;
  const Line& line = lines[i];
  if (line.kind != LineKind::kCode) return false;
  const std::string_view m = line.mnemonic;
  if (m == "ldx") return line.operand != "$80";
  if (m == "int") return line.operand == "$38";
  // A library routine reads the scratch cells that its statement stored before the call.
  if ((m == "jsr" || m == "bsr") && line.operand.starts_with("lib_")) return false;
  return m == "ldaa" || m == "ldab" || m == "jmp" || m == "jsr" || m == "bsr" || m == "rts" ||
         m == "bra";
}

bool ConditionsHold(const Rule& rule, const std::vector<Line>& lines, std::size_t end,
                    const Facts& facts, const Bindings& bindings, std::size_t intact_from) {
  const Binding& k = Slot(bindings, 'k');
  if ((rule.conditions & when::kStepUp) != 0 && !(k.bound && k.literal && k.value <= 3))
    return false;
  if ((rule.conditions & when::kStepDown) != 0 && !(k.bound && k.literal && k.value >= 65533))
    return false;
  const Binding& z = Slot(bindings, 'z');
  if ((rule.conditions & when::kZero) != 0 && !(z.bound && z.literal && z.value == 0)) return false;
  if ((rule.conditions & when::kApart) != 0) {
    const Binding& m = Slot(bindings, 'm');
    for (char other : {'a', 't'}) {
      const Binding& o = Slot(bindings, other);
      if (o.bound && !o.literal && o.text == m.text) return false;
    }
  }
  if ((rule.conditions & when::kStatementEnds) != 0) {
    if (!StatementBeginsAt(lines, end)) return false;
    const Line& last = lines[end - 1];
    if (last.kind == LineKind::kCode && IsBranch(last.mnemonic)) {
      const auto target = facts.label_at.find(last.operand);
      if (target == facts.label_at.end() || target->second < intact_from) return false;
      if (!StatementBeginsAt(lines, target->second)) return false;
    }
  }
  return true;
}

// The text of a replacement operand.
std::string Expand(std::string_view operand, const Bindings& bindings) {
  if (operand.size() < 3 || (operand.find('{') == std::string_view::npos))
    return std::string(operand);
  std::string prefix;
  if (operand.front() == '#') {
    prefix = "#";
    operand.remove_prefix(1);
  }
  const std::string_view inner = operand.substr(1, operand.size() - 2);
  const Binding& x = Slot(bindings, inner[0]);
  // A prefix is put in front by appending to it: g++ -O3 takes a prefix added to a temporary
  // for an overlapping copy and warns.
  const auto immediate = [](const std::string& digits) { return std::string(1, '#') += digits; };
  if (inner.size() == 1) return !prefix.empty() || x.literal ? immediate(x.text) : x.text;
  const std::string_view what = inner.substr(1);
  if (what == ".lo") return x.literal ? immediate(Hex(x.value & 0xFFu, 2)) : x.text + "+1";
  if (what == ".hi") return x.literal ? immediate(Hex(x.value >> 8, 2)) : x.text;
  const Binding& y = Slot(bindings, inner[2]);
  const unsigned value = what[0] == '+' ? x.value + y.value : x.value - y.value;
  return prefix + Hex(value & 0xFFFFu, 4);
}

}  // namespace

bool ReadLiteral(std::string_view text, std::uint16_t& value) {
  // vornc's literals begin with the digit 0 and name no label; the assembler reads them.
  if (text.empty() || text.front() != '0') return false;
  // Most are decimal digits alone, read here as the assembler reads them (base ten, leading
  // zeros and all); anything else goes to the assembler's own reader.
  if (text.size() <= 6 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    unsigned number = 0;
    for (char c : text) number = number * 10 + static_cast<unsigned>(c - '0');
    if (number > 65535) return false;
    value = static_cast<std::uint16_t>(number);
    return true;
  }
  static const mcasm::SymbolTable kNoSymbols;
  const mcasm::ExpressionValue result = mcasm::Evaluate(text, kNoSymbols, 0);
  if (result.error != mcasm::ExpressionError::kNone || !result.known) return false;
  if (result.value < -32768 || result.value > 65535) return false;
  value = static_cast<std::uint16_t>(result.value);
  return true;
}

namespace {

// A replacement line cut into its pieces once: "inx*{k}" is inx, repeated k times.
struct TemplateLine {
  Mnemonic mnemonic;
  std::string_view operand;
  bool placeholder = false;  // the operand is made from the bindings
  char repeat = 0;           // the letter that counts the repeats, 0 for one line
  bool negative = false;     // "*{-k}": 65536 - k times
};

std::vector<TemplateLine> CutTemplates(const std::vector<std::string_view>& templates) {
  std::vector<TemplateLine> cut;
  cut.reserve(templates.size());
  for (std::string_view text : templates) {
    TemplateLine line;
    std::string_view mnemonic;
    SplitTemplate(text, mnemonic, line.operand);
    line.placeholder = line.operand.size() >= 3 && line.operand.find('{') != std::string_view::npos;
    if (const std::size_t star = mnemonic.find('*'); star != std::string_view::npos) {
      const std::string_view count = mnemonic.substr(star + 1);
      line.repeat = count[count.size() - 2];
      line.negative = count[1] == '-';
      mnemonic = mnemonic.substr(0, star);
    }
    line.mnemonic = mnemonic;
    cut.push_back(line);
  }
  return cut;
}

// The replacement of rule, cut once for every rule of the table.
const std::vector<TemplateLine>& ReplacementOf(const Rule& rule) {
  static const std::vector<std::vector<TemplateLine>> kReplacements = [] {
    std::vector<std::vector<TemplateLine>> replacements;
    for (const Rule& each : Rules()) replacements.push_back(CutTemplates(each.replacement));
    return replacements;
  }();
  const Rule* first = Rules().data();
  const Rule* last = first + Rules().size();
  if (!std::less<const Rule*>()(&rule, first) && std::less<const Rule*>()(&rule, last)) {
    return kReplacements[static_cast<std::size_t>(&rule - first)];
  }
  thread_local std::vector<TemplateLine> other;
  other = CutTemplates(rule.replacement);
  return other;
}

void InstantiateCut(const std::vector<TemplateLine>& templates, const Bindings& bindings,
                    std::vector<Line>& lines) {
  lines.clear();
  lines.reserve(templates.size());
  for (const TemplateLine& cut : templates) {
    if (cut.repeat == 0) {
      Line& line = lines.emplace_back();
      line.mnemonic = cut.mnemonic;
      line.operand = cut.placeholder ? Text(Expand(cut.operand, bindings)) : Text(cut.operand);
      continue;
    }
    const Binding& k = Slot(bindings, cut.repeat);
    const unsigned times = cut.negative ? 65536u - k.value : k.value;
    for (unsigned n = 0; n < times; ++n) lines.emplace_back().mnemonic = cut.mnemonic;
  }
}

}  // namespace

std::vector<Line> Instantiate(const std::vector<std::string_view>& templates,
                              const Bindings& bindings) {
  std::vector<Line> lines;
  InstantiateInto(templates, bindings, lines);
  return lines;
}

void InstantiateInto(const std::vector<std::string_view>& templates, const Bindings& bindings,
                     std::vector<Line>& lines) {
  InstantiateCut(CutTemplates(templates), bindings, lines);
}

namespace {

bool MatchesCut(const Rule& rule, const std::vector<PatternLine>& pattern,
                const std::vector<Line>& lines, std::size_t i, const Facts& facts,
                Bindings& bindings, std::size_t intact_from) {
  if (i + pattern.size() > lines.size()) return false;
  // Most lines differ in the first mnemonic already.
  if (pattern.empty() || lines[i].mnemonic != pattern.front().mnemonic) return false;
  // The mnemonics and the operands written out first, on which most rules fail, and only
  // then the placeholders, which look names up.
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const Line& line = lines[i + p];
    const PatternLine& want = pattern[p];
    if (line.kind != LineKind::kCode || line.mnemonic != want.mnemonic) return false;
    if (want.letter == 0 && line.operand != want.fixed) return false;
    // A placeholder written "#{x}" takes only a literal, which Bind would find out later.
    if (want.immediate && !line.operand.starts_with('#')) return false;
  }
  for (Binding& binding : bindings) binding.bound = false;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    const PatternLine& want = pattern[p];
    if (want.letter != 0 &&
        !Bind(want.letter, want.immediate, lines[i + p].operand, facts, bindings))
      return false;
  }
  return ConditionsHold(rule, lines, i + rule.pattern.size(), facts, bindings, intact_from);
}

}  // namespace

bool Matches(const Rule& rule, const std::vector<Line>& lines, std::size_t i, const Facts& facts,
             Bindings& bindings, std::size_t intact_from) {
  return MatchesCut(rule, PatternOf(rule), lines, i, facts, bindings, intact_from);
}

bool ApplyRules(std::vector<Line>& lines, const Facts& facts, RuleSet set,
                std::vector<Applied>& applied, bool count_cycles) {
  // The lines are rewritten in place, the line written (w) behind the line read (i), as long
  // as the replacements leave room; most are shorter than their patterns. A longer one with no
  // room left sends the rest to a new vector (out), the lines from i on still in place.
  std::size_t w = 0;
  std::vector<Line> out;
  bool spilled = false;
  bool changed = false;
  auto put = [&](Line&& line, std::size_t from) {
    if (spilled) {
      out.push_back(std::move(line));
    } else {
      if (w != from) lines[w] = std::move(line);
      ++w;
    }
  };
  static const std::vector<Candidate> kNoCandidates;
  Bindings bindings;
  std::vector<Line> replacement;  // kept from one application to the next, for its room
  for (std::size_t i = 0; i < lines.size();) {
    const Rule* matched = nullptr;
    if (lines[i].kind == LineKind::kCode && !lines[i].frame) {
      // Behind i, the lines are no longer where facts says once anything moved.
      const std::size_t intact_from = !spilled && w == i ? 0 : i;
      const RuleGroup* group = GroupStartingWith(set, lines[i].mnemonic);
      if (group != nullptr && group->second_shared &&
          (i + 1 == lines.size() || lines[i + 1].mnemonic != group->second_mnemonic ||
           lines[i + 1].operand != group->second_operand))
        group = nullptr;
      for (const Candidate& candidate : group != nullptr ? group->rules : kNoCandidates) {
        // Most lines differ from a pattern in the line after its first already: its mnemonic,
        // or the operand it writes out ("stx $80" of a word operation, against a plain store).
        const std::vector<PatternLine>& pattern = *candidate.pattern;
        if (pattern.size() > 1 &&
            (i + 1 == lines.size() || lines[i + 1].mnemonic != pattern[1].mnemonic ||
             (pattern[1].letter == 0 && lines[i + 1].operand != pattern[1].fixed)))
          continue;
        const std::size_t key = candidate.key;
        if (key > 1 &&
            (i + key >= lines.size() || lines[i + key].mnemonic != pattern[key].mnemonic ||
             lines[i + key].operand != pattern[key].fixed))
          continue;
        if (MatchesCut(*candidate.rule, *candidate.pattern, lines, i, facts, bindings,
                       intact_from)) {
          matched = candidate.rule;
          break;
        }
      }
    }
    if (matched == nullptr) {
      put(std::move(lines[i]), i);
      ++i;
      continue;
    }
    InstantiateCut(ReplacementOf(*matched), bindings, replacement);
    const std::size_t size = matched->pattern.size();
    const std::span<const Line> replaced(lines.data() + i, size);
    applied.push_back({matched, lines[i].source, lines[i].input_line,
                       count_cycles ? CyclesOf(replaced) : 0,
                       count_cycles ? CyclesOf(replacement) : 0});
    if (!spilled && w + replacement.size() > i + size) {
      spilled = true;
      out.reserve(lines.size() + replacement.size());
      out.insert(out.end(), std::make_move_iterator(lines.begin()),
                 std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(w)));
    }
    // A made line takes the BASIC line of the same line in the pattern, the next one not yet
    // taken (so a store dropped from the front leaves its line to the lines that stay), and a
    // line that is new that of the line before it.
    std::size_t taken = 0;
    for (std::size_t r = 0; r < replacement.size(); ++r) {
      std::size_t same = taken;
      while (same < size && !(lines[i + same].mnemonic == replacement[r].mnemonic &&
                              lines[i + same].operand == replacement[r].operand)) {
        ++same;
      }
      if (same < size) taken = same + 1;
      const Line& from =
          lines[i + (same < size ? same : std::min(taken > 0 ? taken - 1 : 0, size - 1))];
      replacement[r].source = from.source;
      replacement[r].input_line = from.input_line;
      put(std::move(replacement[r]), lines.size());
    }
    i += size;
    changed = true;
  }
  if (spilled) {
    lines = std::move(out);
  } else {
    lines.resize(w);
  }
  return changed;
}

}  // namespace vornopt
