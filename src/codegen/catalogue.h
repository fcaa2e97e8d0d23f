// The statements of VORN BASIC, each listed once: its word, its kind, its read step (the scans,
// codegen/read_steps.h) and its emit step (the look-ups and the lines), and the procedure that
// compiles it, which reads and then emits. Beside them the first word's capacity and the
// relations of if and if.b with their skip branches. The dispatcher, vorncheck, the language
// server, the tests and the editors' word lists all take the statements from here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "codegen/read_steps.h"
#include "codegen/word_key.h"
#include "common/short_text.h"

namespace vornc {

enum class StatementKind {
  kNone,  // the first word names no statement and ends with no colon: the line is passed over
  kVar,
  kDefchar,
  kDefint,
  kLet,
  kLetByte,
  kPrint,
  kPrintByte,
  kIfByte,
  kIf,
  kGoto,
  kGosub,
  kReturn,
  kEnd,
  kStop,
  kLabel,  // a user label line
};

// The statement compilers. Each compiles the rest of the line from Cursor, which the scan of its
// statement word left just behind the character that ended the word: it reads the statement's
// pieces with its read step and then emits its lines with its emit step.
//
// var NAME;  reserves a word; adds no entry to the table.
void CompileVar();
// defchar NAME;  reserves a byte and declares NAME as a byte variable.
void CompileDefchar();
// defint NAME;  reserves a word behind a branch around it and declares NAME as a word variable.
void CompileDefint();

// goto LABEL;  jumps to the source label.
void CompileGoto();
// gosub LABEL;  calls the code at the source label.
void CompileGosub();
// return  ends a subroutine; the rest of the statement is read and ignored.
void CompileReturn();
// end  ends the program.
void CompileEnd();
// stop  ends the program, as end does.
void CompileStop();

// let TARGET=OPERAND;  or  let TARGET=A+B;  or  let TARGET=A-B;  assigns a word.
void CompileLet();
// let.b TARGET=VALUE;  assigns a byte.
void CompileLetByte();

// print "TEXT";  or  print NAME;  writes a text or a word variable.
void CompilePrint();
// print.b NAME;  writes a byte variable.
void CompilePrintByte();

// if A.REL.B goto|gosub LABEL;  compares two words and guards a jump.
void CompileIf();
// if.b A.REL.B goto|gosub LABEL;  compares two bytes and guards a jump.
void CompileIfByte();

// Any other first word: LABEL:  writes the user label line; anything else writes nothing.
void CompileOtherWord();

// The emit steps: each looks its names up in the order its statement does and writes its lines
// from the pieces its read step took.
void EmitVar(const StatementParts& parts);
void EmitDefchar(const StatementParts& parts);
void EmitDefint(const StatementParts& parts);
void EmitLet(const StatementParts& parts);
void EmitLetByte(const StatementParts& parts);
void EmitPrint(const StatementParts& parts);
void EmitPrintByte(const StatementParts& parts);
void EmitIfByte(const StatementParts& parts);
void EmitIf(const StatementParts& parts);
void EmitGoto(const StatementParts& parts);
void EmitGosub(const StatementParts& parts);
void EmitReturn(const StatementParts& parts);
void EmitProgramEnd(const StatementParts& parts);
void EmitUserLabel(const StatementParts& parts);

struct StatementEntry {
  std::string_view word;
  StatementKind kind;
  void (*read)(StatementParts& parts);
  void (*emit)(const StatementParts& parts);
  void (*compile)();  // read, then emit
};

// In the order the dispatcher tests them. Words are matched whole and case-sensitively, so
// let.b never reaches let.
inline constexpr std::array<StatementEntry, 14> kStatements{{
    {"var", StatementKind::kVar, ReadDeclaration, EmitVar, CompileVar},
    {"defchar", StatementKind::kDefchar, ReadDeclaration, EmitDefchar, CompileDefchar},
    {"defint", StatementKind::kDefint, ReadDeclaration, EmitDefint, CompileDefint},
    {"let", StatementKind::kLet, ReadLet, EmitLet, CompileLet},
    {"let.b", StatementKind::kLetByte, ReadLetByte, EmitLetByte, CompileLetByte},
    {"print", StatementKind::kPrint, ReadPrint, EmitPrint, CompilePrint},
    {"print.b", StatementKind::kPrintByte, ReadPrint, EmitPrintByte, CompilePrintByte},
    {"if.b", StatementKind::kIfByte, ReadCondition, EmitIfByte, CompileIfByte},
    {"if", StatementKind::kIf, ReadCondition, EmitIf, CompileIf},
    {"goto", StatementKind::kGoto, ReadJump, EmitGoto, CompileGoto},
    {"gosub", StatementKind::kGosub, ReadJump, EmitGosub, CompileGosub},
    {"return", StatementKind::kReturn, ReadRest, EmitReturn, CompileReturn},
    {"end", StatementKind::kEnd, ReadNothing, EmitProgramEnd, CompileEnd},
    {"stop", StatementKind::kStop, ReadNothing, EmitProgramEnd, CompileStop},
}};

// How much of the first word is compared and made into a label.
inline constexpr std::size_t kFirstWordCapacity = 80;

// A first word that names no statement, left in Token by the dispatcher's scan: cut to
// kFirstWordCapacity, it is a user label when it ends with a colon.
[[gnu::always_inline]] inline void ReadOtherWord(StatementParts& parts) {
  parts.name = Token.Prefix(kFirstWordCapacity);
}

// Whether the line of no statement is a user label line.
inline bool IsLabelLine(const StatementParts& parts) { return parts.name.back() == ':'; }

// Any other first word: a user label when it ends with a colon, else nothing.
inline constexpr StatementEntry kOtherWord{"", StatementKind::kNone, ReadOtherWord, EmitUserLabel,
                                           CompileOtherWord};

// Every statement word has a key of its own, which the dispatcher's table needs.
static_assert([] {
  for (const StatementEntry& entry : kStatements) {
    if (entry.word.size() > kLongestKeyedWord) return false;
  }
  return true;
}());

// The entry of a statement by its word's key, found as the dispatcher finds it; kOtherWord for
// a word that is none.
using StatementTable = WordTable<const StatementEntry*, kStatements.size(), 5>;
inline constexpr StatementTable kStatementsByWord(
    [] {
      std::array<StatementTable::Entry, kStatements.size()> entries{};
      for (std::size_t i = 0; i < kStatements.size(); ++i)
        entries[i] = {kStatements[i].word, &kStatements[i]};
      return entries;
    }(),
    &kOtherWord);

// What the dispatcher and the read step took from the line in LineBuffer, kept for a listener
// that looks at each line as it was compiled instead of reading it a second time. The pieces
// are views of the line buffer, valid until the next line is stored.
struct LineReading {
  LinePiece first_word;                   // the dispatcher's scan, whole
  const StatementEntry* entry = nullptr;  // the statement it names, or kOtherWord
  StatementParts parts{};
  int rest = 0;  // Cursor behind the read step: where the statement's reading ended
};

// The entry of a statement kind (kLabel is kOtherWord's).
constexpr const StatementEntry& EntryOf(StatementKind kind) {
  for (const StatementEntry& entry : kStatements) {
    if (entry.kind == kind) return entry;
  }
  return kOtherWord;
}

// The relations of if and if.b, each with the branch that skips the guarded jump when the
// relation does not hold; any other relation has none, so that the jump is always taken.
using SkipBranchTable = WordTable<ShortText, 6, 3>;
inline constexpr std::array<SkipBranchTable::Entry, 6> kRelations{{
    {"=", "bne"},
    {"<", "bge"},
    {"<=", "bge"},
    {">", "ble"},
    {">=", "ble"},
    {"<>", "beq"},
}};
inline constexpr SkipBranchTable kSkipBranches(kRelations, "");

// Whether text is one of the six relations.
inline bool IsRelation(std::string_view text) {
  return text.size() <= kLongestKeyedWord && kSkipBranches.Find(KeyOf(text)).size() != 0;
}

// The names the emit step of a statement looks up, in its order: up to three pieces of parts.
// The same look-ups as the emit steps make: the target of let and let.b, then each operand that
// is no literal; the operand of print unless it is a text, of print.b always. (vorncheck's
// agreement test holds the two together on every line of its sources.)
struct LookUps {
  std::array<LinePiece, 3> names;
  int count = 0;
};
inline LookUps LookUpsOf(StatementKind kind, const StatementParts& parts) {
  LookUps found;
  const auto look_up = [&](LinePiece name) {
    found.names[static_cast<std::size_t>(found.count++)] = name;
  };
  const auto unless_literal = [&](LinePiece operand) {
    if (!IsLiteral(operand)) look_up(operand);
  };
  switch (kind) {
    case StatementKind::kLet:
      look_up(parts.name);
      unless_literal(parts.operand);
      if (parts.operator_char != ';') unless_literal(parts.second);
      break;
    case StatementKind::kLetByte:
      look_up(parts.name);
      unless_literal(parts.operand);
      break;
    case StatementKind::kPrint:
      if (parts.operand.front() != '"') look_up(parts.operand);
      break;
    case StatementKind::kPrintByte:
      look_up(parts.operand);
      break;
    default:
      break;
  }
  return found;
}

}  // namespace vornc
