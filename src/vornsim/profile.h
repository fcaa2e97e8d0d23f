// The profile: instructions, cycles and entries counted for each line of the program as it
// runs, and the calls between its routines, for the table and the callgrind file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "asm/image.h"
#include "vornsim/run.h"

namespace vornsim {

// The index of a unit (a line or a library routine) in ProfileLayout::units.
using UnitIndex = std::uint32_t;
// No unit: an address that holds no instruction of the program.
constexpr UnitIndex kNoUnit = 0xFFFFFFFF;

// One row of the profile: a line of the program, or a routine of the frame that vornc puts
// around a BASIC program (the prologue, each library routine).
struct ProfileUnit {
  std::uint32_t file = 0;      // index into ProfileLayout::files
  std::int64_t line = 0;       // the line in that file, counted from 1
  std::uint32_t function = 0;  // index into ProfileLayout::functions
  std::string name;            // what the table shows in its place column: "prog.bas:7", "lib_sum"
  std::string text;            // the line's text; for a routine of the frame, what it is
  // A routine of the frame: entered when the instruction before belongs elsewhere, so that a
  // call into it enters it and the return to the calling line does not enter that line again.
  bool in_frame = false;
};

// What the run's addresses belong to: built from the program's lines before the run.
// A routine: a BASIC label, an assembly label, a library routine, in the file of its lines.
struct ProfileFunction {
  std::string name;
  std::uint32_t file = 0;
};

struct ProfileLayout {
  std::vector<std::string> files;  // the files the units' lines are in
  std::vector<ProfileFunction> functions;
  std::vector<ProfileUnit> units;
  std::vector<UnitIndex> unit_of;           // for each of the 65536 addresses; kNoUnit for none
  std::vector<std::uint8_t> address_flags;  // for each address, kStartsUnit and kInFrame
  // The first instruction of its unit; an instruction of a routine of the frame.
  static constexpr std::uint8_t kStartsUnit = 1;
  static constexpr std::uint8_t kInFrame = 2;
};

// Lays out the profile of a program assembled from lines (the assembly text; for a program
// compiled from VORN BASIC, basic names its lines): for an assembly run one unit per line that
// holds an instruction, in the routine of the label above it; for a BASIC run one unit per
// BASIC line, in the routine of its label, and one per library routine.
ProfileLayout LayOutProfile(const Image& image, const std::vector<std::string_view>& lines,
                            const std::string& program, const BasicLines* basic);

// The counts of one unit.
struct UnitCounts {
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
  std::uint64_t entries = 0;
};

// The calls from one unit to one address (a jsr or bsr), with the costs spent until each returned.
struct CallEdge {
  UnitIndex caller = kNoUnit;
  std::uint16_t target = 0;
  std::uint64_t calls = 0;
  // Inclusive: from the callee's first instruction to its rts; of a call made while the
  // callee's routine was already called (recursion), nothing, as the outer call holds it.
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
};

// The counting while the program runs; the run calls Instruction for every instruction, and
// Call and Return after the instructions that push and pull a return address.
class Profiler {
 public:
  explicit Profiler(const ProfileLayout& layout);

  // Counts an instruction of the unit at pc; jumped: control did not come from the
  // instruction just before pc in memory.
  void Instruction(std::uint16_t pc, std::uint8_t cycles, bool jumped) {
    const UnitIndex unit = layout_.unit_of[pc];
    if (unit == kNoUnit) [[unlikely]]
      return;
    UnitCounts& counts = counts_[unit];
    ++counts.instructions;
    counts.cycles += cycles;
    // A BASIC line is compared with the last BASIC line that ran, a routine (and an assembly
    // line) with the unit of the instruction before.
    const std::uint8_t flags = layout_.address_flags[pc];
    UnitIndex& last = (flags & ProfileLayout::kInFrame) != 0 ? previous_unit_ : current_line_;
    if (unit != last || (jumped && (flags & ProfileLayout::kStartsUnit) != 0)) ++counts.entries;
    last = unit;
    previous_unit_ = unit;
  }

  // A call at site went to target; sp is the stack pointer after the return address was
  // pushed; instructions and cycles are the run's totals after the call.
  void Call(std::uint16_t site, std::uint16_t target, std::uint16_t sp, std::uint64_t instructions,
            std::uint64_t cycles);

  // An rts ran with the stack pointer at sp before it; the totals are those after it.
  void Return(std::uint16_t sp, std::uint64_t instructions, std::uint64_t cycles);

  // Closes the calls that have not returned when the run ends.
  void Finish(std::uint64_t instructions, std::uint64_t cycles);

  [[nodiscard]] const std::vector<UnitCounts>& Counts() const { return counts_; }
  [[nodiscard]] const std::vector<CallEdge>& Edges() const { return edges_; }

 private:
  struct Frame {
    std::uint32_t edge;
    std::uint32_t function;  // the callee's; kNoFunction when the target holds no instruction
    std::uint16_t sp;
    std::uint64_t instructions;
    std::uint64_t cycles;
  };

  // Adds the costs since the frame's call to its edge.
  void Close(const Frame& frame, std::uint64_t instructions, std::uint64_t cycles);

  const ProfileLayout& layout_;
  std::vector<UnitCounts> counts_;
  UnitIndex current_line_ = kNoUnit;   // the BASIC line (or assembly line) that ran last
  UnitIndex previous_unit_ = kNoUnit;  // the unit of the instruction that ran last
  std::vector<CallEdge> edges_;
  std::unordered_map<std::uint32_t, std::uint32_t> edge_of_;  // call site << 16 | target -> edge
  static constexpr std::uint32_t kNoEdge = 0xFFFFFFFF;
  std::vector<std::uint32_t> edge_at_site_;  // for each address, the edge its last call took
  std::vector<Frame> frames_;
  static constexpr std::uint32_t kNoFunction = 0xFFFFFFFF;
  // For each function, how many of the frames are calls of it: a recursive call's costs are
  // already in the outermost call's, and are added only there.
  std::vector<std::uint32_t> active_;
};

}  // namespace vornsim
