// The program the debugger's tests run: a loop that calls a gosub that calls another.
#pragma once

namespace debug_testing {

// A loop that calls a gosub that calls another, and prints each time round.
inline const char* const kProgram =
    "defint n;\r\n"            // 1
    "defint total;\r\n"        // 2
    "defint depth;\r\n"        // 3
    "let n=04;\r\n"            // 4
    "loop:\r\n"                // 5
    "gosub add;\r\n"           // 6
    "print total;\r\n"         // 7
    "let n=n-01;\r\n"          // 8
    "if n.>.0 goto loop;\r\n"  // 9
    "end\r\n"                  // 10
    "add:\r\n"                 // 11
    "let total=total+n;\r\n"   // 12
    "gosub deeper;\r\n"        // 13
    "return\r\n"               // 14
    "deeper:\r\n"              // 15
    "let depth=depth+01;\r\n"  // 16
    "return\r\n";              // 17

}  // namespace debug_testing
