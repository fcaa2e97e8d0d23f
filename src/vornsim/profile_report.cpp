#include "vornsim/profile_report.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

namespace vornsim {

namespace {

// The number of decimal digits of value.
int Digits(std::uint64_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// The units that ran, in the table's order: the most cycles first, then the most
// instructions, then the order of the program.
std::vector<UnitIndex> RowsByCycles(const std::vector<UnitCounts>& counts) {
  std::vector<UnitIndex> rows;
  for (UnitIndex unit = 0; unit < counts.size(); ++unit) {
    if (counts[unit].instructions != 0) rows.push_back(unit);
  }
  std::stable_sort(rows.begin(), rows.end(), [&](UnitIndex a, UnitIndex b) {
    if (counts[a].cycles != counts[b].cycles) return counts[a].cycles > counts[b].cycles;
    return counts[a].instructions > counts[b].instructions;
  });
  return rows;
}

// part of whole in tenths of a percent, rounded half up; 0 when whole is 0.
std::uint64_t PerMille(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return 0;
  // No product overflows: part <= whole, and a run's cycles stay far below 2^54.
  return (part * 1000 + whole / 2) / whole;
}

// Writes "KEY=(N) NAME" the first time a name is written and "KEY=(N)" after, N counting from
// 1; a line end in the name (a file's) shows as "?", which keeps the record on its line.
void WriteName(std::FILE* out, const char* key, std::uint32_t index, const std::string& name,
               std::vector<bool>& named) {
  if (named[index]) {
    std::fprintf(out, "%s=(%u)\n", key, index + 1);
    return;
  }
  std::string shown = name;
  for (char& c : shown) {
    if (c == '\n' || c == '\r') c = '?';
  }
  std::fprintf(out, "%s=(%u) %s\n", key, index + 1, shown.c_str());
  named[index] = true;
}

}  // namespace

void WriteProfileTable(std::FILE* out, const std::string& program, const ProfileLayout& layout,
                       const Profiler& profiler) {
  const std::vector<UnitCounts>& counts = profiler.Counts();
  UnitCounts total;
  std::size_t place_width = 5;  // "place"
  for (UnitIndex unit = 0; unit < counts.size(); ++unit) {
    total.instructions += counts[unit].instructions;
    total.cycles += counts[unit].cycles;
    if (counts[unit].instructions != 0)
      place_width = std::max(place_width, layout.units[unit].name.size());
  }
  const int cycles_width = std::max(6, Digits(total.cycles));
  const int instructions_width = std::max(12, Digits(total.instructions));
  std::uint64_t most_entries = 0;
  for (const UnitCounts& unit : counts) most_entries = std::max(most_entries, unit.entries);
  const int entries_width = std::max(7, Digits(most_entries));
  const int place = static_cast<int>(place_width);
  std::fprintf(out, "profile of %s: %" PRIu64 " instructions, %" PRIu64 " cycles\n",
               program.c_str(), total.instructions, total.cycles);
  std::fprintf(out, "%*s  %6s  %*s  %*s  %-*s  text\n", cycles_width, "cycles", "share",
               instructions_width, "instructions", entries_width, "entered", place, "place");
  for (UnitIndex unit : RowsByCycles(counts)) {
    const UnitCounts& row = counts[unit];
    const std::uint64_t share = PerMille(row.cycles, total.cycles);
    const ProfileUnit& about = layout.units[unit];
    std::fprintf(
        out, "%*" PRIu64 "  %3" PRIu64 ".%" PRIu64 "%%  %*" PRIu64 "  %*" PRIu64 "  %-*s  %s\n",
        cycles_width, row.cycles, share / 10, share % 10, instructions_width, row.instructions,
        entries_width, row.entries, place, about.name.c_str(), about.text.c_str());
  }
}

void WriteCallgrind(std::FILE* out, const std::string& command, const ProfileLayout& layout,
                    const Profiler& profiler) {
  const std::vector<UnitCounts>& counts = profiler.Counts();
  std::uint64_t instructions = 0;
  std::uint64_t cycles = 0;
  for (const UnitCounts& unit : counts) {
    instructions += unit.instructions;
    cycles += unit.cycles;
  }
  std::fprintf(out, "# callgrind format\nversion: 1\ncreator: vornsim " VORNC_VERSION "\n");
  std::fprintf(out, "cmd: %s\npositions: line\nevents: Ir Cycles\n", command.c_str());
  std::fprintf(out, "summary: %" PRIu64 " %" PRIu64 "\n", instructions, cycles);
  // Names are written in full the first time and by their number after: "(1) prog.bas", "(1)".
  std::vector<bool> file_named(layout.files.size(), false);
  std::vector<bool> function_named(layout.functions.size(), false);
  // Each routine's lines and calls, the routines in the order of the program.
  std::vector<std::vector<UnitIndex>> units_of(layout.functions.size());
  for (UnitIndex unit = 0; unit < counts.size(); ++unit) {
    if (counts[unit].instructions != 0) units_of[layout.units[unit].function].push_back(unit);
  }
  std::vector<std::vector<const CallEdge*>> calls_of(layout.functions.size());
  for (const CallEdge& edge : profiler.Edges()) {
    if (edge.caller == kNoUnit || layout.unit_of[edge.target] == kNoUnit) continue;
    calls_of[layout.units[edge.caller].function].push_back(&edge);
  }
  for (std::uint32_t f = 0; f < layout.functions.size(); ++f) {
    if (units_of[f].empty() && calls_of[f].empty()) continue;
    std::fputc('\n', out);
    WriteName(out, "fl", layout.functions[f].file, layout.files[layout.functions[f].file],
              file_named);
    WriteName(out, "fn", f, layout.functions[f].name, function_named);
    for (UnitIndex unit : units_of[f]) {
      std::fprintf(out, "%" PRId64 " %" PRIu64 " %" PRIu64 "\n", layout.units[unit].line,
                   counts[unit].instructions, counts[unit].cycles);
    }
    for (const CallEdge* edge : calls_of[f]) {
      const ProfileUnit& callee = layout.units[layout.unit_of[edge->target]];
      const std::uint32_t callee_file = layout.functions[callee.function].file;
      WriteName(out, "cfi", callee_file, layout.files[callee_file], file_named);
      WriteName(out, "cfn", callee.function, layout.functions[callee.function].name,
                function_named);
      std::fprintf(out, "calls=%" PRIu64 " %" PRId64 "\n%" PRId64 " %" PRIu64 " %" PRIu64 "\n",
                   edge->calls, callee.line, layout.units[edge->caller].line, edge->instructions,
                   edge->cycles);
    }
  }
  std::fprintf(out, "\ntotals: %" PRIu64 " %" PRIu64 "\n", instructions, cycles);
}

}  // namespace vornsim
