// What the word in a line's mnemonic field names: a directive, an instruction, or nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/instruction_set.h"

namespace mcasm {

// The directives, and int, vornc's call of a monitor service.
enum class Directive : std::uint8_t { kNone, kEnd, kDb, kDw, kFcc, kRmb, kOrg, kEqu, kInt };

struct Word {
  Directive directive = Directive::kNone;
  const Instruction* instruction = nullptr;  // for an instruction's mnemonic
  [[nodiscard]] bool known() const { return directive != Directive::kNone || instruction != nullptr; }
  // Whether the operand holds texts between apostrophes (db, fcb).
  [[nodiscard]] bool takes_texts() const { return directive == Directive::kDb; }
};

// Looks the word up in any mix of case: db and fcb are both kDb, dw and fdb both kDw.
Word LookUpWord(std::string_view word);

}  // namespace mcasm
