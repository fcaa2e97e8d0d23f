// The programs that the debugger's benchmarks run, with the debugger and the debug adapter.
#pragma once

#include <string>

namespace bench {

// An inner loop of 1,000 rounds inside an outer one of ROUNDS rounds: 2,300 make about 101
// million instructions. once is written only before the loops; the lines from rare1: on never
// run; never and never2 never change.
inline std::string LongProgram(int rounds) {
  return "defint i;\r\ndefint j;\r\ndefint k;\r\ndefint never;\r\ndefint never2;\r\n"  // 1-5
         "defint once;\r\nlet once=07;\r\n"                                            // 6-7
         "outer:\r\nlet j=0;\r\ninner:\r\nlet j=j+01;\r\nlet k=k+01;\r\n"              // 8-12
         "if j.<.01000 goto inner;\r\nlet i=i+01;\r\nif i.<.0" +
         std::to_string(rounds) +
         " goto outer;\r\n"               // 13-15
         "print k;\r\nend\r\nrare1:\r\n"  // 16-18
         "let never=01;\r\nlet never=02;\r\nlet never=03;\r\nlet never=04;\r\nlet never=05;\r\n"
         "let never=06;\r\nlet never=07;\r\nlet never=08;\r\nlet never=09;\r\nlet "
         "never2=010;\r\nend\r\n";
}
// The rounds of the outer loop that make the long run, about 101 million instructions.
inline constexpr int kLongRounds = 2300;
// The first of the ten lines that never run, and the line that writes once.
inline constexpr int kFirstRareLine = 19;
inline constexpr int kOnceLine = 7;

inline const char* const kShortProgram = "defint n;\r\nlet n=01;\r\nprint n;\r\nend\r\n";

}  // namespace bench
