// The debug adapter: takes the client's messages of the Debug Adapter Protocol one by one, drives
// the debugging engine, and sends its responses and events through a function. A run of the
// program goes in slices (RunSlice), so that the requests that come meanwhile, such as pause,
// are read between them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/engine.h"
#include "framing/framing.h"
#include "framing/json_members.h"
#include "vornsim/machine.h"
#include "vornsim/options.h"
#include "vornsim/simulator.h"

namespace dap {

using framing::Json;

// The instructions of one slice of a run: a few milliseconds, so that a pause is answered at
// once.
inline constexpr std::uint64_t kSliceInstructions = 200000;

class Server {
 public:
  using Send = std::function<void(const std::string& body)>;
  // compile_basic compiles a launched .bas program (vornsim's own compile in memory).
  Server(Send send, vornsim::BasicCompiler compile_basic);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handles one frame of the stream, or one message's bytes.
  void Handle(const framing::Frame& frame);
  void HandleMessage(std::string_view body);

  // Whether a run is under way: the caller then calls RunSlice whenever no message waits.
  [[nodiscard]] bool Running() const { return running_; }
  void RunSlice();

  // Whether disconnect came: the session is over.
  [[nodiscard]] bool Disconnected() const { return disconnected_; }

  // What a request needs before it can be served.
  enum class Needs : std::uint8_t {
    kNothing,      // initialize
    kInitialized,  // after initialize
    kLaunched,     // a program is loaded
    kStopped,      // configured, and the program stands still
  };
  using Handler = void (Server::*)(const Json& request, const Json& arguments);
  // A row of the request table: the command, its handler, what it needs, and the capability
  // that initialize announces for it (empty for none).
  struct Request {
    std::string_view command;
    Handler handler;
    Needs needs;
    std::string_view capability;
  };
  // The table itself, for initialize's capabilities and the tests.
  static const std::vector<Request>& Requests();

 private:
  class Output;

  // The lifecycle.
  void Initialize(const Json& request, const Json& arguments);
  void Launch(const Json& request, const Json& arguments);
  void ConfigurationDone(const Json& request, const Json& arguments);
  void Disconnect(const Json& request, const Json& arguments);
  void Terminate(const Json& request, const Json& arguments);
  // Breakpoints and watches.
  void SetBreakpoints(const Json& request, const Json& arguments);
  void SetFunctionBreakpoints(const Json& request, const Json& arguments);
  void SetInstructionBreakpoints(const Json& request, const Json& arguments);
  void SetExceptionBreakpoints(const Json& request, const Json& arguments);
  void DataBreakpointInfo(const Json& request, const Json& arguments);
  void SetDataBreakpoints(const Json& request, const Json& arguments);
  // Where the program stands.
  void Threads(const Json& request, const Json& arguments);
  void StackTrace(const Json& request, const Json& arguments);
  void Scopes(const Json& request, const Json& arguments);
  void Variables(const Json& request, const Json& arguments);
  void SetVariable(const Json& request, const Json& arguments);
  void Evaluate(const Json& request, const Json& arguments);
  void Disassemble(const Json& request, const Json& arguments);
  void ReadMemory(const Json& request, const Json& arguments);
  // Motions.
  void Continue(const Json& request, const Json& arguments);
  void Next(const Json& request, const Json& arguments);
  void StepIn(const Json& request, const Json& arguments);
  void StepOut(const Json& request, const Json& arguments);
  void StepBack(const Json& request, const Json& arguments);
  void ReverseContinue(const Json& request, const Json& arguments);
  void Pause(const Json& request, const Json& arguments);

  // Starts a motion after answering its request; the slices run it.
  void Start(const Json& request, debug::Motion motion, bool backwards, Json body = Json::object());
  // Tells the client where the run stopped: a stopped event, or exited and terminated.
  void Report(const debug::Stop& stop);
  // The breakpoint at a place, with the condition and hit count a request gives it, as the
  // protocol's Breakpoint; the engine's numbers go to numbers.
  Json PlaceBreakpoint(const std::optional<debug::Location>& where, const Json& asked,
                       const std::string& missing, std::vector<int>& numbers);
  // Deletes the engine's breakpoints of numbers.
  void DeleteAll(std::vector<int>& numbers);
  // The Source object of the program, and whether a path names it.
  Json ProgramSource() const;
  bool IsProgram(const std::string& path) const;
  // Where the program stands, as the client's variables see it.
  Json ProgramVariables() const;
  Json Registers() const;
  Json Flags() const;
  // A line of the program as the client counts lines.
  [[nodiscard]] std::int64_t ClientLine(std::int64_t line) const { return line - 1 + first_line_; }

  void Respond(const Json& request, Json body = Json::object());
  void Fail(const Json& request, const std::string& message);
  void Event(std::string_view name, Json body = Json::object());
  // Sends what the program wrote since the last time as an output event.
  void FlushOutput();

  Send send_;
  vornsim::BasicCompiler compile_basic_;
  std::int64_t seq_ = 0;
  std::int64_t first_line_ = 1;    // the client's number of the first line: 1, or 0
  std::int64_t first_column_ = 1;  // and of the first column
  bool initialized_ = false;
  bool launched_ = false;
  bool configured_ = false;
  bool stop_on_entry_ = false;
  bool running_ = false;
  bool first_slice_ = false;
  bool ended_ = false;       // the program exited or faulted: forwards no further
  bool terminated_ = false;  // terminate came: no further either way
  int fault_status_ = -1;  // stopped at a fault: vornsim's status for it, which going on ends with
  bool no_debug_ = false;  // launched with noDebug: no breakpoint is set
  bool disconnected_ = false;
  debug::Motion motion_ = debug::Motion::kContinue;
  bool backwards_ = false;
  debug::Motion last_step_ = debug::Motion::kNext;  // what stepBack undoes
  std::string program_path_;
  std::unique_ptr<Output> output_;
  // The command line and the devices it built, which the engine's run uses: they outlive it.
  std::unique_ptr<vornsim::Options> options_;
  std::unique_ptr<vornsim::Machine> machine_;
  std::unique_ptr<debug::Engine> engine_;
  std::vector<int> line_breakpoints_;
  std::vector<int> function_breakpoints_;
  std::vector<int> instruction_breakpoints_;
  std::vector<int> data_breakpoints_;
};

}  // namespace dap
