// The fixed text every output file begins with, the prologue; the library block that ends it is
// codegen's (codegen/library.h).
#pragma once

#include <string_view>

namespace vornc {

// The product's one-line copyright notice, shown on the console and in every prologue.
inline constexpr std::string_view kCopyright = "Copyright (C) 2026 The vornc developers";

// Writes the three prologue lines: the jump over the banner, the banner, "startup".
void EmitPrologue();

}  // namespace vornc
