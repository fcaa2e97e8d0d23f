/*
 * Answers a debug client's requests about one launched program and turns the engine's stops into
 * events. HandleMessage looks each command up in the table of Requests, which names its handler
 * and the state it needs; initialize, launch and configurationDone bring that state forward in
 * this order. A handler that moves the program calls Start, which answers and sets running_; the
 * caller's RunSlice calls then do the running and hand a real stop to Report. Responses and events
 * share the counter seq_, and the program's output waits in output_ until FlushOutput.
 */
#include "dap/server.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <tuple>
#include <utility>

#include "vornsim/options.h"
#include "vornsim/program.h"
#include "whole_files/whole_files.h"

namespace dap {

namespace {

using framing::BoolMember;
using framing::CountMember;
using framing::Member;
using framing::StringMember;

// What a breakpoint of a run without debugging says.
constexpr const char* kWithoutDebugging = "the program runs without debugging";

// The program's one thread, as the protocol wants threads.
constexpr int kThread = 1;
// The variablesReference of each scope.
constexpr int kVariablesScope = 1;
constexpr int kRegistersScope = 2;
// Scopes does not list this one: the CC row of Registers carries it, so a client opens the flags
// beneath that register.
constexpr int kFlagsOfCc = 3;

std::string Hex(unsigned value, int digits) {
  // digits is a least width and cuts nothing off: Hex(5, 2) gives $05, but Hex(0x123, 2) would
  // give $123, which is why HexOf masks its number first.
  char text[12];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

// A memory reference as the protocol passes it: "0x0123".
std::string MemoryReference(std::uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

// Reads a memory reference: 0x hex, $hex or decimal, up to $FFFF.
std::optional<std::uint32_t> ReadReference(const std::string& text) {
  std::string digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.starts_with("$")) {
    digits = digits.substr(1);
    base = 16;
  }
  // A bare "0x" or "$" leaves nothing, which strtoul would read as a valid 0. Eight digits at most
  // fit even a 32-bit unsigned long, so the range test below sees the true value.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, base);
  if (*end != '\0' || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// An integer member, negative ones too.
std::int64_t IntegerMember(const Json& object, std::string_view name) {
  // A missing member, or one of another type, counts as 0. The callers read offsets with it, where
  // 0 is the same as no offset.
  const Json* member = Member(object, name);
  return member != nullptr && member->is_number_integer() ? member->get<std::int64_t>() : 0;
}

// Joins three bytes at a time into a 24-bit group and cuts that into four digits of six bits. A
// short last group is filled up with zero bits and "=": the bytes 01 02 make 0x010200, the digits
// 0, 16 and 8, and so "AQI=".
std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    const unsigned group = (unsigned{bytes[at]} << 16) |
                           (left > 1 ? unsigned{bytes[at + 1]} << 8 : 0) |
                           (left > 2 ? unsigned{bytes[at + 2]} : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::string Decimal(const debug::Value& value) { return std::to_string(value.number); }

std::string HexOf(const debug::Value& value) {
  // Masked to its width, a number of -1 shows as $FF in one byte and as $FFFF in two.
  return value.width == 1 ? Hex(static_cast<unsigned>(value.number) & 0xFF, 2)
                          : Hex(static_cast<unsigned>(value.number) & 0xFFFF, 4);
}

// The file name of a path.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hit condition: the number of the hit from which the breakpoint stops. "N" and ">= N" are
// N, "> N" is N + 1 (the forms of VS Code's hit count box); a hit count is an ignore count, so
// "== N" and "% N", which stop at some hits only, are not taken.
std::optional<std::uint64_t> ReadHitCount(std::string_view text) {
  const auto trim = [](std::string_view part) {
    const std::size_t from = part.find_first_not_of(" \t");
    // Text of blanks alone must be caught here, since substr throws when it starts at npos.
    return from == std::string_view::npos
               ? std::string_view()
               : part.substr(from, part.find_last_not_of(" \t") - from + 1);
  };
  text = trim(text);
  std::uint64_t more = 0;
  // The longer sign is tried first: were ">" taken from ">= 3", "= 3" would remain, and the digit
  // test would refuse it.
  if (text.starts_with(">=")) {
    text = trim(text.substr(2));
  } else if (text.starts_with(">")) {
    text = trim(text.substr(1));
    more = 1;
  }
  // Only digits pass, and at most 18 of them, so stoull can neither throw nor overflow, and there
  // is room for the one added by ">".
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::uint64_t count = std::stoull(std::string(text)) + more;
  // Hits count from 1. PlaceBreakpoint subtracts 1 from the result, which would wrap round for 0;
  // "> 0" is 1 by now and passes.
  if (count == 0) return std::nullopt;
  return count;
}

// The flags of the condition codes register, as the scope of flags shows them.
struct FlagRow {
  const char* name;
  // SetVariable takes a bit of 0 to mean that no row had the name, so a row needs a nonzero mask.
  std::uint8_t bit;
};
constexpr std::array<FlagRow, 6> kFlagRows = {{{"H", mc6800::flag::kH},
                                               {"I", mc6800::flag::kI},
                                               {"N", mc6800::flag::kN},
                                               {"Z", mc6800::flag::kZ},
                                               {"V", mc6800::flag::kV},
                                               {"C", mc6800::flag::kC}}};

// The registers, as the scope of registers shows them, and their names in expressions.
struct RegisterRow {
  const char* name;
  // What the engine's Evaluate and Assign take for the register; the client sees and sends back
  // the name instead, and SetVariable translates.
  const char* expression;
};
// CC must stay last, since Registers gives the reference of the flags to the last row, whatever
// its name.
constexpr std::array<RegisterRow, 6> kRegisterRows = {
    {{"A", "$a"}, {"B", "$b"}, {"X", "$x"}, {"SP", "$sp"}, {"PC", "$pc"}, {"CC", "$cc"}}};

// Reads stderr's bytes that fn writes into text, for a launch's message.
template <typename Fn>
int CaptureStandardError(std::string& text, Fn fn) {
  // Text buffered before this call belongs to the real standard error, so it must leave the buffer
  // before descriptor 2 points at the capture.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int saved = capture == nullptr ? -1 : ::dup(2);
  // Without a temporary file or a spare descriptor, fn runs all the same. Its messages then go to
  // the real standard error and text gains nothing, so the caller needs words of its own for a
  // failure.
  if (saved < 0) {
    if (capture != nullptr) std::fclose(capture);
    return fn();
  }
  ::dup2(::fileno(capture), 2);
  const int status = fn();
  // What fn left in the buffer must reach the capture before descriptor 2 is put back.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // Descriptor 2 shared the capture's file position, which therefore stands behind the last byte
  // fn wrote; reading has to start from the front.
  std::rewind(capture);
  char block[4096];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, capture)) > 0) text.append(block, count);
  std::fclose(capture);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return status;
}

}  // namespace

// The program's output, kept until the next event sends it.
class Server::Output final : public debug::OutputSink {
 public:
  // Gathers only: a program that writes one character at a time would otherwise cost the client
  // one event for each.
  void Write(std::string_view bytes) override { pending.append(bytes); }
  std::string pending;
};

const std::vector<Server::Request>& Server::Requests() {
  // Each row holds the command, its handler, the state it needs and the capability that announces
  // it, if any. HandleMessage and Initialize both read this table, so a request added here is
  // guarded and announced at once. Two rows may name the same capability, as stepBack and
  // reverseContinue do, since setting it twice changes nothing.
  static const std::vector<Request> kRequests = {
      {"initialize", &Server::Initialize, Needs::kNothing, ""},
      {"launch", &Server::Launch, Needs::kInitialized, ""},
      {"disconnect", &Server::Disconnect, Needs::kInitialized, ""},
      {"threads", &Server::Threads, Needs::kInitialized, ""},
      {"configurationDone", &Server::ConfigurationDone, Needs::kLaunched,
       "supportsConfigurationDoneRequest"},
      {"terminate", &Server::Terminate, Needs::kLaunched, "supportsTerminateRequest"},
      {"setBreakpoints", &Server::SetBreakpoints, Needs::kLaunched, ""},
      {"setFunctionBreakpoints", &Server::SetFunctionBreakpoints, Needs::kLaunched,
       "supportsFunctionBreakpoints"},
      {"setInstructionBreakpoints", &Server::SetInstructionBreakpoints, Needs::kLaunched,
       "supportsInstructionBreakpoints"},
      {"dataBreakpointInfo", &Server::DataBreakpointInfo, Needs::kLaunched,
       "supportsDataBreakpoints"},
      {"setDataBreakpoints", &Server::SetDataBreakpoints, Needs::kLaunched,
       "supportsDataBreakpoints"},
      {"setExceptionBreakpoints", &Server::SetExceptionBreakpoints, Needs::kLaunched, ""},
      {"pause", &Server::Pause, Needs::kLaunched, ""},
      {"stackTrace", &Server::StackTrace, Needs::kStopped, ""},
      {"scopes", &Server::Scopes, Needs::kStopped, ""},
      {"variables", &Server::Variables, Needs::kStopped, ""},
      {"setVariable", &Server::SetVariable, Needs::kStopped, "supportsSetVariable"},
      {"evaluate", &Server::Evaluate, Needs::kStopped, "supportsEvaluateForHovers"},
      {"disassemble", &Server::Disassemble, Needs::kStopped, "supportsDisassembleRequest"},
      {"readMemory", &Server::ReadMemory, Needs::kStopped, "supportsReadMemoryRequest"},
      {"continue", &Server::Continue, Needs::kStopped, ""},
      {"next", &Server::Next, Needs::kStopped, "supportsSteppingGranularity"},
      {"stepIn", &Server::StepIn, Needs::kStopped, ""},
      {"stepOut", &Server::StepOut, Needs::kStopped, ""},
      {"stepBack", &Server::StepBack, Needs::kStopped, "supportsStepBack"},
      {"reverseContinue", &Server::ReverseContinue, Needs::kStopped, "supportsStepBack"},
  };
  return kRequests;
}

// engine_, machine_ and options_ are filled by a launch that succeeds, so a handler that uses them
// must need kLaunched or kStopped in the table.
Server::Server(Send send, vornsim::BasicCompiler compile_basic)
    : send_(std::move(send)), compile_basic_(compile_basic), output_(std::make_unique<Output>()) {}

// Defined here, where Output is a complete type, because the unique_ptr that owns it has to delete
// it.
Server::~Server() = default;

// The request's seq and command go back with the answer, as the client finds the request it
// belongs to by them.
void Server::Respond(const Json& request, Json body) {
  send_(framing::Dumped({{"seq", ++seq_},
                         {"type", "response"},
                         {"request_seq", CountMember(request, "seq").value_or(0)},
                         {"success", true},
                         {"command", StringMember(request, "command").value_or("")},
                         {"body", std::move(body)}}));
}

// Also answers input that was no request at all: given an empty object, it sends a request_seq of
// 0 and an empty command. The text goes out twice, as the short message and as the error that the
// client should show to its user.
void Server::Fail(const Json& request, const std::string& message) {
  send_(framing::Dumped(
      {{"seq", ++seq_},
       {"type", "response"},
       {"request_seq", CountMember(request, "seq").value_or(0)},
       {"success", false},
       {"command", StringMember(request, "command").value_or("")},
       {"message", message},
       {"body", {{"error", {{"id", 1}, {"format", message}, {"showUser", true}}}}}}));
}

void Server::Event(std::string_view name, Json body) {
  send_(framing::Dumped(
      {{"seq", ++seq_}, {"type", "event"}, {"event", name}, {"body", std::move(body)}}));
}

void Server::FlushOutput() {
  if (output_->pending.empty()) return;
  std::string text = std::move(output_->pending);
  // A moved-from string holds an unspecified value, so it is emptied before the program writes to
  // it again.
  output_->pending.clear();
  Event("output", {{"category", "stdout"}, {"output", std::move(text)}});
}

void Server::Handle(const framing::Frame& frame) {
  // A bad header is answered like a failed request and leaves the server's state alone, so the
  // session can go on with the next frame. Frames of a kind not named here are passed over.
  if (frame.kind == framing::FrameKind::kBadHeader) {
    Fail(Json::object(), "bad message header: " + frame.problem);
  } else if (frame.kind == framing::FrameKind::kMessage) {
    HandleMessage(frame.body);
  }
}

// Checks the form of the message first, then its command, then the state the command needs; the
// first check that fails gives the answer and no handler runs. Handlers may therefore count on
// arguments that are an object, and on a loaded engine where their row asks for a launch.
void Server::HandleMessage(std::string_view body) {
  // With exceptions turned off by the last argument, broken JSON comes back as a discarded value.
  const Json message = Json::parse(body.begin(), body.end(), nullptr, false);
  if (message.is_discarded()) return Fail(Json::object(), "the message is no JSON text");
  if (!message.is_object()) return Fail(Json::object(), "a message is one JSON object");
  const auto type = StringMember(message, "type");
  const auto command = StringMember(message, "command");
  const Json* arguments = Member(message, "arguments");
  // A missing type compares unequal to "request", so it is refused here together with a wrong one.
  if (type != "request" || !command || !CountMember(message, "seq")) {
    // A response to a request of the adapter's (it sends none) is passed over.
    if (type == "response") return;
    return Fail(message, "not a request: a message needs type \"request\", a seq and a command");
  }
  if (arguments != nullptr && !arguments->is_object())
    return Fail(message, "the arguments are no object");
  static const Json kNoArguments = Json::object();
  // A request without arguments reads like one with an empty object, so no handler has to test for
  // null.
  const Json& args = arguments == nullptr ? kNoArguments : *arguments;
  const Request* row = nullptr;
  for (const Request& entry : Requests()) {
    if (entry.command == *command) row = &entry;
  }
  if (row == nullptr) return Fail(message, "no request " + *command);
  if (row->needs != Needs::kNothing && !initialized_)
    return Fail(message, "initialize comes first");
  // A kLaunched row asks for no more than this, so breakpoints can be set before configurationDone
  // and also between two slices of a running program.
  if ((row->needs == Needs::kLaunched || row->needs == Needs::kStopped) && !launched_) {
    return Fail(message, "no program is launched");
  }
  // Until configurationDone has called Restart, the program is loaded but has not been brought to
  // its start, so there is no stop to look at or move on from.
  if (row->needs == Needs::kStopped && !configured_)
    return Fail(message, "configurationDone comes first");
  // An ended program is not turned away here: its memory and registers can still be read after a
  // fault, and Start decides which motions are left.
  if (row->needs == Needs::kStopped && running_) return Fail(message, "the program is running");
  try {
    (this->*(row->handler))(message, args);
  } catch (const std::exception& failure) {
    // Only the memory running out throws here; the adapter answers and goes on.
    Fail(message, failure.what());
  }
}

void Server::Initialize(const Json& request, const Json& arguments) {
  if (initialized_) return Fail(request, "initialize came before");
  initialized_ = true;
  // Lines and columns count from 1 unless the client counts from 0.
  first_line_ = BoolMember(arguments, "linesStartAt1").value_or(true) ? 1 : 0;
  // first_line_ and first_column_ are what the client calls the first line and column.
  // SetBreakpoints uses the one to reach the engine's count from 1, StackTrace sends the other as
  // the column of a frame with a line.
  first_column_ = BoolMember(arguments, "columnsStartAt1").value_or(true) ? 1 : 0;
  // These belong to no single request, so they are written out here; the others come from the
  // table below.
  Json capabilities = {{"supportsConditionalBreakpoints", true},
                       {"supportsHitConditionalBreakpoints", true},
                       {"supportsDelayedStackTraceLoading", false}};
  for (const Request& row : Requests()) {
    if (!row.capability.empty()) capabilities[std::string(row.capability)] = true;
  }
  Respond(request, std::move(capabilities));
}

// Builds options, program, machine and engine in locals and moves them into the members only after
// the last step that can refuse. A launch that fails thus leaves the server as it was, and the
// client may correct its arguments and launch again.
void Server::Launch(const Json& request, const Json& arguments) {
  if (launched_) return Fail(request, "a program is launched already");
  const auto program = StringMember(arguments, "program");
  if (!program || program->empty())
    return Fail(request, "launch needs the program's path in \"program\"");
  // The machine is vornsim's command line: "args" holds its options (and further images),
  // read by vornsim's own reader after the program.
  std::vector<std::string> words = {"vornsim",
                                    program->front() == '-' ? "./" + *program : *program};
  if (const Json* args = Member(arguments, "args")) {
    if (!args->is_array()) return Fail(request, "\"args\" is an array of vornsim's options");
    for (const Json& word : *args) {
      if (!word.is_string()) return Fail(request, "\"args\" is an array of vornsim's options");
      words.push_back(word.get<std::string>());
    }
  }
  std::vector<const char*> argv;
  argv.reserve(words.size());
  // The pointers lead into the strings of words, so words must not change from here until the
  // options are read.
  for (const std::string& word : words) argv.push_back(word.c_str());
  auto options = std::make_unique<vornsim::Options>();
  if (const std::string wrong =
          vornsim::ReadOptions(static_cast<int>(argv.size()), argv.data(), *options);
      !wrong.empty()) {
    return Fail(request, "args: " + wrong);
  }
  if (options->help || options->version || options->dap || options->debug || options->profile ||
      options->stats || options->run.trace || options->run.trace_basic) {
    return Fail(
        request,
        "args: the debug adapter runs the program itself: no --help, --version, --dap, --debug, "
        "--trace, --stats or --profile");
  }
  // The comparison is with words[1] and not with the client's text, because a path that begins
  // with "-" had "./" put in front to keep it from being read as an option.
  if (options->program != words[1]) return Fail(request, "args: the program goes in \"program\"");
  // Comes after the options are read, so maxSteps replaces whatever limit they left.
  if (const auto steps = CountMember(arguments, "maxSteps"))
    options->run.max_steps = static_cast<std::uint64_t>(*steps);
  if (const auto input = StringMember(arguments, "input")) {
    // Naming the same file in both places is accepted; only two different names are refused.
    if (!options->input_file.empty() && options->input_file != *input) {
      return Fail(request, "the input is named twice: \"input\" and --input in \"args\"");
    }
    options->input_file = *input;
  }
  // Checked at once, so that the client hears of it now and not when a device first reads.
  if (!options->input_file.empty()) {
    std::FILE* file = std::fopen(options->input_file.c_str(), "rb");
    if (file == nullptr) return Fail(request, "cannot read the input file " + options->input_file);
    std::fclose(file);
  }
  auto loaded = std::make_unique<vornsim::LoadedProgram>();
  std::string problem;
  // The loader tells its mistakes on standard error, which the client does not see, so they are
  // captured and sent as the answer's message.
  int status = CaptureStandardError(
      problem, [&] { return vornsim::LoadProgram(*options, compile_basic_, true, *loaded); });
  if (status != 0) return Fail(request, problem.empty() ? "cannot load " + *program : problem);
  // The machine as a run builds it; standard input is the client's channel, so the devices
  // receive only the input file. They write through the engine (which holds a replay's output
  // back) and read through it (which keeps the input for a replay).
  auto engine = std::make_unique<debug::Engine>();
  // Declared after the engine, so that an early return destroys the machine first, while the
  // engine its devices read and write through still exists.
  auto machine = std::make_unique<vornsim::Machine>();
  vornsim::MachineWorld world;
  world.out = engine->ProgramOutput();
  world.raw_now = false;
  world.standard_input = false;
  // This refers to the local engine pointer, which is moved from at the end of the launch. It may
  // be called while SetUpMachine runs, but not after that.
  world.keep_input = [&](mc6800::ByteSource* source) { return engine->KeepInput(source); };
  status = CaptureStandardError(
      problem, [&] { return vornsim::SetUpMachine(*options, *loaded, *machine, world); });
  // problem was appended to, so anything the loader printed without failing stands in front of the
  // reason given here.
  if (status != 0) return Fail(request, problem.empty() ? "cannot build the machine" : problem);
  engine->SetOutput(output_.get());
  engine->Load(std::move(loaded), options->run);
  // A map named in args goes first, and "map" is then not looked at; unlike the input file, two
  // different names are no error.
  if (options->map_file.empty()) {
    if (const auto map = StringMember(arguments, "map")) options->map_file = *map;
  }
  // An image's labels and variables come from a symbol map, as vornasm -m writes it.
  if (const std::string& map = options->map_file; !map.empty()) {
    std::string text;
    if (wholefiles::ReadWholeFile(map, text) != 0)
      return Fail(request, "cannot read the symbol map " + map);
    if (const std::string wrong = engine->ReadSymbolMap(text); !wrong.empty())
      return Fail(request, map + ": " + wrong);
  }
  options_ = std::move(options);
  machine_ = std::move(machine);
  engine_ = std::move(engine);
  // Kept as the client wrote it, without an added "./", so that the client's own spelling matches
  // at once in IsProgram and comes back unchanged in ProgramSource.
  program_path_ = *program;
  // noDebug (VS Code's Run Without Debugging): the program runs to its end, nothing stops it.
  no_debug_ = BoolMember(arguments, "noDebug").value_or(false);
  // noDebug goes before stopOnEntry: with both set, the program does not stop at its start.
  stop_on_entry_ = !no_debug_ && BoolMember(arguments, "stopOnEntry").value_or(false);
  launched_ = true;
  Respond(request);
  // Breakpoints are set on a loaded program: the configuration requests come now.
  Event("initialized");
}

void Server::ConfigurationDone(const Json& request, const Json&) {
  if (configured_) return Fail(request, "configurationDone came before");
  configured_ = true;
  engine_->Restart();
  // The request gets one response on either way: here for a stop on entry, otherwise from Start,
  // which leaves the running to the next RunSlice.
  if (stop_on_entry_) {
    Respond(request);
    Event("stopped", {{"reason", "entry"}, {"threadId", kThread}, {"allThreadsStopped", true}});
    return;
  }
  Start(request, debug::Motion::kContinue, false);
}

void Server::Disconnect(const Json& request, const Json&) {
  running_ = false;
  // Nothing is torn down here: the caller sees the flag after the response has gone out, and ends
  // its loop.
  disconnected_ = true;
  Respond(request);
}

void Server::Terminate(const Json& request, const Json&) {
  running_ = false;
  // ended_ alone would still let the client go back from the end. terminated_ makes Start refuse
  // each motion, backwards ones too.
  ended_ = true;
  terminated_ = true;
  Respond(request);
  // What the program wrote before it was cut off goes out ahead of the event, after which the
  // client may stop listening.
  FlushOutput();
  Event("terminated");
}

void Server::Threads(const Json& request, const Json&) {
  Respond(request, {{"threads", Json::array({{{"id", kThread}, {"name", "main"}}})}});
}

Json Server::ProgramSource() const {
  return {{"name", BaseName(program_path_)}, {"path", program_path_}};
}

bool Server::IsProgram(const std::string& path) const {
  if (path == program_path_) return true;
  // Two spellings of one file, as through a symbolic link or "..", resolve to the same path. A
  // path that does not exist gives null and so matches nothing but its own exact text, which was
  // compared above.
  char* a = ::realpath(path.c_str(), nullptr);
  char* b = ::realpath(program_path_.c_str(), nullptr);
  const bool same = a != nullptr && b != nullptr && std::string_view(a) == b;
  // realpath allocated both strings, so they are released here; free accepts the null of a failed
  // call.
  std::free(a);
  std::free(b);
  return same;
}

// numbers is the list of one kind of breakpoint, so replacing, say, the function breakpoints
// leaves those on lines and addresses in place.
void Server::DeleteAll(std::vector<int>& numbers) {
  for (const int number : numbers) engine_->DeleteBreakpoint(number);
  numbers.clear();
}

// Sets one breakpoint and returns the entry that answers for it. A refused one comes back
// unverified with the reason, and is not left in the engine. numbers gains only a breakpoint that
// passed all checks, so DeleteAll does not meet one that was already deleted here.
Json Server::PlaceBreakpoint(const std::optional<debug::Location>& where, const Json& asked,
                             const std::string& missing, std::vector<int>& numbers) {
  if (no_debug_) return {{"verified", false}, {"message", kWithoutDebugging}};
  if (!where) return {{"verified", false}, {"message", missing}};
  const int number = engine_->AddBreakpoint(*where, false);
  const auto condition = StringMember(asked, "condition");
  // A condition is set on a breakpoint that exists, so the breakpoint is added first and taken out
  // again when the condition is refused; CheckExpression then supplies the words for the mistake.
  if (condition && !condition->empty() && !engine_->SetCondition(number, *condition)) {
    const std::string mistake = engine_->CheckExpression(*condition);
    engine_->DeleteBreakpoint(number);
    return {{"verified", false}, {"message", "condition: " + mistake}};
  }
  const auto hit_condition = StringMember(asked, "hitCondition");
  if (hit_condition && !hit_condition->empty()) {
    const auto count = ReadHitCount(*hit_condition);
    if (!count) {
      engine_->DeleteBreakpoint(number);
      return {{"verified", false},
              {"message", "a hit count is the number of the first hit that stops: 3, >= 3 or > 2"}};
    }
    // A count of 3 stops at the third hit, so two hits are ignored. ReadHitCount gives no 0, so
    // the subtraction cannot wrap round.
    engine_->FindBreakpoint(number)->ignore = *count - 1;
    // The count was written through a pointer, past the engine's own methods, so the engine has to
    // be told.
    engine_->BreakpointsChanged();
  }
  numbers.push_back(number);
  Json breakpoint = {{"id", number},
                     {"verified", true},
                     {"instructionReference", MemoryReference(where->address)}};
  if (where->line != 0) {
    breakpoint["line"] = ClientLine(where->line);
    breakpoint["source"] = ProgramSource();
  }
  if (where->asked_line != 0 && where->asked_line != where->line) {
    breakpoint["message"] = "line " + std::to_string(where->asked_line) +
                            " has no code; breakpoint set at line " + std::to_string(where->line);
  }
  return breakpoint;
}

void Server::SetBreakpoints(const Json& request, const Json& arguments) {
  const Json* source = Member(arguments, "source");
  const auto path = source == nullptr ? std::nullopt : StringMember(*source, "path");
  const Json* asked = Member(arguments, "breakpoints");
  if (!path) return Fail(request, "setBreakpoints needs source.path");
  if (asked != nullptr && !asked->is_array()) return Fail(request, "breakpoints is no array");
  // Older clients send only the lines.
  Json entries = asked != nullptr ? *asked : Json::array();
  const Json* lines = Member(arguments, "lines");
  if (asked == nullptr && lines != nullptr && lines->is_array()) {
    // Each bare line becomes an entry without conditions, so the loop below serves both forms of
    // the request.
    for (const Json& line : *lines) entries.push_back({{"line", line}});
  }
  DeleteAll(line_breakpoints_);
  // Each entry gets its answer in the order asked, refused ones included, because the client
  // matches answers to its breakpoints by position.
  Json placed = Json::array();
  const bool ours = IsProgram(*path);
  for (const Json& entry : entries) {
    auto line = CountMember(entry, "line");
    if (line) *line += 1 - first_line_;
    if (!ours) {
      placed.push_back({{"verified", false}, {"message", "not the launched program's source"}});
    } else if (!line || *line == 0) {
      placed.push_back({{"verified", false}, {"message", "a breakpoint needs a line"}});
    } else {
      placed.push_back(PlaceBreakpoint(engine_->LineLocation(*line), entry,
                                       "no line from " + std::to_string(*line) + " on has code",
                                       line_breakpoints_));
    }
  }
  Respond(request, {{"breakpoints", std::move(placed)}});
}

void Server::SetFunctionBreakpoints(const Json& request, const Json& arguments) {
  const Json* asked = Member(arguments, "breakpoints");
  if (asked == nullptr || !asked->is_array())
    return Fail(request, "setFunctionBreakpoints needs breakpoints");
  DeleteAll(function_breakpoints_);
  Json placed = Json::array();
  for (const Json& entry : *asked) {
    const std::string name = StringMember(entry, "name").value_or("");
    // An empty name is not looked up; it goes on as no location and comes back unverified.
    const std::optional<debug::Location> where =
        name.empty() ? std::nullopt : engine_->LabelLocation(name);
    placed.push_back(PlaceBreakpoint(where, entry, "no label " + name, function_breakpoints_));
  }
  Respond(request, {{"breakpoints", std::move(placed)}});
}

void Server::SetInstructionBreakpoints(const Json& request, const Json& arguments) {
  const Json* asked = Member(arguments, "breakpoints");
  if (asked == nullptr || !asked->is_array())
    return Fail(request, "setInstructionBreakpoints needs breakpoints");
  DeleteAll(instruction_breakpoints_);
  Json placed = Json::array();
  for (const Json& entry : *asked) {
    const auto reference = ReadReference(StringMember(entry, "instructionReference").value_or(""));
    // The offset is held to one memory's length either way, which is enough to reach any address
    // from any other and keeps the sum from overflowing. A reference that cannot be read becomes
    // -1 and so meets the same refusal as an address outside memory.
    const std::int64_t address =
        reference ? std::int64_t{*reference} +
                        std::clamp<std::int64_t>(IntegerMember(entry, "offset"), -0x10000, 0x10000)
                  : -1;
    std::optional<debug::Location> where;
    // Tested before the cast to 16 bits, which would wrap: 0x0010 with an offset of -32 is -16,
    // and would turn into $FFF0.
    if (address >= 0 && address <= 0xFFFF) {
      const auto at = static_cast<std::uint16_t>(address);
      where = debug::Location{at, engine_->LineAt(at), 0, "*" + Hex(at, 4)};
    }
    placed.push_back(
        PlaceBreakpoint(where, entry, "no address in memory", instruction_breakpoints_));
  }
  Respond(request, {{"breakpoints", std::move(placed)}});
}

void Server::SetExceptionBreakpoints(const Json& request, const Json& arguments) {
  // A run-time fault always stops the program, so initialize names no filter; a client that
  // sends the request all the same gets each filter it names back unverified.
  Json placed = Json::array();
  if (const Json* filters = Member(arguments, "filters");
      filters != nullptr && filters->is_array()) {
    for (std::size_t i = 0; i < filters->size(); ++i) {
      placed.push_back(
          {{"verified", false}, {"message", "a run-time fault always stops the program"}});
    }
  }
  Respond(request, {{"breakpoints", std::move(placed)}});
}

void Server::DataBreakpointInfo(const Json& request, const Json& arguments) {
  const std::string name = StringMember(arguments, "name").value_or("");
  const auto scope = CountMember(arguments, "variablesReference");
  const debug::Variable* variable = engine_->FindVariable(name);
  // The scope matters because names repeat: A may be a program variable and is also a register.
  // With the reference of the registers, the name is refused even if such a variable exists;
  // without a reference it is taken as a variable's.
  if ((scope && *scope != kVariablesScope) || variable == nullptr) {
    return Respond(
        request, {{"dataId", nullptr}, {"description", "only a program variable can be watched"}});
  }
  // The variable's name serves as the dataId. SetDataBreakpoints looks it up again, so no table of
  // ids has to be kept between the two requests.
  Respond(request, {{"dataId", variable->name},
                    {"description", variable->name},
                    {"accessTypes", Json::array({"write", "read"})},
                    {"canPersist", false}});
}

void Server::SetDataBreakpoints(const Json& request, const Json& arguments) {
  const Json* asked = Member(arguments, "breakpoints");
  if (asked == nullptr || !asked->is_array())
    return Fail(request, "setDataBreakpoints needs breakpoints");
  DeleteAll(data_breakpoints_);
  Json placed = Json::array();
  for (const Json& entry : *asked) {
    const std::string name = StringMember(entry, "dataId").value_or("");
    const debug::Variable* variable = engine_->FindVariable(name);
    // The variable is looked up anew, since the dataId comes from the client and may name nothing;
    // such an entry still gets its place in the answer.
    if (no_debug_ || variable == nullptr) {
      placed.push_back({{"verified", false},
                        {"message", no_debug_ ? kWithoutDebugging : "no variable " + name}});
      continue;
    }
    // An access type that is absent or anything but "read" makes a kWatch, the kind that Report
    // describes by its old and new values.
    const bool read = StringMember(entry, "accessType") == "read";
    const int number =
        engine_->AddWatch(read ? debug::BreakKind::kReadWatch : debug::BreakKind::kWatch,
                          variable->address, variable->width, variable->name);
    data_breakpoints_.push_back(number);
    placed.push_back({{"id", number}, {"verified", true}});
  }
  Respond(request, {{"breakpoints", std::move(placed)}});
}

void Server::StackTrace(const Json& request, const Json& arguments) {
  const std::vector<debug::Frame> frames = engine_->Backtrace();
  const auto from = static_cast<std::size_t>(CountMember(arguments, "startFrame").value_or(0));
  // 0 or no levels asks for all frames from startFrame on; a startFrame of 2 with 3 levels gives
  // frames 2, 3 and 4. The cap keeps from + levels far from overflowing.
  const auto levels = static_cast<std::size_t>(
      std::min<std::int64_t>(CountMember(arguments, "levels").value_or(0), 1 << 20));
  Json stack = Json::array();
  for (std::size_t i = from; i < frames.size() && (levels == 0 || i < from + levels); ++i) {
    const debug::Frame& frame = frames[i];
    const std::string label = engine_->LabelAt(frame.address);
    // The id counts in the whole stack and not in the part asked for, so a frame has the same id
    // whichever part it is sent in. Line and column are 0 for a frame without a source line.
    Json entry = {{"id", i + 1},
                  {"line", frame.line != 0 ? ClientLine(frame.line) : 0},
                  {"column", frame.line != 0 ? first_column_ : 0},
                  {"instructionPointerReference", MemoryReference(frame.address)}};
    if (frame.line != 0) {
      // Frame 0 is where the program stands; a later frame stands at the call it has yet to return
      // from, worded as a gosub for a BASIC program.
      const char* caller = engine_->FromBasic() ? "gosub at line " : "call at line ";
      entry["name"] = (i == 0 ? "line " : caller) + std::to_string(frame.line);
      entry["source"] = ProgramSource();
    } else {
      entry["name"] = label.empty() ? Hex(frame.address, 4) : label;
      entry["presentationHint"] = "subtle";
    }
    stack.push_back(std::move(entry));
  }
  // The total is that of the whole stack, so a client that asked for a few levels knows whether to
  // ask for more.
  Respond(request, {{"stackFrames", std::move(stack)}, {"totalFrames", frames.size()}});
}

void Server::Scopes(const Json& request, const Json&) {
  // The frame the client chose is not looked at: the program has one set of variables and
  // registers, and they are shown as they are now, whichever frame is selected.
  Respond(request, {{"scopes", Json::array({{{"name", "Variables"},
                                             {"presentationHint", "locals"},
                                             {"variablesReference", kVariablesScope},
                                             {"namedVariables", engine_->Variables().size()},
                                             {"expensive", false}},
                                            {{"name", "Registers"},
                                             {"presentationHint", "registers"},
                                             {"variablesReference", kRegistersScope},
                                             {"namedVariables", kRegisterRows.size()},
                                             {"expensive", false}}})}});
}

Json Server::ProgramVariables() const {
  Json list = Json::array();
  for (const debug::Variable& variable : engine_->Variables()) {
    debug::Value value;
    // A one-byte variable is evaluated as a byte. If a variable cannot be evaluated, the mistake
    // takes the place of its value, so the rest of the list still reaches the client.
    const std::string mistake = engine_->Evaluate(variable.name, variable.width == 1, value);
    list.push_back({{"name", variable.name},
                    {"value", mistake.empty() ? Decimal(value) : mistake},
                    {"type", std::string(variable.kind)},
                    {"evaluateName", variable.name},
                    {"memoryReference", MemoryReference(variable.address)},
                    {"variablesReference", 0}});
  }
  return list;
}

Json Server::Registers() const {
  const mc6800::Cpu& cpu = engine_->Cpu();
  // These values are joined to kRegisterRows by position, so a change of order in the one needs
  // the same change in the other.
  const std::array<std::string, 6> values = {Hex(cpu.a, 2),  Hex(cpu.b, 2),  Hex(cpu.x, 4),
                                             Hex(cpu.sp, 4), Hex(cpu.pc, 4), Hex(cpu.cc, 2)};
  Json list = Json::array();
  for (std::size_t i = 0; i < kRegisterRows.size(); ++i) {
    Json entry = {{"name", kRegisterRows[i].name},
                  {"value", values[i]},
                  {"evaluateName", kRegisterRows[i].expression},
                  {"variablesReference", i + 1 == kRegisterRows.size() ? kFlagsOfCc : 0}};
    list.push_back(std::move(entry));
  }
  return list;
}

Json Server::Flags() const {
  const std::uint8_t cc = engine_->Cpu().cc;
  Json list = Json::array();
  for (const FlagRow& row : kFlagRows) {
    list.push_back({{"name", row.name},
                    {"value", (cc & row.bit) != 0 ? "1" : "0"},
                    {"variablesReference", 0}});
  }
  return list;
}

void Server::Variables(const Json& request, const Json& arguments) {
  const auto reference = CountMember(arguments, "variablesReference");
  // Every variable is a named one.
  if (StringMember(arguments, "filter") == "indexed")
    return Respond(request, {{"variables", Json::array()}});
  // An absent reference equals none of the three and ends at the failure below, as does an unknown
  // one.
  if (reference == kVariablesScope) return Respond(request, {{"variables", ProgramVariables()}});
  if (reference == kRegistersScope) return Respond(request, {{"variables", Registers()}});
  if (reference == kFlagsOfCc) return Respond(request, {{"variables", Flags()}});
  Fail(request, "no variables have that reference");
}

void Server::SetVariable(const Json& request, const Json& arguments) {
  const auto reference = CountMember(arguments, "variablesReference");
  const std::string name = StringMember(arguments, "name").value_or("");
  const std::string text = StringMember(arguments, "value").value_or("");
  debug::Value value;
  // The new value is an expression and not just a number, so a register may be given another's
  // value with $x. It is evaluated before the target is looked at, and a mistake in it leaves the
  // program unchanged.
  if (const std::string mistake = engine_->Evaluate(text, false, value); !mistake.empty())
    return Fail(request, mistake);
  // A flag has no expression of its own in the table, so it is changed by assigning the whole of
  // $cc with one bit altered.
  if (reference == kFlagsOfCc) {
    std::uint8_t bit = 0;
    for (const FlagRow& row : kFlagRows) {
      if (name == row.name) bit = row.bit;
    }
    if (bit == 0 || (value.number != 0 && value.number != 1))
      return Fail(request, "a flag is 0 or 1");
    const std::uint8_t cc = engine_->Cpu().cc;
    // The other flags keep their values: with Z as bit 2, clearing it turns $D4 into $D0. The
    // complement is a negative int, but the mask with cc brings the result back into one byte.
    const int changed = value.number != 0 ? cc | bit : cc & ~bit;
    if (const std::string mistake = engine_->Assign("$cc", changed, true); !mistake.empty())
      return Fail(request, mistake);
    return Respond(request, {{"value", std::to_string(value.number)}});
  }
  std::string target;
  bool byte = false;
  if (reference == kVariablesScope) {
    const debug::Variable* variable = engine_->FindVariable(name);
    if (variable == nullptr) return Fail(request, "no variable " + name);
    target = variable->name;
    byte = variable->width == 1;
  } else if (reference == kRegistersScope) {
    for (const RegisterRow& row : kRegisterRows) {
      // The client sends the name it was shown, such as SP, while the engine assigns to $sp. A
      // target left empty means that no row matched.
      if (name == row.name) target = row.expression;
    }
    if (target.empty()) return Fail(request, "no register " + name);
  } else {
    return Fail(request, "no variables have that reference");
  }
  if (const std::string mistake = engine_->Assign(target, value.number, byte); !mistake.empty()) {
    return Fail(request, mistake);
  }
  // The answer is read back from the target and not copied from the request, so the client shows
  // what is stored now, in hex for a register and in decimal for a variable, as the two lists show
  // them.
  debug::Value now;
  engine_->Evaluate(target, byte, now);
  Respond(request, {{"value", reference == kRegistersScope ? HexOf(now) : Decimal(now)}});
}

void Server::Evaluate(const Json& request, const Json& arguments) {
  std::string expression = StringMember(arguments, "expression").value_or("");
  bool byte = false;
  bool hex = false;
  // The debugger's print command may be typed as it is: print, print.b, print/x.
  for (const auto& [word, is_byte, is_hex] :
       {std::tuple{"print.b ", true, false}, std::tuple{"print/x ", false, true},
        std::tuple{"print ", false, false}, std::tuple{"p ", false, false}}) {
    // Each word ends in a blank, so an expression such as p+1 is left whole. "print.b $a" leaves
    // $a to be read as a byte; the first word that fits ends the search, so just one is taken off.
    if (expression.starts_with(word)) {
      expression = expression.substr(std::string_view(word).size());
      byte = is_byte;
      hex = is_hex;
      break;
    }
  }
  debug::Value value;
  if (const std::string mistake = engine_->Evaluate(expression, byte, value); !mistake.empty()) {
    return Fail(request, mistake);
  }
  Json body = {{"result", hex ? HexOf(value) : Decimal(value)}, {"variablesReference", 0}};
  // Only a bare variable name finds an entry here. The value of a longer expression has no one
  // place in memory, so it goes out without a type or a reference.
  if (const debug::Variable* variable = engine_->FindVariable(expression)) {
    body["type"] = std::string(variable->kind);
    body["memoryReference"] = MemoryReference(variable->address);
  }
  Respond(request, std::move(body));
}

void Server::Disassemble(const Json& request, const Json& arguments) {
  const auto reference = ReadReference(StringMember(arguments, "memoryReference").value_or(""));
  const auto count = CountMember(arguments, "instructionCount");
  if (!reference || !count)
    return Fail(request, "disassemble needs a memoryReference and an instructionCount");
  const std::int64_t start =
      std::int64_t{*reference} +
      std::clamp<std::int64_t>(IntegerMember(arguments, "offset"), -0x10000, 0x10000);
  // instructionOffset counts instructions, where offset above counts bytes. Below 0 it moves the
  // start back, above 0 it skips rows. The limits here and on the count bound the work one request
  // can ask for.
  std::int64_t shift =
      std::clamp<std::int64_t>(IntegerMember(arguments, "instructionOffset"), -4096, 4096);
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(*count, 4096));
  Json instructions = Json::array();
  // Instructions before the reference: as many as the image knows, back from it.
  auto from = static_cast<std::uint16_t>(std::clamp<std::int64_t>(start, 0, 0xFFFF));
  if (shift < 0) {
    // MC6800 instructions are one to three bytes long, so the start cannot be found by subtracting
    // bytes; the engine has to find where the earlier ones begin.
    from =
        engine_->InstructionsBefore(from, static_cast<int>(std::min<std::int64_t>(-shift, 4096)));
    // from has already moved back, so no rows are to be skipped below, and the casts of shift to
    // an unsigned type need it not to be negative.
    shift = 0;
  }
  // Rows to be skipped are fetched as well and then dropped: an instructionOffset of 2 with a
  // count of 5 fetches 7 rows and keeps the last 5.
  std::vector<debug::Disassembled> rows =
      engine_->Disassemble(from, static_cast<int>(wanted + static_cast<std::size_t>(shift)));
  // Fewer rows than shift may come back, as near the end of memory; without the smaller of the
  // two, the erase would run past the end of the vector.
  rows.erase(rows.begin(),
             rows.begin() + std::min<std::size_t>(rows.size(), static_cast<std::size_t>(shift)));
  // No line is -1, so the first row that has a line gives its location.
  std::int64_t last_line = -1;
  for (const debug::Disassembled& row : rows) {
    if (instructions.size() == wanted) break;
    Json entry = {{"address", MemoryReference(row.address)},
                  {"instructionBytes", row.bytes},
                  {"instruction", row.text}};
    if (!row.label.empty()) entry["symbol"] = row.label;
    // An instruction carries its line only where that differs from the row before, so a line that
    // makes several instructions is named once. last_line also takes a 0, so the same line is
    // named again after rows without one.
    if (row.line != 0 && row.line != last_line) {
      entry["location"] = ProgramSource();
      entry["line"] = ClientLine(row.line);
    }
    last_line = row.line;
    instructions.push_back(std::move(entry));
  }
  // The protocol wants as many rows as asked for: past the end of memory they hold nothing.
  while (instructions.size() < wanted) {
    instructions.push_back({{"address", MemoryReference(0xFFFF)},
                            {"instruction", ""},
                            {"presentationHint", "invalid"}});
  }
  Respond(request, {{"instructions", std::move(instructions)}});
}

void Server::ReadMemory(const Json& request, const Json& arguments) {
  const auto reference = ReadReference(StringMember(arguments, "memoryReference").value_or(""));
  const auto count = CountMember(arguments, "count");
  if (!reference || !count) return Fail(request, "readMemory needs a memoryReference and a count");
  const std::int64_t start =
      std::int64_t{*reference} +
      std::clamp<std::int64_t>(IntegerMember(arguments, "offset"), -0x10000, 0x10000);
  // A start outside memory is no failure: the answer holds no data and counts all the bytes asked
  // for as unreadable.
  if (start < 0 || start > 0xFFFF) {
    return Respond(request, {{"address", MemoryReference(0)}, {"unreadableBytes", *count}});
  }
  // Memory ends at $FFFF; what lies behind it is unreadable.
  const std::int64_t readable = std::min<std::int64_t>(*count, 0x10000 - start);
  std::vector<std::uint8_t> bytes;
  // The counter is wider than an address on purpose: the loop may end at 0x10000, which a 16-bit
  // counter would never reach.
  for (std::int64_t at = start; at < start + readable; ++at) {
    bytes.push_back(engine_->ReadByte(static_cast<std::uint16_t>(at)));
  }
  Json body = {{"address", MemoryReference(static_cast<std::uint16_t>(start))},
               {"data", Base64(bytes)}};
  if (*count > readable) body["unreadableBytes"] = *count - readable;
  Respond(request, std::move(body));
}

namespace {

bool ByInstruction(const Json& arguments) {
  // Without a granularity, or with any other one, a step goes by source line.
  return StringMember(arguments, "granularity") == "instruction";
}

}  // namespace

void Server::Continue(const Json& request, const Json&) {
  Start(request, debug::Motion::kContinue, false, {{"allThreadsContinued", true}});
}

void Server::Next(const Json& request, const Json& arguments) {
  // Remembered for StepBack, whose request does not say whether to go back over a call or into it.
  last_step_ = ByInstruction(arguments) ? debug::Motion::kNextInstruction : debug::Motion::kNext;
  Start(request, last_step_, false);
}

void Server::StepIn(const Json& request, const Json& arguments) {
  last_step_ = ByInstruction(arguments) ? debug::Motion::kStepInstruction : debug::Motion::kStep;
  Start(request, last_step_, false);
}

void Server::StepOut(const Json& request, const Json&) {
  // Undone, a step out goes back into the gosub, to its last line.
  last_step_ = debug::Motion::kStep;
  Start(request, debug::Motion::kFinish, false);
}

void Server::StepBack(const Json& request, const Json& arguments) {
  // A step back by instruction does not depend on the last step and always uses kStepInstruction;
  // any other one repeats the kind of the last step, in the other direction.
  Start(request, ByInstruction(arguments) ? debug::Motion::kStepInstruction : last_step_, true);
}

void Server::ReverseContinue(const Json& request, const Json&) {
  Start(request, debug::Motion::kContinue, true);
}

void Server::Pause(const Json& request, const Json&) {
  Respond(request);
  // The program may have stopped by itself while the request was on its way. Its stop has been
  // reported then, and a second event would tell of a stop that did not happen.
  if (!running_) return;
  // Requests are handled between two slices, so the engine is not at work now and clearing the
  // flag is enough. The next motion begins afresh, as Start sets first_slice_ again.
  running_ = false;
  FlushOutput();
  Event("stopped", {{"reason", "pause"}, {"threadId", kThread}, {"allThreadsStopped", true}});
}

void Server::Start(const Json& request, debug::Motion motion, bool backwards, Json body) {
  // After an exit, fault_status_ is -1 and only backward motions pass. After a fault it holds the
  // status, so a forward motion passes too and is turned into the program's end below. Once
  // terminated_ is set, nothing passes.
  if (terminated_ || (ended_ && !backwards && fault_status_ < 0))
    return Fail(request, "the program has ended");
  // Sent before anything runs, so the client has its answer ahead of the output and the stop that
  // the motion brings.
  Respond(request, std::move(body));
  if (ended_ && !backwards) {
    // Forwards from a fault: the program's end, with vornsim's status for it.
    terminated_ = true;
    Event("exited", {{"exitCode", fault_status_}});
    Event("terminated");
    return;
  }
  motion_ = motion;
  backwards_ = backwards;
  // Makes the next RunSlice hand motion_ and backwards_ to the engine with Run; the slices after
  // it only Resume that motion.
  first_slice_ = true;
  running_ = true;
}

void Server::RunSlice() {
  if (!running_) return;
  const debug::Stop stop = first_slice_ ? engine_->Run(motion_, backwards_, 0, kSliceInstructions)
                                        : engine_->Resume(kSliceInstructions);
  first_slice_ = false;
  // Comes before the report, so the client shows the program's last output ahead of the stop, and
  // after an unfinished slice too, so that output appears while the program runs.
  FlushOutput();
  // Here kPaused means that the slice is used up and not that the program stopped: running_ stays
  // set, and the next call resumes.
  if (stop.reason == debug::StopReason::kPaused) return;
  running_ = false;
  Report(stop);
}

void Server::Report(const debug::Stop& stop) {
  Json body = {{"threadId", kThread}, {"allThreadsStopped", true}};
  switch (stop.reason) {
    case debug::StopReason::kExited:
      // Returns without a stopped event and without the reset at the end, so ended_ stays set and
      // Start refuses to go forwards, while going back is still possible.
      ended_ = true;
      Event("exited", {{"exitCode", stop.status}});
      Event("terminated");
      return;
    case debug::StopReason::kFault:
      // A fault is reported as a stop, so the client can look at the program as the fault left it.
      // The status is kept for Start, which sends it as the exit code if the client then goes
      // forwards.
      ended_ = true;
      fault_status_ = stop.status;
      Event("output", {{"category", "stderr"}, {"output", stop.fault + "\n"}});
      body["reason"] = "exception";
      body["description"] = "run-time fault";
      body["text"] = stop.fault;
      break;
    case debug::StopReason::kBreakpoint:
      body["reason"] = "breakpoint";
      body["hitBreakpointIds"] = Json::array({stop.number});
      break;
    case debug::StopReason::kWatch: {
      const debug::Breakpoint* watch = engine_->FindBreakpoint(stop.number);
      body["reason"] = "data breakpoint";
      body["hitBreakpointIds"] = Json::array({stop.number});
      // The lookup by number may find nothing; the stop is then still reported, under a general
      // word.
      const std::string what = watch != nullptr ? watch->what : std::string("watch");
      // A read watch has one value to show. Any other shows the change, so a variable X that went
      // from 4 to 5 reads "X 4 -> 5".
      body["description"] =
          watch != nullptr && watch->kind == debug::BreakKind::kReadWatch
              ? what + " read: " + Decimal(stop.new_value)
              : what + " " + Decimal(stop.old_value) + " -> " + Decimal(stop.new_value);
      break;
    }
    case debug::StopReason::kEntry:
    // Going back as far as the recorded history reaches is shown to the client as a stop at the
    // entry.
    case debug::StopReason::kHistoryStart:
      body["reason"] = "entry";
      break;
    // RunSlice does not pass kPaused on, so of these two only kNone can come from there.
    case debug::StopReason::kNone:
    case debug::StopReason::kPaused:
      body["reason"] = "pause";
      break;
    case debug::StopReason::kStep:
    case debug::StopReason::kFinish:
    case debug::StopReason::kUntil:
      body["reason"] = "step";
      break;
  }
  // Going back from the end makes the program live again.
  if (stop.reason != debug::StopReason::kFault) {
    // An exit has returned above, so what comes here is a stop inside the program. If it had not
    // ended before, these lines change nothing.
    ended_ = false;
    fault_status_ = -1;
  }
  Event("stopped", std::move(body));
}

}  // namespace dap
