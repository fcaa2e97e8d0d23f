// print and print.b: texts and variables handed to the target's console services.
#include <array>
#include <cstdint>

#include "codegen/emit.h"
#include "common/byte_groups.h"
#include "codegen/statements.h"
#include "scanner/scanner.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

}  // namespace

// The text with every double quote turned into an apostrophe, in the quote buffer, which has a
// piece's slack. The text is taken a group at a time; the turn is one exclusive or per group,
// with the code that turns one into the other in every byte that holds a double quote.
struct TurnedQuotes {
  static LinePiece Of(LinePiece text);
};

LinePiece TurnedQuotes::Of(LinePiece text) {
  std::array<unsigned char, 256 + kPieceSlack>& turned = QuoteBuffer;
  constexpr unsigned char kTurn = '"' ^ '\'';
  for (std::size_t i = 0; i < text.size(); i += kGroupSize) {
    const std::uint64_t group = LoadGroup(reinterpret_cast<const unsigned char*>(text.data() + i));
    StoreGroup(&turned[i], group ^ (BytesEqual(group, '"') >> 7) * kTurn);
  }
  return {reinterpret_cast<const char*>(turned.data()), text.size()};
}

namespace {

// A text stands in the code: a jump passes over it, S<n+1> names it, S<n> resumes.
// Every double quote of the text, the outer ones too, is written as an apostrophe.
void CompileText() {
  const std::int64_t n = LabelCounter;
  LineWriter out(AsmFile);
  EmitCode(out, "jmp", "S", n);
  EmitGeneratedLabel(out, n + 1);
  out << "\tdb\t" << TurnedQuotes::Of(Token) << ",0";
  out.EndLine();
  EmitGeneratedLabel(out, n);
  EmitCode(out, "ldx", "#S", n + 1);
  EmitCode(out, "int", "$23");
  LabelCounter = n + 2;
  out.End();
}

}  // namespace

void CompilePrint() {
  ScanWord(Cursor, ';');
  if (Token.front() == '"') {
    CompileText();
    return;
  }
  CheckDefined(Token);
  LineWriter out(AsmFile);
  EmitCode(out, "ldx", Token);
  EmitCode(out, "int", "$24");
  out.End();
}

void CompilePrintByte() {
  ScanWord(Cursor, ';');
  CheckDefined(Token);
  LineWriter out(AsmFile);
  EmitCode(out, "ldaa", Token);
  EmitCode(out, "int", "$25");
  out.End();
}

}  // namespace vornc
