// A VORN BASIC program compiled with vornc's own code, run plain and optimised on vornsim's run
// loop, and what each run shows: its output, how it ended, its fault and the BASIC line of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "opt/optimizer.h"
#include "vornsim/basic_program.h"
#include "vornsim/run.h"

namespace opt_testing {

struct Observed {
  bool assembled = false;
  std::string output;
  bool ended = false;
  bool step_limit = false;
  std::string fault;  // without its addresses, which the optimised program has elsewhere
  std::int64_t fault_line = 0;
  std::uint64_t cycles = 0;
  std::uint32_t bytes = 0;  // the code and data below $FF00 (the direct page included)
};

inline std::string WithoutAddresses(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '$') continue;
    while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
  }
  return out;
}

inline Observed RunAssembly(const std::string& assembly, const vornsim::BasicLines& basic,
                            std::uint64_t max_steps) {
  Observed seen;
  const std::vector<std::string_view> lines = mcasm::SplitLines(assembly);
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  if (!mcasm::Assemble(lines, *image, error)) {
    seen.fault = "assembly error: " + error.message;
    return seen;
  }
  seen.assembled = true;
  for (std::uint32_t a = 0; a < 0xFF00; ++a) seen.bytes += image->written[a] ? 1 : 0;
  vornsim::RunOptions options;
  options.max_steps = max_steps;
  options.basic = &basic;
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  const vornsim::RunOutcome outcome = vornsim::Run(*image, options, out, stderr);
  std::fclose(out);
  seen.output.assign(bytes, size);
  std::free(bytes);
  seen.ended = outcome.ended;
  seen.cycles = outcome.cycles;
  seen.step_limit = !outcome.ended && outcome.instructions > max_steps;
  if (!outcome.ended) {
    seen.fault = WithoutAddresses(outcome.fault);
    // As vornsim says it: a fault in the library belongs to the line control came from.
    seen.fault_line = basic.Of(outcome.fault_line);
    if (seen.fault_line == 0 && outcome.has_previous)
      seen.fault_line = basic.Of(image->line_of_address[outcome.previous]);
  }
  return seen;
}

// The program in file compiled, and run plain (into plain) and optimised at level (into
// optimised); false when vornc stops or vornopt refuses it (why, in refusal).
inline bool RunBoth(const std::string& file, vornopt::Level level, Observed& plain,
                    Observed& optimised, std::string& refusal, std::uint64_t max_steps = 2000000) {
  std::string assembly;
  vornsim::BasicLines basic;
  if (vornsim::CompileBasicProgram(file, assembly, basic) != 0) {
    refusal = "vornc stops";
    return false;
  }
  plain = RunAssembly(assembly, basic, max_steps);
  vornopt::Optimized out;
  vornopt::Refusal refused;
  if (!vornopt::Optimize(mcasm::SplitLines(assembly), basic.of_assembly_line, level, out,
                         refused)) {
    refusal = std::to_string(refused.input_line) + ": " + refused.reason;
    return false;
  }
  vornsim::BasicLines optimised_lines = basic;
  optimised_lines.of_assembly_line = out.sources;
  optimised = RunAssembly(out.text, optimised_lines, max_steps * 2);
  return true;
}

}  // namespace opt_testing
