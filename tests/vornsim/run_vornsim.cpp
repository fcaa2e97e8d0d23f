/*
 * Thin wrappers that turn command lines, assembly text or BASIC source into results a test can
 * check. RunAssembly goes through RunVornsim to RunCapturing, which starts the child; Compile goes
 * through CompileSource instead, and its asm_text can feed RunAssembly.
 */
#include "run_vornsim.h"

#include "support/run_program.h"

namespace vornsim_testing {

SimResult RunCapturing(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& dir) {
  testing_support::ChildRun child =
      testing_support::RunChild(program, args, dir, testing_support::ErrorStream::kOwnFile);
  SimResult result;
  result.status = child.status;
  result.out = std::move(child.out);
  result.err = std::move(child.err);
  return result;
}

SimResult RunVornsim(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  return RunCapturing(VORNSIM_PATH, args, dir);
}

SimResult RunAssembly(const std::string& asm_text, const std::vector<std::string>& options) {
  testing_support::TempDir dir;
  dir.Write("prog.asm", asm_text);
  std::vector<std::string> args = options;
  // A bare file name is enough because the child runs in dir, where prog.asm was just written.
  args.emplace_back("prog.asm");
  return RunVornsim(args, dir.Path());
}

bool Compile(const std::string& source, std::string& asm_text) {
  testing_support::RunResult result = testing_support::CompileSource(source);
  // Overwritten even on failure, so check the return value before using it.
  asm_text = result.output;
  // A zero status alone is not enough: the console text must also end with this exact line, CR LF
  // included.
  return result.status == 0 && result.console.ends_with("Compiling finished.\r\n");
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  return testing_support::CrLf(lines);
}

}  // namespace vornsim_testing
