// print and print.b: texts and variables handed to the target's console services.
#include <array>
#include <cstdint>

#include "codegen/catalogue.h"
#include "codegen/emit.h"
#include "common/byte_groups.h"
#include "variables/variable_table.h"

namespace vornc {

// The text with every double quote turned into an apostrophe, in the quote buffer, which has a
// piece's slack. The text is taken a group at a time; the turn is one exclusive or per group,
// with the code that turns one into the other in every byte that holds a double quote. (A
// struct in vornc itself, not in an unnamed namespace: only the places that keep a piece's
// slack may make pieces, and LinePiece names them.)
struct TurnedQuotes {
  static LinePiece Of(LinePiece text) {
    std::array<unsigned char, 256 + kPieceSlack>& turned = QuoteBuffer;
    constexpr unsigned char kTurn = '"' ^ '\'';
    for (std::size_t i = 0; i < text.size(); i += kGroupSize) {
      const std::uint64_t group =
          LoadGroup(reinterpret_cast<const unsigned char*>(text.data() + i));
      StoreGroup(&turned[i], group ^ (BytesEqual(group, '"') >> 7) * kTurn);
    }
    return {reinterpret_cast<const char*>(turned.data()), text.size()};
  }
};

namespace {

// A text stands in the code: a jump passes over it, S<n+1> names it, S<n> resumes.
// Every double quote of the text, the outer ones too, is written as an apostrophe.
void TextLines(LinePiece text) {
  const std::int64_t n = LabelCounter;
  LineWriter out(AsmFile);
  EmitCode(out, "jmp", "S", n);
  EmitGeneratedLabel(out, n + 1);
  out << "\tdb\t" << TurnedQuotes::Of(text) << ",0";
  out.EndLine();
  EmitGeneratedLabel(out, n);
  EmitCode(out, "ldx", "#S", n + 1);
  EmitCode(out, "int", "$23");
  out.End();
  LabelCounter = n + 2;
}

[[gnu::always_inline]] inline void PrintLines(const StatementParts& parts) {
  if (parts.operand.front() == '"') {
    TextLines(parts.operand);
    return;
  }
  CheckDefined(parts.operand);
  LineWriter out(AsmFile);
  EmitCode(out, "ldx", parts.operand);
  EmitCode(out, "int", "$24");
  out.End();
}

[[gnu::always_inline]] inline void PrintByteLines(const StatementParts& parts) {
  CheckDefined(parts.operand);
  LineWriter out(AsmFile);
  EmitCode(out, "ldaa", parts.operand);
  EmitCode(out, "int", "$25");
  out.End();
}

}  // namespace

void EmitPrint(const StatementParts& parts) { PrintLines(parts); }

void EmitPrintByte(const StatementParts& parts) { PrintByteLines(parts); }

void CompilePrint() {
  StatementParts parts;
  ReadPrint(parts);
  PrintLines(parts);
}

void CompilePrintByte() {
  StatementParts parts;
  ReadPrint(parts);
  PrintByteLines(parts);
}

}  // namespace vornc
