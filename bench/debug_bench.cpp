// The debugger against plain vornsim, in one run: a continue over about 101 million instructions
// with 10 breakpoints and 2 watches set, against the plain run of the same program (alternating,
// medians); the debugger's start-up against vornsim's on a program that ends at once; in
// process, the answer times of going back after the long run and after one of 1.3 billion
// instructions (whose history is thinned), with the history's size; the peak RSS of
// `vornsim --debug` going back after the longer run; and the start-up at a pseudo-terminal,
// to libedit's first prompt.
//
//   debug_bench VORNSIM WORK_DIR [--runs N]
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "debug/engine.h"
#include "debug_programs.h"
#include "timed_run.h"
#include "vornsim/basic_program.h"
#include "vornsim/program.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Starts args on a pseudo-terminal of its own and reads what it writes until marker appears
// (then it is told to quit) or, without one, until it ends; the milliseconds from the start
// to then, or -1.
double AtTerminal(const std::vector<std::string>& args, const char* marker) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return -1;
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string seen;
  bool found = marker == nullptr;
  for (char bytes[4096];;) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    const ssize_t count = read(terminal, bytes, sizeof bytes);
    if (count <= 0) break;  // the program has ended
    seen.append(bytes, static_cast<std::size_t>(count));
    if (marker != nullptr && seen.find(marker) != std::string::npos) {
      found = true;
      break;
    }
  }
  const double ms = Seconds(start) * 1000;
  if (marker != nullptr && write(terminal, "quit\n", 5) != 5) found = false;
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  return found ? ms : -1;
}

// Runs the program to its end in the engine, then times the answers of going back, the worst
// cases included: why of a variable written only before the loops, and a reverse-continue to
// a breakpoint that only the first instructions reach.
bool GoingBack(const std::string& path) {
  vornsim::Options options;
  options.program = path;
  options.run.max_steps = 2000000000;
  auto program = std::make_unique<vornsim::LoadedProgram>();
  if (vornsim::LoadProgram(options, vornsim::CompileBasicProgram, true, *program) != 0)
    return false;
  debug::Engine engine;
  engine.Load(std::move(program), options.run);
  engine.Restart();
  auto since = std::chrono::steady_clock::now();
  if (engine.Run(debug::Motion::kContinue).reason != debug::StopReason::kExited) return false;
  std::printf("the run: %llu instructions in %.2f s; %zu snapshots, %.1f MiB (under 64)\n",
              static_cast<unsigned long long>(engine.Steps()), Seconds(since),
              engine.SnapshotCount(), static_cast<double>(engine.SnapshotBytes()) / (1 << 20));
  const auto time = [&](const char* what, auto&& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    std::printf("  %-40s %.3f s (under 0.2)\n", what, Seconds(start));
  };
  time("reverse-step", [&] { engine.Run(debug::Motion::kStep, true); });
  time("reverse-step again", [&] { engine.Run(debug::Motion::kStep, true); });
  time("reverse-stepi", [&] { engine.Run(debug::Motion::kStepInstruction, true); });
  const auto why = [&](const char* name) {
    const debug::Variable* variable = engine.FindVariable(name);
    return engine.Why(variable->address, variable->width);
  };
  time("why k (changed just before)", [&] { why("k"); });
  time("why i (changed once a round)", [&] { why("i"); });
  time("why once (changed before the loops)", [&] { why("once"); });
  time("why never (never changed)", [&] { why("never"); });
  const std::optional<debug::Location> once = engine.LineLocation(bench::kOnceLine);
  if (!once) return false;
  engine.AddBreakpoint(*once, false);
  bool reached = false;
  time("reverse-continue to the first lines", [&] {
    reached = engine.Run(debug::Motion::kContinue, true).reason == debug::StopReason::kBreakpoint;
  });
  if (!reached) std::printf("  (the reverse-continue did not reach the breakpoint)\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: debug_bench VORNSIM WORK_DIR [--runs N]\n");
    return 2;
  }
  const std::string vornsim = argv[1];
  const std::filesystem::path work = argv[2];
  int runs = 5;
  if (argc == 5 && std::string(argv[3]) == "--runs") runs = std::atoi(argv[4]);
  std::filesystem::create_directories(work);
  const std::string long_bas = (work / "long.bas").string();
  const std::string short_bas = (work / "short.bas").string();
  const std::string huge_bas = (work / "huge.bas").string();
  Write(long_bas, bench::LongProgram(bench::kLongRounds));
  Write(huge_bas, bench::LongProgram(30000));
  Write(short_bas, bench::kShortProgram);
  std::string script;
  for (int line = bench::kFirstRareLine; line < bench::kFirstRareLine + 10; ++line)
    script += "break " + std::to_string(line) + "\n";
  script += "watch never\nwatch never2\nrun\n";
  const std::string commands = (work / "continue.cmds").string();
  Write(commands, script);
  const std::string empty = (work / "empty.cmds").string();
  Write(empty, "");

  // The continue against the plain run, alternating.
  std::vector<double> plain_ms;
  std::vector<double> debug_ms;
  long debug_rss = 0;
  std::string problem;
  for (int run = 0; run < runs; ++run) {
    bench::Sample plain;
    bench::Sample debug;
    if (!bench::TimedRun({vornsim, "--max-steps", "200000000", long_bas}, plain, problem) ||
        !bench::TimedRun(
            {vornsim, "--debug", "--batch", "-x", commands, "--max-steps", "200000000", long_bas},
            debug, problem)) {
      std::fprintf(stderr, "debug_bench: %s\n", problem.c_str());
      return 1;
    }
    plain_ms.push_back(plain.ms);
    debug_ms.push_back(debug.ms);
    debug_rss = std::max(debug_rss, debug.max_rss_kib);
  }
  const double plain = bench::MedianOf(plain_ms);
  const double debug = bench::MedianOf(debug_ms);
  std::printf(
      "continue, 10 breakpoints and 2 watches: vornsim %.1f ms, --debug %.1f ms: %.2fx the speed "
      "(at least 0.6)\n",
      plain, debug, plain / debug);
  std::printf("peak RSS of the --debug run: %.1f MiB (under 96)\n",
              static_cast<double>(debug_rss) / 1024);

  // Start-up, on a program that ends at once.
  std::vector<double> plain_start;
  std::vector<double> debug_start;
  for (int run = 0; run < 20 * runs; ++run) {
    bench::Sample a;
    bench::Sample b;
    if (!bench::TimedRun({vornsim, short_bas}, a, problem) ||
        !bench::TimedRun({vornsim, "--debug", "--batch", "-x", empty, short_bas}, b, problem)) {
      std::fprintf(stderr, "debug_bench: %s\n", problem.c_str());
      return 1;
    }
    plain_start.push_back(a.ms);
    debug_start.push_back(b.ms);
  }
  const double start_plain = bench::MedianOf(plain_start);
  const double start_debug = bench::MedianOf(debug_start);
  std::printf(
      "start-up: vornsim %.2f ms, --debug to its first command %.2f ms: %.2fx (at most 1.5)\n",
      start_plain, start_debug, start_debug / start_plain);
  // At a terminal, where the prompt is libedit's: from the start on a pseudo-terminal to the
  // program's end, and to the first prompt.
  std::vector<double> plain_pty;
  std::vector<double> prompt_pty;
  for (int run = 0; run < 20 * runs; ++run) {
    const double a = AtTerminal({vornsim, short_bas}, nullptr);
    const double b = AtTerminal({vornsim, "--debug", short_bas}, "(vornsim) ");
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "debug_bench: no pseudo-terminal, or no prompt on it\n");
      return 1;
    }
    plain_pty.push_back(a);
    prompt_pty.push_back(b);
  }
  const double pty_plain = bench::MedianOf(plain_pty);
  const double pty_prompt = bench::MedianOf(prompt_pty);
  std::printf(
      "at a terminal: vornsim %.2f ms, --debug to its first prompt %.2f ms: %.2fx (at most 1.5)\n",
      pty_plain, pty_prompt, pty_prompt / pty_plain);

  // Going back after the long run, and after a run long enough for the history to be thinned
  // (about 1.3 billion instructions), in process.
  if (!GoingBack(long_bas) || !GoingBack(huge_bas)) return 1;
  // The whole --debug process over the thinned history: the run, then back and why.
  const std::string back = (work / "back.cmds").string();
  Write(back, "run\nreverse-step\nreverse-stepi\nwhy once\nwhy k\n");
  bench::Sample huge;
  if (!bench::TimedRun(
          {vornsim, "--debug", "--batch", "-x", back, "--max-steps", "2000000000", huge_bas}, huge,
          problem)) {
    std::fprintf(stderr, "debug_bench: %s\n", problem.c_str());
    return 1;
  }
  std::printf("peak RSS of --debug over that run, going back and why: %.1f MiB (under 96)\n",
              static_cast<double>(huge.max_rss_kib) / 1024);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS of this process: %.1f MiB (under 96)\n",
              static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}
