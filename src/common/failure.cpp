#include "common/failure.h"

#include "common/decimal.h"
#include "common/state.h"

namespace vornc {

namespace {

// The code of the first run-time error; a failure while reporting it ends with this code.
thread_local constinit int FirstErrorCode = 0;

}  // namespace

void ResetFailures() { FirstErrorCode = 0; }

void RunTimeError(int code, std::string_view operation, std::string_view file) {
  if (FirstErrorCode != 0) EndProcess(FirstErrorCode);
  FirstErrorCode = code;
  if (!Console.Failed()) {
    // The code in three digits, zeros in front: those of 1000 + code behind its leading 1.
    char digits[kMostDecimalChars];
    WriteDecimal(digits, 1000 + code % 1000);
    Console.Put("Runtime error ");
    Console.Put(std::string_view(digits + 1, 3));
    Console.Put(" at ");
    Console.Put(operation);
    Console.Put(' ');
    Console.Put(file);
    Console.Put('.');
    Console.EndLine();
  }
  StopRun(code);
}

void StopRun(int status) {
  AsmFile.FlushQuietly();
  Console.FlushQuietly();
  EndProcess(status);
}

}  // namespace vornc
