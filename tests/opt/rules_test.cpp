// Each rewrite rule alone on the CPU model: the pattern (with vornc's library) and the
// replacement run from the same registers, flags and memory, and must leave the same of
// everything the rule does not say it leaves different: A, B, X, the flags, the scratch cells,
// the variables, the stack pointer, the services called with their values, and where control
// goes (on, or to the branch's label).
//
// The values: every value of a 16-bit domain, and for two word operands (32 bits) every pair
// that differs in one byte pair while the other byte pair takes a set of cases chosen so that
// the carry or borrow between the bytes takes both values. Why that covers all 2^32 pairs for
// the comparisons and sums: each piece of code, plain and rewritten, works the low bytes first
// and hands the high bytes only the carry (C) of that work, never the low bytes themselves.
// So what it does is a function of (low result, C) and (high bytes, C). A test of every low
// pair shows the low result and C are the same on both sides, and a test of every high pair
// under both values of C shows the high result and the decision are; since the sides agree on
// each piece, they agree on every pair. The rows sweep both.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/expression.h"
#include "asm/source_lines.h"
#include "codegen/library.h"
#include "cpu/cpu.h"
#include "opt/rewrite.h"
#include "opt/rules.h"

namespace {

using vornopt::Binding;
using vornopt::Bindings;
using vornopt::Rule;

constexpr std::uint16_t kStack = 0xFF00;

// A pattern or replacement assembled with the library, its stops and its variables.
struct Fixture {
  std::unique_ptr<mc6800::Memory> memory = std::make_unique<mc6800::Memory>();
  std::uint16_t fall = 0;    // the line after the code
  std::uint16_t target = 0;  // the branch's label
  std::uint16_t va = 0, vb = 0, vt = 0;
};

// What a run leaves that a later line could see.
struct Seen {
  std::uint16_t stop = 0;
  std::uint8_t a = 0, b = 0, cc = 0;
  std::uint16_t x = 0, sp = 0;
  std::array<std::uint8_t, 6> variables{};
  std::array<std::uint8_t, 4> scratch{};
  std::vector<std::uint32_t> services;  // number << 16 | X (or A)
};

struct Start {
  std::uint16_t a_value = 0, b_value = 0, t_value = 0;
  std::uint8_t a = 0, b = 0, cc = 0xC0;
  std::uint16_t x = 0;
  std::array<std::uint8_t, 4> scratch{};
};

Fixture Build(const std::vector<vornopt::Line>& code) {
  std::vector<std::string> texts;
  for (const vornopt::Line& line : code) texts.push_back(vornopt::TextOf(line));
  texts.push_back("Lfall\tnop");
  texts.push_back("Ltarget\tnop");
  for (std::string_view line : vornc::kLibraryLines) {
    if (line != "\tend") texts.emplace_back(line);
  }
  for (const char* name : {"va", "vb", "vt"}) texts.push_back(std::string(name) + "\tdw\t0");
  texts.push_back("\tend");
  std::vector<std::string_view> views(texts.begin(), texts.end());
  Fixture fixture;
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AssemblyOptions options;
  mcasm::Assembly assembly;
  const bool assembled =
      mcasm::Assemble({mcasm::SourceFile{"fixture", views}}, options, *image, assembly);
  EXPECT_TRUE(assembled) << (assembly.errors.empty() ? "" : assembly.errors[0].message);
  *fixture.memory = image->memory;
  auto at = [&](const char* name) {
    const mcasm::Symbol* symbol = assembly.symbols.Find(name);
    return symbol == nullptr ? std::uint16_t{0} : symbol->value;
  };
  fixture.fall = at("Lfall");
  fixture.target = at("Ltarget");
  fixture.va = at("va");
  fixture.vb = at("vb");
  fixture.vt = at("vt");
  return fixture;
}

void PutWord(mc6800::Memory& memory, std::uint16_t at, std::uint16_t value) {
  memory[at] = static_cast<std::uint8_t>(value >> 8);
  memory[static_cast<std::uint16_t>(at + 1)] = static_cast<std::uint8_t>(value);
}

Seen RunFixture(Fixture& fixture, const Start& start) {
  mc6800::Memory& memory = *fixture.memory;
  PutWord(memory, fixture.va, start.a_value);
  PutWord(memory, fixture.vb, start.b_value);
  PutWord(memory, fixture.vt, start.t_value);
  for (int i = 0; i < 4; ++i) memory[0x80 + i] = start.scratch[static_cast<std::size_t>(i)];
  mc6800::Cpu cpu;
  cpu.pc = mcasm::kDefaultOrigin;
  cpu.sp = kStack;
  cpu.a = start.a;
  cpu.b = start.b;
  cpu.x = start.x;
  cpu.cc = start.cc;
  cpu.swi_services = true;
  Seen seen;
  for (int step = 0; step < 100 && cpu.pc != fixture.fall && cpu.pc != fixture.target; ++step) {
    const mc6800::StepResult result = mc6800::Step(cpu, memory);
    if (result.outcome == mc6800::StepOutcome::kService) {
      seen.services.push_back(static_cast<std::uint32_t>(result.service) << 16 |
                              (result.service == 0x25 ? cpu.a : cpu.x));
    }
  }
  seen.stop = cpu.pc;
  seen.a = cpu.a;
  seen.b = cpu.b;
  seen.x = cpu.x;
  seen.cc = cpu.cc;
  seen.sp = cpu.sp;
  for (int i = 0; i < 2; ++i) {
    seen.variables[static_cast<std::size_t>(i)] =
        memory[static_cast<std::uint16_t>(fixture.va + i)];
    seen.variables[static_cast<std::size_t>(2 + i)] =
        memory[static_cast<std::uint16_t>(fixture.vb + i)];
    seen.variables[static_cast<std::size_t>(4 + i)] =
        memory[static_cast<std::uint16_t>(fixture.vt + i)];
  }
  for (int i = 0; i < 4; ++i) seen.scratch[static_cast<std::size_t>(i)] = memory[0x80 + i];
  // Where control went is compared as "on" or "to the label", the same on both sides.
  seen.stop = seen.stop == fixture.fall ? 1 : seen.stop == fixture.target ? 2 : 0;
  return seen;
}

// Compares what the rule keeps; returns an empty text or the first difference.
std::string Differences(const Seen& plain, const Seen& rewritten, std::uint8_t leaves) {
  using namespace vornopt::differs;
  if (plain.stop == 0 || plain.stop != rewritten.stop) return "control goes elsewhere";
  if ((leaves & kA) == 0 && plain.a != rewritten.a) return "A";
  if ((leaves & kB) == 0 && plain.b != rewritten.b) return "B";
  if ((leaves & kX) == 0 && plain.x != rewritten.x) return "X";
  if ((leaves & kFlags) == 0 && plain.cc != rewritten.cc) return "the flags";
  if ((leaves & kScratch) == 0 && plain.scratch != rewritten.scratch) return "the scratch cells";
  if (plain.sp != rewritten.sp) return "SP";
  if (plain.variables != rewritten.variables) return "the variables";
  if (plain.services != rewritten.services) return "the services called";
  return {};
}

const Rule& RuleNamed(std::string_view name) {
  for (const Rule& rule : vornopt::Rules()) {
    if (rule.name == name) return rule;
  }
  ADD_FAILURE() << "no rule " << name;
  return vornopt::Rules().front();
}

Binding Variable(const char* name) { return {true, false, name, 0}; }
Binding Literal(std::uint16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0%u", static_cast<unsigned>(value));
  return {true, true, text, value};
}
Binding& Slot(Bindings& bindings, char letter) {
  return bindings[static_cast<std::size_t>(letter - 'a')];
}

// Whether the rule's pattern takes a literal (or a variable) for the placeholder.
bool Takes(const Rule& rule, char letter, bool literal) {
  const std::string plain = std::string("{") + letter + "}";
  const std::string immediate = "#" + plain;
  for (std::string_view line : rule.pattern) {
    if (line.ends_with(immediate)) return literal;
    if (line.ends_with(plain)) return true;
  }
  return false;
}

bool Uses(const Rule& rule, char letter) {
  return Takes(rule, letter, true) || Takes(rule, letter, false);
}

// Runs both sides of rule under bindings from every start in starts.
void Compare(const Rule& rule, const Bindings& bindings, const std::vector<Start>& starts,
             const std::string& what) {
  Fixture plain = Build(vornopt::Instantiate(rule.pattern, bindings));
  Fixture rewritten = Build(vornopt::Instantiate(rule.replacement, bindings));
  int failures = 0;
  for (const Start& start : starts) {
    const std::string difference =
        Differences(RunFixture(plain, start), RunFixture(rewritten, start), rule.leaves);
    if (difference.empty()) continue;
    ADD_FAILURE() << rule.name << " (" << what << "): " << difference << " differs for a=$"
                  << std::hex << start.a_value << " b=$" << start.b_value << " t=$"
                  << start.t_value;
    if (++failures == 5) return;
  }
}

// Registers, flags and scratch cells at random, the same for both sides.
Start RandomStart(std::mt19937& random) {
  Start start;
  start.a = static_cast<std::uint8_t>(random());
  start.b = static_cast<std::uint8_t>(random());
  start.x = static_cast<std::uint16_t>(random());
  start.cc = static_cast<std::uint8_t>(0xC0 | (random() & 0x2F));  // interrupts masked
  for (auto& cell : start.scratch) cell = static_cast<std::uint8_t>(random());
  start.t_value = static_cast<std::uint16_t>(random());
  return start;
}

// Every value of one word operand.
std::vector<Start> EveryWord(std::mt19937& random) {
  std::vector<Start> starts;
  for (unsigned v = 0; v < 0x10000; ++v) {
    Start start = RandomStart(random);
    start.a_value = static_cast<std::uint16_t>(v);
    start.b_value = static_cast<std::uint16_t>(v * 7 + 1);
    starts.push_back(start);
  }
  return starts;
}

// Every pair of low bytes under each high case, and every pair of high bytes under each low
// case (the high cases equal and across the sign; the low cases with and without a borrow,
// and with and without a carry).
std::vector<Start> BytePairs(std::mt19937& random) {
  constexpr std::uint8_t kHigh[][2] = {{0x00, 0x00}, {0x80, 0x80}, {0x7F, 0x80}, {0xFF, 0x00}};
  constexpr std::uint8_t kLow[][2] = {{0x00, 0x00}, {0x00, 0x01}, {0xFF, 0x01}, {0x12, 0x12}};
  std::vector<Start> starts;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (const auto& high : kHigh) {
        Start start = RandomStart(random);
        start.a_value = static_cast<std::uint16_t>(high[0] << 8 | first);
        start.b_value = static_cast<std::uint16_t>(high[1] << 8 | second);
        starts.push_back(start);
      }
      for (const auto& low : kLow) {
        Start start = RandomStart(random);
        start.a_value = static_cast<std::uint16_t>(first << 8 | low[0]);
        start.b_value = static_cast<std::uint16_t>(second << 8 | low[1]);
        starts.push_back(start);
      }
    }
  }
  return starts;
}

// The literals a rule is tried with where it takes one, and the values of k.
constexpr std::uint16_t kLiterals[] = {0x0000, 0x0001, 0x8000, 0xFFFF, 0x12FE};

// Runs rule with every way of binding its placeholders that its pattern takes: variables and
// literals for a and b, the target apart from the operands and the same as the first one.
void CheckRule(const Rule& rule) {
  std::mt19937 random(12345);
  const std::vector<Start> every_word = EveryWord(random);
  const std::vector<Start> pairs = BytePairs(random);
  std::vector<std::uint16_t> ks;
  if ((rule.conditions & vornopt::when::kStepUp) != 0) ks = {0, 1, 2, 3};
  if ((rule.conditions & vornopt::when::kStepDown) != 0) ks = {65533, 65534, 65535};
  Bindings base;
  if (Uses(rule, 's')) Slot(base, 's') = Variable("Ltarget");
  // A rule that wants m apart from the other variables gets a third one for it.
  if (Uses(rule, 'm'))
    Slot(base, 'm') = Variable((rule.conditions & vornopt::when::kApart) != 0 ? "vb" : "va");
  if (Uses(rule, 'z')) Slot(base, 'z') = Literal(0);
  for (const char* target : {"vt", "va"}) {
    if (Uses(rule, 't')) Slot(base, 't') = Variable(target);
    if (!Uses(rule, 't') && std::string_view(target) == "va") continue;
    if (Uses(rule, 'k')) {
      // k with a (or b) as a word variable: every value of it.
      for (std::uint16_t k : ks) {
        Bindings bindings = base;
        Slot(bindings, 'k') = Literal(k);
        Slot(bindings, 'a') = Variable("va");
        Compare(rule, bindings, every_word, "k=" + std::to_string(k));
      }
      continue;
    }
    if (!Uses(rule, 'a')) {
      Compare(rule, base, every_word, "one operand");
      continue;
    }
    if (!Uses(rule, 'b')) {
      // One word operand: every value of it as a variable, and the literals.
      Bindings bindings = base;
      Slot(bindings, 'a') = Variable("va");
      if (Takes(rule, 'a', false)) Compare(rule, bindings, every_word, "a variable");
      for (std::uint16_t literal : kLiterals) {
        Slot(bindings, 'a') = Literal(literal);
        const std::vector<Start> some(every_word.begin(), every_word.begin() + 64);
        if (Takes(rule, 'a', true))
          Compare(rule, bindings, some, "a literal " + std::to_string(literal));
      }
      continue;
    }
    const bool variables = Takes(rule, 'a', false) && Takes(rule, 'b', false);
    if (variables) {
      Bindings bindings = base;
      Slot(bindings, 'a') = Variable("va");
      Slot(bindings, 'b') = Variable("vb");
      Compare(rule, bindings, pairs, std::string("variables, target ") + target);
    }
    // One literal: every value of the other operand, a variable.
    for (std::uint16_t literal : kLiterals) {
      for (char fixed : {'a', 'b'}) {
        const char other = fixed == 'a' ? 'b' : 'a';
        if (!Takes(rule, fixed, true) || !Takes(rule, other, false)) continue;
        Bindings bindings = base;
        Slot(bindings, fixed) = Literal(literal);
        Slot(bindings, other) = Variable(other == 'a' ? "va" : "vb");
        std::vector<Start> starts = every_word;
        if (other == 'b') {
          for (Start& start : starts) std::swap(start.a_value, start.b_value);
        }
        Compare(rule, bindings, starts,
                std::string(1, fixed) + " literal " + std::to_string(literal));
      }
    }
    // Two literals: each pair, with the variables at random.
    if (Takes(rule, 'a', true) && Takes(rule, 'b', true)) {
      for (std::uint16_t first : kLiterals) {
        for (std::uint16_t second : kLiterals) {
          Bindings bindings = base;
          Slot(bindings, 'a') = Literal(first);
          Slot(bindings, 'b') = Literal(second);
          const std::vector<Start> some(every_word.begin(), every_word.begin() + 64);
          Compare(rule, bindings, some, "two literals");
        }
      }
    }
  }
}

class EachRule : public testing::TestWithParam<std::string_view> {};

TEST_P(EachRule, KeepsWhatLaterLinesSee) { CheckRule(RuleNamed(GetParam())); }

std::vector<std::string_view> RuleNames() {
  std::vector<std::string_view> names;
  for (const Rule& rule : vornopt::Rules()) names.push_back(rule.name);
  return names;
}

// A test name takes no '-'.
std::string RuleTestName(const testing::TestParamInfo<std::string_view>& rule) {
  std::string name(rule.param);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rules, EachRule, testing::ValuesIn(RuleNames()), RuleTestName);

// A rule that is wrong must be caught: the harness sees a changed variable, a changed
// register that a rule keeps, and a branch that goes the other way.
TEST(RuleHarness, CatchesWrongRules) {
  using namespace vornopt::differs;
  const Rule wrong_sum{
      "wrong",
      {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_sum", "stx {t}"},
      {"ldaa {a.lo}", "ldab {a.hi}", "adda {b.lo}", "addb {b.hi}", "staa {t.lo}", "stab {t.hi}"},
      0,
      kX | kFlags | kScratch};
  const Rule wrong_branch{
      "wrong",
      {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0", "bge {s}"},
      {"ldx {a}", "cpx {b}", "bge {s}"},
      0,
      kA | kX | kFlags | kScratch};
  const Rule keeps_too_much{"wrong", {"stx {m}", "ldx {m}"}, {"stx {m}"}, 0, 0};
  for (const Rule* rule : {&wrong_sum, &wrong_branch}) {
    Bindings bindings;
    Slot(bindings, 'a') = Variable("va");
    Slot(bindings, 'b') = Variable("vb");
    Slot(bindings, 't') = Variable("vt");
    Slot(bindings, 's') = Variable("Ltarget");
    std::mt19937 random(1);
    const std::vector<Start> starts = BytePairs(random);
    Fixture plain = Build(vornopt::Instantiate(rule->pattern, bindings));
    Fixture rewritten = Build(vornopt::Instantiate(rule->replacement, bindings));
    bool caught = false;
    for (const Start& start : starts) {
      caught = caught ||
               !Differences(RunFixture(plain, start), RunFixture(rewritten, start), rule->leaves)
                    .empty();
    }
    EXPECT_TRUE(caught);
  }
  // The overwritten store needs its variables apart: with the load reading the variable
  // stored, the store it drops is the value loaded.
  {
    const Rule& overwritten = RuleNamed("store-overwritten-word");
    Bindings same;
    Slot(same, 'm') = Variable("va");
    Slot(same, 'a') = Variable("va");
    Fixture plain = Build(vornopt::Instantiate(overwritten.pattern, same));
    Fixture rewritten = Build(vornopt::Instantiate(overwritten.replacement, same));
    std::mt19937 random(3);
    const Start start = RandomStart(random);
    EXPECT_NE(
        Differences(RunFixture(plain, start), RunFixture(rewritten, start), overwritten.leaves),
        "");
  }
  Bindings bindings;
  Slot(bindings, 'm') = Variable("va");
  Fixture plain = Build(vornopt::Instantiate(keeps_too_much.pattern, bindings));
  Fixture rewritten = Build({vornopt::Code("stx", "va"), vornopt::Code("inx")});
  std::mt19937 random(2);
  const Start start = RandomStart(random);
  EXPECT_EQ(Differences(RunFixture(plain, start), RunFixture(rewritten, start), 0), "X");
}

// A literal operand means to the rules what it means to the assembler: every number vornc can
// write with its leading zeros, and the ones beyond a word, which no rule takes.
TEST(RuleLiterals, ReadAsTheAssemblerReadsThem) {
  const mcasm::SymbolTable no_symbols;
  for (const char* zeros : {"0", "00", "000"}) {
    for (unsigned n = 0; n <= 70000; n += n < 1100 ? 1 : 7) {
      const std::string text = zeros + std::to_string(n);
      SCOPED_TRACE(text);
      std::uint16_t value = 0;
      const mcasm::ExpressionValue assembled = mcasm::Evaluate(text, no_symbols, 0);
      ASSERT_TRUE(assembled.known);
      EXPECT_EQ(vornopt::ReadLiteral(text, value), assembled.value <= 65535);
      if (assembled.value <= 65535) {
        EXPECT_EQ(value, assembled.value);
      }
    }
  }
  std::uint16_t value = 0;
  EXPECT_FALSE(vornopt::ReadLiteral("1", value));  // vornc's literals begin with 0
  EXPECT_FALSE(vornopt::ReadLiteral("0100000000", value));
  EXPECT_TRUE(vornopt::ReadLiteral("0-01", value));
  EXPECT_EQ(value, 65535);
}

// The guide's table of rules names every rule of the table, so that --report's names are
// found there.
TEST(RuleTable, EveryRuleIsInTheGuide) {
  std::ifstream file(OPTIMIZER_GUIDE);
  ASSERT_TRUE(file.is_open());
  const std::string guide((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const Rule& rule : vornopt::Rules()) {
    EXPECT_NE(guide.find(std::string(rule.name)), std::string::npos) << rule.name;
  }
}

}  // namespace
