// The statement compilers. Each compiles the rest of the line from Cursor, which the scan of its
// statement word left just behind the character that ended the word: it reads the statement's
// pieces and then emits its lines (codegen/catalogue.h lists them all).
#pragma once

namespace vornc {

// Compiles the line in LineBuffer: a statement, a user label, or nothing.
void CompileLine();

// var NAME;  reserves a word; adds no entry to the table.
void CompileVar();
// defchar NAME;  reserves a byte and declares NAME as a byte variable.
void CompileDefchar();
// defint NAME;  reserves a word behind a branch around it and declares NAME as a word variable.
void CompileDefint();

// goto LABEL;  jumps to the source label.
void CompileGoto();
// gosub LABEL;  calls the code at the source label.
void CompileGosub();
// return  ends a subroutine; the rest of the statement is read and ignored.
void CompileReturn();
// end  ends the program.
void CompileEnd();
// stop  ends the program, as end does.
void CompileStop();

// let TARGET=OPERAND;  or  let TARGET=A+B;  or  let TARGET=A-B;  assigns a word.
void CompileLet();
// let.b TARGET=VALUE;  assigns a byte.
void CompileLetByte();

// print "TEXT";  or  print NAME;  writes a text or a word variable.
void CompilePrint();
// print.b NAME;  writes a byte variable.
void CompilePrintByte();

// if A.REL.B goto|gosub LABEL;  compares two words and guards a jump.
void CompileIf();
// if.b A.REL.B goto|gosub LABEL;  compares two bytes and guards a jump.
void CompileIfByte();

// Any other first word: LABEL:  writes the user label line; anything else writes nothing.
void CompileOtherWord();

}  // namespace vornc
