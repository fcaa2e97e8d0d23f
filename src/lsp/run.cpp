/*
 * Parses the command line, then pumps frames from the input descriptor into a Server until the
 * client exits, the input ends or a write fails. The Server never touches the output itself: it
 * calls a lambda that frames each body, writes it and records failure in a flag the loop tests.
 * Diagnostics for people go to standard error, because standard output carries the protocol.
 */
#include "lsp/run.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "check/options.h"
#include "framing/framing.h"
#include "lsp/server.h"

namespace vornls {

namespace {

constexpr std::string_view kHelp =
    "Usage: vornls [--stdio] [-WNAME] [-Wno-NAME] [-Werror]\n"
    "The VORN BASIC language server: speaks the Language Server Protocol on standard input\n"
    "and output, with vorncheck's findings as diagnostics, their fixes as code actions, hovers,\n"
    "definitions, references and document symbols of the program's variables and labels.\n"
    "An editor starts it; see the vornls(1) manual page for how.\n"
    "\n"
    "Options:\n"
    "  --stdio                    standard input and output (the only channel, and the default)\n"
    "  --clientProcessId=PID      accepted and not used\n"
    "  -WNAME                     report the finding NAME, also one that is off by default\n"
    "  -Wno-NAME                  do not report the warning NAME\n"
    "  -Werror                    report every warning as an error\n"
    "                             (the findings and their names: vorncheck --help)\n"
    "  --help                     this text\n"
    "  --version                  the version\n"
    "\n"
    "Exit status: 0 after the client's shutdown and exit, 1 when the input ends or exit comes\n"
    "without shutdown or standard output cannot be written, 2 for a bad command line.\n";

// Says that standard output did not take the text; the status of a client that could not be
// written to.
int FailedWrite() {
  // errno still has to hold the failed write's reason, so nothing may run between that write and
  // this call.
  std::fprintf(stderr, "vornls: cannot write to standard output: %s\n", std::strerror(errno));
  return kExitWithoutShutdown;
}

}  // namespace

int RunVornls(const std::vector<std::string>& args, int in, int out) {
  vorncheck::Options options;
  // Arguments take effect from left to right: --help or --version answers at once and leaves later
  // arguments unread, while a bad argument before it ends the run first.
  for (const std::string& arg : args) {
    if (arg == "--help") {
      return framing::WriteAll(out, kHelp) ? 0 : FailedWrite();
    }
    if (arg == "--version") {
      return framing::WriteAll(out, std::string("vornls (vornc) ") + Version() + "\n")
                 ? 0
                 : FailedWrite();
    }
    if (arg == "--stdio" || arg.starts_with("--clientProcessId=")) continue;
    // A bare "-W" has no name to parse, so the size test lets it fall through to the unknown
    // argument message.
    if (arg.starts_with("-W") && arg.size() > 2) {
      const std::string problem = vorncheck::ParseWarningOption(arg, options);
      if (problem.empty()) continue;
      std::fprintf(stderr, "vornls: %s\nTry 'vornls --help'.\n", problem.c_str());
      return kBadUsage;
    }
    std::fprintf(stderr, "vornls: unknown argument '%s'\nTry 'vornls --help'.\n", arg.c_str());
    return kBadUsage;
  }
  // A client that goes away shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Shared by reference with the send lambda; once false it stays false.
  bool written = true;
  Server server(
      [&](const std::string& body) {
        // The short circuit stops further writes after the first failure, so nothing follows a
        // message that may have been cut off.
        written = written && framing::WriteAll(out, framing::Framed(body));
      },
      [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, options);
  framing::FdSource source(in);
  framing::FrameReader reader(source);
  while (written && !server.Exited()) {
    const Frame frame = reader.Next();
    if (frame.kind == FrameKind::kEnd) break;
    server.Handle(frame);
  }
  if (!written) std::fputs("vornls: cannot write to the client; ending\n", stderr);
  // Input that ends without an exit notification gives 1, even if shutdown was answered before.
  return written && server.Exited() ? server.ExitStatus() : kExitWithoutShutdown;
}

}  // namespace vornls
