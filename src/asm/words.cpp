/*
 * Turns a word into a Word by trying the short table of directives first and the instruction set
 * after it, so a directive wins over an instruction of the same name.
 */
#include "asm/words.h"

#include <array>

#include "asm/letter_key.h"

namespace mcasm {

namespace {

// A directive (two or three letters) as one number; 0 for any other word.
constexpr std::uint32_t KeyOf(std::string_view word) { return LetterKey<2, 3>(word); }

struct DirectiveKey {
  std::uint32_t key;
  Directive directive;
};

constexpr DirectiveKey kDirectives[] = {
    {KeyOf("end"), Directive::kEnd}, {KeyOf("db"), Directive::kDb},   {KeyOf("fcb"), Directive::kDb},
    {KeyOf("dw"), Directive::kDw},   {KeyOf("fdb"), Directive::kDw},  {KeyOf("fcc"), Directive::kFcc},
    {KeyOf("rmb"), Directive::kRmb}, {KeyOf("org"), Directive::kOrg}, {KeyOf("equ"), Directive::kEqu},
    {KeyOf("int"), Directive::kInt},
};

}  // namespace

Word LookUpWord(std::string_view word) {
  // A word that cannot be a directive has key 0 and skips the table.
  if (std::uint32_t key = KeyOf(word); key != 0) {
    for (const DirectiveKey& directive : kDirectives) {
      if (directive.key == key) return {directive.directive, nullptr};
    }
  }
  return {Directive::kNone, FindInstruction(word)};
}

}  // namespace mcasm
