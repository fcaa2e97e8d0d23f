// The fields of one assembly line: label, mnemonic (or directive) and operand.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/words.h"

namespace mcasm {

// A line holds, in this order and each optional, a label from column 1, a mnemonic or
// directive, an operand and a comment. vornc's layouts are read exactly as vornc means them:
// - a code line: TAB, the mnemonic, and TAB and the operand, which runs to the end of the
//   line (blanks at its end belong to it);
// - a data line: the name, TAB, db or dw, TAB and the values; the name is everything before
//   the TAB, blanks included, whatever its first character;
// - a label line: the label alone, and a line without a TAB that ends with a blank is such a
//   line, the label being all of it but that one blank.
// Any other line is read in the free layout: blanks and TABs separate the fields, a label
// stands in column 1, the operand ends at the comment or the end of the line (blanks at its
// end do not belong to it). A comment is a line whose column 1 holds "*" or ";", or ";" after
// a blank or TAB outside a text; a line of blanks and TABs alone is empty.
//
// The Motorola conventions are read in the free layout too: a label that does not stand in
// column 1 ends in ":" (which is no part of it) or stands before equ, "=" or set; a label in
// column 1 may end in ":"; after the operand, or after a mnemonic that takes none, the rest of
// the line is a comment; in a list (fcb, fdb, ds) blanks may follow a comma; "LDA A" is ldaa.
// A word in column 1 that names an instruction or a directive is read as the mnemonic
// (mnemonic_in_column_one) unless column_one_label asks for a label there.
struct LineFields {
  std::string_view label;
  std::string_view mnemonic;
  std::string_view operand;
  bool has_operand = false;
  bool mnemonic_in_column_one = false;
  Word word;  // what the mnemonic names
};

// What can be wrong with the layout of a line.
enum class LayoutProblem : std::uint8_t {
  kNone,
  kNoMnemonic,  // vornc's code line with a second TAB where the mnemonic belongs
  kNoOperand,   // vornc's code line ending in the TAB that should lead to the operand
};

// The message that says what the problem is.
const char* LayoutMessage(LayoutProblem problem);

// Cuts line into its fields. Returns what is wrong with the layout, if anything.
LayoutProblem ReadLineFields(std::string_view line, LineFields& fields,
                             bool column_one_label = false);

// Whether the operand of fcc gives its text by a count, "N,TEXT" (N of one to three digits);
// sets digits to the number of N's digits.
bool IsCountedText(std::string_view operand, std::size_t& digits);

// Whether name can be a label: a letter, "_" or "." followed by letters, digits, "_" and ".".
bool IsLabelName(std::string_view name);

// Whether c may stand inside a label name.
bool IsLabelChar(char c);

// Whether word equals lower, a word in lower case, in any mix of cases.
bool SameWord(std::string_view word, std::string_view lower);

// Whether text may hold lower, a word in lower case, in any mix of cases: each place of its
// letter at key, in either case, is found by memchr (one search for each case), so a rare
// letter keeps the scan of a whole file quick.
bool MayHoldWord(std::string_view text, std::string_view lower, std::size_t key);

}  // namespace mcasm
