// The trace: one line for each instruction that runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/cpu.h"
#include "vornsim/memory_map.h"

namespace vornsim {

// Writes into text (of size bytes) the instruction at address as mnemonic and operand, the
// operand in hexadecimal as the bytes hold it: "ldx #$000A", "stx $80", "ldaa $05,X",
// "jsr $0140", and for a branch its target, "bge $0123". With services, swi and the byte
// after it show as the call of a built-in service, "int $23".
void Disassemble(const Memory& memory, std::uint16_t address, bool services, char* text,
                 std::size_t size);

// Writes into text the flags H, N, Z, V and C, each as its letter when set and "-" when clear.
void FormatFlags(std::uint8_t cc, char (&text)[6]);

// Writes into text one trace line without its line end: the address, the instruction (as
// Disassemble gives it) and the registers after it ran: "0103  ldx  #$0003   A=00 B=00 X=0003
// SP=FFFF CC=-----".
void FormatTraceLine(std::uint16_t address, const char* instruction, const mc6800::Cpu& after,
                     char* text, std::size_t size);

}  // namespace vornsim
