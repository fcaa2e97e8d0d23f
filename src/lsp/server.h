// The language server: takes the messages of the base protocol one by one, keeps the open
// documents, and sends its responses and notifications through a function.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "check/options.h"
#include "framing/framing.h"
#include "lsp/features.h"
#include "lsp/protocol.h"

namespace vornls {

using framing::Frame;
using framing::FrameKind;

// Exit statuses, as the protocol has them: 0 after shutdown, 1 for an exit without it.
inline constexpr int kExitClean = 0;
inline constexpr int kExitWithoutShutdown = 1;

// The version of the server (vornc's).
const char* Version();

class Server {
 public:
  using Send = std::function<void(const std::string& body)>;
  // log takes one line of text for standard error; options are vorncheck's, for the findings
  // reported and -Werror.
  Server(Send send, std::function<void(const std::string& line)> log,
         vorncheck::Options options = {});

  // Handles one frame of the stream.
  void Handle(const Frame& frame);
  // Handles one message's bytes.
  void HandleMessage(std::string_view body);

  // Whether the exit notification came, and the status to end with; at the end of the input
  // without it, the status is that of an exit then.
  [[nodiscard]] bool Exited() const { return exited_; }
  [[nodiscard]] int ExitStatus() const { return shutdown_ ? kExitClean : kExitWithoutShutdown; }

 private:
  // Answers a request: initialize, shutdown, and the requests about a document.
  void HandleRequest(const Json& id, const std::string& method, const Json& params);
  // Takes a notification: exit, and the opening, changing and closing of documents.
  void HandleNotification(const std::string& method, const Json& params);
  // The result of initialize: the capabilities, with the position encoding chosen.
  Json Initialize(const Json& params);
  // didOpen, didChange and didClose: each ends with the document's diagnostics published.
  void Open(const Json& params);
  void Change(const Json& params);
  void Close(const Json& params);
  void Publish(const Document& document);
  // The open document that params.textDocument.uri names, or nullptr.
  Document* DocumentOf(const Json& params);

  // Sends the response to request id with result, or with an error.
  void Respond(const Json& id, Json result);
  void Fail(const Json& id, ErrorCode code, const std::string& message);

  Send send_;
  std::function<void(const std::string&)> log_;
  vorncheck::Options options_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  Encoding encoding_ = Encoding::kUtf16;
  std::map<std::string, Document, std::less<>> documents_;
};

}  // namespace vornls
