// What every run of the compiler must give, whatever the source: properties that need no
// expected output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace properties {

// How a run ended, as far as the properties care.
enum class End {
  kComplete,       // exit status 0 after "Compiling finished."
  kUndefinedStop,  // exit status 1 after the undefined-variable message
};

// Checks the output file of a run that ended as end: it starts with the 3 prologue lines; a
// complete run ends with the 29 library lines; every line ends with CR LF and holds no other
// CR or LF; every generated label S<n> has exactly one label line, every branch to one has
// its label line, and the label lines are S0 to S<k-1> for k lines. When label_counter is not
// negative, k must equal it. Returns "" or what is wrong.
std::string CheckOutput(std::string_view output, End end, std::int64_t label_counter = -1);

// Checks the console of a run: banner first, then the last line for how it ended.
std::string CheckConsole(std::string_view console, End end);

}  // namespace properties
