/*
 * Times one child process from just before the fork until it is reaped, and reduces a series of
 * figures to their median.
 */
#include "timed_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace bench {

// args needs at least one element; sample is written only on success.
bool TimedRun(const std::vector<std::string>& args, Sample& sample, std::string& problem,
              const std::string& stdout_path, bool quiet) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the exec.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    problem = "fork failed";
    return false;
  }
  if (pid == 0) {
    // O_CLOEXEC drops this descriptor at exec, while the dup2 copy stays open as standard output.
    const int fd = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (null < 0 || ::dup2(null, STDERR_FILENO) < 0) ::_exit(126);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) {
    problem = "wait4 failed";
    return false;
  }
  const auto end = std::chrono::steady_clock::now();
  // A death by signal fails the first test; the child's own exits 126 (redirection) and 127 (exec)
  // fail the second.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problem = "'" + args[0] + "' failed on " + args.back();
    return false;
  }
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  sample = {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
            ms(usage.ru_utime) + ms(usage.ru_stime)};
  return true;
}

// Sorts its own copy, so the caller's order stays: {9, 1, 4, 2} gives mid 2 and (2 + 4) / 2 = 3.
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace bench
