// The statement dispatcher: the first word of a line names its statement or a user label.
#include <array>
#include <cstddef>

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
      for (std::size_t i = 0; i < kStatements.size(); ++i) entries[i] = {kStatements[i].word, kStatements[i].compile};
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

// A statement's compile procedure is its read step then its emit step (codegen/catalogue.h),
// and an emit step scans nothing, so reading, keeping and emitting is the same compile.
void CompileLineKeeping(LineReading& reading) {
  ScanWord(1, ' ');
  reading.entry = kStatementsByWord.Find(KeyOf(Token));
  // Taken as its start and its size, each as the scan stored it: a copy of the whole piece at
  // once is one wide load of two narrow stores just made, which stalls until they are written.
  reading.first_word = Token.Prefix(Token.size());
  reading.entry->read(reading.parts);
  reading.rest = Cursor;
  reading.entry->emit(reading.parts);
}

}  // namespace vornc
