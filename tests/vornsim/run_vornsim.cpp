#include "run_vornsim.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_program.h"

namespace vornsim_testing {

namespace {

// Points fd at a new file of that name; false when it cannot be opened.
bool Redirect(int fd, const std::filesystem::path& file) {
  int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (opened < 0 || ::dup2(opened, fd) < 0) return false;
  ::close(opened);
  return true;
}

}  // namespace

SimResult RunCapturing(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& dir) {
  std::filesystem::path out_file = dir / ".stdout";
  std::filesystem::path err_file = dir / ".stderr";
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0 || !Redirect(STDOUT_FILENO, out_file) || !Redirect(STDERR_FILENO, err_file)) {
      ::_exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  SimResult result;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = testing_support::ReadFile(out_file);
  result.err = testing_support::ReadFile(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

SimResult RunVornsim(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  return RunCapturing(VORNSIM_PATH, args, dir);
}

SimResult RunAssembly(const std::string& asm_text, const std::vector<std::string>& options) {
  testing_support::TempDir dir;
  dir.Write("prog.asm", asm_text);
  std::vector<std::string> args = options;
  args.emplace_back("prog.asm");
  return RunVornsim(args, dir.Path());
}

bool Compile(const std::string& source, std::string& asm_text) {
  testing_support::RunResult result = testing_support::CompileSource(source);
  asm_text = result.output;
  return result.status == 0 && result.console.ends_with("Compiling finished.\r\n");
}

std::string CrLfLines(const std::vector<std::string>& lines) { return testing_support::CrLf(lines); }

}  // namespace vornsim_testing
