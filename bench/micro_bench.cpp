// Microbenchmarks of the scanners and the dispatcher over a realistic mix of lines, reported in
// lines per second ("items_per_second").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/statements.h"
#include "common/state.h"
#include "driver/run.h"
#include "program_generator.h"
#include "scanner/scanner.h"

namespace {

// The lines of a generated program: its declarations, and the body that uses them.
struct LineMix {
  std::vector<std::string> declarations;
  std::vector<std::string> body;
};

const LineMix& Mix() {
  static const LineMix mix = [] {
    LineMix lines;
    vornc_bench::ProgramGenerator generator(vornc_bench::ProgramShape::kMixed, 20'000);
    std::string line;
    while (generator.Next(line))
      (generator.WasDeclaration() ? lines.declarations : lines.body).push_back(line);
    return lines;
  }();
  return mix;
}

// Stores a line as the source reader does: only its own positions of LineBuffer change.
void StoreLine(const std::string& line) {
  std::memcpy(&vornc::LineBuffer.at[1], line.data(), line.size());
  vornc::LineBuffer.length = static_cast<int>(line.size());
  vornc::ReadLineFromBuffer();
}

void CountLines(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Mix().body.size()));
}

// Each line: its first word up to a blank, then pieces up to ";" to the end of the line, as
// most statements scan.
void BM_ScanWord(benchmark::State& state) {
  vornc::ResetState();
  for (auto _ : state) {
    for (const std::string& line : Mix().body) {
      StoreLine(line);
      vornc::ScanWord(1, ' ');
      while (vornc::Cursor <= vornc::LineBuffer.length) vornc::ScanWord(vornc::Cursor, ';');
      benchmark::DoNotOptimize(vornc::Cursor);
    }
  }
  CountLines(state);
}
BENCHMARK(BM_ScanWord);

// Each line cut into operands up to ";" from its first position to its end.
void BM_ScanOperand(benchmark::State& state) {
  vornc::ResetState();
  for (auto _ : state) {
    for (const std::string& line : Mix().body) {
      StoreLine(line);
      vornc::Cursor = 1;
      while (vornc::Cursor <= vornc::LineBuffer.length) vornc::ScanOperand(vornc::Cursor, ';');
      benchmark::DoNotOptimize(vornc::Cursor);
    }
  }
  CountLines(state);
}
BENCHMARK(BM_ScanOperand);

// Each line compiled into an output file that goes to /dev/null, after the declarations.
void BM_CompileLine(benchmark::State& state) {
  static std::array<char, 256 * 1024 + vornc::OutputFile::kLineRoom> buffer;
  vornc::ResetState();
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  vornc::AsmFile.Attach(fd, buffer, "/dev/null");
  for (const std::string& line : Mix().declarations) {
    StoreLine(line);
    ++vornc::LineNumber;
    vornc::CompileLine();
  }
  for (auto _ : state) {
    for (const std::string& line : Mix().body) {
      StoreLine(line);
      ++vornc::LineNumber;
      vornc::CompileLine();
    }
  }
  vornc::AsmFile.Close();
  CountLines(state);
}
BENCHMARK(BM_CompileLine);

}  // namespace

BENCHMARK_MAIN();
