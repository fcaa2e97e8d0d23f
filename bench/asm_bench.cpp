// asm_bench: times vornasm side by side with vornc on the largest program that fits in the
// MC6800's memory, and reports medians and peak resident set sizes.
//   asm_bench VORNC VORNASM WORKDIR [--runs R] [--image-kib K]
// It generates a VORN BASIC program whose compiled text assembles to an image of about K KiB
// (default 60), then runs, alternating, vornc on the program's source and vornasm on the
// assembly text vornc wrote, R times each (default 21), each timed as timed_run.h says.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/source_lines.h"
#include "program_generator.h"
#include "timed_run.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "asm_bench: %s\n", message.c_str());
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

void WriteProgram(const std::string& path, long long lines) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write " + path);
  vornc_bench::ProgramGenerator generator(vornc_bench::ProgramShape::kAssemblable, lines);
  std::string line;
  while (generator.Next(line)) std::fprintf(file, "%s\r\n", line.c_str());
  if (std::fclose(file) != 0) Fail("cannot write " + path);
}

// The size of the image that the compiled text assembles to; 0 when it does not assemble.
std::uint32_t ImageBytes(const std::string& asm_path) {
  std::string text = ReadFile(asm_path);
  std::vector<std::string_view> lines = mcasm::SplitLines(text);
  auto image = std::make_unique<mcasm::Image>();
  mcasm::AsmError error;
  if (!mcasm::Assemble(lines, *image, error)) return 0;
  return image->end - mcasm::LowestWritten(*image);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) Fail("usage: asm_bench VORNC VORNASM WORKDIR [--runs R] [--image-kib K]");
  const std::string vornc = argv[1];
  const std::string vornasm = argv[2];
  const std::string work = argv[3];
  int runs = 21;
  long long image_kib = 60;
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--image-kib") == 0)
      image_kib = std::clamp(std::atoll(argv[i + 1]), 1LL, 63LL);
  }
  std::string mkdir = "mkdir -p '" + work + "'";
  if (std::system(mkdir.c_str()) != 0) Fail("cannot make " + work);
  const std::string source = work + "/big.bas";
  const std::string assembly = work + "/big.asm";
  const std::string image = work + "/big.s19";

  // Finds the number of lines: from the bytes a line gives, then downward until it fits.
  const double target = static_cast<double>(image_kib) * 1024;
  long long lines = 1000;
  std::uint32_t bytes = 0;
  for (int round = 0; round < 8; ++round) {
    WriteProgram(source, lines);
    Run({vornc, source, assembly});
    bytes = ImageBytes(assembly);
    if (bytes == 0 && round == 0) Fail("the generated program does not assemble");
    if (bytes != 0 && bytes <= target && bytes > target * 0.97) break;
    long long next =
        bytes == 0 ? lines * 9 / 10
                   : static_cast<long long>(static_cast<double>(lines) * target / bytes * 0.99);
    if (next == lines) break;
    lines = next;
  }
  if (bytes == 0 || bytes > 0xFF00) Fail("no generated program fits");
  std::printf(
      "program: %lld lines, %zu bytes of source, %zu bytes of assembly text, image %u bytes\n",
      lines, ReadFile(source).size(), ReadFile(assembly).size(), bytes);

  std::vector<double> vornc_ms;
  std::vector<double> vornasm_ms;
  long vornc_rss = 0;
  long vornasm_rss = 0;
  for (int run = 0; run < runs; ++run) {
    Sample compiled = Run({vornc, source, assembly});
    Sample assembled = Run({vornasm, "-o", image, assembly});
    vornc_ms.push_back(compiled.ms);
    vornasm_ms.push_back(assembled.ms);
    vornc_rss = std::max(vornc_rss, compiled.max_rss_kib);
    vornasm_rss = std::max(vornasm_rss, assembled.max_rss_kib);
  }
  const double compile = bench::MedianOf(vornc_ms);
  const double assemble = bench::MedianOf(vornasm_ms);
  std::printf("vornc   big.bas -> big.asm: median %.2f ms of %d runs, peak RSS %ld KiB\n", compile,
              runs, vornc_rss);
  std::printf("vornasm big.asm -> big.s19: median %.2f ms of %d runs, peak RSS %ld KiB\n", assemble,
              runs, vornasm_rss);
  std::printf(
      "vornasm / vornc: %.2fx (aim: at most 2x); vornasm's peak RSS %.1f MiB (aim: at most 8 "
      "MiB)\n",
      assemble / compile, static_cast<double>(vornasm_rss) / 1024.0);
  return 0;
}
