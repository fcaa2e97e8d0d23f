// One run of the compiler, from the banner to the exit status.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/compile_listener.h"

namespace vornc {

// The assembly file is written in pieces of this size, one write each (the last may be shorter).
inline constexpr std::size_t kAsmWriteSize = 256 * 1024;

// Compiles argv[1] into argv[2]; returns the exit status of a run that was not ended early.
int RunCompiler(int argc, char** argv);

// A compile in the calling process into memory, for a tool that uses vornc's own compiler.
struct MemoryCompile {
  int source_fd = -1;  // read from where it stands to its end; left open
  // With from_text, the source is source_text instead, as if it were the file: no read fails.
  bool from_text = false;
  std::string_view source_text;
  std::string_view source_name;         // for the run-time error line of a failed read
  std::string* assembly = nullptr;      // gets vornc's output text; dropped when null
  std::string* console = nullptr;       // gets vornc's console text; dropped when null
  CompileListener* listener = nullptr;  // hears the compile; none when null
  // With a listener and the assembly dropped: each line is read, declares and looks up as it
  // does in the compile, but writes no line (CompileLineWithoutLines); the offsets the listener
  // hears count the lines that would have written.
  bool without_lines = false;
  // Gets how far the source was read once its lines are compiled: its size, or the place of the
  // Ctrl-Z that ended it.
  std::uint64_t* read_to = nullptr;
};

// Compiles as RunCompiler does, on the calling thread, the lines one after the other, with
// compile.listener as Listener; no file is written and the process's console is not touched.
// Returns 0 once the output and the console text are complete. The run still ends through
// EndProcess on the undefined-variable stop (when the listener says so) and on a failed read;
// the output and console text written by then are in place.
int CompileInMemory(const MemoryCompile& compile);

// Gives all shared state its start values, as at the start of a process, and closes the
// files that an earlier run in the same process left open when it stopped early.
void ResetState();

}  // namespace vornc
