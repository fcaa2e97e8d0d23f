// What --profile writes at the end of a run: the table of lines by cycles, or the callgrind
// format that callgrind_annotate and KCachegrind read.
#pragma once

#include <cstdio>
#include <string>

#include "vornsim/profile.h"

namespace vornsim {

// Writes the table: a heading with the totals, then one row for each unit that ran, the most
// cycles first (then the most instructions, then the order of the program), with its cycles,
// their share of the total, its instructions, how often control entered it, its place and text.
void WriteProfileTable(std::FILE* out, const std::string& program, const ProfileLayout& layout,
                       const Profiler& profiler);

// Writes the profile in the callgrind format: the events Ir (instructions) and Cycles, the
// costs of each routine's lines, and each call with its count and inclusive costs. command is
// the run's command line, for the file's "cmd:" line.
void WriteCallgrind(std::FILE* out, const std::string& command, const ProfileLayout& layout,
                    const Profiler& profiler);

}  // namespace vornsim
