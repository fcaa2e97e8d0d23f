// Running a program for the timing drivers: its wall time, peak resident set size and CPU time.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Sample {
  double ms = 0;         // wall time
  long max_rss_kib = 0;  // peak resident set size
  double cpu_ms = 0;     // user and system time of the program and its children
};

// Starts args[0] (looked up in PATH) with fork and exec, its standard output going to
// stdout_path and, when quiet, its standard error to /dev/null, and reaps it with wait4, which
// gives its peak resident set size; the runner stays small, so a child's peak is its own.
// False, with problem set, unless the program exits with 0.
bool TimedRun(const std::vector<std::string>& args, Sample& sample, std::string& problem,
              const std::string& stdout_path = "/dev/null", bool quiet = false);

// The median of values (the mean of the middle two for an even count).
double MedianOf(std::vector<double> values);

}  // namespace bench
