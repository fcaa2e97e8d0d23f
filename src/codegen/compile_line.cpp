// The statement dispatcher: the first word of a line names its statement or a user label.
#include <array>
#include <cstdint>
#include <string_view>

#include "codegen/emit.h"
#include "codegen/statements.h"
#include "codegen/word_key.h"
#include "scanner/scanner.h"
#include "variables/declarations.h"

namespace vornc {

namespace {

// How much of the first word is compared and made into a label.
constexpr std::size_t kFirstWordCapacity = 80;

// Words are matched whole and case-sensitively, so let.b never reaches let. Any other first word
// goes to CompileOtherWord.
void CompileOtherWord();

using StatementTable = WordTable<void (*)(), 14, 5>;
constexpr StatementTable kStatements({{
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
                                     }},
                                     CompileOtherWord);

// Writes the user label line "L" + the word, its final colon turned into a blank.
void EmitUserLabel(LinePiece first_word) {
  LineWriter out(AsmFile);
  out << 'L' << first_word.Prefix(first_word.size() - 1) << ' ';
  out.EndLine();
  out.End();
}

// A first word that names no statement is a user label when it ends with a colon; any other
// line writes nothing.
void CompileOtherWord() {
  const LinePiece first_word = Token.Prefix(kFirstWordCapacity);
  if (first_word.back() == ':') EmitUserLabel(first_word);
}

}  // namespace

void CompileLine() {
  ScanWord(1, ' ');
  kStatements.Find(KeyOf(Token))();
}

}  // namespace vornc
