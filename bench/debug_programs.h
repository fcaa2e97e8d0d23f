// The programs that the debugger's benchmarks run, with the debugger and the debug adapter.
#pragma once

namespace bench {

// An inner loop of 1,000 rounds inside an outer one of 2,300: about 101 million instructions.
// The lines from rare1: on never run; never and never2 never change.
inline const char* const kLongProgram =
    "defint i;\r\ndefint j;\r\ndefint k;\r\ndefint never;\r\ndefint never2;\r\n"  // 1-5
    "outer:\r\nlet j=0;\r\ninner:\r\nlet j=j+01;\r\nlet k=k+01;\r\n"                // 6-10
    "if j.<.01000 goto inner;\r\nlet i=i+01;\r\nif i.<.02300 goto outer;\r\n"      // 11-13
    "print k;\r\nend\r\nrare1:\r\n"                                                 // 14-16
    "let never=01;\r\nlet never=02;\r\nlet never=03;\r\nlet never=04;\r\nlet never=05;\r\n"
    "let never=06;\r\nlet never=07;\r\nlet never=08;\r\nlet never=09;\r\nlet never2=010;\r\nend\r\n";

inline const char* const kShortProgram = "defint n;\r\nlet n=01;\r\nprint n;\r\nend\r\n";

}  // namespace bench
