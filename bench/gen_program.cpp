// gen_program: writes a realistic VORN BASIC program with CR LF line ends to standard output.
//   gen_program LINES [SEED]      a mix of every statement, about LINES lines
//   gen_program --scale N         N declarations, then N assignments that use them
//   gen_program --assemblable LINES  as the first, but its compiled text assembles
//   gen_program --labels LINES    about LINES lines, indented, a label every 12 and a jump every 6
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "program_generator.h"

namespace {

int Usage() {
  std::fputs(
      "usage: gen_program LINES [SEED] | gen_program --scale N | gen_program --assemblable LINES | "
      "gen_program --labels LINES\n",
      stderr);
  return 2;
}

// Reads a positive count; 0 when the text is none.
long long ParseCount(const char* text) {
  char* end = nullptr;
  long long n = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && n > 0 ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const bool scale = std::strcmp(argv[1], "--scale") == 0;
  const bool assemblable = std::strcmp(argv[1], "--assemblable") == 0;
  const bool labels = std::strcmp(argv[1], "--labels") == 0;
  const int size_arg = scale || assemblable || labels ? 2 : 1;
  if (argc <= size_arg) return Usage();
  const long long size = ParseCount(argv[size_arg]);
  const long long seed = size_arg == 1 && argc > 2 ? ParseCount(argv[2]) : 1;
  if (size == 0 || seed == 0) return Usage();

  const vornc_bench::ProgramShape shape = scale         ? vornc_bench::ProgramShape::kScale
                                          : assemblable ? vornc_bench::ProgramShape::kAssemblable
                                          : labels      ? vornc_bench::ProgramShape::kLabelHeavy
                                                        : vornc_bench::ProgramShape::kMixed;
  vornc_bench::ProgramGenerator generator(shape, size, static_cast<unsigned long long>(seed));
  std::vector<char> buffer(1 << 20);
  std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
  std::string line;
  while (generator.Next(line)) {
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
