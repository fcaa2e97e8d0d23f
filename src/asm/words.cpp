#include "asm/words.h"

#include <array>

namespace mcasm {

namespace {

// A directive of two or three letters as one number, in lower case; 0 for any other word.
constexpr std::uint32_t KeyOf(std::string_view word) {
  if (word.size() < 2 || word.size() > 3) return 0;
  std::uint32_t key = 0;
  for (char c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return 0;
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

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
  if (std::uint32_t key = KeyOf(word); key != 0) {
    for (const DirectiveKey& directive : kDirectives) {
      if (directive.key == key) return {directive.directive, nullptr};
    }
  }
  return {Directive::kNone, FindInstruction(word)};
}

}  // namespace mcasm
