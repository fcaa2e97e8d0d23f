// libFuzzer target for vornsim --dap: arbitrary bytes as the client's side of the stream, cut
// into messages by the framing and handed to a fresh adapter one by one, as RunDap does, with a
// few slices of the run after each. Whatever the bytes, the adapter must answer without a crash,
// a hang or a sanitizer's report, and everything it sends must be one JSON object. The seeds
// launch tests/dap/sum.bas by a path from the source folder, where `make fuzz-dap` runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dap/server.h"
#include "framing/framing.h"
#include "vornsim/basic_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  framing::TextSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  framing::FrameReader reader(source);
  dap::Server server(
      [](const std::string& body) {
        if (!dap::Json::parse(body, nullptr, false).is_object()) {
          std::fprintf(stderr, "dap_fuzz: the adapter sent no JSON object: %s\n", body.c_str());
          std::abort();
        }
      },
      vornsim::CompileBasicProgram);
  for (framing::Frame frame = reader.Next();
       frame.kind != framing::FrameKind::kEnd && !server.Disconnected(); frame = reader.Next()) {
    server.Handle(frame);
    for (int slice = 0; slice < 5 && server.Running(); ++slice) server.RunSlice();
  }
  return 0;
}
