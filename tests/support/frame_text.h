// The fixed text of every run, written out here once for all the tests (by hand, not taken from
// the compiler): the prologue and library lines of the output, the banner of the console.
#pragma once

#include <array>
#include <string_view>

namespace frame_text {

inline constexpr std::array<std::string_view, 3> kPrologueLines{
    "\tjmp\tstartup", "\tdb\t'Copyright (C) 2026 The vornc developers'", "startup"};

// Words are kept high byte first: $80 and $81 hold the first operand and the result, $82 and $83
// the second. Each routine handles the low bytes first so that the carry or borrow reaches the
// high bytes: $00FF + $0001 gives $00 with carry, then $01, so X returns $0100. In lib_cmpw the
// borrow outlasts the staa and ldaa in between, since neither changes the carry flag. The size
// must equal the number of entries: a larger one would add empty views, which Library() would turn
// into blank lines.
inline constexpr std::array<std::string_view, 29> kLibraryLines{"\tdb\t'VORN BASIC LIBRARY'",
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
                                                                "\tend"};

// The empty last entry becomes a bare CR LF, the blank line between the banner and the first
// progress text.
inline constexpr std::array<std::string_view, 3> kBannerLines{
    "ORDAK SYSTEM: cross VORN BASIC MC6800 v1.0 beta", "Copyright (C) 2026 The vornc developers",
    ""};

}  // namespace frame_text
