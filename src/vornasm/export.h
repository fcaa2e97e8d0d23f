// The program written out again in another assembler's syntax, assembling to the same bytes.
#pragma once

#include <string>
#include <vector>

#include "asm/assembler.h"
#include "vornasm/options.h"

namespace vornasm {

// Writes the assembled program in plain Motorola syntax or in crasm's. Every line up to each
// file's end is written again: labels, instructions and equ with their operands as written
// (numbers, labels, * and the operators as they stand; a character constant and an operand
// with hi or lo, or for crasm one with "/", which crasm puts above "*", become their value),
// int as swi and a byte, db and dw as fcb and fdb (db and dw for crasm), texts as fcc (asc
// for crasm), org and rmb as they are; one end, with the start address, closes the whole. For
// crasm, org is "* =", rmb "* = * +", end a comment, and a label crasm cannot take (longer
// than 36 characters, one that begins with ".", the name of a register, mnemonic or
// directive, or one that differs from another only in case) is renamed with a comment naming
// the original; an instruction whose mode crasm would choose otherwise (an extended address
// below $100, a direct one that crasm does not yet know) is written as its bytes. The
// program's files follow one another. assembly must hold its lines.
std::string WriteExport(const std::vector<mcasm::SourceFile>& files, const mcasm::Assembly& assembly,
                        const mcasm::Image& image, Export flavour);

}  // namespace vornasm
