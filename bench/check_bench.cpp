// check_bench: times vorncheck side by side with vornc's pipe form on a label-heavy program, the
// shape that taxes the checker most, and reports medians, minima and peak resident set sizes.
//   check_bench VORNC VORNCHECK WORKDIR [--runs R] [--lines N]
// It generates the program of `gen_program --labels N` (default 1,000,000 lines: CR LF ends,
// lines indented by blanks, a label every 12 lines, a jump every 6, declarations that control
// runs into), then runs, alternating, `cat SRC | VORNC /dev/stdin OUT` and `VORNCHECK SRC`, R
// times each (default 21), each timed as timed_run.h says. vorncheck's report is written once to
// WORKDIR/check.txt, so that two builds' reports can be compared.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "program_generator.h"
#include "timed_run.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "check_bench: %s\n", message.c_str());
  std::exit(1);
}

using bench::Sample;

// Runs args[0] with its output streams going to /dev/null; ends the run unless it exits with 0.
Sample Run(const std::vector<std::string>& args) {
  Sample sample;
  std::string problem;
  if (!bench::TimedRun(args, sample, problem, "/dev/null", true)) Fail(problem);
  return sample;
}

void WriteProgram(const std::string& path, long long lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write " + path);
  vornc_bench::ProgramGenerator generator(vornc_bench::ProgramShape::kLabelHeavy, lines);
  std::string line;
  while (generator.Next(line)) std::fprintf(file, "%s\r\n", line.c_str());
  if (std::fclose(file) != 0) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: check_bench VORNC VORNCHECK WORKDIR [--runs R] [--lines N]");
  const std::string vornc = argv[1];
  const std::string vorncheck = argv[2];
  const std::string work = argv[3];
  int runs = 21;
  long long lines = 1000000;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--lines") == 0) lines = std::max(1LL, std::atoll(argv[i + 1]));
  }
  std::filesystem::create_directories(work);
  const std::string source = work + "/labels.bas";
  const std::string output = work + "/labels.asm";
  WriteProgram(source, lines);
  // vorncheck's report goes to standard error, which the timed runs drop: it is written once.
  Run({"sh", "-c", "'" + vorncheck + "' '" + source + "' 2>'" + work + "/check.txt'"});

  std::vector<double> vornc_ms;
  std::vector<double> check_ms;
  long vornc_rss = 0;
  long check_rss = 0;
  const std::string pipe = "cat '" + source + "' | '" + vornc + "' /dev/stdin '" + output + "'";
  for (int run = 0; run < runs; ++run) {
    const Sample compiled = Run({"sh", "-c", pipe});
    const Sample checked = Run({vorncheck, source});
    vornc_ms.push_back(compiled.ms);
    check_ms.push_back(checked.ms);
    vornc_rss = std::max(vornc_rss, compiled.max_rss_kib);
    check_rss = std::max(check_rss, checked.max_rss_kib);
  }
  const double vornc_median = bench::MedianOf(vornc_ms);
  const double check_median = bench::MedianOf(check_ms);
  const double vornc_least = *std::min_element(vornc_ms.begin(), vornc_ms.end());
  const double check_least = *std::min_element(check_ms.begin(), check_ms.end());
  std::printf("%lld-line label-heavy program, %d runs each, alternated:\n", lines, runs);
  std::printf("  cat SRC | vornc /dev/stdin OUT: median %.1f ms, least %.1f ms, peak RSS %ld KiB\n",
              vornc_median, vornc_least, vornc_rss);
  std::printf("  vorncheck SRC:                  median %.1f ms, least %.1f ms, peak RSS %ld KiB\n",
              check_median, check_least, check_rss);
  std::printf("  vorncheck / vornc: %.2f of the medians (target at most 1.5), %.2f of the least\n",
              check_median / vornc_median, check_least / vornc_least);
  return 0;
}
