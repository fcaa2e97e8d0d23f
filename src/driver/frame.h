// The fixed text every output file carries: the prologue and the library block.
#pragma once

#include <string_view>

namespace vornc {

// The product's one-line copyright notice, shown on the console and in every prologue.
inline constexpr std::string_view kCopyright = "Copyright (C) 2026 The vornc developers";

// Writes the three prologue lines: the jump over the banner, the banner, "startup".
void EmitPrologue();

// Writes the 29 lines of the run-time library block, ending with "\tend".
void EmitLibrary();

}  // namespace vornc
