// The instruction-set table checked against the MC6800 programming reference's opcode map and
// cycle table.
#include "mc6800/isa.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace mc6800 {
namespace {

// One expected row of the opcode map. The rows are filled by position, so the field order here
// must match the initialisers in kFacts; bytes and cycles are both int, and swapping them would
// still compile.
struct OpcodeFact {
  std::uint8_t opcode;
  std::string_view mnemonic;
  Mode mode;
  // Whole instruction length with the opcode byte counted: 1 for inherent nop, 2 for ldaa
  // immediate, 3 for jmp extended.
  int bytes;
  // Depends on the mode as well as the mnemonic: ldaa takes 2 cycles immediate, 3 direct and 5
  // indexed.
  int cycles;
};

// A sample across every group of the opcode map, taken from the reference's tables.
constexpr OpcodeFact kFacts[] = {
    {0x01, "nop", Mode::kInherent, 1, 2},   {0x06, "tap", Mode::kInherent, 1, 2},
    {0x07, "tpa", Mode::kInherent, 1, 2},   {0x08, "inx", Mode::kInherent, 1, 4},
    {0x09, "dex", Mode::kInherent, 1, 4},   {0x0A, "clv", Mode::kInherent, 1, 2},
    {0x0D, "sec", Mode::kInherent, 1, 2},   {0x0E, "cli", Mode::kInherent, 1, 2},
    {0x0F, "sei", Mode::kInherent, 1, 2},   {0x10, "sba", Mode::kInherent, 1, 2},
    {0x11, "cba", Mode::kInherent, 1, 2},   {0x16, "tab", Mode::kInherent, 1, 2},
    {0x17, "tba", Mode::kInherent, 1, 2},   {0x19, "daa", Mode::kInherent, 1, 2},
    {0x1B, "aba", Mode::kInherent, 1, 2},   {0x20, "bra", Mode::kRelative, 2, 4},
    {0x22, "bhi", Mode::kRelative, 2, 4},   {0x23, "bls", Mode::kRelative, 2, 4},
    {0x24, "bcc", Mode::kRelative, 2, 4},   {0x25, "bcs", Mode::kRelative, 2, 4},
    {0x28, "bvc", Mode::kRelative, 2, 4},   {0x2B, "bmi", Mode::kRelative, 2, 4},
    {0x2C, "bge", Mode::kRelative, 2, 4},   {0x2D, "blt", Mode::kRelative, 2, 4},
    {0x2E, "bgt", Mode::kRelative, 2, 4},   {0x2F, "ble", Mode::kRelative, 2, 4},
    {0x30, "tsx", Mode::kInherent, 1, 4},   {0x31, "ins", Mode::kInherent, 1, 4},
    {0x32, "pula", Mode::kInherent, 1, 4},  {0x35, "txs", Mode::kInherent, 1, 4},
    {0x37, "pshb", Mode::kInherent, 1, 4},  {0x39, "rts", Mode::kInherent, 1, 5},
    {0x3B, "rti", Mode::kInherent, 1, 10},  {0x3E, "wai", Mode::kInherent, 1, 9},
    {0x3F, "swi", Mode::kInherent, 1, 12},  {0x40, "nega", Mode::kInherent, 1, 2},
    {0x48, "asla", Mode::kInherent, 1, 2},  {0x4D, "tsta", Mode::kInherent, 1, 2},
    {0x4F, "clra", Mode::kInherent, 1, 2},  {0x53, "comb", Mode::kInherent, 1, 2},
    {0x56, "rorb", Mode::kInherent, 1, 2},  {0x5F, "clrb", Mode::kInherent, 1, 2},
    {0x60, "neg", Mode::kIndexed, 2, 7},    {0x64, "lsr", Mode::kIndexed, 2, 7},
    {0x6D, "tst", Mode::kIndexed, 2, 7},    {0x6E, "jmp", Mode::kIndexed, 2, 4},
    {0x6F, "clr", Mode::kIndexed, 2, 7},    {0x70, "neg", Mode::kExtended, 3, 6},
    {0x79, "rol", Mode::kExtended, 3, 6},   {0x7C, "inc", Mode::kExtended, 3, 6},
    {0x7D, "tst", Mode::kExtended, 3, 6},   {0x7E, "jmp", Mode::kExtended, 3, 3},
    {0x7F, "clr", Mode::kExtended, 3, 6},   {0x80, "suba", Mode::kImmediate, 2, 2},
    {0x85, "bita", Mode::kImmediate, 2, 2}, {0x86, "ldaa", Mode::kImmediate, 2, 2},
    {0x8A, "oraa", Mode::kImmediate, 2, 2}, {0x8C, "cpx", Mode::kImmediate, 3, 3},
    {0x8D, "bsr", Mode::kRelative, 2, 8},   {0x8E, "lds", Mode::kImmediate, 3, 3},
    {0x96, "ldaa", Mode::kDirect, 2, 3},    {0x97, "staa", Mode::kDirect, 2, 4},
    {0x9C, "cpx", Mode::kDirect, 2, 4},     {0x9E, "lds", Mode::kDirect, 2, 4},
    {0x9F, "sts", Mode::kDirect, 2, 5},     {0xA6, "ldaa", Mode::kIndexed, 2, 5},
    {0xA7, "staa", Mode::kIndexed, 2, 6},   {0xAC, "cpx", Mode::kIndexed, 2, 6},
    {0xAD, "jsr", Mode::kIndexed, 2, 8},    {0xAE, "lds", Mode::kIndexed, 2, 6},
    {0xAF, "sts", Mode::kIndexed, 2, 7},    {0xB0, "suba", Mode::kExtended, 3, 4},
    {0xB7, "staa", Mode::kExtended, 3, 5},  {0xB8, "eora", Mode::kExtended, 3, 4},
    {0xBC, "cpx", Mode::kExtended, 3, 5},   {0xBD, "jsr", Mode::kExtended, 3, 9},
    {0xBF, "sts", Mode::kExtended, 3, 6},   {0xC2, "sbcb", Mode::kImmediate, 2, 2},
    {0xC6, "ldab", Mode::kImmediate, 2, 2}, {0xC9, "adcb", Mode::kImmediate, 2, 2},
    {0xCA, "orab", Mode::kImmediate, 2, 2}, {0xCE, "ldx", Mode::kImmediate, 3, 3},
    {0xD7, "stab", Mode::kDirect, 2, 4},    {0xDE, "ldx", Mode::kDirect, 2, 4},
    {0xDF, "stx", Mode::kDirect, 2, 5},     {0xE4, "andb", Mode::kIndexed, 2, 5},
    {0xE7, "stab", Mode::kIndexed, 2, 6},   {0xEE, "ldx", Mode::kIndexed, 2, 6},
    {0xEF, "stx", Mode::kIndexed, 2, 7},    {0xF1, "cmpb", Mode::kExtended, 3, 4},
    {0xFB, "addb", Mode::kExtended, 3, 4},  {0xFE, "ldx", Mode::kExtended, 3, 5},
    {0xFF, "stx", Mode::kExtended, 3, 6},
};

// Checks each sampled row in both directions: the opcode must decode to the listed fields, and the
// mnemonic with its mode must encode back to the same opcode.
TEST(Mc6800Isa, OpcodesDecodeAsTheReferenceGivesThem) {
  for (const OpcodeFact& fact : kFacts) {
    // The mnemonic alone would not identify a failing row, since ldaa appears under 0x86, 0x96 and
    // 0xA6, so the mode is added to the trace.
    SCOPED_TRACE(std::string(fact.mnemonic) + " " + std::string(ModeName(fact.mode)));
    const OpcodeInfo* info = Decode(fact.opcode);
    // An ASSERT rather than an EXPECT because the lines below dereference info. A null result ends
    // the whole test here, leaving the later rows unchecked.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mnemonic, fact.mnemonic);
    EXPECT_EQ(info->mode, fact.mode);
    EXPECT_EQ(info->bytes, fact.bytes);
    EXPECT_EQ(info->cycles, fact.cycles);
    // Encode yields an optional, and an empty one compares unequal to any opcode, so a failed
    // lookup is reported as a mismatch without being dereferenced.
    EXPECT_EQ(Encode(fact.mnemonic, fact.mode), fact.opcode);
  }
}

// The holes in the MC6800's opcode map, row by row.
constexpr std::uint8_t kUndefined[] = {
    0x00, 0x02, 0x03, 0x04, 0x05,                                      //
    0x12, 0x13, 0x14, 0x15, 0x18, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F,        //
    0x21, 0x38, 0x3A, 0x3C, 0x3D,                                      //
    0x41, 0x42, 0x45, 0x4B, 0x4E, 0x51, 0x52, 0x55, 0x5B, 0x5E,        //
    0x61, 0x62, 0x65, 0x6B, 0x71, 0x72, 0x75, 0x7B,                    //
    0x83, 0x87, 0x8F, 0x93, 0x9D, 0xA3, 0xB3,                          //
    0xC3, 0xC7, 0xCC, 0xCD, 0xCF, 0xD3, 0xDC, 0xDD, 0xE3, 0xEC, 0xED,  //
    0xF3, 0xFC, 0xFD,
};

// Tests definedness over all 256 byte values and in both directions, so an opcode wrongly added to
// the table fails just as one wrongly left out does.
TEST(Mc6800Isa, ExactlyTheHolesOfTheOpcodeMapAreUndefined) {
  std::set<int> holes(std::begin(kUndefined), std::end(kUndefined));
  // The set drops duplicates, so a byte typed twice in kUndefined would bring the size below 59
  // and show up here.
  EXPECT_EQ(holes.size(), 59u);
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    // The trace prints the byte in decimal, so a failure at 0x87 reads as 135.
    SCOPED_TRACE(byte);
    bool hole = holes.count(byte) != 0;
    EXPECT_EQ(Decode(static_cast<std::uint8_t>(byte)) == nullptr, hole);
    // Reads the table directly as well, so Decode and the entry's own Defined() have to agree
    // about every byte.
    EXPECT_EQ(kOpcodeTable[byte].Defined(), !hole);
  }
  // The complement of the holes: 256 - 59 = 197. A change to one count has to be matched in the
  // other.
  EXPECT_EQ(kDefinedOpcodeCount, 197u);
}

// Goes beyond the sample in kFacts to every defined opcode. Encode gives one answer per mnemonic
// and mode, so if two opcodes shared such a pair, at least one of them would fail to come back as
// itself.
TEST(Mc6800Isa, EveryOpcodeEncodesBackToItself) {
  std::set<std::string_view> instructions;
  for (int byte = 0; byte < 256; ++byte) {
    const OpcodeInfo* info = Decode(static_cast<std::uint8_t>(byte));
    if (info == nullptr) continue;
    instructions.insert(info->instruction);
    EXPECT_EQ(Encode(info->mnemonic, info->mode), byte) << info->mnemonic;
  }
  // Counts distinct instruction names, not opcodes: the 197 defined opcodes collapse to 72 because
  // the set keeps one entry for each name.
  EXPECT_EQ(instructions.size(), 72u);
}

// One flag per addressing mode, filled by position. All six are bool, so a reordering here would
// silently change the meaning of every row in kModeFacts. A row with every flag false stands for a
// name that is not a mnemonic, such as "int" or the upper-case "LDAA".
struct ModeFact {
  std::string_view mnemonic;
  bool inherent, immediate, direct, indexed, extended, relative;
};

// Which modes the reference gives a mnemonic: no immediate store, no direct jsr or jmp on the
// MC6800, and the memory forms of clr and its group have no direct mode.
constexpr ModeFact kModeFacts[] = {
    {"ldaa", false, true, true, true, true, false},
    {"staa", false, false, true, true, true, false},
    {"ldx", false, true, true, true, true, false},
    {"stx", false, false, true, true, true, false},
    {"lds", false, true, true, true, true, false},
    {"cpx", false, true, true, true, true, false},
    {"jsr", false, false, false, true, true, false},
    {"jmp", false, false, false, true, true, false},
    {"clr", false, false, false, true, true, false},
    {"clra", true, false, false, false, false, false},
    {"bsr", false, false, false, false, false, true},
    {"swi", true, false, false, false, false, false},
    {"bita", false, true, true, true, true, false},
    {"int", false, false, false, false, false, false},
    {"LDAA", false, false, false, false, false, false},
    {"lda", false, false, false, false, false, false},
};

// Compares all six modes for each name, so a surplus mode fails as surely as a missing one.
TEST(Mc6800Isa, MnemonicsHaveTheModesOfTheReference) {
  for (const ModeFact& fact : kModeFacts) {
    SCOPED_TRACE(fact.mnemonic);
    // Also called for names that are not mnemonics, for which it must give an empty set.
    ModeSet modes = ModesOf(fact.mnemonic);
    EXPECT_EQ(modes.Has(Mode::kInherent), fact.inherent);
    EXPECT_EQ(modes.Has(Mode::kImmediate), fact.immediate);
    EXPECT_EQ(modes.Has(Mode::kDirect), fact.direct);
    EXPECT_EQ(modes.Has(Mode::kIndexed), fact.indexed);
    EXPECT_EQ(modes.Has(Mode::kExtended), fact.extended);
    EXPECT_EQ(modes.Has(Mode::kRelative), fact.relative);
    // Ties the two queries together: a name is a mnemonic exactly when it has at least one mode.
    // For "lda" the set is empty, so IsMnemonic must be false.
    EXPECT_EQ(IsMnemonic(fact.mnemonic), !modes.Empty());
  }
  // Encode gives the same empty result for a known mnemonic in a mode it lacks, as in the first
  // two checks, and for an unknown name, as in the last.
  EXPECT_EQ(Encode("jsr", Mode::kDirect), std::nullopt);
  EXPECT_EQ(Encode("staa", Mode::kImmediate), std::nullopt);
  EXPECT_EQ(Encode("nosuch", Mode::kInherent), std::nullopt);
}

// A word immediate makes the instruction three bytes long, as in the kFacts rows for cpx (0x8C),
// lds (0x8E) and ldx (0xCE), against two for ldaa (0x86).
TEST(Mc6800Isa, OnlyLdxLdsAndCpxTakeAWordImmediate) {
  // Walks the mnemonic table as a half-open range, so MnemonicsEnd() is only compared against and
  // never dereferenced.
  for (const MnemonicInfo* info = MnemonicsBegin(); info != MnemonicsEnd(); ++info) {
    bool word = info->name == "ldx" || info->name == "lds" || info->name == "cpx";
    EXPECT_EQ(HasWordImmediate(info->name), word) << info->name;
  }
  // The loop covers only names in the table; this adds one that is not a mnemonic, which must give
  // false.
  EXPECT_FALSE(HasWordImmediate("int"));
}

}  // namespace
}  // namespace mc6800
