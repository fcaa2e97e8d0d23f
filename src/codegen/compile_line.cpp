// The statement dispatcher: the first word of a line names its statement or a user label.
#include <array>
#include <string_view>

#include "codegen/emit.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/declarations.h"

namespace vornc {

namespace {

// How much of the first word is compared and made into a label.
constexpr std::size_t kFirstWordCapacity = 80;

struct StatementWord {
  std::string_view word;
  void (*compile)();
};

// Words are matched whole and case-sensitively, so let.b never reaches let.
constexpr std::array<StatementWord, 14> kStatements{{
    {"var", CompileVar},
    {"defchar", CompileDefchar},
    {"defint", CompileDefint},
    {"let", CompileLet},
    {"let.b", CompileLetByte},
    {"print", CompilePrint},
    {"print.b", CompilePrintByte},
    {"if.b", CompileIfByte},
    {"if", CompileIf},
    {"goto", CompileGoto},
    {"gosub", CompileGosub},
    {"return", CompileReturn},
    {"end", CompileEnd},
    {"stop", CompileStop},
}};

// Writes the user label line "L" + the word, its final colon turned into a blank.
void EmitUserLabel(LinePiece first_word) {
  LineWriter line(AsmFile);
  line << 'L' << first_word.Prefix(first_word.size() - 1) << ' ';
  line.End();
}

}  // namespace

void CompileLine() {
  ScanWord(1, ' ');
  const LinePiece first_word = Token.Prefix(kFirstWordCapacity);
  for (const StatementWord& statement : kStatements) {
    if (first_word == statement.word) {
      statement.compile();
      return;
    }
  }
  if (first_word.back() == ':') EmitUserLabel(first_word);
}

}  // namespace vornc
