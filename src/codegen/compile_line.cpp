// The statement dispatcher: the first word of a line names its statement or a user label.
#include <array>
#include <cstddef>
#include <utility>

#include "codegen/catalogue.h"
#include "codegen/emit.h"
#include "codegen/statements.h"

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

using KeepingTable = WordTable<void (*)(LineReading&), kStatements.size(), 5>;
constexpr KeepingTable kKeepers(
    []<std::size_t... kIndices>(std::index_sequence<kIndices...>) {
      return std::array<KeepingTable::Entry, kStatements.size()>{
          {{kStatements[kIndices].word, CompileKeeping<kIndices>}...}};
    }(std::make_index_sequence<kStatements.size()>()),
    CompileKeeping<kStatements.size()>);

}  // namespace

void CompileLineKeeping(LineReading& reading) {
  ScanWord(1, ' ');
  reading.first_word = TokenAsScanned();
  kKeepers.Find(KeyOf(Token))(reading);
}

}  // namespace vornc
