// libFuzzer target for the optimizer. The first byte chooses: even, the next eight bytes seed a
// generated VORN BASIC program (tests/opt/program_maker.h), which must be taken, and run
// plain and optimised (at -O1 or -O2, by bit 1) alike: the same output, end, fault and fault
// line; odd, the rest is assembly text, which vornopt must read without a fault, and which,
// when it takes it, must assemble again and run as the plain text does, up to a bound of
// instructions (a run that reaches the bound, or whose stack meets the program, is not
// compared: the optimised program gets there later). Anything else aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "opt/differential.h"
#include "opt/program_maker.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "opt_fuzz: %s\n", what.c_str());
  std::abort();
}

void Compare(const opt_testing::Observed& plain, const opt_testing::Observed& optimised,
             const std::string& what) {
  if (!optimised.assembled)
    Fail(what + ": the optimised program does not assemble: " + optimised.fault);
  if (plain.step_limit || plain.fault.find("stack") != std::string::npos) return;
  if (plain.output != optimised.output) Fail(what + ": another output");
  if (plain.ended != optimised.ended) Fail(what + ": another end");
  if (plain.fault != optimised.fault || plain.fault_line != optimised.fault_line) {
    Fail(what + ": another fault: " + plain.fault + " / " + optimised.fault);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const vornopt::Level level = (data[0] & 2) != 0 ? vornopt::Level::kO2 : vornopt::Level::kO1;
  if ((data[0] & 1) == 0) {
    std::uint64_t seed = 0;
    for (std::size_t i = 1; i < 9 && i < size; ++i) seed = seed << 8 | data[i];
    const std::string file = "/tmp/opt_fuzz_" + std::to_string(getpid()) + ".bas";
    {
      std::ofstream out(file, std::ios::binary);
      for (const std::string& line : opt_testing::ProgramMaker(seed).Make()) out << line << "\r\n";
    }
    opt_testing::Observed plain;
    opt_testing::Observed optimised;
    std::string refusal;
    const bool taken = opt_testing::RunBoth(file, level, plain, optimised, refusal);
    std::remove(file.c_str());
    if (!taken) Fail("a generated program is refused: " + refusal);
    Compare(plain, optimised, "seed " + std::to_string(seed));
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  vornopt::Optimized out;
  vornopt::Refusal refusal;
  if (!vornopt::Optimize(mcasm::SplitLines(text), {}, level, out, refusal)) return 0;
  const vornsim::BasicLines none;
  const opt_testing::Observed plain = opt_testing::RunAssembly(text, none, 100000);
  const opt_testing::Observed optimised = opt_testing::RunAssembly(out.text, none, 200000);
  Compare(plain, optimised, "assembly text");
  return 0;
}
