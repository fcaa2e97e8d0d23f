/*
 * Serves one debug client by turns: while the program runs and no input waits, the loop runs a
 * slice of it, otherwise it reads and handles one message. ServeDap first moves the client's
 * channel off descriptor 1, so that stray output cannot break into the messages.
 */
#include "dap/run.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "dap/server.h"
#include "framing/framing.h"

namespace dap {

namespace {

// Whether fd has bytes to read (or its end) at once.
bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // An error of poll counts as readable too, so that the read meets it.
  return ready != 0;
}

}  // namespace

int RunDap(int in, int out, vornsim::BasicCompiler compile_basic) {
  // A client that goes away shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  bool written = true;
  Server server(
      [&](const std::string& body) {
        written = written && framing::WriteAll(out, framing::Framed(body));
      },
      compile_basic);
  framing::FdSource source(in);
  framing::FrameReader reader(source);
  while (written && !server.Disconnected()) {
    // Bytes the reader has already taken from in no longer show in poll, so its buffer is asked as
    // well.
    if (server.Running() && !reader.Buffered() && !Readable(in)) {
      server.RunSlice();
      continue;
    }
    const framing::Frame frame = reader.Next();
    if (frame.kind == framing::FrameKind::kEnd) break;
    server.Handle(frame);
  }
  if (!written) std::fputs("vornsim: cannot write to the debug client; ending\n", stderr);
  return written && server.Disconnected() ? 0 : 1;
}

int ServeDap(const vornsim::Options&, vornsim::BasicCompiler compile_basic) {
  std::fflush(stdout);
  const int channel = ::dup(1);
  if (channel < 0) {
    std::perror("vornsim: --dap");
    return 1;
  }
  ::dup2(2, 1);
  const int status = RunDap(0, channel, compile_basic);
  ::close(channel);
  return status;
}

}  // namespace dap
