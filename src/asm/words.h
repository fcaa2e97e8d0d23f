// What the word in a line's mnemonic field names: a directive, an instruction, or nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/instruction_set.h"

namespace mcasm {

// The directives, and int, vornc's call of a monitor service.
enum class Directive : std::uint8_t {
  kNone,
  kEnd,
  kDb,     // db, fcb: bytes
  kDw,     // dw, fdb: words
  kFcc,    // fcc, asc: a text
  kRmb,    // rmb, ds: reserved bytes, or filled ones
  kZeros,  // bsz, zmb: zero bytes
  kOrg,
  kEqu,  // equ, and "=" (org for the label "*")
  kSet,  // a value that a later set may change
  kInt,
  kListing,  // nam, ttl, page, spc, opt, list, nolist: for a printed listing; nothing here
  kInclude,  // include "FILE": that file's lines here
  kIf,       // if and ifne: assemble what follows when the value is not zero
  kIfeq,     // when it is zero
  kElse,
  kEndif,  // endif, endc; the conditional directives stand last (Word::IsConditional)
  kMacro,  // macr, macro: a macro's definition, which is not assembled, up to its endm
  kEndm,
};

struct Word {
  Directive directive = Directive::kNone;
  const Instruction* instruction = nullptr;  // for an instruction's mnemonic
  [[nodiscard]] bool known() const {
    return directive != Directive::kNone || instruction != nullptr;
  }
  // Whether the operand holds texts between apostrophes or double quotes (db, fcb).
  [[nodiscard]] bool takes_texts() const {
    return directive == Directive::kDb || directive == Directive::kInclude;
  }
  // Whether the operand is a list whose items may have blanks after their commas.
  [[nodiscard]] bool takes_list() const {
    return directive == Directive::kDb || directive == Directive::kDw ||
           directive == Directive::kRmb;
  }
  // Whether the line is read whatever a block of conditional assembly decides.
  [[nodiscard]] bool conditional() const { return IsConditional(directive); }
  static constexpr bool IsConditional(Directive directive) { return directive >= Directive::kIf; }
};

// Looks the word up in any mix of case: db and fcb are both kDb, dw and fdb both kDw, and so on.
Word LookUpWord(std::string_view word);

}  // namespace mcasm
