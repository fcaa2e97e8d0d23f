#include "opt/facts.h"

#include "codegen/library.h"
#include "driver/frame.h"
#include "opt/rewrite.h"

namespace vornopt {

namespace {

bool IsLibraryRoutine(std::string_view name) {
  return name == "lib_sum" || name == "lib_chast" || name == "lib_cmpw";
}

bool IsService(std::string_view operand) {
  return operand == "$23" || operand == "$24" || operand == "$25" || operand == "$38";
}

// The index of the next line that is no comment, from i on; lines.size() when none is.
std::size_t NextLine(const std::vector<Line>& lines, std::size_t i) {
  while (i < lines.size() && lines[i].kind == LineKind::kComment) ++i;
  return i;
}

// Checks the prologue "jmp startup / db 'COPYRIGHT' / startup" and the library block at the
// end; sets facts.code_begin and facts.library_begin.
bool FindFrame(std::vector<Line>& lines, Facts& facts, Refusal& refusal) {
  const std::string banner = "'" + std::string(vornc::kCopyright) + "'";
  std::size_t i = NextLine(lines, 0);
  const bool jump = i < lines.size() && IsCode(lines[i], "jmp", "startup");
  const std::size_t db = NextLine(lines, i + 1);
  const bool copyright = jump && db < lines.size() && lines[db].kind == LineKind::kData &&
                         lines[db].label.empty() && lines[db].mnemonic == "db" &&
                         lines[db].operand == banner;
  const std::size_t startup = NextLine(lines, db + 1);
  if (!copyright || startup >= lines.size() || TextOf(lines[startup]) != "startup") {
    refusal = {i < lines.size() ? lines[i].input_line : 0, "not vornc's prologue"};
    return false;
  }
  for (std::size_t f : {i, db, startup}) {
    lines[f].source = kFrameLine;
    lines[f].frame = true;
  }
  facts.code_begin = startup + 1;
  // The library: its 29 lines are the last lines that are no comment.
  std::size_t matched = 0;
  std::size_t at = lines.size();
  while (at > facts.code_begin && matched < vornc::kLibraryLines.size()) {
    --at;
    if (lines[at].kind == LineKind::kComment) continue;
    if (TextOf(lines[at]) != vornc::kLibraryLines[vornc::kLibraryLines.size() - 1 - matched]) break;
    lines[at].source = kFrameLine;
    lines[at].frame = true;
    ++matched;
  }
  if (matched != vornc::kLibraryLines.size()) {
    refusal = {0, "no library block at the end: not a complete output of vornc"};
    return false;
  }
  facts.library_begin = at;
  return true;
}

// Names the data lines and labels; false for a name defined twice.
bool IndexNames(const std::vector<Line>& lines, Facts& facts, Refusal& refusal) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.label.empty()) continue;
    // A name is entered where its kind belongs, and found there if it was before; the other
    // table is asked only whether it has it.
    bool fresh = true;
    if (line.kind == LineKind::kLabel) {
      fresh = !facts.data.contains(line.label) && facts.label_at.try_emplace(line.label, i).second;
    } else if (line.kind == LineKind::kData) {
      const DataKind kind = line.operand != "0"     ? DataKind::kText
                            : line.mnemonic == "dw" ? DataKind::kWordVariable
                                                    : DataKind::kByteVariable;
      fresh =
          !facts.label_at.contains(line.label) && facts.data.try_emplace(line.label, kind).second;
    } else {
      fresh = !facts.data.contains(line.label) && !facts.label_at.contains(line.label);
    }
    if (!fresh) {
      refusal = {line.input_line, "the name '" + line.label + "' is defined twice"};
      return false;
    }
  }
  return true;
}

// Checks one line of the program's own code: every jump goes to a label, every memory operand
// is a variable of the size the instruction reads or writes.
bool CheckCode(const std::vector<Line>& lines, std::size_t i, const Facts& facts,
               Refusal& refusal) {
  const Line& line = lines[i];
  const Mnemonic& m = line.mnemonic;  // compared as one word
  const std::string_view operand = line.operand;
  auto refuse = [&](std::string reason) {
    refusal = {line.input_line, std::move(reason)};
    return false;
  };
  if (m == "rts") return true;
  if (m == "int") {
    if (!IsService(operand)) return refuse("a call of an unknown service");
    // The text service prints from the address in X up to a code 0: vornc loads the address
    // of one of its texts just before (checked at that load); from any other address it would
    // print whatever stands there, which the optimized program has otherwise.
    const std::string_view loaded =
        i > 0 && IsCode(lines[i - 1], "ldx") ? std::string_view(lines[i - 1].operand) : "";
    std::uint16_t value = 0;
    const bool text_loaded = loaded.starts_with('#') && !ReadLiteral(loaded.substr(1), value);
    if (operand == "$23" && !text_loaded)
      return refuse("a print of the text at an address that is not one of the program's texts");
    return true;
  }
  if (IsBranch(m)) {
    if (facts.label_at.contains(operand) || (m == "jsr" && IsLibraryRoutine(operand))) return true;
    return refuse("a jump to '" + std::string(operand) +
                  "', which is no label of the program's code");
  }
  const bool word = m == "ldx" || m == "stx" || m == "cpx";
  const bool byte = m == "ldaa" || m == "staa" || m == "cmpa";
  if (!word && !byte) return refuse("an instruction vornc writes only in its library");
  if (operand.starts_with('#')) {
    if (m == "stx" || m == "staa") return refuse("a store to an immediate operand");
    // A text's address is taken as it stands, for the print service to read the text, which
    // it does wherever the text is; any other name in a literal is an address that changes
    // when lines change, and which the program could print or compute with.
    std::uint16_t value = 0;
    const std::string_view literal = std::string_view(operand).substr(1);
    if (ReadLiteral(literal, value)) return true;
    if (m == "ldx" && i + 1 < lines.size() && IsCode(lines[i + 1], "int", "$23")) {
      const auto label = facts.label_at.find(literal);
      const std::size_t text = label == facts.label_at.end() ? lines.size() : label->second + 1;
      if (text < lines.size() && lines[text].kind == LineKind::kData && lines[text].label.empty() &&
          lines[text].mnemonic == "db") {
        // The print service reads up to a code 0: a text without one at its end would print
        // the bytes of whatever follows it, which the optimized program has otherwise.
        const std::string_view bytes = lines[text].operand;
        if (bytes.starts_with('\'') && bytes.ends_with("',0")) return true;
        return refuse("the text that '" + std::string(literal) +
                      "' names does not end with the code 0: the print service would read on "
                      "into the program");
      }
    }
    return refuse("a literal that holds an address of the program ('" + std::string(literal) +
                  "'), which the optimized program has elsewhere");
  }
  if (m == "stx" && (operand == "$80" || operand == "$82")) return true;
  const auto found = facts.data.find(operand);
  if (found == facts.data.end() || found->second == DataKind::kText) {
    if (m == "stx" || m == "staa")
      return refuse("a store to '" + std::string(operand) +
                    "', which is no variable (it would change the program)");
    return refuse("a read of '" + std::string(operand) +
                  "', which is no variable (the program reads memory by its address)");
  }
  if (word && found->second == DataKind::kByteVariable) {
    return refuse("a word access to the byte variable '" + std::string(operand) +
                  "' (it also reaches the byte after it)");
  }
  return true;
}

}  // namespace

bool Facts::IsWordVariable(std::string_view name) const {
  const auto found = data.find(name);
  return found != data.end() && found->second == DataKind::kWordVariable;
}

bool Facts::IsVariable(std::string_view name) const {
  const auto found = data.find(name);
  return found != data.end() && found->second != DataKind::kText;
}

bool IsBranch(const Mnemonic& m) {
  return m == "jmp" || m == "jsr" || m == "bsr" ||
         (m.size() == 3 && std::string_view(m).front() == 'b' && m != "bit");
}

bool EndsFlow(const Line& line) {
  if (line.kind != LineKind::kCode) return false;
  return line.mnemonic == "jmp" || line.mnemonic == "bra" || line.mnemonic == "rts" ||
         (line.mnemonic == "int" && line.operand == "$38");
}

void IndexLabels(const std::vector<Line>& lines, Facts& facts) {
  // Lines have moved or gone since the last time, the names mostly stayed: each name keeps its
  // entry and gets its new place, a new one is added, and one no longer there is dropped.
  constexpr std::size_t kGone = static_cast<std::size_t>(-1);
  for (auto& entry : facts.label_at) entry.second = kGone;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::kLabel) continue;
    const auto found = facts.label_at.find(std::string_view(lines[i].label));
    if (found != facts.label_at.end()) {
      found->second = i;
    } else {
      facts.label_at.emplace(lines[i].label, i);
    }
  }
  facts.label_at.EraseIf([](const auto& entry) { return entry.second == kGone; });
}

void MarkReachable(const std::vector<Line>& lines, Facts& facts) {
  facts.reachable.assign(lines.size(), 0);
  const auto startup = facts.label_at.find("startup");
  if (startup == facts.label_at.end()) return;
  std::vector<std::size_t> work{startup->second};
  while (!work.empty()) {
    std::size_t i = work.back();
    work.pop_back();
    for (; i < lines.size() && !facts.reachable[i]; ++i) {
      facts.reachable[i] = 1;
      const Line& line = lines[i];
      if (line.kind != LineKind::kCode) {
        if (line.kind == LineKind::kData || line.kind == LineKind::kEnd) break;
        continue;
      }
      if (IsBranch(line.mnemonic)) {
        // A library routine returns to the next line, as any call does.
        const auto target = facts.label_at.find(line.operand);
        if (target != facts.label_at.end() && !IsLibraryRoutine(line.operand))
          work.push_back(target->second);
      }
      if (EndsFlow(line)) break;
    }
  }
}

bool GatherFacts(std::vector<Line>& lines, Facts& facts, Refusal& refusal) {
  facts = Facts{};
  if (!FindFrame(lines, facts, refusal) || !IndexNames(lines, facts, refusal)) return false;
  for (std::size_t i = facts.code_begin; i < facts.library_begin; ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::kCode && !CheckCode(lines, i, facts, refusal)) return false;
    if (line.kind == LineKind::kLabel && IsLibraryRoutine(line.label)) {
      refusal = {line.input_line, "a label named like a library routine"};
      return false;
    }
  }
  MarkReachable(lines, facts);
  for (std::size_t i = facts.code_begin; i < lines.size(); ++i) {
    if (!facts.reachable[i]) continue;
    if (lines[i].kind == LineKind::kData || lines[i].kind == LineKind::kEnd ||
        i >= facts.library_begin) {
      refusal = {lines[i].input_line,
                 "control can run into data here (the program reaches its own data)"};
      return false;
    }
  }
  return true;
}

}  // namespace vornopt
