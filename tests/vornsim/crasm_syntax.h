// Turns vornc's assembly text into crasm's syntax, and reads the S-records crasm writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vornsim_testing {

// Converts line by line: a label becomes "NAME = *" on a line of its own; a text in db
// becomes asc "..." (bytes that crasm's strings cannot hold become db bytes), and its ",0"
// becomes db 0; "int $NN" becomes swi followed by db $NN; the end directive is dropped.
// "cpu 6800" and "* = $0100" come first. crasm's labels are case-blind, at most 36
// characters long and must not be register names, so every name becomes "q" and the number
// of its first appearance; that changes no byte.
std::string ToCrasm(std::string_view vornc_text);

// Reads the S1 records of an S-record file into address -> byte. Returns an empty text, or a
// message saying what is wrong with the file.
std::string ReadSRecords(std::string_view text, std::map<std::uint32_t, std::uint8_t>& bytes);

}  // namespace vornsim_testing
