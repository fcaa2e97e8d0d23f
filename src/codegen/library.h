// The run-time library block that closes every output file: lib_sum, lib_chast and lib_cmpw,
// which the word statements call (let, if), and the end directive. The optimizer reads a
// program's end against the same lines.
#pragma once

#include <array>
#include <string_view>

namespace vornc {

// lib_sum and lib_chast add or subtract the word in $82/$83 to or from the word in $80/$81
// (high byte first), low bytes first with the carry into the high bytes; lib_cmpw subtracts
// without touching B. Each leaves its result in $80/$81 and X.
inline constexpr std::array<std::string_view, 29> kLibraryLines{
    "\tdb\t'VORN BASIC LIBRARY'",
    "lib_sum",
    "\tldaa\t$81",
    "\tldab\t$80",
    "\tadda\t$83",
    "\tadcb\t$82",
    "\tstaa\t$81",
    "\tstab\t$80",
    "\tldx\t$80",
    "\trts",
    "lib_chast",
    "\tldaa\t$81",
    "\tldab\t$80",
    "\tsuba\t$83",
    "\tsbcb\t$82",
    "\tstaa\t$81",
    "\tstab\t$80",
    "\tldx\t$80",
    "\trts",
    "lib_cmpw",
    "\tldaa\t$81",
    "\tsuba\t$83",
    "\tstaa\t$81",
    "\tldaa\t$80",
    "\tsbca\t$82",
    "\tstaa\t$80",
    "\tldx\t$80",
    "\trts",
    "\tend",
};

// Writes the 29 lines of the run-time library block, ending with "\tend".
void EmitLibrary();

}  // namespace vornc
