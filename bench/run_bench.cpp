// run_bench: times vornc side by side with the system's own tools, in one run, alternating, and
// reports medians, since absolute times drift on a shared machine.
//   run_bench VORNC GEN_PROGRAM WORKDIR [--lines N] [--runs R] [--startup-runs S] [--scale N]
// Each program is started with fork and exec and reaped with wait4, which gives its wall time
// and its peak resident set size; this runner stays small, so a child's peak is its own.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "timed_run.h"

namespace {

struct Options {
  std::string vornc;
  std::string generator;
  std::string workdir;
  long long lines = 1'000'000;
  int runs = 5;
  int startup_runs = 200;
  long long scale = 100'000;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "run_bench: %s\n", message.c_str());
  std::exit(1);
}

using bench::MedianOf;
using bench::Sample;

// Runs argv[0] (looked up in PATH) with standard output going to stdout_path; ends the run
// when it fails.
Sample Run(const std::vector<std::string>& args, const std::string& stdout_path = "/dev/null") {
  Sample sample;
  std::string problem;
  if (!bench::TimedRun(args, sample, problem, stdout_path)) Fail(problem);
  return sample;
}

double Median(const std::vector<Sample>& samples) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(s.ms);
  return MedianOf(values);
}

double MedianCpu(const std::vector<Sample>& samples) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(s.cpu_ms);
  return MedianOf(values);
}

long MaxRss(const std::vector<Sample>& samples) {
  long peak = 0;
  for (const Sample& s : samples) peak = std::max(peak, s.max_rss_kib);
  return peak;
}

std::string Times(const std::vector<Sample>& samples) {
  std::string text;
  for (const Sample& s : samples) {
    char piece[32];
    std::snprintf(piece, sizeof piece, "%s%.1f", text.empty() ? "" : " ", s.ms);
    text += piece;
  }
  return text;
}

long long FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Fail("cannot stat " + path);
  return info.st_size;
}

void Remove(const std::string& path) { ::unlink(path.c_str()); }

// Whether the file ends with the last line of a complete output, "\tend" and CR LF.
bool IsCompleteOutput(const std::string& path) {
  const std::string tail = "\tend\r\n";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[8] = {};
  const off_t size = ::lseek(fd, 0, SEEK_END);
  const bool ok = size >= static_cast<off_t>(tail.size()) &&
                  ::pread(fd, bytes, tail.size(), size - static_cast<off_t>(tail.size())) ==
                      static_cast<ssize_t>(tail.size()) &&
                  tail == std::string(bytes, tail.size());
  ::close(fd);
  return ok;
}

// Writes a program with the generator and checks once that vornc compiles it into output to
// its end; that first run also brings both files into the page cache.
void Generate(const Options& options, const std::vector<std::string>& generator_args,
              const std::string& source, const std::string& output) {
  std::vector<std::string> args{options.generator};
  args.insert(args.end(), generator_args.begin(), generator_args.end());
  Run(args, source);
  Run({options.vornc, source, output});
  if (!IsCompleteOutput(output)) Fail("vornc did not compile " + source + " to its end");
}

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

void Throughput(const Options& options) {
  const std::string source = options.workdir + "/big.bas";
  const std::string output = options.workdir + "/big.asm";
  const std::string copy = options.workdir + "/big-copy.asm";
  Generate(options, {std::to_string(options.lines)}, source, output);  // cp copies output

  std::vector<Sample> cat, cp, vornc;
  const std::string vornc_output = options.workdir + "/big-vornc.asm";
  for (int i = 0; i < options.runs; ++i) {
    cat.push_back(Run({"cat", source}));
    Remove(copy);
    cp.push_back(Run({"cp", output, copy}));
    Remove(vornc_output);
    vornc.push_back(Run({options.vornc, source, vornc_output}));
  }
  Remove(copy);
  Remove(vornc_output);
  const Sample true_rss = Run({"/bin/true"});

  const double a = Median(cat), b = Median(cp), c = Median(vornc);
  const double ratio = c / (a + b);
  const double rss_mib = static_cast<double>(MaxRss(vornc)) / 1024;
  std::printf(
      "Throughput: %lld-line program, %.1f MB source, %.1f MB output; medians of %d alternating "
      "runs\n",
      options.lines, static_cast<double>(FileSize(source)) / 1e6,
      static_cast<double>(FileSize(output)) / 1e6, options.runs);
  std::printf("  (a) cat SRC > /dev/null        %8.1f ms   [%s]\n", a, Times(cat).c_str());
  std::printf("  (b) cp OUT COPY                %8.1f ms   [%s]\n", b, Times(cp).c_str());
  std::printf("  (c) vornc SRC OUT > /dev/null  %8.1f ms   [%s]\n", c, Times(vornc).c_str());
  std::printf("  c / (a + b) = %.2f   (target at most 3: %s)\n", ratio, Verdict(ratio <= 3));
  std::printf(
      "  peak RSS of vornc: %.2f MiB   (target under 8 MiB: %s; /bin/true started the same way: "
      "%.2f MiB)\n",
      rss_mib, Verdict(rss_mib < 8), static_cast<double>(true_rss.max_rss_kib) / 1024);
  Remove(source);
  Remove(output);
}

// The first count processors this process may use, as a list for taskset -c.
std::string FirstProcessors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) Fail("sched_getaffinity failed");
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    if (!list.empty()) list += ',';
    list += std::to_string(cpu);
    --count;
  }
  return count == 0 ? list : "";
}

// The 1,000,000-line program as a file against the same program through a pipe (which vornc
// compiles with the line loop alone), pinned by taskset -c to 1, 2, 3 and 4 processors and not
// pinned: the file must never be slower. Both forms run through sh -c, so each pays the same
// start-up; the CPU time is that of everything the shell started.
void FileAgainstPipe(const Options& options) {
  const std::string source = options.workdir + "/pinned.bas";
  const std::string output = options.workdir + "/pinned.asm";
  Generate(options, {std::to_string(options.lines)}, source, output);
  std::printf("File against pipe: %lld-line program; medians of %d alternating runs\n",
              options.lines, options.runs);
  std::printf("  %-10s %9s %9s %7s %11s %11s  %s\n", "processors", "file ms", "pipe ms", "ratio",
              "file CPU ms", "pipe CPU ms", "file RSS MiB");
  for (int count = 1; count <= 5; ++count) {
    const bool pinned = count <= 4;
    const std::string list = pinned ? FirstProcessors(count) : "";
    if (pinned && list.empty()) continue;  // the process may not use that many
    const std::string pin = pinned ? "taskset -c " + list + " " : "";
    const std::string file_command =
        pin + "'" + options.vornc + "' '" + source + "' '" + output + "'";
    const std::string pipe_command =
        "cat '" + source + "' | " + pin + "'" + options.vornc + "' /dev/stdin '" + output + "'";
    std::vector<Sample> file, pipe;
    for (int i = 0; i < options.runs; ++i) {
      file.push_back(Run({"sh", "-c", file_command}));
      pipe.push_back(Run({"sh", "-c", pipe_command}));
    }
    const double f = Median(file), p = Median(pipe);
    std::printf("  %-10s %9.1f %9.1f %7.2f %11.1f %11.1f  %.2f   (file never slower: %s)\n",
                pinned ? std::to_string(count).c_str() : "all", f, p, f / p, MedianCpu(file),
                MedianCpu(pipe), static_cast<double>(MaxRss(file)) / 1024, Verdict(f / p <= 1.02));
    std::printf("  %-10s file [%s]  pipe [%s]\n", "", Times(file).c_str(), Times(pipe).c_str());
  }
  Remove(source);
  Remove(output);
}

void StartUp(const Options& options) {
  const std::string source = options.workdir + "/small.bas";
  const std::string output = options.workdir + "/small.asm";
  Generate(options, {"50"}, source, output);
  std::vector<Sample> true_runs, vornc;
  for (int i = 0; i < options.startup_runs; ++i) {
    true_runs.push_back(Run({"/bin/true"}));
    vornc.push_back(Run({options.vornc, source, output}));
  }
  const double t = Median(true_runs), v = Median(vornc);
  std::printf("Start-up: 50-line program; medians of %d alternating runs\n", options.startup_runs);
  std::printf("  /bin/true                      %8.3f ms\n", t);
  std::printf("  vornc SRC OUT > /dev/null      %8.3f ms\n", v);
  std::printf("  vornc / true = %.2f   (target at most 2: %s)\n", v / t, Verdict(v / t <= 2));
  Remove(source);
  Remove(output);
}

void Scaling(const Options& options) {
  const long long small = options.scale, large = 2 * options.scale;
  const std::string small_source = options.workdir + "/scale-small.bas";
  const std::string large_source = options.workdir + "/scale-large.bas";
  const std::string output = options.workdir + "/scale.asm";
  Generate(options, {"--scale", std::to_string(small)}, small_source, output);
  Generate(options, {"--scale", std::to_string(large)}, large_source, output);
  std::vector<Sample> small_runs, large_runs;
  for (int i = 0; i < options.runs; ++i) {
    small_runs.push_back(Run({options.vornc, small_source, output}));
    large_runs.push_back(Run({options.vornc, large_source, output}));
  }
  const double s = Median(small_runs), l = Median(large_runs);
  std::printf("Scaling: declarations and as many uses; medians of %d alternating runs\n",
              options.runs);
  std::printf("  %7lld + %7lld                %8.1f ms   [%s]\n", small, small, s,
              Times(small_runs).c_str());
  std::printf("  %7lld + %7lld                %8.1f ms   [%s]\n", large, large, l,
              Times(large_runs).c_str());
  std::printf("  ratio = %.2f   (target under 2.3: %s)\n", l / s, Verdict(l / s < 2.3));
  Remove(small_source);
  Remove(large_source);
  Remove(output);
}

Options ParseOptions(int argc, char** argv) {
  if (argc < 4) {
    Fail(
        "usage: run_bench VORNC GEN_PROGRAM WORKDIR [--lines N] [--runs R] [--startup-runs S] "
        "[--scale N]");
  }
  Options options{argv[1], argv[2], argv[3]};
  for (int i = 4; i + 1 < argc; i += 2) {
    const long long value = std::atoll(argv[i + 1]);
    if (value <= 0) Fail(std::string("bad value for ") + argv[i]);
    if (std::strcmp(argv[i], "--lines") == 0) {
      options.lines = value;
    } else if (std::strcmp(argv[i], "--runs") == 0) {
      options.runs = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--startup-runs") == 0) {
      options.startup_runs = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--scale") == 0) {
      options.scale = value;
    } else {
      Fail(std::string("unknown option ") + argv[i]);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  ::mkdir(options.workdir.c_str(), 0755);
  Throughput(options);
  FileAgainstPipe(options);
  StartUp(options);
  Scaling(options);
  return 0;
}
