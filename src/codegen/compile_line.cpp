// The statement dispatcher: the first word of a line names its statement or a user label.
#include <array>
#include <cstddef>
#include <utility>

#include "codegen/catalogue.h"
#include "codegen/emit.h"
#include "codegen/statements.h"
#include "variables/variable_table.h"

namespace vornc {

namespace {

// The compilers of the catalogue's statements by their words' keys; the value is the
// procedure itself, so that a line costs one look-up and one call.
using CompilerTable = WordTable<void (*)(), kStatements.size(), 5>;
constexpr CompilerTable kCompilers(
    [] {
      std::array<CompilerTable::Entry, kStatements.size()> entries{};
      for (std::size_t i = 0; i < kStatements.size(); ++i)
        entries[i] = {kStatements[i].word, kStatements[i].compile};
      return entries;
    }(),
    CompileOtherWord);

}  // namespace

// Writes the user label line "L" + the word, its final colon turned into a blank.
void EmitUserLabel(const StatementParts& parts) {
  if (!IsLabelLine(parts)) return;
  LineWriter out(AsmFile);
  out << 'L' << parts.name.Prefix(parts.name.size() - 1) << ' ';
  out.EndLine();
  out.End();
}

void CompileOtherWord() {
  StatementParts parts;
  ReadOtherWord(parts);
  EmitUserLabel(parts);
}

// Finds the statement by its first word, which then reads and emits it.
void CompileLine() {
  ScanWord(1, ' ');
  kCompilers.Find(KeyOf(Token))();
}

namespace {

// A statement's compile procedure is its read step then its emit step (codegen/catalogue.h),
// and an emit step scans nothing, so reading, keeping and emitting is the same compile. One
// such procedure is made for each catalogue entry (index kStatements.size() is kOtherWord), so
// that its read step is inlined into it instead of called through the entry's pointer; the
// table of them is made from the catalogue, which stays the one list of the statements.
template <std::size_t kIndex>
void CompileKeeping(LineReading& reading) {
  constexpr const StatementEntry& entry =
      kIndex < kStatements.size() ? kStatements[kIndex] : kOtherWord;
  reading.entry = &entry;
  entry.read(reading.parts);
  reading.rest = Cursor;
  entry.emit(reading.parts);
}

// The dispatcher's table of a procedure made for each catalogue entry: procedure_of gives the
// one of entry kIndex, and that of index kStatements.size() (kOtherWord) for every other word.
template <typename Procedure, typename ProcedureOf, std::size_t... kIndices>
consteval WordTable<Procedure, kStatements.size(), 5> TableOfEntries(
    ProcedureOf procedure_of, std::index_sequence<kIndices...> /*indices*/) {
  using Table = WordTable<Procedure, kStatements.size(), 5>;
  return Table(
      std::array<typename Table::Entry, kStatements.size()>{
          {{kStatements[kIndices].word, procedure_of.template operator()<kIndices>()}...}},
      procedure_of.template operator()<kStatements.size()>());
}

template <typename Procedure, typename ProcedureOf>
consteval WordTable<Procedure, kStatements.size(), 5> TableOfEntries(ProcedureOf procedure_of) {
  return TableOfEntries<Procedure>(procedure_of, std::make_index_sequence<kStatements.size()>());
}

constexpr auto kKeepers = TableOfEntries<void (*)(LineReading&)>(
    []<std::size_t kIndex>() { return &CompileKeeping<kIndex>; });

}  // namespace

void CompileLineKeeping(LineReading& reading) {
  ScanWord(1, ' ');
  reading.first_word = TokenAsScanned();
  kKeepers.Find(KeyOf(Token))(reading);
}

namespace {

// What a statement's emit step leaves in the table and asks of it, without writing its lines:
// defchar and defint declare their name, the others look up the names of LookUpsOf in its order,
// and an undeclared one goes to NotDeclared as in the emit step. True when the emit step writes
// lines: every statement does, a line of no statement only when it is a label line. (The
// agreement tests hold this to the emit steps on every line of their sources.)
inline bool DeclarationsAndLookUps(StatementKind kind, const StatementParts& parts) {
  switch (kind) {
    case StatementKind::kNone:
      return IsLabelLine(parts);
    case StatementKind::kDefchar:
      AddVariable(parts.name, kCharKind);
      return true;
    case StatementKind::kDefint:
      AddVariable(parts.name, kIntegerKind);
      return true;
    default:
      break;
  }
  const LookUps look_ups = LookUpsOf(kind, parts);
  for (int i = 0; i < look_ups.count; ++i) {
    const LinePiece name = look_ups.names[static_cast<std::size_t>(i)];
    if (!IsDeclared(name)) NotDeclared(name);
  }
  return true;
}

// A statement's compile without its lines: its read step, then what its emit step leaves in the
// table and asks of it (DeclarationsAndLookUps). Made for each catalogue entry as
// CompileKeeping is.
template <std::size_t kIndex>
bool ReadKeeping(LineReading& reading) {
  constexpr const StatementEntry& entry =
      kIndex < kStatements.size() ? kStatements[kIndex] : kOtherWord;
  reading.entry = &entry;
  entry.read(reading.parts);
  reading.rest = Cursor;
  return DeclarationsAndLookUps(entry.kind, reading.parts);
}

constexpr auto kReaders = TableOfEntries<bool (*)(LineReading&)>(
    []<std::size_t kIndex>() { return &ReadKeeping<kIndex>; });

}  // namespace

bool CompileLineWithoutLines(LineReading& reading) {
  ScanWord(1, ' ');
  reading.first_word = TokenAsScanned();
  return kReaders.Find(KeyOf(Token))(reading);
}

}  // namespace vornc
