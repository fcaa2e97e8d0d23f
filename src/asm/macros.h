// Macros: a definition "NAME macr" (or macro) up to its endm, and each use of NAME as a
// mnemonic. The lines of a use (the definition's, \1 to \9 replaced by the use's operands, \@
// by the use's number) are a file of their own, which the assembler assembles where the use
// stands, as it does an included file.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"

namespace mcasm {

// The uses of one macro inside another's lines are expanded this deep, and all the uses of a
// program make at most this many lines (a macro that uses itself twice would double them at
// each level).
inline constexpr int kDeepestMacro = 16;
inline constexpr std::size_t kMostMacroLines = std::size_t{1} << 18;

// Whether text may hold a macro's definition: it holds "macr" in some mix of case.
bool MayDefineMacros(std::string_view text);

// Appends a file for each use of a macro that the files define, anywhere in them (the uses in
// a use's lines among them, kDeepestMacro deep, up to kMostMacroLines lines in all); texts keeps
// the characters of their lines. A definition's first name wins; the assembler reports a second
// one.
void ExpandMacros(std::vector<SourceFile>& files, std::deque<std::string>& texts);

}  // namespace mcasm
