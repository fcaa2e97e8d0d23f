// The listing and the symbol map of an assembled program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asm/assembler.h"

namespace vornasm {

// The listing, laid out as MC6800 assemblers' listings are: for each line its address, the
// bytes it put there in hexadecimal (four to a row, more on rows of their own), its cycles,
// its line number and its text; an equ line shows its value, an org its address. The symbol
// table ends it. assembly must hold its lines.
std::string WriteListing(const std::vector<mcasm::SourceFile>& files,
                         const mcasm::Assembly& assembly, const mcasm::Image& image);

// The BASIC program that the first file was compiled from, for the listing: the source line of
// each assembly line (entry i for line i + 1, 0 for the frame) and the texts of the lines.
struct BasicListing {
  std::string file;
  std::vector<std::int64_t> of_assembly_line;
  std::vector<std::string> texts;
};

// The listing as above, with each BASIC line, named and numbered, in the source column in
// front of the first assembly line it wrote.
std::string WriteListing(const std::vector<mcasm::SourceFile>& files,
                         const mcasm::Assembly& assembly, const mcasm::Image& image,
                         const BasicListing& basic);

// The symbol map: every label and equ name with its value, kind and defining line, sorted by
// name and then by address. The kinds: code, data (a label on a db, dw, fcb, fdb, fcc or rmb
// line: storage that a declaration wrote), library (a routine of vornc's run-time library,
// named lib_...), equ.
std::string WriteSymbolMap(const std::vector<mcasm::SourceFile>& files,
                           const mcasm::Assembly& assembly);

}  // namespace vornasm
