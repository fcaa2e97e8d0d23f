// The debugging engine: a program on vornsim's machine that runs until a stop condition, steps
// by instruction and by BASIC line, and goes backwards through snapshots and deterministic
// replay. The command line (`vornsim --debug`) and the protocol server (`vornsim --dap`) are thin
// layers over it; it prints nothing itself: the program's output goes to an OutputSink.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "cpu/cpu.h"
#include "cpu/receiver.h"
#include "debug/expression.h"
#include "vornsim/options.h"
#include "vornsim/program.h"

namespace debug {

// Where the program's output goes. Bytes that a replay writes again (after going back) are not
// passed on a second time.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A variable of the program: a data label of the BASIC program (or of the assembly text) that
// holds a byte or a word.
struct Variable {
  std::string name;
  std::uint16_t address = 0;
  int width = 2;          // 1 for a byte (defchar), 2 for a word (defint, var)
  std::string_view kind;  // "integer", "char", "var", or "byte"/"word" outside VORN BASIC
  std::int64_t line = 0;  // the BASIC line that declares it; 0 for none
};

// A value of an expression: a number, read as the program reads it (signed for a variable).
struct Value {
  std::int32_t number = 0;
  int width = 2;  // 1: a byte, 2: a word; for the hexadecimal form
};

enum class BreakKind : std::uint8_t {
  kBreakpoint,  // stops before the instruction at address runs
  kWatch,       // stops after an instruction that changed the bytes at address
  kReadWatch,   // stops after an instruction that read them
};

struct Breakpoint {
  int number = 0;
  BreakKind kind = BreakKind::kBreakpoint;
  std::uint16_t address = 0;
  int width = 1;          // for a watch: the bytes watched
  std::int64_t line = 0;  // the BASIC line of a breakpoint; 0 for none
  std::string what;       // as the user named it: "line 7", "loop", "*$0123", "count"
  std::string condition;  // empty: always
  Expression parsed;      // the condition, as parsed when it was set
  bool enabled = true;
  bool temporary = false;  // tbreak: deleted at its first stop
  std::uint64_t hits = 0;
  std::uint64_t ignore = 0;  // stops still to pass over
};

// Where a breakpoint goes: a BASIC line, a label or an address, as `break` names it.
struct Location {
  std::uint16_t address = 0;
  std::int64_t line = 0;  // the BASIC line there; 0 for none
  std::int64_t asked_line =
      0;  // for a line: the line asked for (line is the first with code from it)
  std::string what;
};

enum class Motion : std::uint8_t {
  kContinue,         // until a breakpoint, a watch or the end
  kStep,             // to the next BASIC line, into a gosub
  kNext,             // to the next BASIC line of this frame or a caller's
  kFinish,           // until the gosub returns: in the caller, after the gosub
  kUntil,            // to a later BASIC line of this frame (or until_line), or until it returns
  kStepInstruction,  // one instruction
  kNextInstruction,  // one instruction, a call (jsr, bsr) run through to its return
};

enum class StopReason : std::uint8_t {
  kNone,          // not started yet
  kEntry,         // at the program's first instruction
  kBreakpoint,    // at breakpoint stop.number
  kWatch,         // watch stop.number: old and new value
  kStep,          // a step, next, stepi or nexti ended
  kFinish,        // finish (or reverse-finish) ended
  kUntil,         // until ended
  kPaused,        // the instruction budget of Run ran out; Resume goes on with the motion
  kHistoryStart,  // going back reached the first instruction
  kExited,        // the program ended: stop.status
  kFault,         // a run-time fault: stop.fault
};

struct Stop {
  StopReason reason = StopReason::kNone;
  int number = 0;          // the breakpoint or watch
  Value old_value;         // for a watch that changed
  Value new_value;         // for a watch: the value now
  int status = 0;          // vornsim's exit status for kExited and kFault
  std::string fault;       // "run-time fault at $0123: ..." for kFault
  std::int64_t line = 0;   // for kFault: the source line it names; 0 for none
  bool temporary = false;  // the breakpoint was a tbreak, deleted now
};

// A frame of the gosub chain, the innermost first: where control is (frame 0) or the gosub of
// each caller.
struct Frame {
  std::uint16_t address = 0;    // frame 0: the pc; a caller: its jsr or bsr
  std::int64_t line = 0;        // the BASIC line there; 0 for none
  std::uint16_t return_at = 0;  // a caller: where the return address to it lies on the stack
};

// One line of a disassembly.
struct Disassembled {
  std::uint16_t address = 0;
  std::string label;      // a label at address, if any
  std::int64_t line = 0;  // the BASIC line of the instruction; 0 for the frame
  std::string bytes;      // "CE 00 03"
  std::string text;       // "ldx #$0003"
};

// What `why` found: the step at which the bytes last changed, and the value before.
struct WhyAnswer {
  bool found = false;      // false: they hold the value they had at the start
  std::uint64_t step = 0;  // the instruction that changed them (counted from 1)
  std::uint16_t pc = 0;    // its address
  std::int64_t line = 0;   // its BASIC line; 0 for none
  Value before;
  Value after;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Takes the loaded program (the image as assembled or loaded, its lines and labels) and the
  // run's options (max steps, services, warm start) with the machine the caller built into
  // options.devices (as a run of vornsim builds it): its devices write to ProgramOutput() and
  // receive through KeepInput's source. Their state goes into the history with the memory.
  void Load(std::unique_ptr<vornsim::LoadedProgram> program, const vornsim::RunOptions& options);
  // The stream the devices write the program's output to: a replay's is not passed on again.
  [[nodiscard]] std::FILE* ProgramOutput() const { return stream_; }
  // The source the devices read through instead of source: it keeps every answer source gave,
  // so that a replay (going back and forth again, or run again) gives the program the same
  // bytes at the same points. The engine owns it; source must outlive the engine's runs.
  mc6800::ByteSource* KeepInput(mc6800::ByteSource* source);
  void SetOutput(OutputSink* sink) { output_ = sink; }
  // Reads the labels of an image from a symbol map as vornasm -m writes it (its "By name"
  // part: NAME $ADDR KIND FILE:LINE); the data labels become variables, of a word when the
  // next label is two bytes or more behind, else of a byte. "" or what is wrong, with the
  // line.
  std::string ReadSymbolMap(std::string_view text);

  // The program.
  [[nodiscard]] const vornsim::LoadedProgram& Program() const;
  [[nodiscard]] bool FromBasic() const;
  [[nodiscard]] const std::vector<Variable>& Variables() const { return variables_; }
  [[nodiscard]] const Variable* FindVariable(std::string_view name) const;
  // The nearest declared name to a misspelt one, for "did you mean"; empty for none.
  [[nodiscard]] std::string NearestName(std::string_view name) const;
  // The address of a label; nullopt when none has that name.
  [[nodiscard]] std::optional<std::uint16_t> LabelAddress(std::string_view name) const;
  // A label by the name the program wrote: the assembly's own, or a BASIC label (whose symbol
  // vornc writes with an L in front); what is the name as given.
  [[nodiscard]] std::optional<Location> LabelLocation(std::string_view name) const;
  // The label at an address; empty for none.
  [[nodiscard]] std::string LabelAt(std::uint16_t address) const;
  // The source line of the instruction at address: the BASIC line of a BASIC program (0 for
  // the frame), the line of a program given as assembly text; 0 for data and for an image.
  [[nodiscard]] std::int64_t LineAt(std::uint16_t address) const;
  // The number of source lines (BASIC lines, or assembly lines), and the text of one (from 1).
  [[nodiscard]] std::int64_t LineCount() const;
  [[nodiscard]] const std::string& LineText(std::int64_t line) const;
  // The first instruction of a source line, or of the first line after it that has code;
  // nullopt when no line from there on has any.
  [[nodiscard]] std::optional<Location> LineLocation(std::int64_t line) const;

  // Breakpoints and watches, numbered from 1 in the order set, as gdb numbers them.
  int AddBreakpoint(const Location& where, bool temporary);
  int AddWatch(BreakKind kind, std::uint16_t address, int width, std::string what);
  [[nodiscard]] const std::vector<Breakpoint>& Breakpoints() const { return breakpoints_; }
  [[nodiscard]] Breakpoint* FindBreakpoint(int number);
  bool DeleteBreakpoint(int number);
  void DeleteAllBreakpoints();
  // The condition must parse (CheckExpression); empty removes it.
  bool SetCondition(int number, std::string condition);
  void BreakpointsChanged();  // after enabling or disabling one through FindBreakpoint

  // Starts the program anew from its first instruction (run, kill then run): the history goes.
  void Restart();
  // Ends the run (kill): the program is not being run until Restart.
  void Kill() { started_ = false; }
  [[nodiscard]] bool Started() const { return started_; }
  [[nodiscard]] bool Running() const;  // started and not ended
  // Starts a motion forwards or backwards and runs it until it stops, or for at most budget
  // instructions (then kPaused: Resume goes on with it). until_line for kUntil with a line.
  Stop Run(Motion motion, bool backwards = false, std::int64_t until_line = 0,
           std::uint64_t budget = kNoBudget);
  Stop Resume(std::uint64_t budget = kNoBudget);
  // Back count instructions at once (reverse-stepi N): kStep, or kHistoryStart at the first.
  Stop StepBack(std::uint64_t count);
  static constexpr std::uint64_t kNoBudget = ~std::uint64_t{0};
  [[nodiscard]] const Stop& LastStop() const { return last_stop_; }

  // The machine where it stands.
  [[nodiscard]] const mc6800::Cpu& Cpu() const;
  [[nodiscard]] std::uint8_t ReadByte(std::uint16_t address) const;
  void WriteByte(std::uint16_t address, std::uint8_t value);  // cuts the history as Assign does
  [[nodiscard]] std::uint64_t Steps() const;                  // instructions run so far
  [[nodiscard]] std::uint64_t Cycles() const;
  [[nodiscard]] std::int64_t CurrentLine() const { return LineAt(Cpu().pc); }
  // The gosub chain. In a BASIC program a call of the library block is no frame: its routines
  // belong to the line that called them, so frame 0 is that line.
  [[nodiscard]] std::vector<Frame> Backtrace() const;
  [[nodiscard]] std::vector<Disassembled> Disassemble(std::uint16_t from, int count) const;
  // The start of the instruction count instructions before address (as far as the image knows
  // where instructions start).
  [[nodiscard]] std::uint16_t InstructionsBefore(std::uint16_t address, int count) const;

  // Expressions: a variable, $a $b $x $sp $pc $cc, *ADDR (the word there), a number ($hex, 0x
  // hex, decimal; 05 as VORN BASIC writes it), and comparisons of two of them in the program's
  // relations (count.>.05) or in C's (count > 5); byte reads the variable or *ADDR as a byte.
  // Returns "" or the mistake, in a line.
  std::string Evaluate(std::string_view expression, bool byte, Value& value) const;
  std::string CheckExpression(std::string_view expression) const;
  // Sets a variable, register ($a, ...) or *ADDR to a value; "" or the mistake. The history
  // after this point is cut: going forwards again runs with the new value.
  std::string Assign(std::string_view target, std::int32_t value, bool byte);

  // The step and line at which the bytes at address last got their present value.
  WhyAnswer Why(std::uint16_t address, int width);

  // The instructions between two snapshots of the history as it is recorded (the tests make it
  // small, to reach the thinning soon).
  static constexpr std::uint64_t kDefaultInterval = std::uint64_t{1} << 20;
  void SetHistoryInterval(std::uint64_t instructions);
  static constexpr std::size_t kMostSnapshots = 640;
  // What the history holds, for the benchmarks and the tests.
  [[nodiscard]] std::size_t SnapshotCount() const;
  [[nodiscard]] std::size_t SnapshotBytes() const;

 private:
  class Machine;
  class KeptInput;
  Stop Stopped(Stop stop);
  static ssize_t StreamWrite(void* cookie, const char* bytes, std::size_t size);
  std::FILE* stream_ = nullptr;
  std::unique_ptr<KeptInput> input_;
  std::unique_ptr<Machine> machine_;
  std::vector<Variable> variables_;
  std::unordered_map<std::uint16_t, std::string>
      labels_;  // the shortest code label at each address
  std::unordered_map<std::string, std::uint16_t> map_labels_;  // from a symbol map
  std::vector<std::string> assembly_texts_;  // the lines of a program given as assembly text
  std::vector<Breakpoint> breakpoints_;
  int next_number_ = 1;
  bool started_ = false;
  Stop last_stop_;
  OutputSink* output_ = nullptr;
};

}  // namespace debug
