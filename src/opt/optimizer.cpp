#include "opt/optimizer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#ifndef VORNOPT_ONE_THREAD
#include <thread>
#endif

#include "asm/assembler.h"
#include "asm/instruction_set.h"
#include "asm/source_lines.h"
#include "codegen/library.h"
#include "opt/assembles.h"
#include "opt/facts.h"
#include "opt/passes.h"

namespace vornopt {

namespace {

// Applies the rules of whole statements, then those across two.
void ApplyAllRules(std::vector<Line>& lines, const Facts& facts, std::vector<Applied>& applied,
                   bool count_cycles) {
  for (RuleSet set : {RuleSet::kStatements, RuleSet::kAcross})
    ApplyRules(lines, facts, set, applied, count_cycles);
}

void Finish(const std::vector<Line>& lines, Optimized& out) {
  out.text.clear();
  out.sources.clear();
  out.sources.reserve(lines.size());
  std::size_t size = 0;
  for (const Line& line : lines)
    size += line.label.size() + line.operand.size() + Mnemonic::kMaxSize + 4;
  out.text.reserve(size);
  for (const Line& line : lines) {
    AppendTextOf(line, out.text);
    out.text += "\r\n";
    out.sources.push_back(line.source);
  }
}

int CyclesOfLine(const Line& line) {
  if (line.kind != LineKind::kCode) return 0;
  if (line.mnemonic == "int") return 12;  // swi
  const mcasm::Instruction* instruction = mcasm::FindInstruction(line.mnemonic);
  if (instruction == nullptr) return 0;
  mcasm::Mode mode = mcasm::Mode::kExtended;
  if (line.operand.empty()) {
    mode = mcasm::Mode::kInherent;
  } else if (line.operand.front() == '#') {
    mode = mcasm::Mode::kImmediate;
  } else if (instruction->in(mcasm::Mode::kRelative).exists()) {
    mode = mcasm::Mode::kRelative;
  } else if (line.operand.front() == '$' && line.operand.size() == 3) {
    mode = mcasm::Mode::kDirect;
  }
  return instruction->in(mode).cycles;
}

// The cycles of a library routine from its label to its rts.
int CountRoutineCycles(std::string_view name) {
  int cycles = 0;
  bool inside = false;
  for (std::string_view text : vornc::kLibraryLines) {
    if (text == name) inside = true;
    if (!inside || text.front() != '\t') continue;
    Line line;
    const std::size_t tab = text.find('\t', 1);
    line = Code(text.substr(1, tab - 1),
                tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1));
    cycles += CyclesOfLine(line);
    if (line.mnemonic == "rts") break;
  }
  return cycles;
}

// Whether the input assembles, for a program whose lines do not show it (SurelyAssembles):
// found by the assembler on a thread of its own while the lines are rewritten, as the assembly
// shares nothing with them but the input. Its verdict stands first, as though it had been
// asked first: Verdict() waits for it. A build without threads (the wasm one) finds it at once.
class AssemblesAside {
 public:
  explicit AssemblesAside(const std::vector<std::string_view>& input) {
#ifdef VORNOPT_ONE_THREAD
    Check(input);
#else
    thread_ = std::thread([this, &input] { Check(input); });
#endif
  }
  AssemblesAside(const AssemblesAside&) = delete;
  AssemblesAside& operator=(const AssemblesAside&) = delete;
  ~AssemblesAside() { Wait(); }

  // False, with refusal set, for an input that does not assemble.
  bool Verdict(Refusal& refusal) {
    Wait();
    if (!failure_) return true;
    refusal = *failure_;
    return false;
  }

 private:
  void Check(const std::vector<std::string_view>& input) {
    auto image = std::unique_ptr<mcasm::Image>(new mcasm::Image);
    // With vornasm's options, so that its message is vornasm's (a line that writes over
    // another's bytes names that line).
    mcasm::Assembly assembly;
    if (!mcasm::Assemble({mcasm::SourceFile{"", input}}, mcasm::AssemblyOptions{}, *image,
                         assembly)) {
      const mcasm::AsmError& error = assembly.errors.front();
      failure_ = Refusal{error.line, "it does not assemble: " + error.message};
    }
  }
  void Wait() {
#ifndef VORNOPT_ONE_THREAD
    if (thread_.joinable()) thread_.join();
#endif
  }

  std::optional<Refusal> failure_;
#ifndef VORNOPT_ONE_THREAD
  std::thread thread_;
#endif
};

}  // namespace

// The same, counted once for each routine.
int RoutineCycles(std::string_view name) {
  static const int kSum = CountRoutineCycles("lib_sum");
  static const int kChast = CountRoutineCycles("lib_chast");
  static const int kCmpw = CountRoutineCycles("lib_cmpw");
  if (name == "lib_sum") return kSum;
  if (name == "lib_chast") return kChast;
  return name == "lib_cmpw" ? kCmpw : 0;
}

int CyclesOf(std::span<const Line> lines) {
  int cycles = 0;
  for (const Line& line : lines) {
    cycles += CyclesOfLine(line);
    if (IsCode(line, "jsr") && line.operand.starts_with("lib_"))
      cycles += RoutineCycles(line.operand);
  }
  return cycles;
}

bool Optimize(const std::vector<std::string_view>& input,
              const std::vector<std::int64_t>& source_lines, Level level, Optimized& out,
              Refusal& refusal, bool count_cycles) {
  // What does not assemble is no program to prove anything of; what is found of it before the
  // verdict is dropped. A line vornc does not write is said first, as before any assembly.
  std::vector<Line> lines;
  if (!ReadProgram(input, source_lines, lines, refusal)) return false;
  if (level == Level::kO0) {
    Optimized plain;
    Finish(lines, plain);
    out = std::move(plain);
    return true;
  }
  Facts facts;
  if (!GatherFacts(lines, facts, refusal)) {
    Refusal unassembled;
    if (!AssemblesAside(input).Verdict(unassembled)) refusal = std::move(unassembled);
    return false;
  }
  // vornc's own output shows that it assembles; the assembler is asked about any other.
  std::optional<AssemblesAside> assembles;
  if (!SurelyAssembles(lines, facts)) assembles.emplace(input);
  Optimized result;
  ApplyAllRules(lines, facts, result.applied, count_cycles);
  bool assembled = true;  // the shortened branches still assemble
  if (level == Level::kO2) {
    // Each pass, and what it took out, for --report.
    auto pass = [&](const char* what, auto&& run) {
      const std::size_t before = lines.size();
      run();
      if (lines.size() < before) {
        result.passes.push_back(std::string(what) + ": " + std::to_string(before - lines.size()) +
                                " lines fewer");
      }
    };
    pass("unreachable code removed", [&] { RemoveUnreachable(lines, facts); });
    IndexLabels(lines, facts);
    FollowJumps(lines, facts);
    MoveTextsToEnd(lines);
    pass("unused library routines removed", [&] { RemoveUnusedRoutines(lines); });
    MoveVariablesToDirectPage(lines, facts);
    const auto moved = std::count_if(lines.begin(), lines.end(),
                                     [](const Line& l) { return l.kind == LineKind::kEquate; });
    if (moved > 0)
      result.passes.push_back("variables moved to the direct page: " + std::to_string(moved));
    pass("jumps to the next line removed", [&] { RemoveJumpsToNextAndUnreachable(lines, facts); });
    // The labels gone, a load after a store may now meet it.
    IndexLabels(lines, facts);
    ApplyRules(lines, facts, RuleSet::kAcross, result.applied, count_cycles);
    pass("branches shortened", [&] { assembled = ShortenBranches(lines); });
  }
  if (assembles && !assembles->Verdict(refusal)) return false;
  if (!assembled) {
    refusal = {0, "the optimized program does not assemble (a fault of vornopt)"};
    return false;
  }
  Finish(lines, result);
  out = std::move(result);
  return true;
}

void OptimizeOnTheWay(const std::string& name, std::string& text,
                      std::vector<std::int64_t>& sources) {
  Optimized out;
  Refusal refusal;
  if (Optimize(mcasm::SplitLines(text), sources, Level::kO2, out, refusal,
               /*count_cycles=*/false)) {
    text = std::move(out.text);
    if (!sources.empty()) sources = std::move(out.sources);
    return;
  }
  std::int64_t line = refusal.input_line;
  if (!sources.empty())
    line = line > 0 && static_cast<std::size_t>(line) <= sources.size()
               ? sources[static_cast<std::size_t>(line - 1)]
               : 0;
  const std::string where = line > 0 ? name + ":" + std::to_string(line) : name;
  std::fprintf(stderr, "%s: note: not optimized: %s\n", where.c_str(), refusal.reason.c_str());
}

}  // namespace vornopt
