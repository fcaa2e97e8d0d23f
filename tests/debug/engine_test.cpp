// The debugging engine in process: going back and forth lands exactly where a fresh forward run
// is, the output is not written twice, backward steps visit the lines of a forward run in
// reverse, why names the last writer, the history stays bounded, and the stop conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/engine.h"
#include "debug_fixture.h"
#include "support/run_program.h"
#include "vornsim/basic_program.h"
#include "vornsim/program.h"

namespace {

using debug::BreakKind;
using debug::Engine;
using debug::Motion;
using debug::StopReason;
using debug_testing::kProgram;

class Collect final : public debug::OutputSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// An engine with kProgram loaded, its output collected.
struct Loaded {
  explicit Loaded(const char* source = kProgram, std::uint64_t interval = 16) {
    const std::filesystem::path file = dir.Write("prog.bas", source);
    vornsim::Options options;
    options.program = file.string();
    auto program = std::make_unique<vornsim::LoadedProgram>();
    loaded = vornsim::LoadProgram(options, vornsim::CompileBasicProgram, true, *program) == 0;
    if (!loaded) return;
    engine.Load(std::move(program), options.run);
    engine.SetOutput(&output);
    engine.Restart();
    engine.SetHistoryInterval(interval);
  }
  testing_support::TempDir dir;
  Engine engine;
  Collect output;
  bool loaded = false;
};

// The machine's state, to compare two ways of reaching a step.
struct State {
  std::uint64_t steps;
  std::uint8_t a, b, cc;
  std::uint16_t x, sp, pc;
  std::vector<std::uint8_t> memory;
  bool operator==(const State&) const = default;
};

State StateOf(const Engine& engine) {
  const mc6800::Cpu& cpu = engine.Cpu();
  State state{engine.Steps(), cpu.a, cpu.b, cpu.cc, cpu.x, cpu.sp, cpu.pc, {}};
  for (std::uint32_t address = 0; address < 0x10000; ++address) {
    state.memory.push_back(engine.ReadByte(static_cast<std::uint16_t>(address)));
  }
  return state;
}

TEST(DebugEngine, GoingBackAndForthLandsWhereAFreshRunIs) {
  Loaded whole;
  ASSERT_TRUE(whole.loaded);
  ASSERT_EQ(whole.engine.Run(Motion::kContinue).reason, StopReason::kExited);
  const std::uint64_t end = whole.engine.Steps();
  const std::string output = whole.output.text;
  ASSERT_EQ(output, "4\n7\n9\n10\n");
  for (const std::uint64_t target : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{15},
                                     std::uint64_t{16}, std::uint64_t{17}, end / 2, end - 1}) {
    SCOPED_TRACE("step " + std::to_string(target));
    Loaded fresh;
    for (std::uint64_t i = 0; i < target; ++i) fresh.engine.Run(Motion::kStepInstruction);
    // Back from the end one instruction at a time, then forwards again to the end.
    while (whole.engine.Steps() > target) {
      ASSERT_NE(whole.engine.Run(Motion::kStepInstruction, true).reason, StopReason::kHistoryStart);
    }
    EXPECT_EQ(StateOf(whole.engine), StateOf(fresh.engine));
    EXPECT_EQ(whole.engine.Run(Motion::kContinue).reason, StopReason::kExited);
    EXPECT_EQ(whole.engine.Steps(), end);
  }
  EXPECT_EQ(whole.output.text, output) << "a replay wrote the output again";
}

// Where each stop of repeated motions lands: the step and the BASIC line.
std::vector<std::pair<std::uint64_t, std::int64_t>> Stops(Engine& engine, Motion motion,
                                                          bool backwards) {
  std::vector<std::pair<std::uint64_t, std::int64_t>> stops;
  for (int i = 0; i < 1000; ++i) {
    const StopReason reason = engine.Run(motion, backwards).reason;
    if (reason == StopReason::kExited || reason == StopReason::kHistoryStart) break;
    stops.emplace_back(engine.Steps(), engine.CurrentLine());
  }
  return stops;
}

TEST(DebugEngine, BackwardStepsVisitTheStopsOfAForwardRunInReverse) {
  for (const Motion motion : {Motion::kStep, Motion::kNext}) {
    Loaded loaded;
    ASSERT_TRUE(loaded.loaded);
    const auto forwards = Stops(loaded.engine, motion, false);
    // The first stop is at line 1 (defint jumps over its word); next keeps to the outer
    // lines, step goes into both gosubs.
    ASSERT_FALSE(forwards.empty());
    EXPECT_EQ(forwards.front().second, 1);
    bool entered_deeper = false;
    for (const auto& stop : forwards) entered_deeper = entered_deeper || stop.second == 16;
    EXPECT_EQ(entered_deeper, motion == Motion::kStep);
    auto backwards = Stops(loaded.engine, motion, true);
    std::reverse(backwards.begin(), backwards.end());
    // Backwards from the end the first stop is the last line entered; the run's first
    // instruction (the history's start) is none.
    EXPECT_EQ(backwards, forwards);
  }
}

TEST(DebugEngine, FinishAndTheBacktraceFollowTheGosubChain) {
  Loaded loaded;
  ASSERT_TRUE(loaded.loaded);
  Engine& engine = loaded.engine;
  const std::optional<debug::Location> deeper = engine.LineLocation(16);
  ASSERT_TRUE(deeper);
  engine.AddBreakpoint(*deeper, false);
  ASSERT_EQ(engine.Run(Motion::kContinue).reason, StopReason::kBreakpoint);
  std::vector<std::int64_t> lines;
  for (const debug::Frame& frame : engine.Backtrace()) lines.push_back(frame.line);
  EXPECT_EQ(lines, (std::vector<std::int64_t>{16, 13, 6}));
  EXPECT_EQ(engine.Run(Motion::kFinish).reason, StopReason::kFinish);
  EXPECT_EQ(engine.CurrentLine(), 14);  // back in add, after its gosub
  EXPECT_EQ(engine.Run(Motion::kFinish).reason, StopReason::kFinish);
  EXPECT_EQ(engine.CurrentLine(), 7);
  EXPECT_EQ(engine.Backtrace().size(), 1u);
  // reverse-finish goes back to the gosub that called: line 6.
  engine.DeleteAllBreakpoints();
  EXPECT_EQ(engine.Run(Motion::kStep).reason, StopReason::kStep);  // into line 8
  EXPECT_EQ(engine.Run(Motion::kStep, true).reason, StopReason::kStep);
  EXPECT_EQ(engine.CurrentLine(), 7);
}

// A routine of the library block belongs to the line that called it: it is no frame of its own,
// finish leaves the gosub the line is in, and at the outermost level there is nothing to finish.
TEST(DebugEngine, InTheLibraryBlockTheCallingLineIsTheInnermostFrame) {
  Loaded loaded;
  ASSERT_TRUE(loaded.loaded);
  Engine& engine = loaded.engine;
  const auto into_library = [&] {
    for (int i = 0; i < 20 && engine.LineAt(engine.Cpu().pc) != 0; ++i)
      engine.Run(Motion::kStepInstruction);
    return engine.LineAt(engine.Cpu().pc) == 0;
  };
  const auto lines = [&] {
    std::vector<std::int64_t> found;
    for (const debug::Frame& frame : engine.Backtrace()) found.push_back(frame.line);
    return found;
  };
  const std::optional<debug::Location> deeper = engine.LineLocation(16);
  ASSERT_TRUE(deeper);
  const int point = engine.AddBreakpoint(*deeper, false);
  ASSERT_EQ(engine.Run(Motion::kContinue).reason, StopReason::kBreakpoint);
  ASSERT_TRUE(into_library());  // let depth=depth+01 calls the sum routine
  EXPECT_EQ(lines(), (std::vector<std::int64_t>{16, 13, 6}));
  EXPECT_EQ(engine.Run(Motion::kFinish, true).reason,
            StopReason::kBreakpoint);  // back at line 16's start
  ASSERT_TRUE(into_library());
  engine.DeleteBreakpoint(point);
  EXPECT_EQ(engine.Run(Motion::kFinish, true).reason, StopReason::kFinish);
  EXPECT_EQ(engine.CurrentLine(), 13);  // the gosub that called deeper
  ASSERT_TRUE(into_library());          // through the gosub, into deeper's line 16 and its routine
  EXPECT_EQ(lines(), (std::vector<std::int64_t>{16, 13, 6}));
  EXPECT_EQ(engine.Run(Motion::kUntil).reason, StopReason::kUntil);
  EXPECT_EQ(engine.CurrentLine(), 17);  // deeper's next line
  ASSERT_TRUE(engine.Run(Motion::kStep, true).reason == StopReason::kStep && into_library());
  EXPECT_EQ(engine.Run(Motion::kFinish).reason, StopReason::kFinish);
  EXPECT_EQ(engine.CurrentLine(), 14);  // out of deeper, not only out of the routine
  // let n=n-01 at the outermost level: the routine's caller is the only frame.
  const std::optional<debug::Location> count_down = engine.LineLocation(8);
  ASSERT_TRUE(count_down);
  engine.AddBreakpoint(*count_down, false);
  ASSERT_EQ(engine.Run(Motion::kContinue).reason, StopReason::kBreakpoint);
  ASSERT_TRUE(into_library());
  EXPECT_EQ(lines(), (std::vector<std::int64_t>{8}));
  // until goes on to the next line of the calling line's frame, not only out of the routine.
  EXPECT_EQ(engine.Run(Motion::kUntil).reason, StopReason::kUntil);
  EXPECT_EQ(engine.CurrentLine(), 9);
}

TEST(DebugEngine, WhyNamesTheStepAndLineOfTheLastChange) {
  Loaded watched;
  ASSERT_TRUE(watched.loaded);
  const debug::Variable* total = watched.engine.FindVariable("total");
  ASSERT_NE(total, nullptr);
  watched.engine.AddWatch(BreakKind::kWatch, total->address, 2, "total");
  std::vector<debug::Stop> changes;
  std::vector<std::uint64_t> steps;
  for (;;) {
    const debug::Stop stop = watched.engine.Run(Motion::kContinue);
    if (stop.reason != StopReason::kWatch) break;
    changes.push_back(stop);
    steps.push_back(watched.engine.Steps());
  }
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes.back().old_value.number, 9);
  EXPECT_EQ(changes.back().new_value.number, 10);

  Loaded asked;
  ASSERT_TRUE(asked.loaded);
  ASSERT_EQ(asked.engine.Run(Motion::kContinue).reason, StopReason::kExited);
  const debug::WhyAnswer answer = asked.engine.Why(total->address, 2);
  ASSERT_TRUE(answer.found);
  EXPECT_EQ(answer.step, steps.back());
  EXPECT_EQ(answer.line, 12);
  EXPECT_EQ(answer.before.number, 9);
  EXPECT_EQ(answer.after.number, 10);
  // Asking does not move the machine.
  EXPECT_EQ(asked.engine.Run(Motion::kStepInstruction, true).reason, StopReason::kStep);
  // depth never changed before line 16 ran the first time: nothing to name at the start.
  Loaded start;
  ASSERT_TRUE(start.loaded);
  EXPECT_FALSE(start.engine.Why(total->address, 2).found);
}

TEST(DebugEngine, TheHistoryIsThinnedAndStillReplaysExactly) {
  // A snapshot after every instruction of forty rounds: the history is thinned several times.
  std::string source = kProgram;
  source.replace(source.find("let n=04;"), 9, "let n=040;");
  Loaded loaded(source.c_str(), 1);
  ASSERT_TRUE(loaded.loaded);
  ASSERT_EQ(loaded.engine.Run(Motion::kContinue).reason, StopReason::kExited);
  const std::uint64_t end = loaded.engine.Steps();
  ASSERT_GT(end, 2 * Engine::kMostSnapshots);
  EXPECT_LE(loaded.engine.SnapshotCount(), Engine::kMostSnapshots);
  EXPECT_LT(loaded.engine.SnapshotBytes(), std::size_t{64} << 20);
  for (const std::uint64_t target : {end - 1, end / 3, std::uint64_t{2}}) {
    while (loaded.engine.Steps() > target) loaded.engine.Run(Motion::kStepInstruction, true);
    Loaded fresh(source.c_str());
    for (std::uint64_t i = 0; i < target; ++i) fresh.engine.Run(Motion::kStepInstruction);
    EXPECT_EQ(StateOf(loaded.engine), StateOf(fresh.engine)) << "step " << target;
  }
}

TEST(DebugEngine, ConditionsIgnoreCountsAndTemporaryBreakpoints) {
  Loaded loaded;
  ASSERT_TRUE(loaded.loaded);
  Engine& engine = loaded.engine;
  const debug::Location add = *engine.LineLocation(12);
  const int conditional = engine.AddBreakpoint(add, false);
  ASSERT_TRUE(engine.SetCondition(conditional, "n.<.03"));  // n counts down from 4
  const int temporary = engine.AddBreakpoint(*engine.LineLocation(8), true);
  debug::Stop stop = engine.Run(Motion::kContinue);
  EXPECT_EQ(stop.reason, StopReason::kBreakpoint);
  EXPECT_EQ(stop.number, temporary);
  EXPECT_TRUE(stop.temporary);
  EXPECT_EQ(engine.FindBreakpoint(temporary), nullptr);
  engine.FindBreakpoint(conditional)->ignore = 1;  // passes over n = 2
  stop = engine.Run(Motion::kContinue);
  EXPECT_EQ(stop.reason, StopReason::kBreakpoint);
  int width = 0;
  debug::Expression n;
  ASSERT_EQ(debug::ParseExpression("n", engine, n), "");
  EXPECT_EQ(debug::ValueOf(n, engine, false, width), 1);
  EXPECT_EQ(engine.FindBreakpoint(conditional)->hits, 2u);
  // Back to the hit before (reverse-continue), where n was 2: the ignored one.
  EXPECT_EQ(engine.Run(Motion::kContinue, true).reason, StopReason::kBreakpoint);
  EXPECT_EQ(debug::ValueOf(n, engine, false, width), 2);
  EXPECT_EQ(engine.Run(Motion::kContinue, true).reason, StopReason::kHistoryStart);
  EXPECT_EQ(engine.Steps(), 0u);
}

TEST(DebugEngine, ReadWatchesStopAfterTheReadAndSetVarChangesTheFuture) {
  Loaded loaded;
  ASSERT_TRUE(loaded.loaded);
  Engine& engine = loaded.engine;
  const debug::Variable* depth = engine.FindVariable("depth");
  ASSERT_NE(depth, nullptr);
  engine.AddWatch(BreakKind::kReadWatch, depth->address, 2, "depth");
  ASSERT_EQ(engine.Run(Motion::kContinue).reason, StopReason::kWatch);
  EXPECT_EQ(engine.CurrentLine(), 16);  // ldx depth ran
  EXPECT_EQ(engine.Assign("n", 1, false), "");
  engine.DeleteAllBreakpoints();
  EXPECT_EQ(engine.Run(Motion::kContinue).reason, StopReason::kExited);
  EXPECT_EQ(loaded.output.text, "4\n") << "the loop ran once, with n set to 1";
  EXPECT_NE(engine.Assign("n", 70000, false), "");
  EXPECT_NE(engine.Assign("07", 1, false), "");
}

}  // namespace
