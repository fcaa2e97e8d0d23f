// The rewrite rules of vornc's statements. Plain, a word operation stores its operands to the
// scratch cells $80-$83 and calls a library routine, which leaves its result in X and $80/$81:
// lib_sum and lib_chast add and subtract (A and B end with the result's low and high byte),
// lib_cmpw subtracts (A ends with the high byte, B is kept), and the comparison then tests X
// with cpx #0, whose N is bit 15 of the difference and whose V is always clear. So an if's
// skip branch bge is taken when bit 15 of a - b (wrapped to 16 bits) is clear, ble when it is
// set or the difference is zero, bne and beq on the difference being zero.
#include "opt/rules.h"

namespace vornopt {

namespace {

using namespace when;
using namespace differs;

const std::vector<Rule> kRules{
    // let t=LIT+LIT, let t=LIT-LIT: the value is known.
    {"sum-of-literals",
     {"ldx #{a}", "stx $80", "ldx #{b}", "stx $82", "jsr lib_sum", "stx {t}"},
     {"ldx #{a+b}", "stx {t}"},
     kStatementEnds,
     kA | kB | kFlags | kScratch},
    {"difference-of-literals",
     {"ldx #{a}", "stx $80", "ldx #{b}", "stx $82", "jsr lib_chast", "stx {t}"},
     {"ldx #{a-b}", "stx {t}"},
     kStatementEnds,
     kA | kB | kFlags | kScratch},

    // let t=a+01, let t=01+a, let t=a-01 and the like: steps of X.
    {"increment",
     {"ldx {a}", "stx $80", "ldx #{k}", "stx $82", "jsr lib_sum", "stx {t}"},
     {"ldx {a}", "inx*{k}", "stx {t}"},
     kStatementEnds | kStepUp,
     kA | kB | kFlags | kScratch},
    {"increment-literal-first",
     {"ldx #{k}", "stx $80", "ldx {a}", "stx $82", "jsr lib_sum", "stx {t}"},
     {"ldx {a}", "inx*{k}", "stx {t}"},
     kStatementEnds | kStepUp,
     kA | kB | kFlags | kScratch},
    {"decrement-by-sum",
     {"ldx {a}", "stx $80", "ldx #{k}", "stx $82", "jsr lib_sum", "stx {t}"},
     {"ldx {a}", "dex*{-k}", "stx {t}"},
     kStatementEnds | kStepDown,
     kA | kB | kFlags | kScratch},
    {"decrement",
     {"ldx {a}", "stx $80", "ldx #{k}", "stx $82", "jsr lib_chast", "stx {t}"},
     {"ldx {a}", "dex*{k}", "stx {t}"},
     kStatementEnds | kStepUp,
     kA | kB | kFlags | kScratch},
    {"increment-by-difference",
     {"ldx {a}", "stx $80", "ldx #{k}", "stx $82", "jsr lib_chast", "stx {t}"},
     {"ldx {a}", "inx*{-k}", "stx {t}"},
     kStatementEnds | kStepDown,
     kA | kB | kFlags | kScratch},

    // let t=a+b, let t=a-b: the library's own byte arithmetic, on the operands themselves.
    {"sum",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_sum", "stx {t}"},
     {"ldaa {a.lo}", "ldab {a.hi}", "adda {b.lo}", "adcb {b.hi}", "staa {t.lo}", "stab {t.hi}"},
     kStatementEnds,
     kX | kFlags | kScratch},
    {"difference",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_chast", "stx {t}"},
     {"ldaa {a.lo}", "ldab {a.hi}", "suba {b.lo}", "sbcb {b.hi}", "staa {t.lo}", "stab {t.hi}"},
     kStatementEnds,
     kX | kFlags | kScratch},

    // An if that compares with zero: the difference is the word itself, whose N and Z ldx sets.
    {"if-equal-zero",
     {"ldx {a}", "stx $80", "ldx #{z}", "stx $82", "jsr lib_cmpw", "cpx #0", "bne {s}"},
     {"ldx {a}", "bne {s}"},
     kStatementEnds | kZero,
     kA | kX | kFlags | kScratch},
    {"if-not-equal-zero",
     {"ldx {a}", "stx $80", "ldx #{z}", "stx $82", "jsr lib_cmpw", "cpx #0", "beq {s}"},
     {"ldx {a}", "beq {s}"},
     kStatementEnds | kZero,
     kA | kX | kFlags | kScratch},
    {"if-less-zero",
     {"ldx {a}", "stx $80", "ldx #{z}", "stx $82", "jsr lib_cmpw", "cpx #0", "bge {s}"},
     {"ldx {a}", "bpl {s}"},
     kStatementEnds | kZero,
     kA | kX | kFlags | kScratch},
    {"if-greater-zero",
     {"ldx {a}", "stx $80", "ldx #{z}", "stx $82", "jsr lib_cmpw", "cpx #0", "ble {s}"},
     {"ldx {a}", "beq {s}", "bmi {s}"},
     kStatementEnds | kZero,
     kA | kX | kFlags | kScratch},

    // if a.=.b and if a.<>.b: the difference is zero exactly when the words are equal, which
    // cpx tests on all 16 bits.
    {"if-equal",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0", "bne {s}"},
     {"ldx {a}", "cpx {b}", "bne {s}"},
     kStatementEnds,
     kA | kX | kFlags | kScratch},
    {"if-not-equal",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0", "beq {s}"},
     {"ldx {a}", "cpx {b}", "beq {s}"},
     kStatementEnds,
     kA | kX | kFlags | kScratch},
    // if a.<.b and if a.<=.b: bit 15 of the difference is the N of its high byte.
    {"if-less",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0", "bge {s}"},
     {"ldaa {a.lo}", "suba {b.lo}", "ldaa {a.hi}", "sbca {b.hi}", "bpl {s}"},
     kStatementEnds,
     kX | kFlags | kScratch},
    // if a.>.b and if a.>=.b: skipped when the words are equal or bit 15 of the difference is set.
    {"if-greater",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0", "ble {s}"},
     {"ldx {a}", "cpx {b}", "beq {s}", "ldaa {a.lo}", "suba {b.lo}", "ldaa {a.hi}", "sbca {b.hi}",
      "bmi {s}"},
     kStatementEnds,
     kA | kX | kFlags | kScratch},
    // An if whose relation is none of the six always jumps: its comparison has no effect.
    {"if-always",
     {"ldx {a}", "stx $80", "ldx {b}", "stx $82", "jsr lib_cmpw", "cpx #0"},
     {},
     kStatementEnds,
     kA | kX | kFlags | kScratch},

    // A load of what the store before it wrote: stx and ldx set N, Z and V alike, as staa and
    // ldaa do, so the load changes nothing.
    {"store-then-load-word", {"stx {m}", "ldx {m}"}, {"stx {m}"}, 0, 0},
    {"store-then-load-byte", {"staa {m}", "ldaa {m}"}, {"staa {m}"}, 0, 0},
    // A store that the next statement's store to the same variable overwrites, with a load of
    // another variable (or a literal) between: the load and the second store set X, A and the
    // flags as before, and the variable ends with the same value.
    {"store-overwritten-word",
     {"stx {m}", "ldx {a}", "stx {m}"},
     {"ldx {a}", "stx {m}"},
     kApart,
     0},
    {"store-overwritten-byte",
     {"staa {m}", "ldaa {t}", "staa {m}"},
     {"ldaa {t}", "staa {m}"},
     kApart,
     0},
    // The services give every register back as it was, the flags included.
    {"load-after-print-word", {"ldx {m}", "int $24", "ldx {m}"}, {"ldx {m}", "int $24"}, 0, 0},
    {"load-after-print-byte", {"ldaa {m}", "int $25", "ldaa {m}"}, {"ldaa {m}", "int $25"}, 0, 0},
};

}  // namespace

const std::vector<Rule>& Rules() { return kRules; }

}  // namespace vornopt
