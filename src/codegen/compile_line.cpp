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

// The statement words sit in a table of 32 slots, each at the slot that its key multiplied by
// kSlotMultiplier selects in its top five bits. The multiplier is the first of a fixed series
// that gives every word a slot of its own, so a line needs one multiply, one load and one
// compare to find its statement.
constexpr int kSlotBits = 5;
constexpr std::size_t kSlotCount = std::size_t{1} << kSlotBits;

constexpr std::size_t SlotOf(WordKey key, std::uint64_t multiplier) {
  return static_cast<std::size_t>((key * multiplier) >> (64 - kSlotBits));
}

constexpr bool GivesEveryWordItsOwnSlot(std::uint64_t multiplier) {
  std::array<bool, kSlotCount> taken{};
  for (const StatementWord& statement : kStatements) {
    const std::size_t slot = SlotOf(KeyOf(statement.word), multiplier);
    if (taken[slot]) return false;
    taken[slot] = true;
  }
  return true;
}

constexpr std::uint64_t FindSlotMultiplier() {
  std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;
  while (!GivesEveryWordItsOwnSlot(multiplier)) multiplier += 0x2545f4914f6cdd1eULL;  // stays odd
  return multiplier;
}

constexpr std::uint64_t kSlotMultiplier = FindSlotMultiplier();

// The key of a free slot, which no word has.
constexpr WordKey kNoWord = ~WordKey{0};
static_assert(KeyOf(std::string_view("print.b")) != kNoWord);

struct StatementSlot {
  WordKey key = kNoWord;
  void (*compile)() = nullptr;
};

constexpr std::array<StatementSlot, kSlotCount> MakeStatementSlots() {
  std::array<StatementSlot, kSlotCount> slots{};
  for (const StatementWord& statement : kStatements) {
    slots[SlotOf(KeyOf(statement.word), kSlotMultiplier)] = {KeyOf(statement.word), statement.compile};
  }
  return slots;
}

constexpr std::array<StatementSlot, kSlotCount> kStatementSlots = MakeStatementSlots();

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
  const WordKey key = KeyOf(first_word);
  const StatementSlot& slot = kStatementSlots[SlotOf(key, kSlotMultiplier)];
  if (slot.key == key) {
    slot.compile();
    return;
  }
  if (first_word.back() == ':') EmitUserLabel(first_word);
}

}  // namespace vornc
