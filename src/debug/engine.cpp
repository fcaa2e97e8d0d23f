#include "debug/engine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "mc6800/isa.h"
#include "vornsim/runner.h"
#include "vornsim/trace.h"

namespace debug {

namespace {

using vornsim::Image;
using Runner = vornsim::Runner<false>;

// A byte of memory as the program reads a byte variable: -128 to 127.
std::int32_t SignedByte(std::int32_t byte) { return byte >= 0x80 ? byte - 0x100 : byte; }

// What an instruction does to memory besides its fetch, decoded from its opcode: a data operand
// read or written (direct, extended or indexed), and the bytes it pushes on the stack.
struct Access {
  bool reads = false;
  bool writes = false;
  std::uint8_t width = 0;   // of the data operand; 0 for none
  std::uint8_t pushes = 0;  // bytes pushed below SP
};

constexpr std::array<Access, 256> BuildAccesses() {
  std::array<Access, 256> table{};
  for (std::size_t opcode = 0; opcode < table.size(); ++opcode) {
    const mc6800::OpcodeInfo& info = mc6800::kOpcodeTable[opcode];
    if (!info.Defined()) continue;
    const std::string_view name = info.instruction;
    Access& access = table[opcode];
    if (name == "psh") access.pushes = 1;
    if (name == "jsr" || name == "bsr") access.pushes = 2;
    if (name == "swi" || name == "wai") access.pushes = 7;
    const bool memory = info.mode == mc6800::Mode::kDirect ||
                        info.mode == mc6800::Mode::kExtended || info.mode == mc6800::Mode::kIndexed;
    if (!memory || name == "jmp" || name == "jsr") continue;
    const bool store = name == "sta" || name == "stx" || name == "sts";
    const bool modify = name == "neg" || name == "com" || name == "lsr" || name == "ror" ||
                        name == "asr" || name == "asl" || name == "rol" || name == "dec" ||
                        name == "inc";
    access.writes = store || modify || name == "clr";
    access.reads = !store && name != "clr";
    access.width =
        name == "ldx" || name == "lds" || name == "cpx" || name == "stx" || name == "sts" ? 2 : 1;
  }
  return table;
}

constexpr std::array<Access, 256> kAccesses = BuildAccesses();

// A bit for each address, in words that the recording sets with one or and a shift.
struct AddressBits {
  std::array<std::uint64_t, 0x10000 / 64> words{};
  void Set(std::uint16_t address) { words[address >> 6] |= std::uint64_t{1} << (address & 63); }
  [[nodiscard]] bool Test(std::uint16_t address) const {
    return (words[address >> 6] >> (address & 63) & 1) != 0;
  }
  void OrWith(const AddressBits& other) {
    for (std::size_t i = 0; i < words.size(); ++i) words[i] |= other.words[i];
  }
};

// The machine at one step, and what the instructions after it (up to the next snapshot) ran
// and wrote, so that a search backwards passes over the stretches where nothing it looks for
// happened.
struct Snapshot {
  std::uint64_t step = 0;
  mcasm::Memory memory;
  vornsim::RunOutcome outcome;
  bool has_previous = false;
  std::uint16_t previous = 0;
  std::uint16_t previous_next = 0;
  std::int32_t line = 0;  // the BASIC line control was last in
  std::uint64_t output = 0;
  AddressBits executed;
  AddressBits written;
  // The devices' state and where their input had got to.
  std::vector<std::unique_ptr<mc6800::Device>> devices;
  std::size_t input_answer = 0;
  std::uint64_t input_within = 0;
};

std::string HexByte(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

}  // namespace

// The answers of the machine's input, kept in the order the devices asked, so that a replay
// asks nothing of the input and gets what the first run got. "Nothing yet" answers (a
// polling program at a terminal gets many) are kept as runs.
class Engine::KeptInput final : public mc6800::ByteSource {
 public:
  explicit KeptInput(mc6800::ByteSource* source) : source_(source) {}

  // Where the next answer is: an answer's index, and the place in a run of "nothing yet".
  struct Place {
    std::size_t answer = 0;
    std::uint64_t within = 0;
  };
  [[nodiscard]] Place Now() const { return place_; }
  void GoTo(Place place) { place_ = place; }

  int Next(bool wait) override {
    // A replay asks as the run did, so it gets each answer where the run got it (a "nothing
    // yet" for a wait too: a wait that Ctrl-C ended).
    if (place_.answer < answers_.size()) {
      const Answer& answer = answers_[place_.answer];
      if (answer.value == kNone && place_.within + 1 < answer.count) {
        ++place_.within;
      } else {
        ++place_.answer;
        place_.within = 0;
      }
      return answer.value;
    }
    const int value = source_->Next(wait);
    if (value == kNone && !answers_.empty() && answers_.back().value == kNone) {
      ++answers_.back().count;
    } else {
      answers_.push_back({value, 1});
    }
    place_ = {answers_.size(), 0};
    return value;
  }

 private:
  struct Answer {
    int value;
    std::uint64_t count;  // of kNone in a row; 1 for a byte or the end
  };
  mc6800::ByteSource* source_;
  std::vector<Answer> answers_;
  Place place_;
};

// The running machine with its history. Forward runs record at the frontier (the furthest step
// reached): a snapshot every kSnapshotInterval instructions, and the addresses each stretch ran
// and wrote. Behind the frontier the machine replays what it did, with the output held back.
class Engine::Machine {
 public:
  Machine(Engine& engine, std::unique_ptr<vornsim::LoadedProgram> program,
          const vornsim::RunOptions& options)
      : engine_(engine), program_(std::move(program)), options_(options) {
    options_.basic = program_->from_basic ? &program_->basic : nullptr;
    options_.trace = false;
    options_.trace_basic = false;
    options_.profiler = nullptr;
    out_ = engine_.stream_;
    // The devices as built, which each restart brings back.
    initial_devices_ = CopyDevices(options_.devices);
    // The program runs in the loaded image; its memory as loaded comes back at each restart.
    image_ = program_->image.get();
    pristine_memory_ = std::make_unique<mcasm::Memory>(image_->memory);
    const Image& image = *image_;
    line_of_.assign(0x10000, 0);
    // The lines are the BASIC program's, or for assembly text its own.
    if (program_->from_basic || !program_->lines.empty()) {
      std::int32_t last = 0;
      for (std::uint32_t address = mcasm::LowestWritten(image); address < image.end; ++address) {
        if (!image.written[address] || !image.instruction_start[address]) continue;
        const std::int32_t assembly_line = image.line_of_address[address];
        const auto line = program_->from_basic
                              ? static_cast<std::int32_t>(program_->basic.Of(assembly_line))
                              : assembly_line;
        line_of_[address] = line;
        if (line != 0 && line != last) marks_[address] |= kLineStart;
        last = line;
      }
    }
    Reset();
  }
  ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const vornsim::LoadedProgram& Program() const { return *program_; }
  // The image as loaded, but for the memory, which is the running machine's.
  const Image& Pristine() const { return *image_; }
  std::int64_t LineAt(std::uint16_t address) const { return line_of_[address]; }
  bool LineStart(std::uint16_t address) const { return (marks_[address] & kLineStart) != 0; }
  const mc6800::Cpu& Cpu() const { return runner_->outcome.cpu; }
  mc6800::Cpu& MutableCpu() { return runner_->outcome.cpu; }
  std::uint8_t ReadByte(std::uint16_t address) const { return image_->memory[address]; }
  void WriteByte(std::uint16_t address, std::uint8_t value) { image_->memory[address] = value; }
  std::uint64_t Steps() const { return runner_->outcome.instructions; }
  std::uint64_t Cycles() const { return runner_->outcome.cycles; }
  bool Over() const { return over_; }
  std::size_t SnapshotCount() const { return snapshots_.size(); }
  void SetInterval(std::uint64_t interval) {
    interval_ = interval;
    next_snapshot_ = stretch_->step + interval_;
  }
  std::size_t SnapshotBytes() const { return snapshots_.size() * sizeof(Snapshot); }

  // The machine at its first instruction, with no history but that.
  void Reset() {
    image_->memory = *pristine_memory_;
    RestoreDevices(options_.devices, initial_devices_);
    if (engine_.input_ != nullptr) engine_.input_->GoTo({});
    runner_.emplace(Runner{*image_, options_, out_, nullptr, vornsim::RunOutcome{}});
    mc6800::Cpu& cpu = runner_->outcome.cpu;
    cpu.pc = image_->start;
    cpu.swi_services = options_.builtin_services;
    // The devices see the runner's cycle count; a snapshot's copy of the map points there too.
    cpu.devices = options_.devices;
    cpu.devices.KeepTime(&runner_->outcome.cycles);
    over_ = false;
    line_ = 0;
    output_ = 0;
    printed_ = 0;
    snapshots_.clear();
    frontier_ = 0;
    TakeSnapshot();
  }

  // Makes the present the end of the history: after a change that the history does not know.
  void Cut() {
    const std::uint64_t now = Steps();
    while (!snapshots_.empty() && snapshots_.back()->step >= now) snapshots_.pop_back();
    stretch_ = nullptr;
    frontier_ = now;
    printed_ = output_;
    TakeSnapshot();
  }

  // The stack pointer a motion measures its frame by. A finish (and an until) ends when the
  // return address of the innermost gosub is pulled: in a routine of the library block that
  // gosub's, not the routine's own.
  std::uint16_t StartSp(Motion motion) const {
    if (motion != Motion::kFinish && motion != Motion::kUntil) return Cpu().sp;
    const std::vector<Frame> frames = engine_.Backtrace();
    if (frames.size() >= 2) return static_cast<std::uint16_t>(frames[1].return_at - 1);
    // In a routine called from the outermost level, that level's: the stack's top.
    const bool in_library = program_->from_basic && line_of_[Cpu().pc] == 0;
    return in_library ? vornsim::kStackTop : Cpu().sp;
  }

  // Runs the motion until it stops; the outcome, and the stop when a check stopped it.
  Stop Go(Motion motion, std::int64_t until_line, std::uint64_t budget) {
    motion_ = motion;
    until_line_ = until_line;
    start_step_ = Steps();
    start_sp_ = StartSp(motion);
    start_line_ = CurrentBasicLine();
    return Continue(budget);
  }

  Stop Continue(std::uint64_t budget) {
    Stop stop;
    if (over_) return Ended();
    budget_end_ = budget == kNoBudget ? kNoBudget : Steps() + budget;
    SyncWatches();
    stop_ = &stop;
    resuming_ = !paused_;
    UpdateCheckAlways();
    const bool stopped = runner_->RunUntil(*this);
    stop_ = nullptr;
    paused_ = stopped && stop.reason == StopReason::kPaused;
    if (!stopped) {
      over_ = true;
      if (Steps() >= frontier_) frontier_ = Steps();
      return Ended();
    }
    return stop;
  }

  // How the run ended.
  Stop Ended() const {
    Stop stop;
    const vornsim::RunOutcome& outcome = runner_->outcome;
    if (outcome.ended) {
      stop.reason = StopReason::kExited;
      stop.status = vornsim::kStatusEnded;
      return stop;
    }
    char where[48];
    std::snprintf(where, sizeof where, "run-time fault at $%04X: ", outcome.fault_address);
    stop.reason = StopReason::kFault;
    stop.status = vornsim::kStatusRunTimeFault;
    stop.fault = where + outcome.fault;
    // The line as vornsim names it: the one that holds the bytes control reached, or for the
    // frame (the library block, the prologue) the line control came from.
    const auto source_line = [&](std::uint16_t address) -> std::int64_t {
      if (!image_->written[address]) return 0;
      const std::int32_t assembly_line = image_->line_of_address[address];
      if (program_->from_basic) return program_->basic.Of(assembly_line);
      return program_->lines.empty() ? 0 : assembly_line;
    };
    stop.line = source_line(outcome.fault_address);
    if (stop.line == 0 && runner_->has_previous) stop.line = source_line(runner_->previous);
    return stop;
  }

  // Goes back to step, replaying from the snapshot before it with the output held back.
  void GoTo(std::uint64_t step) {
    Restore(SnapshotAtOrBefore(step));
    target_ = step;
    searching_ = false;
    stop_ = nullptr;
    resuming_ = false;
    if (Steps() < step) runner_->RunUntil(*this);
    target_ = kNoBudget;
  }

  // Searches backwards from now for the last step before it at which a forward run of motion
  // (as started at now) would have stopped; goes there and says why, or goes to the first step
  // (kHistoryStart) when there is none.
  Stop Back(Motion motion) {
    const std::uint64_t now = Steps();
    Stop stop;
    if (now == 0) {
      stop.reason = StopReason::kHistoryStart;
      return stop;
    }
    if (motion == Motion::kStepInstruction) {
      GoTo(now - 1);
      stop.reason = StopReason::kStep;
      return stop;
    }
    motion_ = motion;
    start_sp_ = StartSp(motion);
    start_line_ = CurrentBasicLine();
    start_step_ = now;
    for (std::size_t k = SnapshotAtOrBefore(now - 1) + 1; k-- > 0;) {
      if (motion == Motion::kContinue && !MayStopIn(k)) continue;
      const std::uint64_t end =
          std::min(now - 1, k + 1 < snapshots_.size() ? snapshots_[k + 1]->step : now - 1);
      Restore(k);
      searching_ = true;
      found_ = false;
      target_ = end + 1;
      scratch_ = Stop{};
      stop_ = &scratch_;
      resuming_ = false;
      UpdateCheckAlways();
      runner_->RunUntil(*this);
      searching_ = false;
      stop_ = nullptr;
      target_ = kNoBudget;
      if (found_) {
        const Stop found = found_stop_;
        GoTo(found_step_);
        if (found.reason == StopReason::kBreakpoint) CountHit(found.number);
        return found;
      }
    }
    GoTo(0);
    stop.reason = StopReason::kHistoryStart;
    return stop;
  }

  // The step at which the bytes last changed, searching backwards stretch by stretch through
  // those that wrote them.
  WhyAnswer Why(std::uint16_t address, int width) {
    const std::uint64_t now = Steps();
    WhyAnswer answer;
    const auto value_of = [&](const mcasm::Memory& memory) {
      std::int32_t value = memory[address];
      if (width == 2)
        value =
            static_cast<std::int16_t>(value << 8 | memory[static_cast<std::uint16_t>(address + 1)]);
      if (width == 1) value = SignedByte(value);
      return value;
    };
    answer.after = {value_of(image_->memory), width};
    for (std::size_t k = SnapshotAtOrBefore(now == 0 ? 0 : now - 1) + 1; k-- > 0 && now > 0;) {
      const Snapshot& snapshot = *snapshots_[k];
      if (!snapshot.written.Test(address) &&
          !(width == 2 && snapshot.written.Test(static_cast<std::uint16_t>(address + 1)))) {
        continue;
      }
      const std::uint64_t end =
          std::min(now, k + 1 < snapshots_.size() ? snapshots_[k + 1]->step : now);
      Restore(k);
      std::int32_t last = value_of(image_->memory);
      bool found = false;
      // One instruction at a time: the stretch is short, and this runs only on request.
      while (Steps() < end) {
        const std::uint16_t pc = Cpu().pc;
        const std::uint64_t step = Steps();
        target_ = step + 1;
        searching_ = false;
        stop_ = nullptr;
        resuming_ = false;
        if (!runner_->RunUntil(*this)) break;
        const std::int32_t value = value_of(image_->memory);
        if (value != last) {
          found = true;
          answer.found = true;
          answer.step = step + 1;
          answer.pc = pc;
          answer.line = line_of_[pc] != 0 ? line_of_[pc] : line_;
          answer.before = {last, width};
        }
        last = value;
      }
      target_ = kNoBudget;
      if (found) break;
    }
    GoTo(now);
    return answer;
  }

  std::int64_t CurrentBasicLine() const {
    const std::int32_t here = line_of_[Cpu().pc];
    return here != 0 ? here : line_;
  }

  // The hook of the run loop, asked before each instruction: true stops the run there. The
  // fast path (a continue between hits) records at the frontier, follows the BASIC line, and
  // looks at the marks of the pc (a breakpoint) and of what the instruction writes (a watched
  // byte, which is looked at before the next); the rest is in Checks.
  bool Before(Runner& runner) {
    const std::uint64_t step = runner.outcome.instructions;
    if (step == target_) return true;
    const mc6800::Cpu& cpu = runner.outcome.cpu;
    const std::uint16_t pc = cpu.pc;
    const bool watch_check = watch_check_;
    watch_check_ = false;
    if (step >= frontier_) Record(step, pc);
    const std::uint8_t opcode = image_->memory[pc];
    if (const Access access = kAccesses[opcode]; access.writes || access.pushes != 0) {
      NoteWrites(step, pc, cpu, opcode, access);
    }
    // The BASIC line control enters: coming from another line, or jumping back to its start.
    const std::uint8_t mark = marks_[pc];
    bool enters_line = false;
    if (const std::int32_t line = line_of_[pc]; line != 0) {
      enters_line = line != line_ || (pc != runner.previous_next_ && (mark & kLineStart) != 0);
      line_ = line;
    }
    if (stop_ == nullptr) return false;  // a replay to target_
    if (!check_always_ && (mark & kBreak) == 0 && step != budget_end_ && !watch_check) return false;
    return Checks(step, pc, cpu, enters_line);
  }

  bool Checks(std::uint64_t step, std::uint16_t pc, const mc6800::Cpu& cpu, bool enters_line) {
    const bool first = resuming_;
    resuming_ = false;
    UpdateCheckAlways();
    if (step == budget_end_ && !searching_) {
      stop_->reason = StopReason::kPaused;
      return true;
    }
    if (!watches_.empty() && CheckWatches(first)) return Stopped(step);
    if (!first) {
      if (pending_read_ != 0) {
        stop_->reason = StopReason::kWatch;
        stop_->number = pending_read_;
        stop_->new_value = ValueAt(*engine_.FindBreakpoint(pending_read_));
        pending_read_ = 0;
        UpdateCheckAlways();
        return Stopped(step);
      }
      if ((marks_[pc] & kBreak) != 0 && CheckBreakpoints(pc)) return Stopped(step);
      if (MotionEnds(step, cpu.sp, enters_line)) return Stopped(step);
    }
    if (read_watch_count_ != 0) NoteReads(pc, cpu);
    return false;
  }

  // Whether every instruction goes through Checks: during a motion other than continue, with a
  // read watch, or a read watch hit to report, and at a motion's first instruction. (The end of
  // a budget is one compare on the fast path.)
  void UpdateCheckAlways() {
    check_always_ = resuming_ || searching_ || motion_ != Motion::kContinue ||
                    read_watch_count_ != 0 || pending_read_ != 0;
  }

  // The addresses of the enabled breakpoints and watches, after a change to them.
  void BreakpointsChanged() {
    for (std::uint8_t& mark : marks_) mark = static_cast<std::uint8_t>(mark & ~(kBreak | kWatched));
    read_watch_count_ = 0;
    for (const Breakpoint& point : engine_.breakpoints_) {
      if (!point.enabled) continue;
      if (point.kind == BreakKind::kBreakpoint) marks_[point.address] |= kBreak;
      if (point.kind == BreakKind::kWatch) {
        for (int i = 0; i < point.width; ++i)
          marks_[static_cast<std::uint16_t>(point.address + i)] |= kWatched;
      }
      if (point.kind == BreakKind::kReadWatch) ++read_watch_count_;
    }
    SyncWatches();
    UpdateCheckAlways();
  }

 private:
  static std::vector<std::unique_ptr<mc6800::Device>> CopyDevices(const mc6800::DeviceMap& map) {
    std::vector<std::unique_ptr<mc6800::Device>> copies;
    copies.reserve(static_cast<std::size_t>(map.Count()));
    for (int i = 0; i < map.Count(); ++i) copies.push_back(map.At(i).Copy());
    return copies;
  }
  static void RestoreDevices(const mc6800::DeviceMap& map,
                             const std::vector<std::unique_ptr<mc6800::Device>>& copies) {
    for (int i = 0; i < map.Count() && static_cast<std::size_t>(i) < copies.size(); ++i) {
      if (copies[static_cast<std::size_t>(i)] != nullptr)
        map.At(i).RestoreFrom(*copies[static_cast<std::size_t>(i)]);
    }
  }

 public:
  // The program's output: what a replay writes again is not passed on.
  void Emit(const char* bytes, std::size_t size) {
    const std::uint64_t end = output_ + size;
    if (end > printed_) {
      const std::size_t skip =
          printed_ > output_ ? static_cast<std::size_t>(printed_ - output_) : 0;
      if (engine_.output_ != nullptr) engine_.output_->Write({bytes + skip, size - skip});
      printed_ = end;
    }
    output_ = end;
  }

 private:
  // At the frontier: the snapshot when one is due, and the pc into the stretch's bits.
  void Record(std::uint64_t step, std::uint16_t pc) {
    frontier_ = step;
    if (step >= next_snapshot_) [[unlikely]]
      TakeSnapshot();
    stretch_->executed.Set(pc);
  }

  // The bytes the instruction at pc is about to write: into the stretch's bits at the frontier,
  // and a watched one has the watches looked at before the next instruction.
  void NoteWrites(std::uint64_t step, std::uint16_t pc, const mc6800::Cpu& cpu, std::uint8_t opcode,
                  Access access) {
    const bool recording = step >= frontier_;
    AddressBits& written = stretch_->written;
    const auto note = [&](std::uint16_t address) {
      if (recording) written.Set(address);
      if ((marks_[address] & kWatched) != 0) watch_check_ = true;
    };
    if (access.writes) {
      const std::uint16_t address = OperandAddress(pc, cpu);
      note(address);
      if (access.width == 2) note(static_cast<std::uint16_t>(address + 1));
    }
    if (access.pushes != 0 && !(opcode == 0x3F && cpu.swi_services)) {
      for (int i = 0; i < access.pushes; ++i) note(static_cast<std::uint16_t>(cpu.sp - i));
    }
  }

  std::uint16_t OperandAddress(std::uint16_t pc, const mc6800::Cpu& cpu) const {
    const mcasm::Memory& memory = image_->memory;
    const std::uint8_t first = memory[static_cast<std::uint16_t>(pc + 1)];
    switch (mc6800::kOpcodeTable[memory[pc]].mode) {
      case mc6800::Mode::kDirect:
        return first;
      case mc6800::Mode::kIndexed:
        return static_cast<std::uint16_t>(cpu.x + first);
      case mc6800::Mode::kExtended:
        return static_cast<std::uint16_t>(first << 8 | memory[static_cast<std::uint16_t>(pc + 2)]);
      default:
        return 0;
    }
  }

  void TakeSnapshot() {
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->step = Steps();
    snapshot->memory = image_->memory;
    snapshot->outcome = runner_->outcome;
    snapshot->has_previous = runner_->has_previous;
    snapshot->previous = runner_->previous;
    snapshot->previous_next = runner_->previous_next_;
    snapshot->line = line_;
    snapshot->output = output_;
    snapshot->devices = CopyDevices(runner_->outcome.cpu.devices);
    if (engine_.input_ != nullptr) {
      snapshot->input_answer = engine_.input_->Now().answer;
      snapshot->input_within = engine_.input_->Now().within;
    }
    snapshots_.push_back(std::move(snapshot));
    // Beyond Engine::kMostSnapshots, of about 80 KiB each, the history is thinned: at most 52 MiB.
    if (snapshots_.size() > kMostSnapshots) Thin();
    stretch_ = snapshots_.back().get();
    next_snapshot_ = stretch_->step + interval_;
  }

  // Drops every second snapshot of the older half, folding what its stretch ran and wrote into
  // the one before it; the first snapshot stays.
  void Thin() {
    const std::size_t half = snapshots_.size() / 2;
    std::vector<std::unique_ptr<Snapshot>> kept;
    kept.reserve(snapshots_.size());
    for (std::size_t k = 0; k < snapshots_.size(); ++k) {
      if (k < half && k % 2 == 1) {
        kept.back()->executed.OrWith(snapshots_[k]->executed);
        kept.back()->written.OrWith(snapshots_[k]->written);
        continue;
      }
      kept.push_back(std::move(snapshots_[k]));
    }
    snapshots_ = std::move(kept);
    stretch_ = snapshots_.back().get();
  }

  std::size_t SnapshotAtOrBefore(std::uint64_t step) const {
    std::size_t k = snapshots_.size() - 1;
    while (k > 0 && snapshots_[k]->step > step) --k;
    return k;
  }

  void Restore(std::size_t k) {
    const Snapshot& snapshot = *snapshots_[k];
    image_->memory = snapshot.memory;
    runner_->outcome = snapshot.outcome;
    runner_->has_previous = snapshot.has_previous;
    runner_->previous = snapshot.previous;
    runner_->previous_next_ = snapshot.previous_next;
    line_ = snapshot.line;
    output_ = snapshot.output;
    RestoreDevices(runner_->outcome.cpu.devices, snapshot.devices);
    if (engine_.input_ != nullptr)
      engine_.input_->GoTo({snapshot.input_answer, snapshot.input_within});
    over_ = false;
    pending_read_ = 0;
    watch_check_ = false;
    SyncWatches();
  }

  // Whether a forward run through stretch k could have stopped at a breakpoint or watch.
  bool MayStopIn(std::size_t k) const {
    if (read_watch_count_ != 0) return true;
    const Snapshot& snapshot = *snapshots_[k];
    for (const Breakpoint& point : engine_.breakpoints_) {
      if (!point.enabled) continue;
      if (point.kind == BreakKind::kBreakpoint && snapshot.executed.Test(point.address))
        return true;
      if (point.kind == BreakKind::kWatch) {
        for (int i = 0; i < point.width; ++i) {
          if (snapshot.written.Test(static_cast<std::uint16_t>(point.address + i))) return true;
        }
      }
    }
    return false;
  }

  Value ValueAt(const Breakpoint& point) const {
    std::int32_t value = image_->memory[point.address];
    if (point.width == 2) {
      value = static_cast<std::int16_t>(
          value << 8 | image_->memory[static_cast<std::uint16_t>(point.address + 1)]);
    } else {
      value = SignedByte(value);
    }
    return {value, point.width};
  }

  void SyncWatches() {
    watches_.clear();
    for (std::size_t i = 0; i < engine_.breakpoints_.size(); ++i) {
      const Breakpoint& point = engine_.breakpoints_[i];
      if (point.kind != BreakKind::kWatch || !point.enabled) continue;
      watches_.push_back({ValueAt(point).number, i});
    }
  }

  // A watch whose bytes the instruction that ran last changed; none at the motion's first
  // instruction, which has not run yet.
  bool CheckWatches(bool first) {
    bool hit = false;
    for (Watched& watched : watches_) {
      Breakpoint& point = engine_.breakpoints_[watched.index];
      const Value now = ValueAt(point);
      if (now.number == watched.value) continue;
      const Value old{watched.value, point.width};
      watched.value = now.number;
      if (first || hit || !Stops(point)) continue;
      stop_->reason = StopReason::kWatch;
      stop_->number = point.number;
      stop_->old_value = old;
      stop_->new_value = now;
      hit = true;
    }
    return hit;
  }

  // Notes a read watch that the instruction about to run reads; it stops after it.
  void NoteReads(std::uint16_t pc, const mc6800::Cpu& cpu) {
    const Access& access = kAccesses[image_->memory[pc]];
    if (!access.reads) return;
    const std::uint16_t address = OperandAddress(pc, cpu);
    for (Breakpoint& point : engine_.breakpoints_) {
      if (point.kind != BreakKind::kReadWatch || !point.enabled) continue;
      const int distance = static_cast<std::uint16_t>(address - point.address);
      const int back = static_cast<std::uint16_t>(point.address - address);
      if (distance >= point.width && back >= access.width) continue;
      if (!Stops(point)) continue;
      pending_read_ = point.number;
      UpdateCheckAlways();
      return;
    }
  }

  // Whether a breakpoint or watch that is reached stops the run: its condition holds, and
  // forwards it counts the hit and passes over the stops it is to ignore.
  bool Stops(Breakpoint& point) const {
    if (!point.condition.empty()) {
      int width = 0;
      if (ValueOf(point.parsed, engine_, false, width) == 0) return false;
    }
    if (searching_) return true;
    ++point.hits;
    if (point.ignore == 0) return true;
    --point.ignore;
    return false;
  }

  bool CheckBreakpoints(std::uint16_t pc) {
    for (Breakpoint& point : engine_.breakpoints_) {
      if (point.kind != BreakKind::kBreakpoint || !point.enabled || point.address != pc) continue;
      if (!Stops(point)) continue;
      stop_->reason = StopReason::kBreakpoint;
      stop_->number = point.number;
      return true;
    }
    return false;
  }

  void CountHit(int number) {
    if (Breakpoint* point = engine_.FindBreakpoint(number); point != nullptr) ++point->hits;
  }

  // Whether the motion ends before the instruction at step.
  bool MotionEnds(std::uint64_t step, std::uint16_t sp, bool enters_line) {
    bool ends = false;
    StopReason reason = StopReason::kStep;
    // Backwards, start_step_ is now and every step searched lies before it; forwards, after.
    switch (motion_) {
      case Motion::kContinue:
        return false;
      case Motion::kStep:
        ends = enters_line;
        break;
      case Motion::kNext:
        ends = enters_line && sp >= start_sp_;
        break;
      case Motion::kFinish:
        ends = sp > start_sp_;
        reason = StopReason::kFinish;
        break;
      case Motion::kUntil:
        ends = (enters_line && sp >= start_sp_ &&
                (until_line_ != 0 ? line_of_[Cpu().pc] == until_line_
                                  : line_of_[Cpu().pc] > start_line_)) ||
               sp > start_sp_;
        reason = StopReason::kUntil;
        break;
      case Motion::kStepInstruction:
        ends = step == start_step_ + 1;
        break;
      case Motion::kNextInstruction:
        ends = searching_ ? sp >= start_sp_ : sp >= start_sp_ && step > start_step_;
        break;
    }
    if (ends) stop_->reason = reason;
    return ends;
  }

  // A stop at step: forwards the run stops there; backwards it is the latest candidate yet.
  bool Stopped(std::uint64_t step) {
    if (!searching_) return true;
    found_ = true;
    found_step_ = step;
    found_stop_ = scratch_;
    scratch_ = Stop{};
    return false;
  }

  Engine& engine_;
  std::unique_ptr<vornsim::LoadedProgram> program_;
  vornsim::RunOptions options_;
  std::FILE* out_ = nullptr;
  std::vector<std::unique_ptr<mc6800::Device>> initial_devices_;
  Image* image_ = nullptr;
  std::unique_ptr<mcasm::Memory> pristine_memory_;
  std::optional<Runner> runner_;
  bool over_ = false;
  std::vector<std::int32_t> line_of_;  // the BASIC line of each instruction's first byte
  // What each address is to the fast path, a byte each: the first instruction of a line's code,
  // an enabled breakpoint, a watched byte.
  static constexpr std::uint8_t kLineStart = 1;
  static constexpr std::uint8_t kBreak = 2;
  static constexpr std::uint8_t kWatched = 4;  // a byte an enabled watch watches
  bool watch_check_ = false;                   // the instruction that ran last wrote a watched byte
  std::array<std::uint8_t, 0x10000> marks_{};
  std::int32_t line_ = 0;      // the BASIC line control was last in
  std::uint64_t output_ = 0;   // the bytes the program has written, as of now
  std::uint64_t printed_ = 0;  // the bytes passed on to the sink
  std::vector<std::unique_ptr<Snapshot>> snapshots_;
  Snapshot* stretch_ = nullptr;      // the last snapshot, whose stretch the frontier extends
  std::uint64_t next_snapshot_ = 0;  // the step of the next snapshot at the frontier
  std::uint64_t frontier_ = 0;
  // The history keeps a snapshot this many instructions apart at most (more once thinned): a
  // step back replays at most this many.
  std::uint64_t interval_ = Engine::kDefaultInterval;

  int read_watch_count_ = 0;
  // The enabled watches, with their bytes at the last look.
  struct Watched {
    std::int32_t value;  // as the program reads them
    std::size_t index;   // in the engine's breakpoints
  };
  std::vector<Watched> watches_;
  int pending_read_ = 0;
  bool check_always_ = false;

  // The motion under way.
  Motion motion_ = Motion::kContinue;
  std::int64_t until_line_ = 0;
  std::uint64_t start_step_ = 0;
  std::uint16_t start_sp_ = 0;
  std::int64_t start_line_ = 0;
  std::uint64_t budget_end_ = kNoBudget;
  std::uint64_t target_ = kNoBudget;  // a replay stops here
  Stop* stop_ = nullptr;              // null: a replay, no checks
  bool resuming_ = false;             // the next Before is the motion's first instruction
  bool searching_ = false;            // backwards: note the stops, run on
  bool found_ = false;
  std::uint64_t found_step_ = 0;
  Stop found_stop_;
  Stop scratch_;         // where a search's checks write
  bool paused_ = false;  // the last run ran out of its budget: its next instruction is unchecked
};

Engine::Engine() {
  static const cookie_io_functions_t kFunctions{nullptr, &Engine::StreamWrite, nullptr, nullptr};
  stream_ = fopencookie(this, "w", kFunctions);
  std::setvbuf(stream_, nullptr, _IONBF, 0);
}

Engine::~Engine() {
  machine_.reset();
  std::fclose(stream_);
}

ssize_t Engine::StreamWrite(void* cookie, const char* bytes, std::size_t size) {
  auto& engine = *static_cast<Engine*>(cookie);
  if (engine.machine_ != nullptr) engine.machine_->Emit(bytes, size);
  return static_cast<ssize_t>(size);
}

mc6800::ByteSource* Engine::KeepInput(mc6800::ByteSource* source) {
  input_ = std::make_unique<KeptInput>(source);
  return input_.get();
}

void Engine::Load(std::unique_ptr<vornsim::LoadedProgram> program,
                  const vornsim::RunOptions& options) {
  // The variables: data labels on lines of one or two bytes; of a BASIC program only those
  // its declarations wrote.
  const vornsim::LoadedProgram& loaded = *program;
  variables_.clear();
  for (const mcasm::Symbol& symbol : loaded.assembly.symbols.All()) {
    if (!symbol.defined || symbol.kind != mcasm::SymbolKind::kStorage || symbol.file != 0) continue;
    const auto line_index = static_cast<std::size_t>(symbol.line - 1);
    if (loaded.assembly.lines.empty() || line_index >= loaded.assembly.lines[0].size()) continue;
    const mcasm::LineInfo& info = loaded.assembly.lines[0][line_index];
    if (info.kind != mcasm::LineKind::kData || (info.size != 1 && info.size != 2)) continue;
    Variable variable;
    variable.name = std::string(symbol.name);
    variable.address = symbol.value;
    variable.width = static_cast<int>(info.size);
    if (loaded.from_basic) {
      variable.line = loaded.basic.Of(symbol.line);
      if (variable.line == 0) continue;  // the frame's own data
      const std::string& text = loaded.basic.Text(variable.line);
      variable.kind = text.starts_with("defint")    ? "integer"
                      : text.starts_with("defchar") ? "char"
                                                    : "var";
    } else {
      variable.kind = info.size == 1 ? "byte" : "word";
    }
    variables_.push_back(std::move(variable));
  }
  std::sort(variables_.begin(), variables_.end(),
            [](const Variable& a, const Variable& b) { return a.address < b.address; });
  labels_.clear();
  // A code label before a data label; of two, the shorter.
  for (const mcasm::Symbol& symbol : loaded.assembly.symbols.All()) {
    if (!symbol.defined || symbol.kind == mcasm::SymbolKind::kEqu) continue;
    std::string& label = labels_[symbol.value];
    const bool code = symbol.kind == mcasm::SymbolKind::kCode;
    const mcasm::Symbol* held = label.empty() ? nullptr : loaded.assembly.symbols.Find(label);
    const bool held_code = held != nullptr && held->kind == mcasm::SymbolKind::kCode;
    if (label.empty() || (code && !held_code) ||
        (code == held_code && symbol.name.size() < label.size())) {
      label = std::string(symbol.name);
    }
  }
  assembly_texts_.clear();
  if (!loaded.from_basic) {
    for (const std::string_view line : loaded.lines) {
      std::string text(line);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      assembly_texts_.push_back(std::move(text));
    }
  }
  machine_ = std::make_unique<Machine>(*this, std::move(program), options);
  started_ = false;
  last_stop_ = {};
}

const vornsim::LoadedProgram& Engine::Program() const { return machine_->Program(); }
bool Engine::FromBasic() const { return machine_->Program().from_basic; }

const Variable* Engine::FindVariable(std::string_view name) const {
  for (const Variable& variable : variables_) {
    if (variable.name == name) return &variable;
  }
  return nullptr;
}

namespace {

// The edit distance of two short names, capped: letters put in, left out or changed.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string Engine::NearestName(std::string_view name) const {
  std::string best;
  std::size_t best_distance = name.size() / 2 + 1;
  for (const Variable& variable : variables_) {
    const std::size_t distance = Distance(name, variable.name);
    if (distance < best_distance) {
      best_distance = distance;
      best = variable.name;
    }
  }
  return best;
}

std::string Engine::ReadSymbolMap(std::string_view text) {
  struct Entry {
    std::string name;
    std::uint16_t value;
    bool data;
  };
  std::vector<Entry> entries;
  int number = 0;
  bool in_names = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty()) continue;
    if (line == "By name") {
      in_names = true;
      continue;
    }
    if (line == "By address") break;
    if (!in_names)
      return "line " + std::to_string(number) + ": a symbol map begins with \"By name\"";
    // NAME  $ADDR  KIND  FILE:LINE
    char name[256];
    unsigned value = 0;
    char kind[16];
    if (line.size() >= 200 ||
        std::sscanf(std::string(line).c_str(), "%255s $%4X %15s", name, &value, kind) != 3) {
      return "line " + std::to_string(number) + ": not NAME $ADDR KIND FILE:LINE";
    }
    const std::string_view kind_name = kind;
    if (kind_name == "equ") continue;
    entries.push_back({name, static_cast<std::uint16_t>(value), kind_name == "data"});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.value < b.value; });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    map_labels_[entry.name] = entry.value;
    std::string& label = labels_[entry.value];
    if (label.empty() || entry.name.size() < label.size()) label = entry.name;
    if (!entry.data) continue;
    const std::uint32_t next = i + 1 < entries.size() ? entries[i + 1].value : 0x10000u;
    Variable variable;
    variable.name = entry.name;
    variable.address = entry.value;
    variable.width = next - entry.value >= 2 ? 2 : 1;
    variable.kind = variable.width == 1 ? "byte" : "word";
    variables_.push_back(std::move(variable));
  }
  std::sort(variables_.begin(), variables_.end(),
            [](const Variable& a, const Variable& b) { return a.address < b.address; });
  return "";
}

std::optional<std::uint16_t> Engine::LabelAddress(std::string_view name) const {
  if (const auto found = map_labels_.find(std::string(name)); found != map_labels_.end())
    return found->second;
  const mcasm::Symbol* symbol = machine_->Program().assembly.symbols.Find(name);
  if (symbol == nullptr || !symbol->defined) return std::nullopt;
  return symbol->value;
}

std::optional<Location> Engine::LabelLocation(std::string_view name) const {
  std::optional<std::uint16_t> address = LabelAddress(name);
  if (!address && FromBasic()) address = LabelAddress("L" + std::string(name));
  if (!address) return std::nullopt;
  return Location{*address, LineAt(*address), 0, std::string(name)};
}

std::string Engine::LabelAt(std::uint16_t address) const {
  const auto found = labels_.find(address);
  return found != labels_.end() ? found->second : std::string();
}

std::int64_t Engine::LineAt(std::uint16_t address) const { return machine_->LineAt(address); }

std::int64_t Engine::LineCount() const {
  return static_cast<std::int64_t>(FromBasic() ? Program().basic.texts.size()
                                               : assembly_texts_.size());
}

const std::string& Engine::LineText(std::int64_t line) const {
  return FromBasic() ? Program().basic.Text(line)
                     : assembly_texts_[static_cast<std::size_t>(line - 1)];
}

std::optional<Location> Engine::LineLocation(std::int64_t line) const {
  if (LineCount() == 0 || line < 1) return std::nullopt;
  const vornsim::Image& image = machine_->Pristine();
  // The lowest address of the first line from line on that has an instruction.
  std::optional<Location> best;
  for (std::uint32_t address = 0; address < 0x10000; ++address) {
    if (!machine_->LineStart(static_cast<std::uint16_t>(address)) ||
        !image.instruction_start[address])
      continue;
    const std::int64_t at = machine_->LineAt(static_cast<std::uint16_t>(address));
    if (at < line) continue;
    if (!best || at < best->line || (at == best->line && address < best->address)) {
      best = Location{static_cast<std::uint16_t>(address), at, line, ""};
    }
  }
  if (best) best->what = "line " + std::to_string(best->line);
  return best;
}

int Engine::AddBreakpoint(const Location& where, bool temporary) {
  Breakpoint point;
  point.number = next_number_++;
  point.kind = BreakKind::kBreakpoint;
  point.address = where.address;
  point.line = where.line;
  point.what = where.what;
  point.temporary = temporary;
  breakpoints_.push_back(std::move(point));
  machine_->BreakpointsChanged();
  return breakpoints_.back().number;
}

int Engine::AddWatch(BreakKind kind, std::uint16_t address, int width, std::string what) {
  Breakpoint point;
  point.number = next_number_++;
  point.kind = kind;
  point.address = address;
  point.width = width;
  point.what = std::move(what);
  breakpoints_.push_back(std::move(point));
  machine_->BreakpointsChanged();
  return breakpoints_.back().number;
}

Breakpoint* Engine::FindBreakpoint(int number) {
  for (Breakpoint& point : breakpoints_) {
    if (point.number == number) return &point;
  }
  return nullptr;
}

bool Engine::DeleteBreakpoint(int number) {
  const auto gone =
      std::erase_if(breakpoints_, [&](const Breakpoint& point) { return point.number == number; });
  machine_->BreakpointsChanged();
  return gone != 0;
}

void Engine::DeleteAllBreakpoints() {
  breakpoints_.clear();
  machine_->BreakpointsChanged();
}

bool Engine::SetCondition(int number, std::string condition) {
  Breakpoint* point = FindBreakpoint(number);
  if (point == nullptr) return false;
  Expression parsed;
  if (!condition.empty() && !ParseExpression(condition, *this, parsed).empty()) return false;
  point->condition = std::move(condition);
  point->parsed = parsed;
  return true;
}

void Engine::BreakpointsChanged() { machine_->BreakpointsChanged(); }

void Engine::Restart() {
  machine_->Reset();
  machine_->BreakpointsChanged();
  started_ = true;
  last_stop_ = {};
  last_stop_.reason = StopReason::kEntry;
}

bool Engine::Running() const { return started_ && !machine_->Over(); }

Stop Engine::Run(Motion motion, bool backwards, std::int64_t until_line, std::uint64_t budget) {
  if (!started_) Restart();
  return Stopped(backwards ? machine_->Back(motion) : machine_->Go(motion, until_line, budget));
}

Stop Engine::StepBack(std::uint64_t count) {
  if (!started_) Restart();
  Stop stop;
  stop.reason = count < Steps() ? StopReason::kStep : StopReason::kHistoryStart;
  machine_->GoTo(count < Steps() ? Steps() - count : 0);
  return Stopped(stop);
}

Stop Engine::Resume(std::uint64_t budget) { return Stopped(machine_->Continue(budget)); }

Stop Engine::Stopped(Stop stop) {
  // A temporary breakpoint goes at its first stop.
  if (stop.reason == StopReason::kBreakpoint) {
    if (const Breakpoint* point = FindBreakpoint(stop.number);
        point != nullptr && point->temporary) {
      stop.temporary = true;
      DeleteBreakpoint(stop.number);
    }
  }
  last_stop_ = stop;
  return stop;
}

const mc6800::Cpu& Engine::Cpu() const { return machine_->Cpu(); }

std::uint8_t Engine::ReadByte(std::uint16_t address) const { return machine_->ReadByte(address); }

void Engine::WriteByte(std::uint16_t address, std::uint8_t value) {
  machine_->WriteByte(address, value);
  machine_->Cut();
  machine_->BreakpointsChanged();
}

std::uint64_t Engine::Steps() const { return machine_->Steps(); }
std::uint64_t Engine::Cycles() const { return machine_->Cycles(); }

std::vector<Frame> Engine::Backtrace() const {
  std::vector<Frame> frames;
  const mc6800::Cpu& cpu = Cpu();
  frames.push_back({cpu.pc, machine_->CurrentBasicLine()});
  const vornsim::Image& image = machine_->Pristine();
  // Each return address on the stack that follows a jsr or bsr of the program is a caller.
  for (std::uint32_t at = cpu.sp + 1u; at + 1 < 0x10000u; ++at) {
    const auto address = static_cast<std::uint16_t>(ReadByte(static_cast<std::uint16_t>(at)) << 8 |
                                                    ReadByte(static_cast<std::uint16_t>(at + 1)));
    for (const int length : {3, 2}) {
      const auto call = static_cast<std::uint16_t>(address - length);
      if (!image.instruction_start[call] || !image.written[call]) continue;
      const std::uint8_t opcode = image.memory[call];
      const bool is_call =
          (length == 3 && opcode == 0xBD) || (length == 2 && (opcode == 0x8D || opcode == 0xAD));
      if (!is_call) continue;
      ++at;  // the two bytes of the return address
      if (FromBasic() && opcode != 0xAD) {
        const auto target =
            opcode == 0xBD
                ? static_cast<std::uint16_t>(image.memory[call + 1u] << 8 | image.memory[call + 2u])
                : static_cast<std::uint16_t>(address +
                                             static_cast<std::int8_t>(image.memory[call + 1u]));
        if (LineAt(target) == 0) break;  // the library block's, not a gosub
      }
      frames.push_back({call, LineAt(call), static_cast<std::uint16_t>(at - 1)});
      break;
    }
  }
  return frames;
}

std::vector<Disassembled> Engine::Disassemble(std::uint16_t from, int count) const {
  std::vector<Disassembled> lines;
  const vornsim::Image& image = machine_->Pristine();
  mcasm::Memory memory{};
  for (std::uint32_t address = 0; address < 0x10000; ++address)
    memory[address] = ReadByte(static_cast<std::uint16_t>(address));
  std::uint32_t address = from;
  // Up to the program's end: nothing lies behind it but memory no line wrote.
  // (The first is shown wherever it is: the pc may stand outside the program.)
  for (int i = 0;
       i < count && address < 0x10000 && (i == 0 || address < image.end || image.written[address]);
       ++i) {
    Disassembled line;
    line.address = static_cast<std::uint16_t>(address);
    line.label = LabelAt(line.address);
    line.line = LineAt(line.address);
    char text[32];
    const bool services = image.instruction_start[address] && Cpu().swi_services;
    vornsim::Disassemble(memory, line.address, services, text, sizeof text);
    line.text = text;
    const std::uint8_t opcode = memory[address];
    int length = mc6800::kOpcodeTable[opcode].bytes;
    if (opcode == 0x3F && services) length = 2;
    if (length == 0 || !image.instruction_start[address]) length = 1;
    for (int b = 0; b < length; ++b) {
      if (b != 0) line.bytes += ' ';
      line.bytes += HexByte(memory[static_cast<std::uint16_t>(address + b)]);
    }
    if (!image.instruction_start[address]) line.text = "db $" + HexByte(memory[address]);
    lines.push_back(std::move(line));
    address += static_cast<std::uint32_t>(length);
  }
  return lines;
}

std::uint16_t Engine::InstructionsBefore(std::uint16_t address, int count) const {
  const vornsim::Image& image = machine_->Pristine();
  std::uint16_t at = address;
  for (int found = 0; found < count && at > 0;) {
    --at;
    if (image.instruction_start[at]) ++found;
  }
  return at;
}

std::string Engine::Evaluate(std::string_view expression, bool byte, Value& value) const {
  Expression parsed;
  if (std::string wrong = ParseExpression(expression, *this, parsed); !wrong.empty()) return wrong;
  value.number = ValueOf(parsed, *this, byte, value.width);
  return "";
}

std::string Engine::CheckExpression(std::string_view expression) const {
  Expression parsed;
  return ParseExpression(expression, *this, parsed);
}

std::string Engine::Assign(std::string_view target, std::int32_t value, bool byte) {
  Operand operand;
  if (std::string wrong = ParseOperand(target, *this, operand); !wrong.empty()) return wrong;
  const auto store = [&](std::uint16_t address, int width) {
    if (width == 2) {
      machine_->WriteByte(address, static_cast<std::uint8_t>(value >> 8));
      machine_->WriteByte(static_cast<std::uint16_t>(address + 1),
                          static_cast<std::uint8_t>(value));
    } else {
      machine_->WriteByte(address, static_cast<std::uint8_t>(value));
    }
  };
  switch (operand.kind) {
    case Operand::Kind::kNumber:
      return "cannot assign to the number " + std::string(Trim(target));
    case Operand::Kind::kVariable: {
      const int width = byte ? 1 : operand.variable->width;
      if (width == 1 ? value < -128 || value > 255 : value < -32768 || value > 65535) {
        return "the value " + std::to_string(value) + " does not fit in " +
               (width == 1 ? "a byte" : "a word");
      }
      store(operand.variable->address, width);
      break;
    }
    case Operand::Kind::kMemory:
      if (byte ? value < -128 || value > 255 : value < -32768 || value > 65535) {
        return "the value " + std::to_string(value) + " does not fit in " +
               (byte ? "a byte" : "a word");
      }
      store(operand.address, byte ? 1 : 2);
      break;
    case Operand::Kind::kRegister: {
      mc6800::Cpu& cpu = machine_->MutableCpu();
      const bool wide = operand.reg == Register::kX || operand.reg == Register::kSp ||
                        operand.reg == Register::kPc;
      if (value < (wide ? -32768 : -128) || value > (wide ? 65535 : 255)) {
        return "the value " + std::to_string(value) + " does not fit in the register";
      }
      switch (operand.reg) {
        case Register::kA:
          cpu.a = static_cast<std::uint8_t>(value);
          break;
        case Register::kB:
          cpu.b = static_cast<std::uint8_t>(value);
          break;
        case Register::kCc:
          cpu.cc = static_cast<std::uint8_t>(value | mc6800::flag::kAlwaysSet);
          break;
        case Register::kX:
          cpu.x = static_cast<std::uint16_t>(value);
          break;
        case Register::kSp:
          cpu.sp = static_cast<std::uint16_t>(value);
          break;
        case Register::kPc:
          cpu.pc = static_cast<std::uint16_t>(value);
          break;
      }
      break;
    }
  }
  machine_->Cut();
  machine_->BreakpointsChanged();
  return "";
}

WhyAnswer Engine::Why(std::uint16_t address, int width) {
  if (!started_) return {};
  return machine_->Why(address, width);
}

void Engine::SetHistoryInterval(std::uint64_t instructions) {
  machine_->SetInterval(std::max<std::uint64_t>(instructions, 1));
}

std::size_t Engine::SnapshotCount() const { return machine_->SnapshotCount(); }
std::size_t Engine::SnapshotBytes() const { return machine_->SnapshotBytes(); }

}  // namespace debug
