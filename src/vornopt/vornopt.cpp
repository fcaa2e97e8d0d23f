/*
 * Turns the command line into Options, reads the input whole, hands its lines to Optimize and
 * writes the output file only once the outcome is settled. An accepted program yields the
 * optimized text. A refused one ends the run with an error before the output is touched or, with
 * --force-plain, passes the input text through unchanged. Errors and the report go to standard
 * error; only --help and --version print to standard output.
 */
#include "vornopt/vornopt.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "asm/source_lines.h"
#include "opt/optimizer.h"
#include "whole_files/whole_files.h"

namespace vornopt {

namespace {

constexpr const char* kUsage =
    "Usage: vornopt [-O0|-O1|-O2] [--report] [--force-plain] IN.asm OUT.asm\n"
    "Reads IN.asm, assembly text as vornc writes it, and writes OUT.asm: a program that prints\n"
    "the same and ends the same way, in fewer cycles and bytes. Every line keeps its BASIC line.\n"
    "\n"
    "  -O0            copy the program as it is\n"
    "  -O1            rewrite vornc's statements one by one (the rules)\n"
    "  -O2            also the whole program: unused library routines, jumps to jumps,\n"
    "                 unreachable code, texts out of the code, variables to the direct page,\n"
    "                 short branches (the default)\n"
    "  --report       say on standard error what was done at each line, and the cycles saved\n"
    "  --force-plain  for a program it refuses, write the input unchanged instead (exit 0)\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 when OUT.asm is written, 1 when the program is refused (FILE:LINE: and\n"
    "why on standard error; OUT.asm is then left as it was) or a file cannot be read or\n"
    "written, 2 for a bad command line.\n";

struct Options {
  Level level = Level::kO2;
  bool report = false;
  bool force_plain = false;
  // In command-line order: the input first, then the output. Exactly two are accepted.
  std::vector<std::string> files;
};

int BadUse(const std::string& problem) {
  std::fprintf(stderr, "vornopt: %s\n%s", problem.c_str(), "Try 'vornopt --help'.\n");
  return kStatusBadUse;
}

// The place a line of the input stands for in a message: "IN.asm:LINE" or "IN.asm".
std::string Where(const std::string& file, int line) {
  // Lines count from 1, so 0 means no particular line: ("a.asm", 12) gives "a.asm:12" and
  // ("a.asm", 0) gives "a.asm".
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

void Report(const std::string& file, const Optimized& out) {
  for (const Applied& applied : out.applied) {
    std::string basic =
        applied.source > 0 ? " (BASIC line " + std::to_string(applied.source) + ")" : "";
    // The rule's name is printed by its length, so it need not end in a null character.
    std::fprintf(stderr, "%s: %.*s%s: %d cycles -> %d\n", Where(file, applied.input_line).c_str(),
                 static_cast<int>(applied.rule->name.size()), applied.rule->name.data(),
                 basic.c_str(), applied.cycles_before, applied.cycles_after);
  }
  for (const std::string& pass : out.passes)
    std::fprintf(stderr, "%s: %s\n", file.c_str(), pass.c_str());
}

}  // namespace

int RunOptimizer(int argc, const char* const* argv) {
  Options options;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" counts as a file name, and after "--" so does everything else, which lets a name
    // begin with a dash.
    if (only_files || arg == "-" || !arg.starts_with('-')) {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      // Flushing here makes a failed write, such as to a full disk, show in the exit status.
      return std::fflush(stdout) == 0 ? kStatusWritten : kStatusRefused;
    } else if (arg == "--version") {
      std::fputs("vornopt (vornc) " VORNC_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? kStatusWritten : kStatusRefused;
    } else if (arg == "-O0") {
      options.level = Level::kO0;
    } else if (arg == "-O1") {
      options.level = Level::kO1;
    } else if (arg == "-O2" || arg == "-O") {
      options.level = Level::kO2;
    } else if (arg == "--report") {
      options.report = true;
    } else if (arg == "--force-plain") {
      options.force_plain = true;
    } else {
      return BadUse("unknown option '" + std::string(arg) + "'");
    }
  }
  if (options.files.size() != 2) return BadUse("expected IN.asm and OUT.asm");
  const std::string& in = options.files[0];
  std::string text;
  if (const int failure = wholefiles::ReadWholeFile(in, text); failure != 0) {
    std::fprintf(stderr, "vornopt: cannot read %s: %s\n", in.c_str(), std::strerror(failure));
    return kStatusRefused;
  }
  // The lines are views into text, so text must stay unchanged until Optimize has returned.
  const std::vector<std::string_view> lines = mcasm::SplitLines(text);
  Optimized out;
  Refusal refusal;
  std::vector<wholefiles::PendingFile> files(1);
  files[0].path = options.files[1];
  if (Optimize(lines, {}, options.level, out, refusal, options.report)) {
    // Moving the text out first is harmless to Report, which reads only the applied rules and the
    // passes.
    files[0].bytes = std::move(out.text);
    if (options.report) Report(in, out);
  } else if (options.force_plain) {
    std::fprintf(stderr, "%s: note: %s; copied unchanged (--force-plain)\n",
                 Where(in, refusal.input_line).c_str(), refusal.reason.c_str());
    // Giving the buffer away is fine at this point: lines still refers to it but is not used
    // again.
    files[0].bytes = std::move(text);
  } else {
    std::fprintf(stderr, "%s: error: %s\n", Where(in, refusal.input_line).c_str(),
                 refusal.reason.c_str());
    // Returning before WriteAll is what leaves an existing output file as it was.
    return kStatusRefused;
  }
  if (const std::string problem = wholefiles::WriteAll(files); !problem.empty()) {
    std::fprintf(stderr, "vornopt: %s\n", problem.c_str());
    return kStatusRefused;
  }
  return kStatusWritten;
}

}  // namespace vornopt
