// opt_bench: what vornopt gains and what it costs.
//   opt_bench PROGRAMS VORNC VORNOPT VORNASM WORKDIR [--runs R]
// (1) Each PROGRAMS/*.bas, compiled with vornc's own code and run on vornsim's run loop plain
// and optimised (-O2): cycles and bytes (every byte the image holds, the direct page included),
// the ratios, their medians and the worst; the outputs must agree. (2) The hand-written
// PROGRAMS/NAME.asm against NAME.bas optimised. (3) vornopt and vornasm timed alternately, R
// times each (default 11), on the 60 KiB program of asm_bench with its byte variables behind
// a goto, so that vornopt takes it; the medians, their ratio and both peak RSS.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "differential.h"
#include "program_generator.h"
#include "timed_run.h"

namespace {

// Does not return, so callers can go on using a result right after the check that guards it. The
// message goes to stderr, which keeps the tables on stdout free of it.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "opt_bench: %s\n", message.c_str());
  std::exit(1);
}

// Opened in binary mode and gathered block by block, so the text keeps its exact bytes, line ends
// included, whatever its size.
std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot read " + path);
  char block[65536];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, count);
  std::fclose(file);
  return text;
}

// Both figures are ratios of optimised to plain, not counts: below 1 is a gain, and the largest is
// the worst.
struct Row {
  std::string name;
  double cycles = 0;
  double bytes = 0;
};

// The program of asm_bench (about 60 KiB of image), its declarations behind a goto.
void WriteLargeProgram(const std::string& path) {
  // A size of 6000 gives 300 declarations, 5699 body lines and the closing "end"; the goto and its
  // label bring the file to 6002 lines.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write " + path);
  vornc_bench::ProgramGenerator generator(vornc_bench::ProgramShape::kAssemblable, 6000);
  std::string line;
  std::fprintf(file, "goto main;\r\n");
  bool body = false;
  while (generator.Next(line)) {
    // The generator gives all its declarations first, so the label goes in once, before the first
    // line that is not one. The closing "end" is no declaration either, so the goto always finds
    // its target. The generator's own labels are "lbl" and a number and cannot clash with it.
    if (!body && !generator.WasDeclaration()) {
      std::fprintf(file, "main:\r\n");
      body = true;
    }
    std::fprintf(file, "%s\r\n", line.c_str());
  }
  // Closing flushes what is still buffered, so a failure to write the last of the text shows up
  // only here.
  if (std::fclose(file) != 0) Fail("cannot write " + path);
}

// Ends the benchmark when the command fails, so a median never includes a failed run.
bench::Sample Timed(const std::vector<std::string>& args) {
  bench::Sample sample;
  std::string problem;
  if (!bench::TimedRun(args, sample, problem, "/dev/null", true)) Fail(problem);
  return sample;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) Fail("usage: opt_bench PROGRAMS VORNC VORNOPT VORNASM WORKDIR [--runs R]");
  const std::string programs = argv[1];
  const std::string vornc = argv[2];
  const std::string vornopt = argv[3];
  const std::string vornasm = argv[4];
  const std::string work = argv[5];
  int runs = 11;
  if (argc >= 8 && std::string(argv[6]) == "--runs") runs = std::atoi(argv[7]);
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(work);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(programs)) {
    if (entry.path().extension() == ".bas") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting makes the table comparable from one run to the next.
  std::sort(names.begin(), names.end());
  std::printf("%-10s %12s %12s %6s %7s %7s %6s\n", "program", "cycles", "optimised", "ratio",
              "bytes", "opt.", "ratio");
  std::vector<Row> rows;
  std::vector<opt_testing::Observed> optimised_runs;
  for (const std::string& name : names) {
    opt_testing::Observed plain;
    opt_testing::Observed optimised;
    std::string refusal;
    if (!opt_testing::RunBoth(programs + "/" + name + ".bas", vornopt::Level::kO2, plain, optimised,
                              refusal, 100000000)) {
      Fail(name + ": " + refusal);
    }
    // A ratio means something only when both runs reached their end with the same output;
    // otherwise a broken program that stops early would count as a gain.
    if (plain.output != optimised.output || !plain.ended || !optimised.ended)
      Fail(name + ": the runs differ");
    // The casts come before the division because integer division would drop the fraction: 300
    // cycles against 1200 must give 0.25, not 0.
    Row row{name, static_cast<double>(optimised.cycles) / static_cast<double>(plain.cycles),
            static_cast<double>(optimised.bytes) / static_cast<double>(plain.bytes)};
    std::printf("%-10s %12llu %12llu %6.3f %7u %7u %6.3f\n", name.c_str(),
                static_cast<unsigned long long>(plain.cycles),
                static_cast<unsigned long long>(optimised.cycles), row.cycles, plain.bytes,
                optimised.bytes, row.bytes);
    rows.push_back(row);
    // Pushed once per name, in order, so optimised_runs[i] belongs to names[i] in the comparison
    // by hand below.
    optimised_runs.push_back(optimised);
  }
  std::vector<double> cycles;
  std::vector<double> bytes;
  for (const Row& row : rows) {
    cycles.push_back(row.cycles);
    bytes.push_back(row.bytes);
  }
  // Picks the program that gained least, not the one that runs longest; on a tie the first by name
  // wins.
  const auto worst_cycles = std::max_element(
      rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.cycles < b.cycles; });
  const auto worst_bytes = std::max_element(
      rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.bytes < b.bytes; });
  std::printf(
      "median over %zu programs: cycles %.3f (target at most 0.35), bytes %.3f (at most 0.6)\n",
      rows.size(), bench::MedianOf(cycles), bench::MedianOf(bytes));
  std::printf("worst: cycles %.3f (%s), bytes %.3f (%s)\n", worst_cycles->cycles,
              worst_cycles->name.c_str(), worst_bytes->bytes, worst_bytes->name.c_str());

  // The hand-written programs.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string hand = programs + "/" + names[i] + ".asm";
    // A hand-written version is optional; programs without one are left out of this comparison.
    if (!std::filesystem::exists(hand)) continue;
    const opt_testing::Observed by_hand =
        opt_testing::RunAssembly(ReadFile(hand), vornsim::BasicLines{}, 100000000);
    // The optimised output already matched the plain one above, so this check ties all three
    // versions together.
    if (!by_hand.ended || by_hand.output != optimised_runs[i].output)
      Fail(hand + ": not the same program");
    // Here the optimised code is measured against the hand-written: 150 cycles against 100 prints
    // 1.50, so above 1 the hand-written code is still ahead.
    std::printf("%s by hand: %llu cycles, %u bytes; optimised / by hand: cycles %.2f, bytes %.2f\n",
                names[i].c_str(), static_cast<unsigned long long>(by_hand.cycles), by_hand.bytes,
                static_cast<double>(optimised_runs[i].cycles) / static_cast<double>(by_hand.cycles),
                static_cast<double>(optimised_runs[i].bytes) / static_cast<double>(by_hand.bytes));
  }

  // vornopt against vornasm on the large program.
  const std::string bas = work + "/large.bas";
  const std::string assembly = work + "/large.asm";
  WriteLargeProgram(bas);
  // Run once with its sample dropped: it only produces the assembly that both timed tools read.
  Timed({vornc, bas, assembly});
  std::vector<double> asm_ms;
  std::vector<double> opt_ms;
  long asm_rss = 0;
  long opt_rss = 0;
  // Alternating the tools spreads any drift in the machine's speed over both. Each writes to a
  // file of its own, so their common input stays the same in every round.
  for (int run = 0; run < runs; ++run) {
    const bench::Sample assembled = Timed({vornasm, assembly, "-o", work + "/large.s19"});
    const bench::Sample optimised = Timed({vornopt, assembly, work + "/large-opt.asm"});
    asm_ms.push_back(assembled.ms);
    opt_ms.push_back(optimised.ms);
    // Memory is reported as the highest peak of all rounds, unlike the times, which are medians.
    asm_rss = std::max(asm_rss, assembled.max_rss_kib);
    opt_rss = std::max(opt_rss, optimised.max_rss_kib);
  }
  const double asm_median = bench::MedianOf(asm_ms);
  const double opt_median = bench::MedianOf(opt_ms);
  // The last figure divides the two medians: 10 ms for vornasm and 15 ms for vornopt give 1.50.
  std::printf(
      "%s: %ju bytes of text; vornasm %.2f ms (%ld KiB), vornopt %.2f ms (%ld KiB): %.2f (target "
      "at most 2)\n",
      assembly.c_str(), static_cast<std::uintmax_t>(std::filesystem::file_size(assembly)),
      asm_median, asm_rss, opt_median, opt_rss, opt_median / asm_median);
  // Targets are only printed, so missing one still exits with 0; a status of 1 comes from Fail.
  return 0;
}
