// The whole-program passes of -O2, each over all the lines of a program whose facts were
// gathered (facts.h). Each keeps every line's BASIC line.
#pragma once

#include <cstdint>
#include <vector>

#include "opt/facts.h"
#include "opt/program.h"

namespace vornopt {

// Removes the instructions that control cannot reach. facts.label_at is left where the
// labels were before (IndexLabels places them anew), as the next pass often moves them again.
void RemoveUnreachable(std::vector<Line>& lines, Facts& facts);

// A jmp or jsr to a label whose first instruction is "jmp L" goes to L at once.
void FollowJumps(std::vector<Line>& lines, const Facts& facts);

// Removes a jmp or bra to the label that follows it (with only labels and comments between),
// and then the generated labels that nothing names any more (RemoveUnusedLabels).
void RemoveJumpsToNext(std::vector<Line>& lines);

// The same, the instructions control cannot reach (RemoveUnreachable) and the labels nothing
// names any more, then again the jumps to the next line that the unreachable lines stood
// between.
void RemoveJumpsToNextAndUnreachable(std::vector<Line>& lines, Facts& facts);

// Moves the texts and the banner out of the code, behind the library, where no jump over them
// is needed.
void MoveTextsToEnd(std::vector<Line>& lines);

// Removes the library routines that nothing calls, and the library's title with the last.
void RemoveUnusedRoutines(std::vector<Line>& lines);

// Moves the variables to the direct page ($00-$7F and $84-$FF: the scratch cells $80-$83 stay
// the library's), as many as fit, so that every access takes the short form: an equ for each
// at the top, their zero bytes in an org block at the end, after the label kResumeLabel, to
// which the location counter then goes back. A program that has a name kResumeLabel keeps
// its variables where they are.
inline constexpr std::string_view kResumeLabel = "vornopt_resume";
void MoveVariablesToDirectPage(std::vector<Line>& lines, const Facts& facts);

// Removes the generated labels (S1, S2, ...) that nothing names any more.
void RemoveUnusedLabels(std::vector<Line>& lines);

// Where each line begins, as the assembler places it, told from the instruction sizes: the
// lines up to the last instruction, and every label a jmp or jsr names. False when one of
// them lies behind a line whose size is not told so (a text among the code), which only the
// assembler can place.
bool PlaceLines(const std::vector<Line>& lines, std::vector<std::uint32_t>& addresses);

// "bcc S / jmp L / S" becomes one branch to L, and "jsr L" a bsr, where L is in a branch's
// reach; then the generated labels that nothing names any more go. Assembles the program to
// know where its lines are unless their sizes tell it; false when it does not assemble.
bool ShortenBranches(std::vector<Line>& lines);

}  // namespace vornopt
