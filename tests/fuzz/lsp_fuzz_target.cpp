// libFuzzer target for vornls: arbitrary bytes as the client's side of the stream, cut into
// messages by the framing and handed to a fresh server one by one, as vornls does with its
// standard input. Whatever the bytes, the server must answer every message without a crash, a
// hang or a sanitizer's report, and everything it sends must be one JSON object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framing/framing.h"
#include "lsp/protocol.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  framing::TextSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  framing::FrameReader reader(source);
  vornls::Server server(
      [](const std::string& body) {
        if (!vornls::Json::parse(body, nullptr, false).is_object()) {
          std::fprintf(stderr, "vornls_fuzz: the server sent no JSON object: %s\n", body.c_str());
          std::abort();
        }
      },
      [](const std::string&) {});
  for (framing::Frame frame = reader.Next();
       frame.kind != framing::FrameKind::kEnd && !server.Exited(); frame = reader.Next()) {
    server.Handle(frame);
  }
  return 0;
}
