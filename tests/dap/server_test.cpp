// vornsim --dap in process: scripted sessions, each a table of the client's requests and the
// exact messages the adapter sends back (the sequence numbers apart, which one test checks on
// their own); the lifecycle and its mistakes; and the stream through RunDap, where a pause
// comes while the program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "dap/run.h"
#include "dap/server.h"
#include "framing/framing.h"
#include "vornsim/basic_program.h"

namespace {

using dap::Json;

// TEST_SOURCE_DIR has to be a macro holding a string literal, because it is joined to the rest of
// the path by literal concatenation at compile time. The scripts below spell out addresses, line
// numbers and ids that belong to the present text of sum.bas, so an edit to that program moves
// them.
const std::string kSum = TEST_SOURCE_DIR "/dap/sum.bas";
const std::string kSpin = TEST_SOURCE_DIR "/dap/spin.bas";

// An adapter in process and what it sent for the last request.
struct Session {
  // Filled by the server's callback and emptied by Send, so between two calls it holds just the
  // answers to the last message. It is declared before server, so it exists before the callback
  // can run and is destroyed after the server.
  std::vector<Json> sent;
  // The callback captures this, so a Session has to stay where it was built: a copy or a move
  // would leave the server appending to the old object's list.
  dap::Server server{[this](const std::string& body) { sent.push_back(Json::parse(body)); },
                     vornsim::CompileBasicProgram};
  // The number of the last request built by Request, which raises it first, so a fresh session
  // starts at 1. Send leaves it alone: a raw body carries whatever seq its text says.
  int seq = 0;

  // Sends a message's bytes and runs what it started to its stop (at most slices slices); the
  // messages sent, each without its seq.
  std::vector<Json> Send(const std::string& body, int slices = 10000) {
    // Dropping the earlier answers first is what makes the result belong to this message alone.
    // The list is returned as a copy, so a caller may keep it across later calls.
    sent.clear();
    server.HandleMessage(body);
    // HandleMessage only starts a run; the program advances in RunSlice. The loop ends when the
    // program stops or finishes, and the bound keeps an endless program from hanging the test.
    // With slices at 1 the call can return while the program still runs, which is how the tests
    // get a session in the running state.
    for (int i = 0; i < slices && server.Running(); ++i) server.RunSlice();
    // The seq depends on how many messages went out before, so leaving it in would tie each
    // expected text to the whole history of the session.
    for (Json& message : sent) message.erase("seq");
    return sent;
  }
  std::vector<Json> Request(const std::string& command, const std::string& arguments = "{}",
                            int slices = 10000) {
    // The arguments are pasted in as raw JSON text, so they must be a complete value, and the
    // command is not escaped. Text that may need escaping, such as a path, has to go through
    // Quoted before it gets here.
    return Send(R"({"seq":)" + std::to_string(++seq) + R"(,"type":"request","command":")" +
                    command + R"(","arguments":)" + arguments + "}",
                slices);
  }
};

// Gives the text as a JSON string literal, with its quotes and escapes. A message such as no
// variable "cuont" or an output ending in a newline would otherwise break the JSON it is pasted
// into.
std::string Quoted(const std::string& text) { return Json(text).dump(); }

// The messages the adapter sends, as JSON texts without their seq.
std::string Ok(int request, const std::string& command, const std::string& body = "{}") {
  // The body is pasted as raw JSON and defaults to an empty object, since the adapter sends a body
  // even when it has nothing to report. The request number is the seq of the request answered, not
  // of the response.
  return R"({"type":"response","request_seq":)" + std::to_string(request) +
         R"(,"success":true,"command":")" + command + R"(","body":)" + body + "}";
}
std::string Err(int request, const std::string& command, const std::string& message) {
  // The same text is expected twice, as the short message and as the format of the error object,
  // so both places are checked by one argument. Request 0 with an empty command stands for a
  // message from which no seq or command could be taken.
  return R"({"type":"response","request_seq":)" + std::to_string(request) +
         R"(,"success":false,"command":")" + command + R"(","message":)" + Quoted(message) +
         R"(,"body":{"error":{"id":1,"format":)" + Quoted(message) + R"(,"showUser":true}}})";
}
std::string Ev(const std::string& name, const std::string& body = "{}") {
  // An event answers no request, so it has no request_seq. That is why events can be told from
  // responses by their type alone.
  return R"({"type":"event","event":")" + name + R"(","body":)" + body + "}";
}
std::string Stopped(const std::string& reason, const std::string& more = "") {
  // The extra text is pasted inside the body object after its last member, so it must be empty or
  // begin with a comma, as in ,"hitBreakpointIds":[1].
  return Ev("stopped",
            R"({"reason":")" + reason + R"(","threadId":1,"allThreadsStopped":true)" + more + "}");
}

// A step of a scripted session: a request (command and arguments) and the exact messages sent
// back.
struct Step {
  std::string command;
  // Raw JSON text of the arguments object, passed on to Request as it stands.
  std::string arguments;
  // In the order of sending: the response comes first, then the events the request led to, up to
  // the stop or the end of the program.
  std::vector<std::string> expected;
};

// The steps share one session, so each starts from the state the one before left, and the request
// numbers written in the tables are the positions of the rows, counted from 1 in a fresh session.
// A row put in the middle shifts the number of every row after it.
void RunScript(Session& session, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command + " " + step.arguments);
    const std::vector<Json> sent = session.Request(step.command, step.arguments);
    // A wrong number of messages ends the script here, which also keeps the index into expected in
    // range below. The ASSERT leaves RunScript only, not the test that called it, so code after
    // the call still runs. A wrong message is an EXPECT, so the remaining ones are still compared.
    ASSERT_EQ(sent.size(), step.expected.size()) << Json(sent).dump();
    for (std::size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(sent[i], Json::parse(step.expected[i])) << i;
  }
}

// The whole answer to initialize, compared exactly: a capability added to or taken from the
// adapter has to change here too, or nearly every script fails at its first row.
const std::string kCapabilities =
    R"({"supportsConditionalBreakpoints":true,"supportsHitConditionalBreakpoints":true,)"
    R"("supportsDelayedStackTraceLoading":false,"supportsConfigurationDoneRequest":true,)"
    R"("supportsTerminateRequest":true,"supportsFunctionBreakpoints":true,"supportsDataBreakpoints":true,)"
    R"("supportsInstructionBreakpoints":true,)"
    R"("supportsSetVariable":true,"supportsEvaluateForHovers":true,"supportsDisassembleRequest":true,)"
    R"("supportsReadMemoryRequest":true,"supportsSteppingGranularity":true,"supportsStepBack":true})";

std::string Launch(const std::string& program, const std::string& more = "") {
  // The extra members follow the program's path, so they must begin with a comma or be empty.
  return R"({"program":)" + Quoted(program) + more + "}";
}

// One session is led through its states by good and bad requests. A refused request must leave the
// state as it was: after the three failed launches, 7 to 9, launch 12 still succeeds, and 13 is
// then refused because of it. Request 11 shows that threads needs initialize but no program. No
// configurationDone succeeds here, so stackTrace is refused for one reason at 5 and for another at
// 14.
TEST(DapLifecycle, MistakesAndOrderGetErrorResponses) {
  Session session;
  RunScript(
      session,
      {
          {"threads", "{}", {Err(1, "threads", "initialize comes first")}},
          {"launch", Launch(kSum), {Err(2, "launch", "initialize comes first")}},
          {"initialize", R"({"adapterID":"vornsim"})", {Ok(3, "initialize", kCapabilities)}},
          {"initialize", "{}", {Err(4, "initialize", "initialize came before")}},
          {"stackTrace", R"({"threadId":1})", {Err(5, "stackTrace", "no program is launched")}},
          {"configurationDone", "{}", {Err(6, "configurationDone", "no program is launched")}},
          {"launch", "{}", {Err(7, "launch", "launch needs the program's path in \"program\"")}},
          {"launch",
           Launch(TEST_SOURCE_DIR "/dap/none.bas"),
           {Err(8, "launch",
                "vornsim: cannot read " TEST_SOURCE_DIR
                "/dap/none.bas: No such file or directory")}},
          {"launch",
           Launch(kSum, R"(,"input":")" TEST_SOURCE_DIR R"(/dap/none.txt")"),
           {Err(9, "launch", "cannot read the input file " TEST_SOURCE_DIR "/dap/none.txt")}},
          {"goto", "{}", {Err(10, "goto", "no request goto")}},
          {"threads", "{}", {Ok(11, "threads", R"({"threads":[{"id":1,"name":"main"}]})")}},
          {"launch", Launch(kSum), {Ok(12, "launch"), Ev("initialized")}},
          {"launch", Launch(kSum), {Err(13, "launch", "a program is launched already")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Err(14, "stackTrace", "configurationDone comes first")}},
          {"setBreakpoints",
           R"({"breakpoints":[]})",
           {Err(15, "setBreakpoints", "setBreakpoints needs source.path")}},
          {"disconnect", "{}", {Ok(16, "disconnect")}},
      });
  // The response to disconnect is not enough: the server must also report the end of the session,
  // even though its program was launched and never run.
  EXPECT_TRUE(session.server.Disconnected());
}

// The session is never initialized, yet the answers name the fault of the message and not the
// missing initialize. So the form of a message, its arguments being an object included, is checked
// before the order of requests.
TEST(DapLifecycle, MalformedMessages) {
  Session session;
  const std::string no_request =
      "not a request: a message needs type \"request\", a seq and a command";
  struct Row {
    std::string body;
    // The whole answer as JSON text.
    std::string expected;  // "" for no answer
  };
  // An answer carries what could be saved from the message: seq 1 or 2 with no command gives that
  // number and an empty name, while a missing seq or -4 gives request_seq 0 beside the command.
  // The last row is a client's response, which is not a request and must not be answered, not even
  // with an error.
  const std::vector<Row> rows = {
      {"{", Err(0, "", "the message is no JSON text")},
      {"[1,2]", Err(0, "", "a message is one JSON object")},
      {R"({"seq":1,"type":"event","event":"x"})", Err(1, "", no_request)},
      {R"({"seq":2,"type":"request"})", Err(2, "", no_request)},
      {R"({"type":"request","command":"threads"})", Err(0, "threads", no_request)},
      {R"({"seq":-4,"type":"request","command":"threads"})", Err(0, "threads", no_request)},
      {R"({"seq":5,"type":"request","command":"threads","arguments":[]})",
       Err(5, "threads", "the arguments are no object")},
      {R"({"seq":6,"type":"response","request_seq":1,"success":true,"command":"runInTerminal"})",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    const std::vector<Json> sent = session.Send(row.body);
    if (row.expected.empty()) {
      EXPECT_TRUE(sent.empty());
    } else {
      // Must come before sent[0] is read: an empty list would make that access undefined.
      ASSERT_EQ(sent.size(), 1U);
      EXPECT_EQ(sent[0], Json::parse(row.expected));
    }
  }
}

// Session strips the seq, so this test uses a server of its own whose callback keeps nothing else.
// Four messages are due: the response to initialize, the response to launch, the initialized
// event, and the error for the broken text. Responses, events and errors thus share one count,
// which starts at 1 and has no gaps.
TEST(DapLifecycle, EveryMessageHasTheNextSeq) {
  std::vector<std::int64_t> seqs;
  dap::Server counted(
      [&](const std::string& body) {
        seqs.push_back(Json::parse(body)["seq"].get<std::int64_t>());
      },
      vornsim::CompileBasicProgram);
  counted.HandleMessage(R"({"seq":1,"type":"request","command":"initialize","arguments":{}})");
  // The path is pasted between quotes without escaping, so this line needs a source folder whose
  // name holds no quote or backslash.
  counted.HandleMessage(R"({"seq":2,"type":"request","command":"launch","arguments":{"program":")" +
                        kSum + R"("}})");
  counted.HandleMessage("{");
  ASSERT_EQ(seqs.size(), 4U);
  for (std::size_t i = 0; i < seqs.size(); ++i)
    EXPECT_EQ(seqs[i], static_cast<std::int64_t>(i) + 1);
}

}  // namespace

namespace {

// sum.bas adds 1, 2 and 3 in a subroutine: line 6 counts, line 7 calls add (line 12), line 9
// prints the total. Its variables: count at $012C, total at $0130; line 6 starts at $013E,
// line 12 at $016D, the gosub of line 7 is the jsr at $014E.
std::string Source() { return R"({"name":"sum.bas","path":)" + Quoted(kSum) + "}"; }
// A stack frame as the adapter sends it; of sum.bas at column 1 unless told otherwise.
std::string Frame(int id, const std::string& name, int line, const std::string& pc,
                  const std::string& source = Source(), int column = 1) {
  // The name and the line are separate arguments because they can differ: the name is built from
  // the program's own line number, while the line follows the client's way of counting. The source
  // is pasted as a raw JSON object.
  return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","line":)" +
         std::to_string(line) + R"(,"column":)" + std::to_string(column) + R"(,"source":)" +
         source + R"(,"instructionPointerReference":")" + pc + R"("})";
}
std::string Value(int request, const std::string& result, const std::string& more = "") {
  // A variable's answer also has a type and a memoryReference, passed in the extra text with a
  // leading comma; a register such as $pc has neither. The 0 for variablesReference means that the
  // value has no children to ask for.
  return Ok(request, "evaluate",
            R"({"result":")" + result + R"(","variablesReference":0)" + more + "}");
}

TEST(DapSession, BreakpointsVariablesStepsBackwardsAndTheEnd) {
  Session session;
  const std::string at6 = R"(,"hitBreakpointIds":[1])";
  const std::string at12 = R"(,"hitBreakpointIds":[4])";
  // The values follow from the loop. After stepOut $pc is 337, or $0151: the jsr at $014E plus its
  // three bytes. At the conditional stop count is 2 and total 1; the step makes total 3, and
  // stepBack gives 1 again. Setting total to 010 makes it decimal 10, not octal 8, so the run ends
  // by printing 10 + 2 + 3 = 15. After that end even continue is refused.
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch", Launch(kSum, R"(,"stopOnEntry":true)"), {Ok(2, "launch"), Ev("initialized")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(kSum) +
               R"(},"breakpoints":[{"line":5},{"line":12,"condition":"count.=.02"},{"line":20},{"line":6,"condition":"count >"}]})",
           {Ok(3, "setBreakpoints",
               R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0x013E","line":6,"source":)" +
                   Source() +
                   R"(,"message":"line 5 has no code; breakpoint set at line 6"},)"
                   R"({"id":2,"verified":true,"instructionReference":"0x016D","line":12,"source":)" +
                   Source() +
                   "},"
                   R"({"verified":false,"message":"no line from 20 on has code"},)"
                   R"({"verified":false,"message":"condition: an expression is missing"}]})")}},
          {"configurationDone", "{}", {Ok(4, "configurationDone"), Stopped("entry")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(5, "continue", R"({"allThreadsContinued":true})"), Stopped("breakpoint", at6)}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(6, "stackTrace",
               R"({"stackFrames":[)" + Frame(1, "line 6", 6, "0x013E") + R"(],"totalFrames":1})")}},
          {"scopes",
           R"({"frameId":1})",
           {Ok(7, "scopes",
               R"({"scopes":[{"name":"Variables","presentationHint":"locals","variablesReference":1,"namedVariables":2,"expensive":false},)"
               R"({"name":"Registers","presentationHint":"registers","variablesReference":2,"namedVariables":6,"expensive":false}]})")}},
          {"variables",
           R"({"variablesReference":1})",
           {Ok(8, "variables",
               R"({"variables":[{"name":"count","value":"0","type":"integer","evaluateName":"count","memoryReference":"0x012C","variablesReference":0},)"
               R"({"name":"total","value":"0","type":"integer","evaluateName":"total","memoryReference":"0x0130","variablesReference":0}]})")}},
          // ldx #0 and stx total left Z set and N, V clear; the prologue touched neither A nor B.
          {"variables",
           R"({"variablesReference":2})",
           {Ok(9, "variables",
               R"({"variables":[{"name":"A","value":"$00","evaluateName":"$a","variablesReference":0},)"
               R"({"name":"B","value":"$00","evaluateName":"$b","variablesReference":0},)"
               R"({"name":"X","value":"$0000","evaluateName":"$x","variablesReference":0},)"
               R"({"name":"SP","value":"$FFFF","evaluateName":"$sp","variablesReference":0},)"
               R"({"name":"PC","value":"$013E","evaluateName":"$pc","variablesReference":0},)"
               R"({"name":"CC","value":"$D4","evaluateName":"$cc","variablesReference":3}]})")}},
          {"variables",
           R"({"variablesReference":3})",
           {Ok(10, "variables",
               R"({"variables":[{"name":"H","value":"0","variablesReference":0},{"name":"I","value":"1","variablesReference":0},)"
               R"({"name":"N","value":"0","variablesReference":0},{"name":"Z","value":"1","variablesReference":0},)"
               R"({"name":"V","value":"0","variablesReference":0},{"name":"C","value":"0","variablesReference":0}]})")}},
          {"next", R"({"threadId":1})", {Ok(11, "next"), Stopped("step")}},
          {"stepIn", R"({"threadId":1})", {Ok(12, "stepIn"), Stopped("step")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(13, "stackTrace",
               R"({"stackFrames":[)" + Frame(1, "line 12", 12, "0x016D") + "," +
                   Frame(2, "gosub at line 7", 7, "0x014E") + R"(],"totalFrames":2})")}},
          {"stepOut", R"({"threadId":1})", {Ok(14, "stepOut"), Stopped("step")}},
          {"evaluate", R"({"expression":"$pc"})", {Value(15, "337")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(16, "continue", R"({"allThreadsContinued":true})"), Stopped("breakpoint", at6)}},
          // Line 6 no more; line 12 when count is 2 (number 3 went to the refused condition).
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(kSum) +
               R"(},"breakpoints":[{"line":12,"condition":"count.=.02"}]})",
           {Ok(17, "setBreakpoints",
               R"({"breakpoints":[{"id":4,"verified":true,"instructionReference":"0x016D","line":12,"source":)" +
                   Source() + "}]}")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(18, "continue", R"({"allThreadsContinued":true})"), Stopped("breakpoint", at12)}},
          {"evaluate",
           R"({"expression":"total","context":"hover"})",
           {Value(19, "1", R"(,"type":"integer","memoryReference":"0x0130")")}},
          {"evaluate",
           R"({"expression":"print/x count"})",
           {Value(20, "$0002", R"(,"type":"integer","memoryReference":"0x012C")")}},
          {"evaluate",
           R"({"expression":"cuont"})",
           {Err(21, "evaluate", "no variable \"cuont\" (did you mean \"count\"?)")}},
          {"next", R"({"threadId":1})", {Ok(22, "next"), Stopped("step")}},
          {"evaluate",
           R"({"expression":"total"})",
           {Value(23, "3", R"(,"type":"integer","memoryReference":"0x0130")")}},
          // Back to the start of line 12, where the breakpoint is.
          {"stepBack", R"({"threadId":1})", {Ok(24, "stepBack"), Stopped("breakpoint", at12)}},
          {"evaluate",
           R"({"expression":"total"})",
           {Value(25, "1", R"(,"type":"integer","memoryReference":"0x0130")")}},
          {"setVariable",
           R"({"variablesReference":1,"name":"total","value":"010"})",
           {Ok(26, "setVariable", R"({"value":"10"})")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(27, "continue", R"({"allThreadsContinued":true})"),
            Ev("output", R"({"category":"stdout","output":"15\n"})"),
            Ev("exited", R"({"exitCode":0})"), Ev("terminated")}},
          {"continue", R"({"threadId":1})", {Err(28, "continue", "the program has ended")}},
          {"disconnect", "{}", {Ok(29, "disconnect")}},
      });
}

}  // namespace

namespace {

// The ids show what uses up a number: the unknown label takes none, but the refused hit count
// takes 2, so the watch on total is 3. A watch without an accessType stops on a write, and the
// stop comes after the writing instruction, hence the description total 1 -> 3.
TEST(DapSession, LabelsWatchesMemoryAndGoingBack) {
  Session session;
  // Reading three bytes from $FFFE plus 1 reaches the end of memory: one byte at $FFFF comes back
  // and two are counted as unreadable, with no wrap to $0000. $cc is 209, or $D1: the two bits
  // that are always set ($C0), I ($10) and the C just written ($01). A flag takes 0 or 1, so the 2
  // is refused. terminate sends no exited event, as the program did not end by itself.
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch", Launch(kSum), {Ok(2, "launch"), Ev("initialized")}},
          // The second call of add, when count is 2.
          {"setFunctionBreakpoints",
           R"({"breakpoints":[{"name":"add","hitCondition":"2"},{"name":"nowhere"},{"name":"add","hitCondition":"0"}]})",
           {Ok(3, "setFunctionBreakpoints",
               R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0x016D","line":12,"source":)" +
                   Source() +
                   "},"
                   R"({"verified":false,"message":"no label nowhere"},)"
                   R"({"verified":false,"message":"a hit count is the number of the first hit that stops: 3, >= 3 or > 2"}]})")}},
          {"configurationDone",
           "{}",
           {Ok(4, "configurationDone"), Stopped("breakpoint", R"(,"hitBreakpointIds":[1])")}},
          {"evaluate",
           R"({"expression":"count"})",
           {Value(5, "2", R"(,"type":"integer","memoryReference":"0x012C")")}},
          {"dataBreakpointInfo",
           R"({"name":"total","variablesReference":1})",
           {Ok(6, "dataBreakpointInfo",
               R"({"dataId":"total","description":"total","accessTypes":["write","read"],"canPersist":false})")}},
          {"dataBreakpointInfo",
           R"({"name":"A","variablesReference":2})",
           {Ok(7, "dataBreakpointInfo",
               R"({"dataId":null,"description":"only a program variable can be watched"})")}},
          {"setDataBreakpoints",
           R"({"breakpoints":[{"dataId":"total"},{"dataId":"nothing"}]})",
           {Ok(8, "setDataBreakpoints",
               R"({"breakpoints":[{"id":3,"verified":true},{"verified":false,"message":"no variable nothing"}]})")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(9, "continue", R"({"allThreadsContinued":true})"),
            Stopped("data breakpoint", R"(,"hitBreakpointIds":[3],"description":"total 1 -> 3")")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(10, "stackTrace",
               R"({"stackFrames":[)" + Frame(1, "line 13", 13, "0x017D") + "," +
                   Frame(2, "gosub at line 7", 7, "0x014E") + R"(],"totalFrames":2})")}},
          // count 2, the bra over total, total 3; the low byte of add's return address, $0151.
          {"readMemory",
           R"({"memoryReference":"0x012C","count":6})",
           {Ok(11, "readMemory", R"({"address":"0x012C","data":"AAIgAgAD"})")}},
          {"readMemory",
           R"({"memoryReference":"0xFFFE","offset":1,"count":3})",
           {Ok(12, "readMemory", R"({"address":"0xFFFF","data":"UQ==","unreadableBytes":2})")}},
          {"disassemble",
           R"({"memoryReference":"0x016D","instructionCount":2})",
           {Ok(13, "disassemble",
               R"({"instructions":[{"address":"0x016D","instructionBytes":"FE 01 30","instruction":"ldx  $0130","symbol":"Ladd","location":)" +
                   Source() +
                   R"(,"line":12},{"address":"0x0170","instructionBytes":"DF 80","instruction":"stx  $80"}]})")}},
          {"setVariable",
           R"({"variablesReference":2,"name":"A","value":"$41"})",
           {Ok(14, "setVariable", R"({"value":"$41"})")}},
          {"setVariable",
           R"({"variablesReference":3,"name":"C","value":"1"})",
           {Ok(15, "setVariable", R"({"value":"1"})")}},
          // total 3 left N, Z and V clear: $C0, I and now C.
          {"evaluate", R"({"expression":"$cc"})", {Value(16, "209")}},
          {"setVariable",
           R"({"variablesReference":3,"name":"C","value":"2"})",
           {Err(17, "setVariable", "a flag is 0 or 1")}},
          {"reverseContinue",
           R"({"threadId":1})",
           {Ok(18, "reverseContinue"), Stopped("breakpoint", R"(,"hitBreakpointIds":[1])")}},
          {"terminate", "{}", {Ok(19, "terminate"), Ev("terminated")}},
          {"disconnect", "{}", {Ok(20, "disconnect")}},
      });
}

TEST(DapSession, ReadWatchesAndInstructionBreakpoints) {
  Session session;
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch", Launch(kSum), {Ok(2, "launch"), Ev("initialized")}},
          {"setDataBreakpoints",
           R"({"breakpoints":[{"dataId":"count","accessType":"read"}]})",
           {Ok(3, "setDataBreakpoints", R"({"breakpoints":[{"id":1,"verified":true}]})")}},
          // The first read of count is line 6's ldx count at $013E.
          {"configurationDone",
           "{}",
           {Ok(4, "configurationDone"),
            Stopped("data breakpoint",
                    R"(,"hitBreakpointIds":[1],"description":"count read: 0")")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(5, "stackTrace",
               R"({"stackFrames":[)" + Frame(1, "line 6", 6, "0x0141") + R"(],"totalFrames":1})")}},
          {"setDataBreakpoints",
           R"({"breakpoints":[]})",
           {Ok(6, "setDataBreakpoints", R"({"breakpoints":[]})")}},
          // Line 8's jmp back to the loop, $0160 and 3.
          {"setInstructionBreakpoints",
           R"({"breakpoints":[{"instructionReference":"0x0160","offset":3},{"instructionReference":"nowhere"}]})",
           {Ok(7, "setInstructionBreakpoints",
               R"({"breakpoints":[{"id":2,"verified":true,"instructionReference":"0x0163","line":8,"source":)" +
                   Source() + R"(},{"verified":false,"message":"no address in memory"}]})")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(8, "continue", R"({"allThreadsContinued":true})"),
            Stopped("breakpoint", R"(,"hitBreakpointIds":[2])")}},
          {"evaluate",
           R"({"expression":"count"})",
           {Value(9, "1", R"(,"type":"integer","memoryReference":"0x012C")")}},
          {"disconnect", "{}", {Ok(10, "disconnect")}},
      });
}

// A hit condition on line 12, the body of the gosub add: count is the number of the hit at the
// first stop, or the breakpoint is refused.
TEST(DapSession, HitConditions) {
  // Each refused condition gets this same text, whether its number is out of range, missing or
  // followed by other characters, or its operator is not known.
  const std::string refused =
      "a hit count is the number of the first hit that stops: 3, >= 3 or > 2";
  struct Row {
    std::string condition;
    std::string count;  // count at the stop; "" for a refused condition
  };
  // A bare number means the same as >= with that number, and > 1 means from the second hit on, so
  // 2, >= 2 and > 1 all stop first with count at 2. Spaces around the parts are ignored. The
  // numbers stay within 3 because sum.bas calls add three times; a larger one would let the
  // program end without a stop.
  const std::vector<Row> rows = {
      {"2", "2"}, {" 3 ", "3"}, {">= 2", "2"}, {">=3", "3"}, {"> 1", "2"}, {">2", "3"},
      {"0", ""},  {"> ", ""},   {"== 2", ""},  {"% 2", ""},  {"2x", ""},   {"-1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.condition);
    // A new session for each row, since the hits are counted over a run and the program can be
    // launched once in a session.
    Session session;
    session.Request("initialize");
    session.Request("launch", Launch(kSum));
    const std::vector<Json> placed =
        session.Request("setBreakpoints", R"({"source":{"path":)" + Quoted(kSum) +
                                              R"(},"breakpoints":[{"line":12,"hitCondition":)" +
                                              Quoted(row.condition) + "}]}");
    ASSERT_EQ(placed.size(), 1U);
    const Json& breakpoint = placed[0]["body"]["breakpoints"][0];
    if (row.count.empty()) {
      // The whole object is compared, so a refused breakpoint must not show an id. The row ends
      // here because without a breakpoint the program would run to its end and leave no stop to
      // look at.
      EXPECT_EQ(breakpoint, Json::parse(R"({"verified":false,"message":)" + Quoted(refused) + "}"));
      continue;
    }
    EXPECT_EQ(breakpoint["verified"], true);
    const std::vector<Json> stopped = session.Request("configurationDone");
    // The response and the stopped event, and no output event, because the total is printed after
    // the loop. The check also guards the index 1 below.
    ASSERT_EQ(stopped.size(), 2U);
    EXPECT_EQ(stopped[1]["body"]["reason"], "breakpoint");
    EXPECT_EQ(session.Request("evaluate", R"({"expression":"count"})")[0]["body"]["result"],
              row.count);
  }
}

// call.asm: line 2 calls sub (line 4) with the jsr at $0100, three bytes, then the two of int $38:
// sub is at $0105. The lines are the assembly's.
TEST(DapSession, AnAssemblyProgramHasItsOwnLines) {
  Session session;
  const std::string call = TEST_SOURCE_DIR "/dap/call.asm";
  const std::string source = R"({"name":"call.asm","path":)" + Quoted(call) + "}";
  // Frame fills in sum.bas as the source unless told otherwise, so this wrapper passes call.asm
  // each time.
  const auto frame = [&](int id, const std::string& name, int line, const std::string& pc) {
    return Frame(id, name, line, pc, source);
  };
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch", Launch(call), {Ok(2, "launch"), Ev("initialized")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(call) + R"(},"breakpoints":[{"line":4}]})",
           {Ok(3, "setBreakpoints",
               R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0x0105","line":4,"source":)" +
                   source + "}]}")}},
          {"configurationDone",
           "{}",
           {Ok(4, "configurationDone"), Stopped("breakpoint", R"(,"hitBreakpointIds":[1])")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(5, "stackTrace",
               R"({"stackFrames":[)" + frame(1, "line 4", 4, "0x0105") + "," +
                   frame(2, "call at line 2", 2, "0x0100") + R"(],"totalFrames":2})")}},
          {"next", R"({"threadId":1})", {Ok(6, "next"), Stopped("step")}},
          {"evaluate", R"({"expression":"$a"})", {Value(7, "42")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(8, "continue", R"({"allThreadsContinued":true})"), Ev("exited", R"({"exitCode":0})"),
            Ev("terminated")}},
      });
}

// count.s19 is vornasm's image of a count down from 3 (count, a byte at $0100; start at $0101;
// loop at $0104), and count.map its symbol map: an image has no lines, so its frames name the
// label, and its variables are the map's data labels. A client's exception filters are none
// of ours.
TEST(DapSession, AnImageWithItsSymbolMap) {
  // Both failed launches, one for a map that cannot be read and one for a file that is no map,
  // must leave the adapter ready for the third. The exception filter is answered as unverified and
  // takes no id, so the breakpoint at loop is still number 1. Without lines the breakpoint's
  // answer has no line or source, and the frame has line and column 0.
  Session session;
  const std::string image = TEST_SOURCE_DIR "/dap/count.s19";
  const std::string map = TEST_SOURCE_DIR "/dap/count.map";
  // Passing the map as an argument lets the same image be launched with a missing map, with a
  // BASIC source in place of one, and with the right one.
  const auto launch = [&](const std::string& map_file) {
    return Launch(image, R"(,"map":)" + Quoted(map_file));
  };
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch",
           launch(TEST_SOURCE_DIR "/dap/none.map"),
           {Err(2, "launch", "cannot read the symbol map " TEST_SOURCE_DIR "/dap/none.map")}},
          {"launch",
           launch(kSum),
           {Err(3, "launch", kSum + ": line 1: a symbol map begins with \"By name\"")}},
          {"launch", launch(map), {Ok(4, "launch"), Ev("initialized")}},
          {"setExceptionBreakpoints",
           R"({"filters":[]})",
           {Ok(5, "setExceptionBreakpoints", R"({"breakpoints":[]})")}},
          {"setExceptionBreakpoints",
           R"({"filters":["uncaught"]})",
           {Ok(6, "setExceptionBreakpoints",
               R"({"breakpoints":[{"verified":false,"message":"a run-time fault always stops the program"}]})")}},
          // The second time at loop, count went from 3 to 2.
          {"setFunctionBreakpoints",
           R"({"breakpoints":[{"name":"loop","hitCondition":"2"}]})",
           {Ok(7, "setFunctionBreakpoints",
               R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0x0104"}]})")}},
          {"configurationDone",
           "{}",
           {Ok(8, "configurationDone"), Stopped("breakpoint", R"(,"hitBreakpointIds":[1])")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(9, "stackTrace",
               R"({"stackFrames":[{"id":1,"line":0,"column":0,"instructionPointerReference":"0x0104","name":"loop",)"
               R"("presentationHint":"subtle"}],"totalFrames":1})")}},
          {"variables",
           R"({"variablesReference":1})",
           {Ok(10, "variables",
               R"({"variables":[{"name":"count","value":"2","type":"byte","evaluateName":"count","memoryReference":"0x0100",)"
               R"("variablesReference":0}]})")}},
          {"disconnect", "{}", {Ok(11, "disconnect")}},
      });
}

// fault.bas prints 5 and runs on into the library block's text at $0139. The stop there can be
// looked at and gone back from; forwards from it is the end, with vornsim's status 2.
TEST(DapSession, AFaultStopsTheProgramAndGoingOnEndsIt) {
  Session session;
  const std::string fault = TEST_SOURCE_DIR "/dap/fault.bas";
  // The fault's text is expected twice, on stderr with a newline added and in the stopped event
  // without one, so it is built once here.
  const std::string text =
      "run-time fault at $0139: execution reached $0139, which holds no instruction (it is data or "
      "inside an "
      "instruction), coming from the instruction at $0137";
  // The messages of reaching the fault, shared by both times the program gets there.
  const std::vector<std::string> at_fault = {
      Ev("output", R"({"category":"stderr","output":)" + Quoted(text + "\n") + "}"),
      Stopped("exception", R"(,"description":"run-time fault","text":)" + Quoted(text))};
  // The program's own output must come before the report of the fault. These lists are built ahead
  // of the script because they are joined from parts, which an initializer list in the table
  // cannot do.
  std::vector<std::string> configured = {Ok(3, "configurationDone"),
                                         Ev("output", R"({"category":"stdout","output":"5\n"})")};
  configured.insert(configured.end(), at_fault.begin(), at_fault.end());
  // Stepping back and continuing runs into the fault a second time, and it is reported in full
  // again. The 5 is not expected again: it was printed before the point the step went back to.
  std::vector<std::string> again = {Ok(5, "continue", R"({"allThreadsContinued":true})")};
  again.insert(again.end(), at_fault.begin(), at_fault.end());
  // The first continue after the stepBack leads to the fault again, but the second starts at the
  // fault and so ends the program. From then on going back is refused too, unlike at the fault
  // itself.
  RunScript(session,
            {
                {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
                {"launch", Launch(fault), {Ok(2, "launch"), Ev("initialized")}},
                {"configurationDone", "{}", configured},
                {"stepBack", R"({"threadId":1})", {Ok(4, "stepBack"), Stopped("step")}},
                {"continue", R"({"threadId":1})", again},
                {"continue",
                 R"({"threadId":1})",
                 {Ok(6, "continue", R"({"allThreadsContinued":true})"),
                  Ev("exited", R"({"exitCode":2})"), Ev("terminated")}},
                {"stepBack", R"({"threadId":1})", {Err(7, "stepBack", "the program has ended")}},
            });
}

// A client that counts lines and columns from 0, and sends its breakpoints as bare lines, as
// older clients do; the frames' names keep the program's own line numbers.
TEST(DapSession, LinesFromZeroAndBareLines) {
  Session session;
  const auto frame = [&](int id, const std::string& name, int line, const std::string& pc) {
    // The last argument is the column, which becomes 0 for the first one because this client
    // counts columns from 0 as well.
    return Frame(id, name, line, pc, Source(), 0);
  };
  RunScript(
      session,
      {
          {"initialize",
           R"({"linesStartAt1":false,"columnsStartAt1":false})",
           {Ok(1, "initialize", kCapabilities)}},
          {"launch", Launch(kSum), {Ok(2, "launch"), Ev("initialized")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(kSum) + R"(},"lines":[11,30]})",
           {Ok(3, "setBreakpoints",
               R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0x016D","line":11,"source":)" +
                   Source() +
                   R"(},{"verified":false,"message":"no line from 31 on has code"}]})")}},
          {"configurationDone",
           "{}",
           {Ok(4, "configurationDone"), Stopped("breakpoint", R"(,"hitBreakpointIds":[1])")}},
          {"stackTrace",
           R"({"threadId":1})",
           {Ok(5, "stackTrace",
               R"({"stackFrames":[)" + frame(1, "line 12", 11, "0x016D") + "," +
                   frame(2, "gosub at line 7", 6, "0x014E") + R"(],"totalFrames":2})")}},
          {"variables",
           R"({"variablesReference":1,"filter":"indexed"})",
           {Ok(6, "variables", R"({"variables":[]})")}},
      });
}

// Run Without Debugging: no breakpoint is set, nothing stops the program.
TEST(DapSession, NoDebugRunsToTheEnd) {
  Session session;
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch",
           Launch(kSum, R"(,"noDebug":true,"stopOnEntry":true)"),
           {Ok(2, "launch"), Ev("initialized")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(kSum) + R"(},"breakpoints":[{"line":6}]})",
           {Ok(3, "setBreakpoints",
               R"({"breakpoints":[{"verified":false,"message":"the program runs without debugging"}]})")}},
          {"configurationDone",
           "{}",
           {Ok(4, "configurationDone"), Ev("output", R"({"category":"stdout","output":"6\n"})"),
            Ev("exited", R"({"exitCode":0})"), Ev("terminated")}},
      });
}

// The machine comes from vornsim's options in "args" (the Motorola echo monitor on an ACIA at
// $8004) and the input file feeds it; going back and forward again replays the same bytes, and
// the output of a replay is not sent twice.
TEST(DapSession, TheLaunchBuildsTheMachineOfItsArgsAndFeedsItTheInput) {
  const std::string echo = TEST_SOURCE_DIR "/vornasm/motorola/echo.asm";
  const std::string input = TEST_SOURCE_DIR "/dap/echo_input.txt";
  Session session;
  // The program and the input stay the same while the text for args varies, so a refusal in rows 2
  // to 5 can only come from the options.
  const auto launch = [&](const std::string& more) {
    return Launch(echo, R"(,"input":)" + Quoted(input) + more);
  };
  const std::string at21 = R"(,"hitBreakpointIds":[1])";
  const auto output = [](const std::string& text) {
    return Ev("output", R"({"category":"stdout","output":)" + Quoted(text) + "}");
  };
  // The breakpoint stops with the received character in A: $68 is h and $69 is i. The h is sent to
  // the client on the way to the second stop. After going back, the same ground is covered again
  // and A holds the same values, but rows 15 and 16 expect no output event. New output starts with
  // the i, once the run passes the point it had reached before.
  RunScript(
      session,
      {
          {"initialize", "{}", {Ok(1, "initialize", kCapabilities)}},
          {"launch",
           launch(R"(,"args":"--acia")"),
           {Err(2, "launch", "\"args\" is an array of vornsim's options")}},
          {"launch",
           launch(R"(,"args":["--acia"])"),
           {Err(3, "launch", "args: --acia needs an address")}},
          {"launch",
           launch(R"(,"args":["--acia","$8004","--trace"])"),
           {Err(4, "launch",
                "args: the debug adapter runs the program itself: no --help, --version, --dap, "
                "--debug, "
                "--trace, --stats or --profile")}},
          {"launch",
           launch(R"(,"args":["--acia","$8004","--input","x.txt"])"),
           {Err(5, "launch", "the input is named twice: \"input\" and --input in \"args\"")}},
          {"launch", launch(R"(,"args":["--acia","$8004"])"), {Ok(6, "launch"), Ev("initialized")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(echo) + R"(},"breakpoints":[{"line":21}]})",
           {Ok(7, "setBreakpoints",
               std::string(
                   R"({"breakpoints":[{"id":1,"verified":true,"instructionReference":"0xF014","line":21,"source":)") +
                   R"({"name":"echo.asm","path":)" + Quoted(echo) + "}}]}")}},
          {"configurationDone",
           "{}",
           {Ok(8, "configurationDone"), output("ECHO READY\r\n"), Stopped("breakpoint", at21)}},
          {"evaluate", R"({"expression":"print/x $a"})", {Value(9, "$68")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(10, "continue", R"({"allThreadsContinued":true})"), output("h"),
            Stopped("breakpoint", at21)}},
          {"evaluate", R"({"expression":"print/x $a"})", {Value(11, "$69")}},
          {"reverseContinue",
           R"({"threadId":1})",
           {Ok(12, "reverseContinue"), Stopped("breakpoint", at21)}},
          {"evaluate", R"({"expression":"print/x $a"})", {Value(13, "$68")}},
          {"stepBack", R"({"threadId":1})", {Ok(14, "stepBack"), Stopped("step")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(15, "continue", R"({"allThreadsContinued":true})"), Stopped("breakpoint", at21)}},
          {"continue",
           R"({"threadId":1})",
           {Ok(16, "continue", R"({"allThreadsContinued":true})"), Stopped("breakpoint", at21)}},
          {"evaluate", R"({"expression":"print/x $a"})", {Value(17, "$69")}},
          {"setBreakpoints",
           R"({"source":{"path":)" + Quoted(echo) + R"(},"breakpoints":[]})",
           {Ok(18, "setBreakpoints", R"({"breakpoints":[]})")}},
          {"continue",
           R"({"threadId":1})",
           {Ok(19, "continue", R"({"allThreadsContinued":true})"), output("i\r\nthere"),
            Ev("exited", R"({"exitCode":0})"), Ev("terminated")}},
      });
}

}  // namespace

namespace {

// Reads fd, waiting at most 20 s for each read: a server that hangs ends the stream, and the
// test fails instead of hanging too.
class WaitingSource final : public framing::ByteSource {
 public:
  // Borrows the descriptor and never closes it; Stream does that after its thread has ended.
  explicit WaitingSource(int fd) : fd_(fd) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    pollfd entry{fd_, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error, and both are reported as the end of the input.
    // A closed pipe makes poll return a positive number, so that case goes on to read, which then
    // gives 0.
    if (::poll(&entry, 1, 20000) <= 0) return 0;
    const ssize_t got = ::read(fd_, buffer, size);
    // An error from read is -1, which would turn into a huge size if it were cast as it is.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

 private:
  int fd_;
};

// The two pipes between a client and RunDap, made before anything reads them.
struct Pipes {
  // These are in a base class because a base is built before the members of the derived class:
  // source_ in Stream takes its descriptor from here. EXPECT is used since gtest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  Pipes() {
    EXPECT_EQ(::pipe(to_server_), 0);
    EXPECT_EQ(::pipe(from_server_), 0);
  }
  // Index 0 is the reading end and 1 the writing end, as pipe fills them. The -1 means no open
  // descriptor, which Close relies on.
  int to_server_[2] = {-1, -1};
  int from_server_[2] = {-1, -1};
};

// RunDap on a thread, talked to through the pipes.
class Stream : Pipes {
 public:
  Stream() {
    // Started in the body and not in the initializer list, when all members have been built: the
    // thread writes status_ through this.
    thread_ = std::thread([this] {
      status_ = dap::RunDap(to_server_[0], from_server_[1], vornsim::CompileBasicProgram);
    });
  }
  ~Stream() {
    // The order matters. Closing the client's end gives RunDap the end of its input; a join before
    // that could wait for ever. The other descriptors are in use by the thread, so they are closed
    // after the join.
    Close();
    thread_.join();
    ::close(to_server_[0]);
    ::close(from_server_[0]);
    ::close(from_server_[1]);
  }
  void Write(const std::string& bytes) {
    // One write must take the whole message, or the server would wait for bytes that never come.
    // The messages here are short enough for a pipe to take at once.
    ASSERT_EQ(::write(to_server_[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void Request(int seq, const std::string& command, const std::string& arguments = "{}") {
    // Unlike in Session, the caller gives the seq, and the text gets the header that marks its
    // length, because here the server reads a byte stream and not single messages.
    Write(framing::Framed(R"({"seq":)" + std::to_string(seq) + R"(,"type":"request","command":")" +
                          command + R"(","arguments":)" + arguments + "}"));
  }
  // The next message, without its seq; null when the stream ends.
  Json Next() {
    const framing::Frame frame = reader_.Next();
    // A frame that is no message, the end of the stream after the 20 s wait among them, gives a
    // JSON null. That equals none of the expected messages, so the comparison in the test fails.
    if (frame.kind != framing::FrameKind::kMessage) return nullptr;
    Json message = Json::parse(frame.body);
    message.erase("seq");
    return message;
  }
  void Close() {
    // May be called twice, by Status and then by the destructor. Without the -1 the second call
    // could close a descriptor that has been given out again under the same number.
    if (to_server_[1] >= 0) ::close(to_server_[1]);
    to_server_[1] = -1;
  }
  // The status of RunDap, after the client went.
  int Status() {
    // Closing comes before joining, as in the destructor, and joining before reading status_: the
    // join is what makes the thread's write visible here without a lock.
    Close();
    thread_.join();
    // The destructor joins unconditionally, and joining a thread that was joined already throws.
    // An empty thread in its place keeps that join valid.
    thread_ = std::thread([] {});
    return status_;
  }

 private:
  // Stays -1 until RunDap has returned, a value neither test expects. It is written by the thread
  // and may be read only after the join.
  int status_ = -1;
  std::thread thread_;
  // Declared before reader_, which is built on it; members are built in the order of declaration.
  WaitingSource source_{from_server_[0]};
  framing::FrameReader reader_{source_};
};

// The order of reading keeps the test free of timing: each answer is awaited before the next
// request that depends on it. A pause gets its response first and the stopped event after it.
TEST(DapStream, APauseIsReadWhileTheProgramRuns) {
  Stream stream;
  stream.Request(1, "initialize");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(1, "initialize", kCapabilities)));
  stream.Request(2, "launch", Launch(kSpin));
  EXPECT_EQ(stream.Next(), Json::parse(Ok(2, "launch")));
  EXPECT_EQ(stream.Next(), Json::parse(Ev("initialized")));
  stream.Request(3, "configurationDone");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(3, "configurationDone")));
  // spin.bas prints, then counts for ever. Its output comes after the first slice of the
  // run, so the pause comes while it runs; and again after a continue.
  EXPECT_EQ(stream.Next(),
            Json::parse(Ev("output", R"({"category":"stdout","output":"spinning\n"})")));
  stream.Request(4, "pause", R"({"threadId":1})");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(4, "pause")));
  EXPECT_EQ(stream.Next(), Json::parse(Stopped("pause")));
  stream.Request(5, "continue", R"({"threadId":1})");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(5, "continue", R"({"allThreadsContinued":true})")));
  stream.Request(6, "pause", R"({"threadId":1})");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(6, "pause")));
  EXPECT_EQ(stream.Next(), Json::parse(Stopped("pause")));
  // A broken header is answered, and the next message is found behind it.
  stream.Write("Content-Length: many\r\n\r\n");
  // Sent right behind the broken header, before any answer is read, so that the reader has to find
  // the start of this message by itself. The error comes first and has request 0, since no request
  // could be read from the header.
  stream.Request(7, "disconnect");
  EXPECT_EQ(
      stream.Next(),
      Json::parse(Err(0, "", "bad message header: the Content-Length field holds no length")));
  EXPECT_EQ(stream.Next(), Json::parse(Ok(7, "disconnect")));
  // The session was ended by disconnect, so closing the pipe afterwards does not count as a lost
  // client.
  EXPECT_EQ(stream.Status(), 0);
}

// The client goes away while spin.bas may be running, which never ends by itself. So RunDap must
// notice the end of its input during a run and leave it, or Status would wait for ever in its
// join. The answers to launch and configurationDone are left unread in the pipe.
TEST(DapStream, TheInputEndingWithoutDisconnectEndsTheSessionWithStatus1) {
  Stream stream;
  stream.Request(1, "initialize");
  EXPECT_EQ(stream.Next(), Json::parse(Ok(1, "initialize", kCapabilities)));
  stream.Request(2, "launch", Launch(kSpin));
  stream.Request(3, "configurationDone");
  EXPECT_EQ(stream.Status(), 1);
}

}  // namespace

namespace {

// Every request, in every state of a session, with arguments of every wrong shape, gets exactly
// one response to it; and nothing else is sent but the events a request may start with.
TEST(DapLifecycle, EveryRequestWithArgumentsOfAnyShapeGetsOneResponse) {
  // In order: nothing at all; values of the wrong type; the right names with numbers at the edge
  // of 64 bits, or past it as 18446744073709551615 is for a signed one; and arguments that mostly
  // fit sum.bas, so that requests get past their checks and do their work.
  const std::vector<std::string> shapes = {
      "{}",
      R"({"source":5,"breakpoints":"x","lines":{},"variablesReference":"1","name":7,"value":[],"expression":{},)"
      R"("memoryReference":-1,"count":"3","instructionCount":-5,"offset":1e30,"frameId":null,"threadId":"a",)"
      R"("granularity":9,"dataId":[],"program":3,"stopOnEntry":"yes","condition":4,"hitCondition":[]})",
      R"({"source":{"path":[]},"breakpoints":[5,{"line":-1},{"line":18446744073709551615,"condition":"","hitCondition":"99999999999999999999"}],)"
      R"("variablesReference":3,"name":"Q","value":"$","expression":"*$FFFF > ","memoryReference":"0xFFFFFFFF",)"
      R"("count":9223372036854775807,"instructionCount":9223372036854775807,"offset":-9223372036854775807,)"
      R"("instructionOffset":-9223372036854775807,"startFrame":9223372036854775807,"levels":9223372036854775807})",
      R"({"breakpoints":[{"name":""},{"dataId":"count","accessType":"readWrite"}],"variablesReference":1,"name":"count",)"
      R"("value":"count","expression":"print.b count","memoryReference":"$FFFE","count":2,"instructionCount":3,)"
      R"("offset":1,"instructionOffset":-2,"granularity":"instruction"})",
  };
  // The states: nothing yet, initialized, launched, stopped at the entry, and running (spin.bas
  // never ends, and each request is handled between two slices of its run).
  struct Setup {
    // Sent in this order, each with plain arguments, before the request under test.
    std::vector<std::string> commands;
    // Tells the last two setups apart, which have the same commands: false launches sum.bas
    // stopped at its entry, true launches spin.bas and lets it run.
    bool running;
  };
  const std::vector<Setup> setups = {
      {{}, false},
      {{"initialize"}, false},
      {{"initialize", "launch"}, false},
      {{"initialize", "launch", "configurationDone"}, false},
      {{"initialize", "launch", "configurationDone"}, true},
  };
  for (const Setup& setup : setups) {
    // The rows come from the server's own table, so a request added there is tested here without a
    // change to this file.
    for (const dap::Server::Request& row : dap::Server::Requests()) {
      for (const std::string& shape : shapes) {
        // A new session for every combination, because the request under test may end the program
        // or the session and so spoil the state for the next one.
        Session session;
        for (const std::string& command : setup.commands) {
          // With a slice limit of 1 the call returns after a single slice and the program is still
          // running. The large maxSteps keeps the step limit from ending it before the request
          // under test arrives.
          session.Request(command,
                          command != "launch" ? "{}"
                          : setup.running     ? Launch(kSpin, R"(,"maxSteps":1000000000000)")
                                              : Launch(kSum, R"(,"stopOnEntry":true)"),
                          setup.running ? 1 : 10000);
        }
        // Makes sure the setup gave the state it is meant to, before anything is concluded from
        // the answers.
        ASSERT_EQ(session.server.Running(), setup.running);
        const std::string command(row.command);
        SCOPED_TRACE(command + " " + shape + " after " + std::to_string(setup.commands.size()) +
                     " requests" + (setup.running ? ", running" : ""));
        const std::vector<Json> sent = session.Request(command, shape, setup.running ? 1 : 10000);
        int responses = 0;
        for (const Json& message : sent) {
          if (message["type"] == "response") {
            ++responses;
            // Request raised seq when it sent the message, so this is the number of the request
            // under test and not of a setup command.
            EXPECT_EQ(message["request_seq"], session.seq);
            EXPECT_EQ(message["command"], command);
          } else {
            EXPECT_EQ(message["type"], "event");
          }
        }
        // None would leave a client waiting, and two would answer a request it no longer knows.
        // Success is not asked for, as many of these arguments deserve an error.
        EXPECT_EQ(responses, 1);
        // While the program runs, what needs it standing still is refused.
        if (setup.running && row.needs == dap::Server::Needs::kStopped) {
          // The refusal is the same for all four shapes, so the state is checked before the
          // arguments are. Without this check sent[0] could read from an empty list.
          ASSERT_FALSE(sent.empty());
          EXPECT_EQ(sent[0]["success"], false);
          EXPECT_EQ(sent[0]["message"], "the program is running");
        }
      }
    }
  }
}

}  // namespace

namespace {

// The fuzzer's seeds, their program found in the source folder: every message with a seq is
// answered once, and the whole session's ends with the program terminated and the session
// disconnected.
TEST(DapStream, TheFuzzSeedsRunThrough) {
  for (const std::string name : {"session", "broken_headers"}) {
    SCOPED_TRACE(name);
    // Binary mode keeps the bytes as they are; the lengths in the headers and their line ends must
    // not be altered by a translation of newlines.
    std::ifstream file(TEST_SOURCE_DIR "/fuzz/dap_corpus/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // A seed that could not be opened reads as empty, and with no messages the counts below would
    // agree at 0 and 0.
    ASSERT_FALSE(bytes.empty());
    framing::TextSource source(bytes);
    framing::FrameReader reader(source);
    Session session;
    // Collects the answers of the whole seed, because session.sent is emptied for every frame.
    std::vector<Json> sent;
    int requests = 0;
    // Runs to the end of the bytes and not to the first bad frame, so that what follows a broken
    // header is read too.
    for (framing::Frame frame = reader.Next(); frame.kind != framing::FrameKind::kEnd;
         frame = reader.Next()) {
      std::string body = frame.body;
      // The match begins at the quote, so at + 1 is the t of tests/, and those 6 characters give
      // way to the source folder: "tests/dap/sum.bas" becomes the folder followed by /dap/sum.bas.
      // The search goes on behind the quote, so a body may name several files.
      for (std::size_t at = body.find("\"tests/dap/"); at != std::string::npos;
           at = body.find("\"tests/dap/", at + 2)) {
        body.replace(at + 1, 6, TEST_SOURCE_DIR "/");
      }
      // With false as the last argument a text that is no JSON gives a discarded value instead of
      // an exception. is_object is then false, and the message is not counted as a request.
      const Json message = Json::parse(body, nullptr, false);
      // A message with a seq gets a response to it, unless it is a response itself.
      if (frame.kind == framing::FrameKind::kMessage && message.is_object() &&
          message.value("seq", 0) > 0 && message.value("type", "") != "response") {
        ++requests;
      }
      // The server is called directly here and not through Send, so the list has to be emptied by
      // hand, or earlier answers would be added to sent again.
      session.sent.clear();
      if (frame.kind == framing::FrameKind::kMessage) {
        // The body with the changed paths is handed over, since the frame still holds the old one.
        // A frame that is no message has no body to change and goes to Handle whole, which answers
        // for its broken header.
        session.server.HandleMessage(body);
      } else {
        session.server.Handle(frame);
      }
      while (session.server.Running()) session.server.RunSlice();
      sent.insert(sent.end(), session.sent.begin(), session.sent.end());
    }
    int responses_to_requests = 0;
    for (const Json& message : sent) {
      // Errors that belong to no request, for a broken header or a text that is no JSON, carry
      // request_seq 0 and are left out, matching the condition under which requests was counted.
      if (message["type"] == "response" && message["request_seq"] != 0) ++responses_to_requests;
    }
    EXPECT_EQ(responses_to_requests, requests);
    // The other seed is held to the count alone; this one must also reach its end, with the
    // terminated event sent and the session disconnected.
    if (std::string(name) == "session") {
      EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                              [](const Json& m) { return m.value("event", "") == "terminated"; }));
      EXPECT_TRUE(session.server.Disconnected());
    }
  }
}

}  // namespace
