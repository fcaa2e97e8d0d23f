// How host error numbers become the run-time error codes users see.
#pragma once

namespace vornc {

// The code for a failed open, read or close: the host error number mapped onto the
// codes of the run-time error line. path is the file's name, used to tell a missing
// file (2) from a missing directory (3).
int OpenErrorCode(int error_number, const char* path);

// The code for any other failed operation on a file that is already open.
int IoErrorCode(int error_number);

// The code of a write that stored fewer characters than asked.
inline constexpr int kShortWriteCode = 101;

}  // namespace vornc
