/*
 * Tells what a mnemonic field's word means by asking the instruction table first and then a short
 * list of directive names. Several names share one Directive, so callers see the meaning and not
 * the spelling.
 */
#include "asm/words.h"

#include "asm/line_fields.h"

namespace mcasm {

namespace {

struct DirectiveName {
  std::string_view name;
  Directive directive;
};

// Every directive's names, in lower case; vornc's (end, db, dw) first.
constexpr DirectiveName kDirectives[] = {
    {"db", Directive::kDb},          {"dw", Directive::kDw},
    {"end", Directive::kEnd},        {"fcb", Directive::kDb},
    {"fdb", Directive::kDw},         {"fcc", Directive::kFcc},
    {"asc", Directive::kFcc},        {"rmb", Directive::kRmb},
    {"ds", Directive::kRmb},         {"bsz", Directive::kZeros},
    {"zmb", Directive::kZeros},      {"org", Directive::kOrg},
    {"equ", Directive::kEqu},        {"=", Directive::kEqu},
    {"set", Directive::kSet},        {"int", Directive::kInt},
    {"nam", Directive::kListing},    {"ttl", Directive::kListing},
    {"page", Directive::kListing},   {"spc", Directive::kListing},
    {"opt", Directive::kListing},    {"list", Directive::kListing},
    {"nolist", Directive::kListing}, {"if", Directive::kIf},
    {"ifne", Directive::kIf},        {"ifeq", Directive::kIfeq},
    {"else", Directive::kElse},      {"endif", Directive::kEndif},
    {"endc", Directive::kEndif},     {"include", Directive::kInclude},
    {"macr", Directive::kMacro},     {"macro", Directive::kMacro},
    {"endm", Directive::kEndm},
};

}  // namespace

Word LookUpWord(std::string_view word) {
  // The longest directive name, "include", has 7 characters; a longer word is unknown without a
  // look-up in either table.
  if (word.empty() || word.size() > 7) return {};
  // Mnemonics first: they are most of the words, and the table finds them by a hash.
  if (const Instruction* instruction = FindInstruction(word); instruction != nullptr)
    return {Directive::kNone, instruction};
  for (const DirectiveName& directive : kDirectives) {
    // Only names of the word's own length reach SameWord: for "endm", both "end" and "endif" are
    // passed over.
    if (directive.name.size() == word.size() && SameWord(word, directive.name))
      return {directive.directive, nullptr};
  }
  // known() is false for this Word, and ExpandMacros looks for a macro only under a word that is
  // not known.
  return {};
}

}  // namespace mcasm
