// Runs the compiler inside the calling process on a source given as bytes, the way the fuzzer
// and the property tests do: no child process, no files on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace in_process {

struct Run {
  int status = -1;                  // the exit status the process would have ended with
  bool ended_early = false;         // the run ended through EndProcess, not by returning
  std::string output;               // the bytes of the output file
  std::string console;              // everything written to standard output
  std::int64_t label_counter = 0;   // LabelCounter when the run ended
  bool descriptors_leaked = false;  // a descriptor was still open after the harness's reset
};

// How the source reaches the compiler.
enum class Feed {
  kMemoryFile,    // a memory file: every read returns a whole block
  kPipeInPieces,  // a pipe that another thread fills a few bytes at a time, so reads return
                  // pieces that end anywhere, inside a CR LF pair as well
};

// Compiles source with vornc's RunCompiler. The source and the output are named
// /proc/self/fd/N, the output a memory file unless output_path names another; standard output
// goes to another memory file for the length of the run.
Run Compile(std::string_view source, Feed feed = Feed::kMemoryFile,
            const char* output_path = nullptr);

}  // namespace in_process
