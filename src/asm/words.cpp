#include "asm/words.h"

#include <array>

namespace mcasm {

namespace {

struct DirectiveName {
  std::string_view name;
  Directive directive;
};

constexpr DirectiveName kDirectives[] = {
    {"end", Directive::kEnd}, {"db", Directive::kDb},   {"fcb", Directive::kDb},  {"dw", Directive::kDw},
    {"fdb", Directive::kDw},  {"fcc", Directive::kFcc}, {"rmb", Directive::kRmb}, {"org", Directive::kOrg},
    {"equ", Directive::kEqu}, {"int", Directive::kInt},
};

// A directive of two or three letters as one number, in lower case; 0 for any other word.
std::uint32_t KeyOf(std::string_view word) {
  if (word.size() < 2 || word.size() > 3) return 0;
  std::uint32_t key = 0;
  for (char c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return 0;
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

}  // namespace

Word LookUpWord(std::string_view word) {
  if (std::uint32_t key = KeyOf(word); key != 0) {
    for (const DirectiveName& directive : kDirectives) {
      if (KeyOf(directive.name) == key) return {directive.directive, nullptr};
    }
  }
  return {Directive::kNone, FindInstruction(word)};
}

}  // namespace mcasm
