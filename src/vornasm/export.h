// The program written out again in another assembler's syntax, assembling to the same bytes.
#pragma once

#include <string>
#include <vector>

#include "asm/assembler.h"
#include "vornasm/options.h"

namespace vornasm {

// Writes the assembled program in plain Motorola syntax, in crasm's or in GNU as's. Every line up
// to each file's end is written again: labels, instructions and equ with their operands as written
// (numbers, labels, * and the operators as they stand; a character constant and an operand
// with hi or lo, or for crasm one with "/", which crasm puts above "*", become their value),
// int as swi and a byte, db and dw as fcb and fdb (db and dw for crasm), texts as fcc (asc
// for crasm), org and rmb as they are; one end, with the start address, closes the whole. For
// crasm, org is "* =", rmb "* = * +", end a comment, and a label crasm cannot take (longer
// than 36 characters, one that begins with ".", the name of a register, mnemonic or
// directive, or one that differs from another only in case) is renamed with a comment naming
// the original; an instruction whose mode crasm would choose otherwise (an extended address
// below $100, a direct one that crasm does not yet know) is written as its bytes. For GNU as
// (68HC11), whose location counter counts within a section, each org and rmb begins a section
// named .at_XXXX (with _N behind it when an address begins several) for ld to place at $XXXX;
// a direct address is marked "*", numbers are written 0x and 0b, data .byte, .word and .ascii,
// equ "=", a register's name as a label is renamed, and end is a comment. The program's files
// follow one another. assembly must hold its lines.
std::string WriteExport(const std::vector<mcasm::SourceFile>& files,
                        const mcasm::Assembly& assembly, const mcasm::Image& image, Export flavour);

}  // namespace vornasm
