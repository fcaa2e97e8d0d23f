// vornls in process: scripted sessions, each a table row of the client's messages and the exact
// messages the server sends back; the lifecycle and its exit statuses; the framing of the
// stream; and every seed of the fuzz corpus, and a huge document, as document text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framing/framing.h"
#include "lsp/protocol.h"
#include "lsp/run.h"
#include "lsp/server.h"
#include "support/run_program.h"

namespace {

using vornls::Json;

// A server and what it sent.
struct Session {
  // Bodies without framing headers, in the order sent. The vectors stand before server so that
  // they are built before its callbacks can run and are destroyed after it.
  std::vector<std::string> sent;
  std::vector<std::string> logged;
  // The callbacks hold this, so a Session has to stay where it was built: a copied or moved one
  // would still write into the vectors of the first.
  vornls::Server server{[this](const std::string& body) { sent.push_back(body); },
                        [this](const std::string& line) { logged.push_back(line); }};

  // The server answers inside the call, so a test can read the replies from sent as soon as this
  // returns.
  void Send(const std::string& body) { server.HandleMessage(body); }
  // Sends initialize with capabilities and, when text is given, opens it as file:///p.bas.
  void Begin(const std::string& capabilities, const std::string* text) {
    // capabilities is pasted in as it stands and must be one whole JSON value, "{}" at least. Id 0
    // keeps this request apart from those of the tables, which count from 1.
    Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":)" +
         capabilities + "}}");
    Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    if (text != nullptr) {
      // Built as a Json value instead of pasted, so that quotes, line ends and control characters
      // in the text are escaped. The text has to be valid UTF-8, or dump() throws.
      Send(Json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didOpen"},
                {"params",
                 {{"textDocument",
                   {{"uri", "file:///p.bas"},
                    {"languageId", "vornbasic"},
                    {"version", 1},
                    {"text", *text}}}}}}
               .dump());
    }
  }
};

// A request at a position of file:///p.bas.
std::string At(int id, const std::string& method, int line, int character,
               const std::string& more = "") {
  // Line and character count from 0. more lands inside params, right behind the position, so it
  // must bring its own leading comma, as in ,"context":{"includeDeclaration":true}.
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
         R"(","params":{"textDocument":{"uri":"file:///p.bas"},"position":{"line":)" +
         std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}" + more + "}}";
}

std::string CodeActions(int id, int first_line, int last_line) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///p.bas"},"range":{"start":{"line":)" +
         std::to_string(first_line) + R"(,"character":0},"end":{"line":)" +
         std::to_string(last_line) + R"(,"character":0}},"context":{"diagnostics":[]}}})";
}

// The publishDiagnostics of file:///p.bas at version with the diagnostics given as JSON.
std::string Published(const std::string& diagnostics, int version = 1) {
  // diagnostics is a whole JSON array with its brackets, "[]" when there are no findings. The
  // version is the one the client gave in didOpen or didChange; the message after didClose carries
  // none, so its row is written out by hand.
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///p.bas","version":)" +
         std::to_string(version) + R"(,"diagnostics":)" + diagnostics + "}}";
}

std::string Range(int line, int from, int to) {
  // A range within one line, counted from 0, with to just behind the last character. Range(0, 0,
  // 5) covers the word PRINT, and Range(1, 8, 8) is empty: a point where text is inserted.
  return R"({"start":{"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(from) +
         R"(},"end":{"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(to) +
         "}}";
}

std::string Result(int id, const std::string& result) {
  // result is raw JSON, so an answer that finds nothing is passed as "null" or "[]".
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + result + "}";
}

std::string Error(const std::string& id, int code, const std::string& message) {
  // id is raw JSON as well, because a reply repeats the request's id with its type: "1" for a
  // number, "\"two\"" for a string, "null" when the request had no usable id. message is pasted
  // unescaped and so must hold no quote or backslash.
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) +
         R"(,"message":")" + message + R"("}})";
}

std::string Hover(const std::string& text, const std::string& range) {
  // text goes into a JSON string unescaped, so callers write a line break as \\n in C++, which
  // arrives here as the two characters of the JSON escape. A real line end would make the expected
  // text invalid JSON.
  return R"({"contents":{"kind":"plaintext","value":")" + text + R"("},"range":)" + range + "}";
}

std::string Location(const std::string& range) {
  return R"({"uri":"file:///p.bas","range":)" + range + "}";
}

// These diagnostics are shared constants because the server sends each one twice where there is a
// fix: in publishDiagnostics, and again inside the code action that resolves it. Both must be the
// same object. Severity 1 is an error, 2 a warning.
const std::string kCase =
    R"({"range":)" + Range(0, 0, 5) +
    R"(,"severity":2,"code":"case","source":"vorncheck","message":"'PRINT' is no statement word, since statement words are in lower case: the line is passed over"})";
const std::string kMissingSemicolon =
    R"({"range":)" + Range(1, 8, 8) +
    R"(,"severity":2,"code":"leftover","source":"vorncheck","message":"no ';' ends the first operand, so the operator is read behind the line's end: it reads ';' left at column 9 by line 1","relatedInformation":[{"location":{"uri":"file:///p.bas","range":)" +
    Range(0, 8, 9) + R"(},"message":"';' left here"}]})";
// The doubled backslash is a JSON escape: the reader of the message sees the four characters \x09
// in place of the TAB itself.
const std::string kTab =
    R"({"range":)" + Range(0, 0, 1) +
    R"(,"severity":2,"code":"tab","source":"vorncheck","message":"a TAB is no blank: the first word is '\\x09print': the line is passed over"})";
// Names are compared with their case: "count" at 4 to 9 of the second line does not match "Count"
// at 7 to 12 of the first, which is offered as related information only.
const std::string kUndefinedCount =
    R"({"range":)" + Range(1, 4, 9) +
    R"(,"severity":1,"code":"undefined","source":"vorncheck","message":"use of undeclared variable 'count'; vornc stops at this line","relatedInformation":[{"location":{"uri":"file:///p.bas","range":)" +
    Range(0, 7, 12) + R"(},"message":"the variable 'Count' declared here differs in case"}]})";
const char* const kLoop =
    "defint n;\nlet n=05;\nloop:\nlet n=n-01;\nif n.>.0 goto loop;\ngosub loop;\nend\n";

// One scripted session. Its messages are sent as they stand after Session::Begin, so they may be
// broken JSON on purpose.
struct Row {
  const char* what;
  const char* capabilities;  // the client's, in initialize
  const char* text;          // the document opened, or nullptr for none
  std::vector<std::string> messages;
  std::vector<std::string> expected;  // every message the server sends after initialize
};

// Opening a document publishes its diagnostics at once, so the expected list of a row with a text
// starts with Published, before the answers to the row's own requests. Notifications and stray
// responses get no answer, so they have no entry: in the row of errors, the unknown notification
// and the message with id 9 leave no trace.
const std::vector<Row>& Rows() {
  // The two encoding rows open the same name, an e with an acute accent and an emoji, from
  // character 7. In UTF-16 they take 1 + 2 units, so the range ends at 10; in UTF-8 they take 2 +
  // 4 bytes, so it ends at 13. A count too large for any document, even 18446744073709551615, is
  // answered with null, while a negative one is a parameter error.
  static const std::vector<Row> rows{
      {"diagnostics on open: an upper-case word; its fix",
       "{}",
       "PRINT \"HI\";\nend\n",
       {CodeActions(1, 0, 0)},
       {Published("[" + kCase + "]"),
        Result(
            1,
            R"([{"title":"Write 'print' for 'PRINT'","kind":"quickfix","isPreferred":true,"diagnostics":[)" +
                kCase + R"(],"edit":{"changes":{"file:///p.bas":[{"range":)" + Range(0, 0, 5) +
                R"(,"newText":"print"}]}}}])")}},
      {"a leading TAB and its fix",
       "{}",
       "\tprint \"HI\";\nend\n",
       {CodeActions(1, 0, 1)},
       {Published("[" + kTab + "]"),
        Result(
            1,
            R"([{"title":"Write a blank for the TAB","kind":"quickfix","isPreferred":true,"diagnostics":[)" +
                kTab + R"(],"edit":{"changes":{"file:///p.bas":[{"range":)" + Range(0, 0, 1) +
                R"(,"newText":" "}]}}}])")}},
      {"a missing ';': the line that left what the scan read, and the fix",
       "{}",
       "defint n;\nlet n=01\nend\n",
       {CodeActions(1, 1, 1), CodeActions(2, 2, 2), At(3, "textDocument/hover", 1, 2)},
       {Published("[" + kMissingSemicolon + "]"),
        Result(1, R"([{"title":"Insert ';'","kind":"quickfix","isPreferred":true,"diagnostics":[)" +
                      kMissingSemicolon + R"(],"edit":{"changes":{"file:///p.bas":[{"range":)" +
                      Range(1, 8, 8) + R"(,"newText":";"}]}}}])"),
        Result(2, "[]"),
        Result(3, Hover("this line reads behind its end: no ';' ends the first operand, so the "
                        "operator is read behind the "
                        "line's end: it reads ';' left at column 9 by line 1",
                        Range(1, 0, 8)))}},
      {"an undeclared variable: the declaration differing in case, the hover",
       "{}",
       "defint Count;\nlet count=01;\nend\n",
       {At(1, "textDocument/hover", 1, 5), At(2, "textDocument/hover", 0, 7),
        At(3, "textDocument/definition", 1, 5)},
       {Published("[" + kUndefinedCount + "]"),
        Result(1, Hover("variable 'count'\\nno line declares it\\ndeclared at this point: no, "
                        "vornc finds no defint or defchar "
                        "of it above this line\\nline 1: the variable 'Count' declared here "
                        "differs in case",
                        Range(1, 4, 9))),
        Result(2, Hover("variable 'Count'\\ndefint at line 1: a word variable (integer)\\nlooked "
                        "up by no line",
                        Range(0, 7, 12))),
        Result(3, "null")}},
      {"a variable: its declaration, look-ups and an operand of if",
       "{}",
       kLoop,
       {At(1, "textDocument/hover", 3, 6), At(2, "textDocument/hover", 4, 3),
        At(3, "textDocument/definition", 3, 6),
        At(4, "textDocument/references", 4, 3, R"(,"context":{"includeDeclaration":true})"),
        At(5, "textDocument/references", 0, 8, R"(,"context":{"includeDeclaration":false})"),
        At(6, "textDocument/definition", 3, 9), At(7, "textDocument/hover", 0, 7)},
       {Published("[]"),
        Result(1, Hover("variable 'n'\\ndefint at line 1: a word variable (integer)\\ndeclared at "
                        "this point: yes",
                        Range(3, 6, 7))),
        Result(2, Hover("variable 'n'\\ndefint at line 1: a word variable (integer)\\nif and if.b "
                        "look nothing up: the "
                        "assembler finds its data line",
                        Range(4, 3, 4))),
        Result(3, "[" + Location(Range(0, 7, 8)) + "]"),
        Result(4, "[" + Location(Range(0, 7, 8)) + "," + Location(Range(1, 4, 5)) + "," +
                      Location(Range(3, 4, 5)) + "," + Location(Range(3, 6, 7)) + "," +
                      Location(Range(4, 3, 4)) + "]"),
        Result(5, "[" + Location(Range(1, 4, 5)) + "," + Location(Range(3, 4, 5)) + "," +
                      Location(Range(3, 6, 7)) + "," + Location(Range(4, 3, 4)) + "]"),
        Result(6, "null"),
        Result(7, Hover("variable 'n'\\ndefint at line 1: a word variable (integer)\\nlooked up at "
                        "lines 2 and 4, "
                        "compared by if at line 5",
                        Range(0, 7, 8)))}},
      {"a label: where it is defined, the jumps to it, symbols",
       "{}",
       kLoop,
       {At(1, "textDocument/hover", 4, 16), At(2, "textDocument/definition", 5, 6),
        At(3, "textDocument/hover", 2, 0),
        At(4, "textDocument/references", 2, 1, R"(,"context":{"includeDeclaration":false})"),
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///p.bas"}}})"},
       {Published("[]"),
        Result(1, Hover("label 'loop'\\ndefined at line 3\\njumped to 2 times, from lines 5 and 6",
                        Range(4, 14, 18))),
        Result(2, "[" + Location(Range(2, 0, 4)) + "]"),
        Result(3, Hover("label 'loop'\\ndefined at line 3\\njumped to 2 times, from lines 5 and 6",
                        Range(2, 0, 4))),
        Result(4, "[" + Location(Range(4, 14, 18)) + "," + Location(Range(5, 6, 10)) + "]"),
        Result(5, R"([{"name":"n","detail":"defint","kind":13,"range":)" + Range(0, 0, 9) +
                      R"(,"selectionRange":)" + Range(0, 7, 8) +
                      R"(},{"name":"loop","detail":"label","kind":12,"range":)" + Range(2, 0, 5) +
                      R"(,"selectionRange":)" + Range(2, 0, 4) + "}]")}},
      {"a label no line defines; a name with a blank, quoted",
       "{}",
       "defint x ;\ngoto nowhere;\n",
       {At(1, "textDocument/hover", 1, 6),
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///p.bas"}}})"},
       {Published(
            R"([{"range":)" + Range(0, 7, 9) +
            R"(,"severity":1,"code":"bad-name","source":"vorncheck","message":"the declared name 'x ' cannot be an assembler label: it takes in the blank before ';', which is part of the name"},{"range":)" +
            Range(1, 5, 12) +
            R"(,"severity":1,"code":"undefined-label","source":"vorncheck","message":"jump to the label 'nowhere', which no line defines"}])"),
        Result(1, Hover("label 'nowhere'\\nno line defines it\\njumped to 1 time, from line 2",
                        Range(1, 5, 12))),
        Result(2, R"([{"name":"'x '","detail":"defint","kind":13,"range":)" + Range(0, 0, 10) +
                      R"(,"selectionRange":)" + Range(0, 7, 9) + "}]")}},
      {"positions in UTF-16 code units by default",
       "{}",
       "defint \xC3\xA9\xF0\x9F\x98\x80;\nend\n",
       {},
       {Published(
           R"([{"range":)" + Range(0, 7, 10) +
           R"(,"severity":1,"code":"bad-name","source":"vorncheck","message":"the declared name '\u00e9\ud83d\ude00' cannot be an assembler label: a label is a letter, '_' or '.' followed by letters, digits, '_' and '.'"}])")}},
      {"positions in bytes when the client offers UTF-8",
       R"({"general":{"positionEncodings":["utf-16","utf-8"]}})",
       "defint \xC3\xA9\xF0\x9F\x98\x80;\nend\n",
       {},
       {Published(
           R"([{"range":)" + Range(0, 7, 13) +
           R"(,"severity":1,"code":"bad-name","source":"vorncheck","message":"the declared name '\u00e9\ud83d\ude00' cannot be an assembler label: a label is a letter, '_' or '.' followed by letters, digits, '_' and '.'"}])")}},
      {"changes: the whole text, a range, then close",
       "{}",
       "PRINT \"HI\";\nend\n",
       {R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///p.bas","version":2},"contentChanges":[{"text":"print \"HI\";\nend\n"}]}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///p.bas","version":3},"contentChanges":[{"range":)" +
            Range(0, 0, 5) + R"(,"text":"PRINT"}]}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///p.bas"}}})",
        At(1, "textDocument/hover", 0, 0)},
       {Published("[" + kCase + "]"), Published("[]", 2), Published("[" + kCase + "]", 3),
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///p.bas","diagnostics":[]}})",
        Result(1, "null")}},
      {"positions out of range, and a document not open",
       "{}",
       kLoop,
       {At(1, "textDocument/hover", 900, 0), At(2, "textDocument/hover", 3, 100000),
        At(3, "textDocument/definition", 2147483647, 2147483647),
        R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///q.bas"},"position":{"line":0,"character":0}}})",
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///p.bas"},"position":{"line":18446744073709551615,"character":0}}})"},
       {Published("[]"), Result(1, "null"), Result(2, "null"), Result(3, "null"), Result(4, "null"),
        Result(5, "null")}},
      {"errors: bad JSON, no object, unknown methods, bad parameters",
       "{}",
       nullptr,
       {"{\"jsonrpc\":", "[1,2]", "17",
        R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rename","params":{}})",
        R"({"jsonrpc":"2.0","method":"workspace/somethingNew","params":{}})",
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///p.bas"}}})",
        R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///p.bas"},"position":{"line":-1,"character":0}}})",
        R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":{"uri":7},"position":{"line":0,"character":0}}})",
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///p.bas"}}})",
        R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", R"({"id":6,"method":"shutdown"})",
        R"({"jsonrpc":"2.0","id":7,"method":"shutdown","params":"x"})",
        R"({"jsonrpc":"2.0","id":8})", R"({"jsonrpc":"2.0","id":9,"result":null})",
        R"({"jsonrpc":"2.0","id":10,"method":"initialize","params":{}})"},
       {Error("null", -32700, "the message is no JSON text"),
        Error("null", -32600, "a message is one JSON object"),
        Error("null", -32600, "a message is one JSON object"),
        Error("1", -32601, "no method textDocument/rename"),
        Error("2", -32602, "position is missing or not two counts"),
        Error("3", -32602, "position is missing or not two counts"),
        Error("4", -32602, "textDocument.uri is missing"),
        Error("5", -32602, "range is missing or not two positions"),
        Error("null", -32600, "not a JSON-RPC 2.0 request"),
        Error("6", -32600, "not a JSON-RPC 2.0 request"),
        Error("7", -32600, "not a JSON-RPC 2.0 request"),
        Error("8", -32600, "the message has no method"),
        Error("10", -32600, "initialize came before")}},
      {"after shutdown: requests fail, notifications are dropped",
       "{}",
       nullptr,
       {R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})",
        R"({"jsonrpc":"2.0","id":"two","method":"shutdown"})",
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///p.bas","text":"PRINT"}}})"},
       {Result(1, "null"), Error("\"two\"", -32600, "the server is shut down")}},
  };
  return rows;
}

TEST(VornlsSession, EachRowGetsExactlyItsResponses) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    Session session;
    // A std::string must not be made from a null pointer, so a row without a document gets an
    // empty text here and passes nullptr on below.
    const std::string text = row.text == nullptr ? "" : row.text;
    session.Begin(row.capabilities, row.text == nullptr ? nullptr : &text);
    for (const std::string& message : row.messages) session.Send(message);
    // Stops the test before sent is read when even initialize went unanswered.
    ASSERT_GE(session.sent.size(), 1u);
    std::vector<Json> got;
    // Starts at 1 to pass over the reply to initialize, which has a test of its own.
    for (std::size_t i = 1; i < session.sent.size(); ++i)
      got.push_back(Json::parse(session.sent[i]));
    std::vector<Json> want;
    for (const std::string& expected : row.expected) want.push_back(Json::parse(expected));
    // Comparing the two lists whole checks number, order and content of the messages together.
    // Dumped with an indent, they are texts of many lines, in which a failure report can point at
    // the lines that differ.
    EXPECT_EQ(Json(got).dump(1), Json(want).dump(1));
  }
}

TEST(VornlsSession, InitializeAnswersWithTheCapabilities) {
  Session session;
  session.Begin("{}", nullptr);
  // One message for two sent: initialized is a notification and gets no reply.
  ASSERT_EQ(session.sent.size(), 1u);
  // The client offers no encodings, so the answer is utf-16, the protocol's default. Change kind 1
  // asks for whole texts, though the table of sessions shows a change with a range being applied
  // too. The version also appears in the --version test, so the two change together.
  EXPECT_EQ(
      Json::parse(session.sent[0]),
      Json::parse(R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"positionEncoding":"utf-16",
              "textDocumentSync":{"openClose":true,"change":1},"hoverProvider":true,"definitionProvider":true,
              "referencesProvider":true,"documentSymbolProvider":true,
              "codeActionProvider":{"codeActionKinds":["quickfix"]}},
              "serverInfo":{"name":"vornls","version":"1.0.0"}}})"));
}

// A session without Session::Begin, so that a row can also send messages before initialize. An
// empty string in expected stands for a reply that must come but whose content is not compared,
// here that of initialize.
struct LifeRow {
  const char* what;
  std::vector<std::string> messages;
  std::vector<std::string> expected;
  bool exited;
  int status;
};

TEST(VornlsSession, LifecycleAndExitStatus) {
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  const std::string shutdown = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
  const std::string exit = R"({"jsonrpc":"2.0","method":"exit"})";
  // Status 0 needs a shutdown the server accepted, followed by exit. In the last row shutdown
  // comes before initialize and is refused with an error, so the server has not exited and its
  // status stays 1.
  const LifeRow rows[] = {
      {"shutdown, then exit: 0", {init, shutdown, exit}, {"", Result(2, "null")}, true, 0},
      {"exit without shutdown: 1", {init, exit}, {""}, true, 1},
      {"exit before initialize: 1", {exit}, {}, true, 1},
      {"requests before initialize fail, notifications are dropped",
       {R"({"jsonrpc":"2.0","id":"a","method":"textDocument/hover","params":{}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///p.bas","text":"PRINT"}}})",
        shutdown},
       {Error("\"a\"", -32002, "the server is not initialized"),
        Error("2", -32002, "the server is not initialized")},
       false,
       1},
  };
  for (const LifeRow& row : rows) {
    SCOPED_TRACE(row.what);
    Session session;
    for (const std::string& message : row.messages) session.Send(message);
    // Equal sizes are asserted first because the loop below uses one index for both lists.
    ASSERT_EQ(session.sent.size(), row.expected.size());
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      if (!row.expected[i].empty()) {
        EXPECT_EQ(Json::parse(session.sent[i]), Json::parse(row.expected[i]));
      }
    }
    EXPECT_EQ(session.server.Exited(), row.exited);
    EXPECT_EQ(session.server.ExitStatus(), row.status);
  }
}

// The bytes of a message with its header.
std::string Framed(const std::string& body) { return framing::Framed(body); }

// Runs RunVornls on input as its standard input; what it wrote and its status.
struct Served {
  // The bodies of the whole messages read back from the output, headers taken off.
  std::vector<std::string> messages;
  std::string rest;  // bytes behind the last whole message
  // -1 is none of the statuses the tests expect; RunVornls's result replaces it.
  int status = -1;
};

// Works through files instead of pipes: the whole input is there before the server starts and the
// output can grow to any size, so neither side waits for the other and no second thread is needed.
Served Serve(const std::string& input, const std::vector<std::string>& args = {}) {
  testing_support::TempDir dir;
  const auto in_path = dir.Write("in", input);
  const auto out_path = dir.Path() / "out";
  const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Served served;
  served.status = vornls::RunVornls(args, in, out);
  ::close(in);
  ::close(out);
  std::ifstream file(out_path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  framing::TextSource source(bytes);
  framing::FrameReader reader(source);
  // Reads up to the first frame that is no message, such as the end of the output. What --version
  // and --help print has no header, so it gives no message at all.
  for (framing::Frame frame = reader.Next(); frame.kind == framing::FrameKind::kMessage;
       frame = reader.Next()) {
    served.messages.push_back(frame.body);
  }
  // The output is kept as text only when it held no message, which is how the command line tests
  // see plain output. After a session with messages this is empty.
  served.rest = served.messages.empty() ? bytes : "";
  return served;
}

TEST(VornlsStream, FramingAndBrokenHeaders) {
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  const std::string shutdown = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
  const std::string exit = R"({"jsonrpc":"2.0","method":"exit"})";
  // A bad header is answered with a null id, since no request could be read, and the server goes
  // on to the next message.
  const std::string bad_header =
      Error("null", -32700, "bad message header: the header has no Content-Length field");
  // The input is the raw byte stream with its headers, so a row can break the framing itself.
  struct StreamRow {
    const char* what;
    std::string input;
    std::vector<std::string> expected;  // "" for the initialize response
    int status;
  };
  // The first row shows what a header may look like: field names in any case, no blank behind the
  // colon, lines ended by LF alone. Status 0 needs both shutdown and exit to be read, so the rows
  // whose stream ends early, or that exit without shutdown, give 1. In the cut message the header
  // promises 100 bytes and 10 follow: it gets no reply.
  const StreamRow rows[] = {
      {"a whole session with a Content-Type field and LF-only header lines",
       "Content-Length: " + std::to_string(init.size()) +
           "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + init +
           "content-length:" + std::to_string(shutdown.size()) + "\n\n" + shutdown + Framed(exit),
       {"", Result(2, "null")},
       0},
      {"a header without Content-Length, then junk before the next header",
       "Content-Type: x\r\n\r\n" + Framed(init) + "garbage" + Framed(shutdown) + Framed(exit),
       {bad_header, "", Result(2, "null")},
       0},
      {"a length that is no number",
       "Content-Length: twelve\r\n\r\n" + Framed(init) + Framed(exit),
       {Error("null", -32700, "bad message header: the Content-Length field holds no length"), ""},
       1},
      {"the input ends in a message: 1",
       Framed(init) + "Content-Length: 100\r\n\r\n{\"jsonrpc\"",
       {""},
       1},
      {"the input ends before exit: 1",
       Framed(init) + Framed(shutdown),
       {"", Result(2, "null")},
       1},
      {"a length beyond any message takes the rest of the stream, which ends the server",
       "Content-Length: 99999999999999999999999\r\n\r\n" + Framed(init),
       {},
       1},
      {"nothing after exit is read", Framed(init) + Framed(exit) + Framed(shutdown), {""}, 1},
  };
  for (const StreamRow& row : rows) {
    SCOPED_TRACE(row.what);
    const Served served = Serve(row.input);
    // A missing or an additional reply ends the test here, before the replies are compared one by
    // one.
    ASSERT_EQ(served.messages.size(), row.expected.size());
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      if (!row.expected[i].empty()) {
        EXPECT_EQ(Json::parse(served.messages[i]), Json::parse(row.expected[i]));
      }
    }
    EXPECT_EQ(served.status, row.status);
  }
}

// Status 2 means that the arguments were refused. Accepted arguments with an empty input give 1
// instead, because the input ends before exit; that is how the --stdio line shows that its options
// were taken.
TEST(VornlsStream, CommandLine) {
  // This text has no header and so is found in rest.
  EXPECT_EQ(Serve("", {"--version"}).rest, "vornls (vornc) 1.0.0\n");
  const Served help = Serve("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.rest.starts_with("Usage: vornls [--stdio] [-WNAME] [-Wno-NAME] [-Werror]\n"))
      << help.rest;
  EXPECT_EQ(Serve("", {"--bogus"}).status, 2);
  // What VS Code's client library passes.
  EXPECT_EQ(Serve("", {"--stdio", "--clientProcessId=42"}).status, 1);
  // vorncheck's -W options: an error cannot be turned off, a finding must exist.
  EXPECT_EQ(Serve("", {"-Wno-undefined"}).status, 2);
  EXPECT_EQ(Serve("", {"-Wbogus"}).status, 2);
}

TEST(VornlsStream, FindingsChosenOnTheCommandLine) {
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  // The document has one finding of each kind the options below choose between: n is declared and
  // not used, and the last statement is print, so control can run off the end.
  const std::string open =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///p.bas","version":1,"text":"defint n;\nprint \"HI\";\n"}}})";
  // SEVERITY is a mark that makes this invalid JSON until with() puts a number in its place.
  const std::string unused =
      R"({"range":)" + Range(0, 7, 8) +
      R"(,"severity":SEVERITY,"code":"unused","source":"vorncheck","message":"the variable 'n' is declared but never used"})";
  const std::string fall_off =
      R"({"range":)" + Range(1, 0, 5) +
      R"(,"severity":SEVERITY,"code":"fall-off-end","source":"vorncheck","message":"control can run off the end of the program into the library block: the last statement is not 'end', 'stop', 'goto' or 'return'"})";
  // Takes the text by value and replaces each mark, 8 characters long. The search starts from the
  // front again each time and comes to an end because the numbers put in do not contain the mark.
  const auto with = [](std::string text, const char* severity) {
    for (std::size_t at = text.find("SEVERITY"); at != std::string::npos;
         at = text.find("SEVERITY"))
      text.replace(at, 8, severity);
    return text;
  };
  struct OptionsRow {
    std::vector<std::string> args;
    std::string diagnostics;
  };
  // Without options fall-off-end is reported and unused is not. -Wunused adds it, ahead of the
  // other because its line comes first. -Wno-fall-off-end takes that one away, and -Werror turns
  // the severity from 2 into 1.
  const OptionsRow rows[] = {
      {{}, "[" + with(fall_off, "2") + "]"},
      {{"-Wunused"}, "[" + with(unused, "2") + "," + with(fall_off, "2") + "]"},
      {{"-Wunused", "-Wno-fall-off-end", "-Werror"}, "[" + with(unused, "1") + "]"},
  };
  for (const OptionsRow& row : rows) {
    // The rows have 0, 1 and 3 arguments, so the count is enough to tell them apart in a failure.
    SCOPED_TRACE(row.args.size());
    const Served served = Serve(Framed(init) + Framed(open), row.args);
    // The reply to initialize and the diagnostics of the opened document; the stream ends there
    // without shutdown.
    ASSERT_EQ(served.messages.size(), 2u);
    EXPECT_EQ(Json::parse(served.messages[1]), Json::parse(Published(row.diagnostics)));
  }
}

// A text of bytes as a JSON string can carry it: each byte from 128 up as the code point of its
// value, so that every byte reaches the server as a character.
std::string AsUtf8(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // char may be signed, and a negative value would fail the comparison and the shift below.
    const auto b = static_cast<unsigned char>(c);
    if (b < 128) {
      text += c;
    } else {
      // Two bytes hold the value: its top two bits go into the first, its low six into the second.
      // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// Opens text and asks every request at the start, the middle and behind the end of each of its
// first lines; each request gets a result.
void AskEverything(const std::string& text) {
  // Expects an answer to each request whatever the text is: a position behind a line's end or the
  // document's end has to give a result, if only null, and not an error.
  Session session;
  session.Begin("{}", &text);
  std::size_t requests = 0;
  // The end lies far behind a corpus document's last line, so the request covers the findings of
  // the whole text.
  const std::string whole =
      R"({"textDocument":{"uri":"file:///p.bas"},"range":{"start":{"line":0,"character":0},"end":{"line":99999,"character":0}},"context":{"diagnostics":[]}})";
  session.Send(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":)" + whole +
               "}");
  session.Send(
      R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///p.bas"}}})");
  requests += 2;
  // Ids 1 and 2 are taken by the two requests above.
  int id = 3;
  // 40 lines, 5 characters and 3 methods make 600 requests, 602 with the two before. The same
  // parameters go to all three methods, though only references has a use for context.
  for (int line = 0; line < 40; ++line) {
    for (const int character : {0, 3, 7, 12, 300}) {
      for (const char* method :
           {"textDocument/hover", "textDocument/definition", "textDocument/references"}) {
        session.Send(
            At(id++, method, line, character, R"(,"context":{"includeDeclaration":true})"));
        ++requests;
      }
    }
  }
  std::size_t results = 0;
  for (const std::string& sent : session.sent) {
    // Parses without exceptions: text that is no JSON gives a discarded value, which the next line
    // reports together with the text.
    const Json message = Json::parse(sent, nullptr, false);
    ASSERT_FALSE(message.is_discarded()) << sent;
    // A null result counts as well, since it is the member's presence that is tested. Published
    // diagnostics have neither member and are passed over.
    if (message.contains("result")) ++results;
    ASSERT_FALSE(message.contains("error")) << sent;
  }
  EXPECT_EQ(results, requests + 1);  // and initialize's
}

TEST(VornlsRobustness, EverySeedOfTheFuzzCorpusAsADocument) {
  // Counted so that an empty corpus folder fails the test instead of passing with nothing tried.
  std::size_t seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(FUZZ_SOURCE_DIR) + "/corpus")) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Names the seed in a failure, as the document's text alone would not tell which file it came
    // from.
    SCOPED_TRACE(entry.path().filename().string());
    AskEverything(AsUtf8(bytes));
    ++seeds;
  }
  EXPECT_GT(seeds, 0u);
}

TEST(VornlsRobustness, TheLanguageServerFuzzerSeedsAndDeepJson) {
  std::vector<std::string> streams;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(FUZZ_SOURCE_DIR) + "/lsp_corpus")) {
    std::ifstream file(entry.path(), std::ios::binary);
    streams.emplace_back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(streams.empty());
  // JSON nested a million deep, unclosed and closed, as a message and inside the parameters.
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  // A parser or a destructor that called itself once per level would run out of stack at this
  // depth.
  const std::string deep(1000000, '[');
  // Three messages behind initialize: brackets left open, the same closed, and a hover request
  // whose params carry them in a member the server has no use for. The stream has no exit, so the
  // server stops at its end with status 1.
  streams.push_back(
      Framed(init) + Framed(deep) + Framed(deep + std::string(1000000, ']')) +
      Framed(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"x":)" + deep +
             std::string(1000000, ']') + "}}"));
  for (const std::string& stream : streams) {
    const Served served = Serve(stream);
    EXPECT_TRUE(served.status == 0 || served.status == 1);
    // Each stream has to draw at least one reply, so a seed that the server met with silence would
    // fail here.
    EXPECT_FALSE(served.messages.empty());
    for (const std::string& message : served.messages)
      EXPECT_TRUE(Json::parse(message, nullptr, false).is_object()) << message;
  }
  // The deep stream was added last, so back() is the one. Its last reply is about the missing
  // textDocument and carries id 2, which shows that the request was parsed through all its levels
  // and then judged like any other.
  EXPECT_EQ(Json::parse(Serve(streams.back()).messages.back()),
            Json::parse(Error("2", -32602, "textDocument.uri is missing")));
}

TEST(VornlsRobustness, AHugeDocumentHasItsDiagnosticsCut) {
  // 200,000 lines, each with a finding, and an end that writes an instruction.
  std::string text;
  // One finding per line, the upper-case word, so the total is known exactly: 200,000.
  for (int i = 0; i < 200000; ++i) text += "PRINT \"HI\";\n";
  text += "end\n";
  Session session;
  session.Begin("{}", &text);
  // All findings come in a single publishDiagnostics, behind the reply to initialize.
  ASSERT_EQ(session.sent.size(), 2u);
  const Json published = Json::parse(session.sent[1]);
  const Json& diagnostics = published["params"]["diagnostics"];
  // The list is cut at kMostDiagnostics and one entry is added that says how many were left out.
  // The 199000 in its text is 200000 - 1000, so a change of the constant changes the text and the
  // range expected below.
  ASSERT_EQ(diagnostics.size(), vornls::kMostDiagnostics + 1);
  EXPECT_EQ(diagnostics.back()["message"],
            "199000 more findings from here on are not shown; vorncheck lists them all");
  EXPECT_EQ(diagnostics.back()["range"], Json::parse(Range(1000, 0, 11)));
  // A position on the last PRINT line, far behind the cut, which shortens the list sent and not
  // the document kept.
  session.Send(At(1, "textDocument/hover", 199999, 2));
  EXPECT_EQ(Json::parse(session.sent.back())["result"], nullptr);
}

}  // namespace
