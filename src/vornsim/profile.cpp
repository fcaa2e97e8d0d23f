#include "vornsim/profile.h"

#include "asm/line_fields.h"

namespace vornsim {

namespace {

constexpr std::size_t kAddresses = 0x10000;

// The label that line defines as the start of a routine: a label on a line that holds
// nothing else or an instruction (a data name or an equ names no code); empty for none.
std::string_view CodeLabel(std::string_view line) {
  mcasm::LineFields fields;
  if (mcasm::ReadLineFields(line, fields) != mcasm::LayoutProblem::kNone || fields.label.empty())
    return {};
  const bool code = fields.mnemonic.empty() || fields.word.instruction != nullptr ||
                    fields.word.directive == mcasm::Directive::kInt;
  return code ? fields.label : std::string_view{};
}

// Whether each line (counted from 1) put the first byte of an instruction somewhere.
std::vector<bool> LinesWithInstructions(const Image& image, std::size_t line_count) {
  std::vector<bool> has(line_count + 1, false);
  for (std::size_t address = 0; address < kAddresses; ++address) {
    if (!image.instruction_start[address]) continue;
    const auto line = static_cast<std::size_t>(image.line_of_address[address]);
    if (line >= 1 && line <= line_count && image.file_of_address[address] == 0) has[line] = true;
  }
  return has;
}

// Adds the function name in file and returns its index. No two are alike: the assembler takes
// each label once, and "(main)" and "(prologue)" cannot be labels.
std::uint32_t AddFunction(ProfileLayout& layout, std::string_view name, std::uint32_t file) {
  layout.functions.push_back({std::string(name), file});
  return static_cast<std::uint32_t>(layout.functions.size() - 1);
}

// The text without its leading blanks, TABs as blanks and other control characters as "?",
// fit for one row.
std::string Printable(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::string out;
  for (char c : text) out += c == '\t' ? ' ' : (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return out;
}

// Marks each address with the unit of the line that put its instruction there, and each
// unit's lowest instruction as its start.
void MapAddresses(const Image& image, const std::vector<UnitIndex>& unit_of_line,
                  ProfileLayout& layout) {
  layout.unit_of.assign(kAddresses, kNoUnit);
  layout.address_flags.assign(kAddresses, 0);
  std::vector<bool> started(layout.units.size(), false);
  for (std::size_t address = 0; address < kAddresses; ++address) {
    if (!image.instruction_start[address] || image.file_of_address[address] != 0) continue;
    const auto line = static_cast<std::size_t>(image.line_of_address[address]);
    if (line == 0 || line >= unit_of_line.size()) continue;
    const UnitIndex unit = unit_of_line[line];
    if (unit == kNoUnit) continue;
    layout.unit_of[address] = unit;
    if (!started[unit]) layout.address_flags[address] |= ProfileLayout::kStartsUnit;
    if (layout.units[unit].in_frame) layout.address_flags[address] |= ProfileLayout::kInFrame;
    started[unit] = true;
  }
}

// An assembly run: a unit for each line with an instruction, in the routine of the code label
// at or above it ("(main)" above the first).
void LayOutAssembly(const std::vector<std::string_view>& lines,
                    const std::vector<bool>& has_instruction, std::vector<UnitIndex>& unit_of_line,
                    ProfileLayout& layout) {
  std::uint32_t function = AddFunction(layout, "(main)", 0);
  for (std::size_t i = 1; i <= lines.size(); ++i) {
    if (std::string_view label = CodeLabel(lines[i - 1]); !label.empty())
      function = AddFunction(layout, label, 0);
    if (!has_instruction[i]) continue;
    unit_of_line[i] = static_cast<UnitIndex>(layout.units.size());
    layout.units.push_back({0, static_cast<std::int64_t>(i), function,
                            layout.files[0] + ":" + std::to_string(i), Printable(lines[i - 1]),
                            false});
  }
}

// A BASIC run: a unit for each BASIC line with an instruction, in the routine of the BASIC
// label at or above it; the frame's instructions are grouped by the label above them: the
// prologue, then each routine of the library.
void LayOutBasic(const std::vector<std::string_view>& lines,
                 const std::vector<bool>& has_instruction, const BasicLines& basic,
                 std::vector<UnitIndex>& unit_of_line, ProfileLayout& layout) {
  std::uint32_t basic_function = AddFunction(layout, "(main)", 0);
  std::string frame_routine = "(prologue)";
  UnitIndex frame_unit = kNoUnit;
  std::vector<UnitIndex> unit_of_basic_line(basic.texts.size() + 1, kNoUnit);
  for (std::size_t i = 1; i <= lines.size(); ++i) {
    const std::int64_t source_line = basic.Of(static_cast<int>(i));
    const std::string_view label = CodeLabel(lines[i - 1]);
    if (source_line != 0) {
      // A BASIC label writes "L" and the label; the generated labels (S0, ...) begin with S.
      if (label.size() > 1 && label.front() == 'L')
        basic_function = AddFunction(layout, label.substr(1), 0);
      if (!has_instruction[i]) continue;
      UnitIndex& unit = unit_of_basic_line[static_cast<std::size_t>(source_line)];
      if (unit == kNoUnit) {
        unit = static_cast<UnitIndex>(layout.units.size());
        layout.units.push_back({0, source_line, basic_function,
                                basic.file + ":" + std::to_string(source_line),
                                Printable(basic.Text(source_line)), false});
      }
      unit_of_line[i] = unit;
      continue;
    }
    if (!label.empty()) {
      frame_routine = label;
      frame_unit = kNoUnit;
    }
    if (!has_instruction[i]) continue;
    if (frame_unit == kNoUnit) {
      frame_unit = static_cast<UnitIndex>(layout.units.size());
      const std::uint32_t function = AddFunction(layout, frame_routine, 1);
      const char* text = frame_routine == "(prologue)" ? "(the prologue: the jump over the banner)"
                                                       : "(library routine)";
      layout.units.push_back(
          {1, static_cast<std::int64_t>(i), function, frame_routine, text, true});
    }
    unit_of_line[i] = frame_unit;
  }
}

}  // namespace

ProfileLayout LayOutProfile(const Image& image, const std::vector<std::string_view>& lines,
                            const std::string& program, const BasicLines* basic) {
  ProfileLayout layout;
  const std::vector<bool> has_instruction = LinesWithInstructions(image, lines.size());
  std::vector<UnitIndex> unit_of_line(lines.size() + 1, kNoUnit);
  if (basic == nullptr) {
    layout.files = {program};
    LayOutAssembly(lines, has_instruction, unit_of_line, layout);
  } else {
    layout.files = {basic->file, basic->file + " (compiled)"};
    LayOutBasic(lines, has_instruction, *basic, unit_of_line, layout);
  }
  MapAddresses(image, unit_of_line, layout);
  return layout;
}

Profiler::Profiler(const ProfileLayout& layout)
    : layout_(layout),
      counts_(layout.units.size()),
      edge_at_site_(kAddresses, kNoEdge),
      active_(layout.functions.size(), 0) {
  frames_.reserve(256);
}

void Profiler::Call(std::uint16_t site, std::uint16_t target, std::uint16_t sp,
                    std::uint64_t instructions, std::uint64_t cycles) {
  std::uint32_t edge = edge_at_site_[site];
  if (edge == kNoEdge || edges_[edge].target != target) [[unlikely]] {
    const std::uint32_t key = static_cast<std::uint32_t>(site) << 16 | target;
    auto [at, added] = edge_of_.try_emplace(key, static_cast<std::uint32_t>(edges_.size()));
    if (added) edges_.push_back({layout_.unit_of[site], target, 0, 0, 0});
    edge = at->second;
    edge_at_site_[site] = edge;
  }
  ++edges_[edge].calls;
  const UnitIndex callee = layout_.unit_of[target];
  const std::uint32_t function = callee == kNoUnit ? kNoFunction : layout_.units[callee].function;
  if (function != kNoFunction) ++active_[function];
  frames_.push_back({edge, function, sp, instructions, cycles});
}

void Profiler::Return(std::uint16_t sp, std::uint64_t instructions, std::uint64_t cycles) {
  // The frames below the stack pointer were left without their rts (the program moved the
  // stack itself); the one at it is the call this rts returns from. A frame above it belongs
  // to a return address that the program pushed itself, which no call made.
  while (!frames_.empty() && frames_.back().sp <= sp) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    Close(frame, instructions, cycles);
    if (frame.sp == sp) break;
  }
}

void Profiler::Finish(std::uint64_t instructions, std::uint64_t cycles) {
  while (!frames_.empty()) {
    Close(frames_.back(), instructions, cycles);
    frames_.pop_back();
  }
}

void Profiler::Close(const Frame& frame, std::uint64_t instructions, std::uint64_t cycles) {
  if (frame.function != kNoFunction && --active_[frame.function] != 0) return;
  CallEdge& edge = edges_[frame.edge];
  edge.instructions += instructions - frame.instructions;
  edge.cycles += cycles - frame.cycles;
}

}  // namespace vornsim
