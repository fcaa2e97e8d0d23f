// The declaration statements var, defchar and defint.
#pragma once

namespace vornc {

// var NAME;  reserves a word; adds no entry to the table.
void CompileVar();
// defchar NAME;  reserves a byte and declares NAME as a byte variable.
void CompileDefchar();
// defint NAME;  reserves a word behind a branch around it and declares NAME as a word variable.
void CompileDefint();

}  // namespace vornc
