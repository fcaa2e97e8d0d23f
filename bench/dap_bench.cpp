// vornsim --dap against plain vornsim, as a client sees it: a continue over the debugger
// benchmark's long program (about 101 million instructions) with 10 line breakpoints and 2 data
// breakpoints set, from configurationDone to the exited event, against the plain run (alternating,
// medians); the adapter's peak RSS; and how long a pause takes to be answered by a stopped event
// while a program runs (the run goes in slices between the client's messages).
//
//   dap_bench VORNSIM WORK_DIR [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "debug_programs.h"
#include "framing/framing.h"
#include "framing/json_members.h"
#include "timed_run.h"

namespace {

using framing::Json;

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

double MsSince(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// vornsim --dap as a child, spoken to through two pipes.
class Adapter {
 public:
  explicit Adapter(const std::string& vornsim) {
    int to[2];
    int from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to[0], 0);
      ::dup2(from[1], 1);
      ::close(to[1]);
      ::close(from[0]);
      ::execl(vornsim.c_str(), vornsim.c_str(), "--dap", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    in_ = to[1];
    source_ = std::make_unique<framing::FdSource>(from[0]);
    reader_ = std::make_unique<framing::FrameReader>(*source_);
    out_ = from[0];
  }
  void Request(const std::string& command, Json arguments = Json::object()) {
    const std::string bytes =
        framing::Framed(framing::Dumped({{"seq", ++seq_},
                                         {"type", "request"},
                                         {"command", command},
                                         {"arguments", std::move(arguments)}}));
    if (::write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::exit(1);
  }
  // Reads messages until the event named; exits when the stream ends first.
  Json WaitFor(const std::string& event) {
    for (;;) {
      const framing::Frame frame = reader_->Next();
      if (frame.kind != framing::FrameKind::kMessage) {
        std::fprintf(stderr, "dap_bench: the adapter ended before the event %s\n", event.c_str());
        std::exit(1);
      }
      Json message = Json::parse(frame.body);
      if (message["type"] == "event" && message["event"] == event) return message;
      if (message["type"] == "response" && message["success"] == false) {
        std::fprintf(stderr, "dap_bench: %s\n", frame.body.c_str());
        std::exit(1);
      }
    }
  }
  // Disconnects and reaps the child; its peak RSS in KiB.
  long End() {
    Request("disconnect");
    ::close(in_);
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    ::close(out_);
    return usage.ru_maxrss;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int seq_ = 0;
  std::unique_ptr<framing::FdSource> source_;
  std::unique_ptr<framing::FrameReader> reader_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dap_bench VORNSIM WORK_DIR [--runs N]\n");
    return 2;
  }
  const std::string vornsim = argv[1];
  const std::filesystem::path work = argv[2];
  int runs = 5;
  if (argc == 5 && std::string(argv[3]) == "--runs") runs = std::atoi(argv[4]);
  std::filesystem::create_directories(work);
  const std::string long_bas = std::filesystem::absolute(work / "long.bas").string();
  const std::string spin_bas = std::filesystem::absolute(work / "spin.bas").string();
  Write(long_bas, bench::LongProgram(bench::kLongRounds));
  Write(spin_bas, "defint n;\r\nprint \"spinning\";\r\nspin:\r\nlet n=n+01;\r\ngoto spin;\r\n");

  std::vector<double> plain_ms;
  std::vector<double> dap_ms;
  long dap_rss = 0;
  std::string problem;
  for (int run = 0; run < runs; ++run) {
    bench::Sample plain;
    if (!bench::TimedRun({vornsim, "--max-steps", "200000000", long_bas}, plain, problem)) {
      std::fprintf(stderr, "dap_bench: %s\n", problem.c_str());
      return 1;
    }
    plain_ms.push_back(plain.ms);
    Adapter adapter(vornsim);
    adapter.Request("initialize");
    adapter.Request("launch", {{"program", long_bas}, {"maxSteps", 200000000}});
    adapter.WaitFor("initialized");
    Json lines = Json::array();
    for (int line = bench::kFirstRareLine; line < bench::kFirstRareLine + 10; ++line)
      lines.push_back({{"line", line}});
    adapter.Request("setBreakpoints", {{"source", {{"path", long_bas}}}, {"breakpoints", lines}});
    adapter.Request(
        "setDataBreakpoints",
        {{"breakpoints", Json::array({{{"dataId", "never"}}, {{"dataId", "never2"}}})}});
    const auto since = std::chrono::steady_clock::now();
    adapter.Request("configurationDone");
    const Json exited = adapter.WaitFor("exited");
    dap_ms.push_back(MsSince(since));
    if (exited["body"]["exitCode"] != 0) return 1;
    dap_rss = std::max(dap_rss, adapter.End());
  }
  const double plain = bench::MedianOf(plain_ms);
  const double dap = bench::MedianOf(dap_ms);
  std::printf(
      "continue, 10 breakpoints and 2 data breakpoints: vornsim %.1f ms, --dap %.1f ms: %.2fx the "
      "speed\n",
      plain, dap, plain / dap);
  std::printf("peak RSS of the --dap run: %.1f MiB\n", static_cast<double>(dap_rss) / 1024);

  // A pause while spin.bas runs: from the request to the stopped event.
  Adapter adapter(vornsim);
  adapter.Request("initialize");
  adapter.Request("launch", {{"program", spin_bas}, {"maxSteps", 9000000000000000000}});
  adapter.WaitFor("initialized");
  adapter.Request("configurationDone");
  adapter.WaitFor("output");
  std::vector<double> pause_ms;
  for (int run = 0; run < 20 * runs; ++run) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const auto since = std::chrono::steady_clock::now();
    adapter.Request("pause", {{"threadId", 1}});
    adapter.WaitFor("stopped");
    pause_ms.push_back(MsSince(since));
    adapter.Request("continue", {{"threadId", 1}});
  }
  adapter.End();
  std::printf("pause to stopped while running: median %.2f ms, most %.2f ms (%zu pauses)\n",
              bench::MedianOf(pause_ms), *std::max_element(pause_ms.begin(), pause_ms.end()),
              pause_ms.size());
  return 0;
}
