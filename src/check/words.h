// What the checker knows of words and texts: which names the assembler takes, which words are
// near a statement word, how two names differ, and how a piece is shown in a message.
#pragma once

#include <string>
#include <string_view>

namespace vorncheck {

// Whether the assembler can take name as a label: a letter, "_" or "." and then letters,
// digits, "_" and "." (the rule of vornc's assemblers).
bool IsLabelName(std::string_view name);

// Whether c may stand inside a label.
bool IsLabelChar(unsigned char c);

// A piece as a message quotes it: between apostrophes, control characters as \xNN.
std::string Quoted(std::string_view text);

// The text in lower case (ASCII letters only).
std::string Lowered(std::string_view text);

// The text without the blanks at its end.
std::string_view WithoutTrailingBlanks(std::string_view text);

// A name as a writer may have meant it: in lower case, without trailing blanks.
std::string Loosened(std::string_view text);

// How two names that loosen to the same differ: "in case", "in trailing blanks" or both.
std::string_view HowTheyDiffer(std::string_view a, std::string_view b);

// Whether a and b differ by one edit: one character changed, added or dropped, or two
// neighbours swapped.
bool OneEditApart(std::string_view a, std::string_view b);

// The statement word a misspelt word is one edit away from (one character changed, added or
// dropped, or two neighbours swapped); empty for none. Only words of at least three lower-case
// letters and dots are taken for misspellings.
std::string_view NearStatementWord(std::string_view word);

// The longest statement word that begins word and is followed by a character that cannot
// continue a word (so "end;" and "print\"HI\";", not "ending"); empty for none.
std::string_view GluedStatementWord(std::string_view word);

// Whether the text is one or more decimal digits.
bool AllDigits(std::string_view text);

// Whether the assembler can read a db text: an apostrophe, characters with every apostrophe
// doubled, and a closing apostrophe at its very end.
bool IsClosedText(std::string_view text);

}  // namespace vorncheck
