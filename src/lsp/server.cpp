/*
 * Turns incoming frames into JSON-RPC answers and published diagnostics. Handle passes a message's
 * bytes to HandleMessage, which checks the envelope and sends it on as a request, if it has an id,
 * or as a notification. Requests about documents are looked up in one table that also supplies the
 * capabilities Initialize announces. Notifications change the documents in documents_, and each
 * edit refreshes the analysis that later requests read. The initialized_, shutdown_ and exited_
 * flags decide what is accepted at each stage of the session.
 */
#include "lsp/server.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

namespace vornls {

namespace {

// The encoding a client offers in general.positionEncodings that the server likes best: UTF-8,
// which counts the bytes vornc counts, then UTF-32, then the default UTF-16.
std::pair<Encoding, const char*> ChosenEncoding(const Json& params) {
  // Each step down tolerates a missing parent, so a client that says nothing about encodings ends
  // at the UTF-16 default.
  const Json* capabilities = Member(params, "capabilities");
  const Json* general = capabilities == nullptr ? nullptr : Member(*capabilities, "general");
  const Json* offered = general == nullptr ? nullptr : Member(*general, "positionEncodings");
  const auto offers = [&](std::string_view name) {
    if (offered == nullptr || !offered->is_array()) return false;
    for (const Json& entry : *offered) {
      if (entry.is_string() && entry.get_ref<const std::string&>() == name) return true;
    }
    return false;
  };
  // The server's preference decides, not the order of the client's list: an offer of ["utf-16",
  // "utf-8"] gives UTF-8.
  if (offers("utf-8")) return {Encoding::kUtf8, "utf-8"};
  if (offers("utf-32")) return {Encoding::kUtf32, "utf-32"};
  return {Encoding::kUtf16, "utf-16"};
}

// Whether the context of a code action request lets quick fixes through.
bool WantsQuickFixes(const Json& params) {
  const Json* context = Member(params, "context");
  const Json* only = context == nullptr ? nullptr : Member(*context, "only");
  // Without a usable filter the client wants every kind of action.
  if (only == nullptr || !only->is_array()) return true;
  for (const Json& kind : *only) {
    if (!kind.is_string()) continue;
    const std::string& name = kind.get_ref<const std::string&>();
    // Kinds are hierarchical, split at dots: the empty kind covers all of them and "quickfix.x"
    // lies under "quickfix", but "quickfixes" does not match.
    if (name.empty() || name == "quickfix" || name.starts_with("quickfix.")) return true;
  }
  return false;
}

// What a request about a document is answered from: its parameters, the document, the position
// or range it asked about (when its method needs one), and the session's settings.
struct DocumentRequest {
  // The references borrow from the caller, so a request must not outlive the handler call it is
  // built for.
  const Json& params;
  const Document& document;
  Position position;
  Range range;
  Encoding encoding;
  const vorncheck::Options& options;
};

// The requests about a document, one row each: the method, whether it needs a position or a
// range in its parameters, its handler, and the capability initialize announces for it with
// the capability's value. A request for a document that is not open is answered with null when
// it asks about a position, and with an empty list otherwise.
struct DocumentMethod {
  std::string_view method;
  bool needs_position;
  bool needs_range;
  Json (*handler)(const DocumentRequest& request);
  const char* capability;
  Json (*capability_value)();
};

// The capability value for methods that need no options: a plain JSON true.
Json Announced() { return true; }

// A new row is enough to have a method both dispatched and announced; the array's size has to grow
// with it.
const std::array<DocumentMethod, 5> kDocumentMethods{{
    {"textDocument/hover", true, false,
     [](const DocumentRequest& r) { return HoverAt(r.document, r.position, r.encoding); },
     "hoverProvider", Announced},
    {"textDocument/definition", true, false,
     [](const DocumentRequest& r) { return DefinitionAt(r.document, r.position, r.encoding); },
     "definitionProvider", Announced},
    {"textDocument/references", true, false,
     [](const DocumentRequest& r) {
       const Json* context = Member(r.params, "context");
       const Json* with = context == nullptr ? nullptr : Member(*context, "includeDeclaration");
       // Anything but a JSON true, including a missing context, leaves the declarations out.
       const bool with_declarations = with != nullptr && with->is_boolean() && with->get<bool>();
       return ReferencesAt(r.document, r.position, with_declarations, r.encoding);
     },
     "referencesProvider", Announced},
    {"textDocument/documentSymbol", false, false,
     [](const DocumentRequest& r) { return SymbolsOf(r.document, r.encoding); },
     "documentSymbolProvider", Announced},
    {"textDocument/codeAction", false, true,
     [](const DocumentRequest& r) {
       // A filter that excludes quick fixes still gets a successful answer, an empty list.
       return WantsQuickFixes(r.params) ? CodeActionsIn(r.document, r.range, r.options, r.encoding)
                                        : Json::array();
     },
     "codeActionProvider",
     [] {
       return Json{{"codeActionKinds", Json::array({"quickfix"})}};
     }},
}};

const DocumentMethod* DocumentMethodNamed(std::string_view method) {
  for (const DocumentMethod& entry : kDocumentMethods) {
    if (entry.method == method) return &entry;
  }
  return nullptr;
}

}  // namespace

const char* Version() { return VORNLS_VERSION; }

Server::Server(Send send, std::function<void(const std::string& line)> log,
               vorncheck::Options options)
    : send_(std::move(send)), log_(std::move(log)), options_(std::move(options)) {}

void Server::Respond(const Json& id, Json result) {
  send_(Dumped({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}

// Callers pass a null id when the failing message's own id could not be read.
void Server::Fail(const Json& id, ErrorCode code, const std::string& message) {
  send_(Dumped({{"jsonrpc", "2.0"},
                {"id", id},
                {"error", {{"code", static_cast<int>(code)}, {"message", message}}}}));
}

void Server::Handle(const Frame& frame) {
  // The problem is logged whatever the frame's kind, so a message that carries one is still
  // handled below. An end frame sends nothing.
  if (!frame.problem.empty()) log_("vornls: " + frame.problem);
  if (frame.kind == FrameKind::kBadHeader) {
    Fail(nullptr, ErrorCode::kParseError, "bad message header: " + frame.problem);
  } else if (frame.kind == FrameKind::kMessage) {
    HandleMessage(frame.body);
  }
}

void Server::HandleMessage(std::string_view body) {
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
  // next test catches.
  Json message = Json::parse(body.begin(), body.end(), nullptr, false);
  if (message.is_discarded()) {
    Fail(nullptr, ErrorCode::kParseError, "the message is no JSON text");
    return;
  }
  // This also refuses a batch, since an array is not an object.
  if (!message.is_object()) {
    Fail(nullptr, ErrorCode::kInvalidRequest, "a message is one JSON object");
    return;
  }
  const Json* id = Member(message, "id");
  const auto method = StringMember(message, "method");
  const Json* params = Member(message, "params");
  // Static, so that the handlers can hold a reference to it when a message leaves out its params.
  static const Json kNoParams = Json::object();
  // A null id counts as present and usable, so such a message is a request and gets an answer; a
  // fractional id such as 1.5 or an object does not qualify.
  const bool id_usable =
      id != nullptr && (id->is_string() || id->is_number_integer() || id->is_null());
  if (!method) {
    // A response to a request of the server's (it sends none) is passed over.
    if (Member(message, "result") != nullptr || Member(message, "error") != nullptr) return;
    Fail(id_usable ? *id : Json(nullptr), ErrorCode::kInvalidRequest, "the message has no method");
    return;
  }
  // An absent or mistyped jsonrpc member compares unequal to "2.0" and so fails too.
  if (StringMember(message, "jsonrpc") != "2.0" || (id != nullptr && !id_usable) ||
      (params != nullptr && !params->is_object() && !params->is_array())) {
    // Without an id the message is a notification, which must not be answered, so a malformed one
    // is dropped. An unusable id is replaced by null in the error.
    if (id != nullptr)
      Fail(id_usable ? *id : Json(nullptr), ErrorCode::kInvalidRequest,
           "not a JSON-RPC 2.0 request");
    return;
  }
  try {
    if (id != nullptr) {
      HandleRequest(*id, *method, params == nullptr ? kNoParams : *params);
    } else {
      HandleNotification(*method, params == nullptr ? kNoParams : *params);
    }
  } catch (const std::exception& failure) {
    // Only the memory running out throws here; the server answers and goes on.
    log_(std::string("vornls: ") + failure.what());
    // A failed notification is only logged, as there is no id to answer to.
    if (id != nullptr) Fail(*id, ErrorCode::kInternalError, failure.what());
  }
}

Json Server::Initialize(const Json& params) {
  const auto [encoding, name] = ChosenEncoding(params);
  // Set before any document can be opened, since notifications are dropped until initialized_ is
  // true; every position of the session is then counted the same way.
  encoding_ = encoding;
  initialized_ = true;
  Json capabilities = {{"positionEncoding", name},
                       {"textDocumentSync", {{"openClose", true}, {"change", 1}}}};
  // The capabilities come from the table that dispatches the requests, so the two cannot drift
  // apart.
  for (const DocumentMethod& entry : kDocumentMethods)
    capabilities[entry.capability] = entry.capability_value();
  return {{"capabilities", std::move(capabilities)},
          {"serverInfo", {{"name", "vornls"}, {"version", Version()}}}};
}

Document* Server::DocumentOf(const Json& params) {
  const Json* text_document = Member(params, "textDocument");
  const auto uri = text_document == nullptr ? std::nullopt : StringMember(*text_document, "uri");
  if (!uri) return nullptr;
  const auto found = documents_.find(*uri);
  // The pointer leads into the map and holds only until that document is erased.
  return found == documents_.end() ? nullptr : &found->second;
}

void Server::HandleRequest(const Json& id, const std::string& method, const Json& params) {
  if (method == "initialize") {
    // A second initialize is refused, so the encoding cannot change under documents already open.
    // This test precedes the shutdown test, so the answer is the same after shutdown.
    if (initialized_) return Fail(id, ErrorCode::kInvalidRequest, "initialize came before");
    return Respond(id, Initialize(params));
  }
  if (!initialized_)
    return Fail(id, ErrorCode::kServerNotInitialized, "the server is not initialized");
  if (shutdown_) return Fail(id, ErrorCode::kInvalidRequest, "the server is shut down");
  if (method == "shutdown") {
    // Exit reads this flag through ExitStatus: set, the status is 0, otherwise 1.
    shutdown_ = true;
    return Respond(id, nullptr);
  }
  const DocumentMethod* entry = DocumentMethodNamed(method);
  if (entry == nullptr) return Fail(id, ErrorCode::kMethodNotFound, "no method " + method);
  const Json* text_document = Member(params, "textDocument");
  // Checked before the document is looked up, to tell a malformed request, which is an error, from
  // one for a document that is not open, which gets an empty result.
  if (text_document == nullptr || !StringMember(*text_document, "uri")) {
    return Fail(id, ErrorCode::kInvalidParams, "textDocument.uri is missing");
  }
  std::optional<Position> position;
  std::optional<Range> range;
  // The assignment inside the condition is meant: it runs only when the method needs a position,
  // and fails the request when none can be read.
  if (entry->needs_position && !(position = ReadPosition(Member(params, "position")))) {
    return Fail(id, ErrorCode::kInvalidParams, "position is missing or not two counts");
  }
  if (entry->needs_range && !(range = ReadRange(Member(params, "range")))) {
    return Fail(id, ErrorCode::kInvalidParams, "range is missing or not two positions");
  }
  const Document* document = DocumentOf(params);
  if (document == nullptr)
    return Respond(id, entry->needs_position ? Json(nullptr) : Json::array());
  // Whatever the method does not need was never read and is passed as a default value; its handler
  // does not look at it.
  Respond(id, entry->handler({params, *document, position.value_or(Position{}),
                              range.value_or(Range{}), encoding_, options_}));
}

void Server::HandleNotification(const std::string& method, const Json& params) {
  // Tested ahead of the state check below, so exit works before initialize and after shutdown
  // alike.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize, and after shutdown, notifications are dropped.
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") return Open(params);
  if (method == "textDocument/didChange") return Change(params);
  if (method == "textDocument/didClose") return Close(params);
  // initialized, $/cancelRequest (every answer is given at once), didSave and the rest need
  // nothing.
}

void Server::Publish(const Document& document) {
  send_(Dumped({{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", DiagnosticsOf(document, options_, encoding_)}}));
}

void Server::Open(const Json& params) {
  const Json* item = Member(params, "textDocument");
  const auto uri = item == nullptr ? std::nullopt : StringMember(*item, "uri");
  const auto text = item == nullptr ? std::nullopt : StringMember(*item, "text");
  if (!uri || !text) return log_("vornls: didOpen without textDocument.uri and text");
  // Opening a URI that is already open reuses its entry and overwrites the text and version.
  Document& document = documents_[*uri];
  document.uri = *uri;
  document.text = Text(*text);
  const Json* version = Member(*item, "version");
  document.version =
      version != nullptr && version->is_number_integer() ? version->get<std::int64_t>() : 0;
  // The analysis has to be renewed before Publish, which reports on the document as it now stands.
  Refresh(document, options_);
  Publish(document);
}

void Server::Change(const Json& params) {
  Document* document = DocumentOf(params);
  const Json* changes = Member(params, "contentChanges");
  if (document == nullptr || changes == nullptr || !changes->is_array()) {
    return log_("vornls: didChange of a document that is not open, or without contentChanges");
  }
  // Changes apply in order, each to the text the one before it left, so a range refers to the
  // already edited text. Entries without a text are skipped.
  for (const Json& change : *changes) {
    const auto text = StringMember(change, "text");
    if (!text) continue;
    const auto range = ReadRange(Member(change, "range"));
    if (!range) {
      document->text = Text(*text);
      continue;
    }
    // The server asks for whole texts; a client that sends a range anyway is served too.
    const std::size_t from = document->text.OffsetOf(range->start, encoding_);
    const std::size_t to = document->text.OffsetOf(range->end, encoding_);
    document->text.Replace(from, to, *text);
  }
  const Json* item = Member(params, "textDocument");
  const Json* version = item == nullptr ? nullptr : Member(*item, "version");
  // Without an integer version the document keeps its former number.
  if (version != nullptr && version->is_number_integer())
    document->version = version->get<std::int64_t>();
  // One check after the whole batch, so intermediate texts are never analysed or published.
  Refresh(*document, options_);
  Publish(*document);
}

void Server::Close(const Json& params) {
  Document* document = DocumentOf(params);
  if (document == nullptr) return;
  // A copy, because erase destroys the document that owns the string, and the message below still
  // needs it.
  const std::string uri = document->uri;
  documents_.erase(uri);
  // The empty list makes the client clear the diagnostics it shows for the closed document.
  send_(Dumped({{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}}));
}

}  // namespace vornls
