// Applies the rewrite rules of rules.h to a program's lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "opt/facts.h"
#include "opt/program.h"
#include "opt/rules.h"

namespace vornopt {

// What a placeholder matched: a variable or label by name, or a literal and its value.
struct Binding {
  bool bound = false;
  bool literal = false;
  std::string text;         // the name, or the literal without its "#"
  std::uint16_t value = 0;  // a literal's value, wrapped to 16 bits
};

// The placeholders a..z.
using Bindings = std::array<Binding, 26>;

// A literal operand's text (after "#") read as vornc's number: false for anything else.
bool ReadLiteral(std::string_view text, std::uint16_t& value);

// The lines of a pattern or replacement with its placeholders filled in from bindings.
std::vector<Line> Instantiate(const std::vector<std::string_view>& templates,
                              const Bindings& bindings);
// The same into lines, which it clears first (so a caller can keep one vector's room).
void InstantiateInto(const std::vector<std::string_view>& templates, const Bindings& bindings,
                     std::vector<Line>& lines);

// Whether rule's pattern matches lines from i on, with its conditions met; fills bindings.
// Lines before intact_from are no longer where facts says (a rewrite in place has moved
// them): a branch back there is taken for one whose target is unknown.
bool Matches(const Rule& rule, const std::vector<Line>& lines, std::size_t i, const Facts& facts,
             Bindings& bindings, std::size_t intact_from = 0);

// Where a rule was applied, for --report.
struct Applied {
  const Rule* rule = nullptr;
  std::int64_t source = 0;  // the BASIC line of its first line
  int input_line = 0;
  int cycles_before = 0;  // one pass through the lines it replaced, a library call included
  int cycles_after = 0;   // and through their replacement
};

// Which rules a round tries: those that rewrite a whole statement, or those across two (a
// load dropped after a store). The statements go first, since a rule across two would take a
// line that a statement's pattern needs; no replacement makes a statement's pattern, so one
// round of each finds everything.
enum class RuleSet : std::uint8_t { kStatements, kAcross };

// Applies the rules over lines once, from the first line to the last: at each line the first
// rule that matches replaces its lines, and the search goes on after them. Returns whether
// anything changed; notes each application in applied, with its cycles when count_cycles is
// set (--report says them; they stay 0 otherwise, since counting is a look-up a line).
bool ApplyRules(std::vector<Line>& lines, const Facts& facts, RuleSet set,
                std::vector<Applied>& applied, bool count_cycles = true);

}  // namespace vornopt
