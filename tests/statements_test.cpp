// Every statement, compiled through the real binary: each row is a few source lines and the
// exact lines written between the prologue and the library block, or, for a run that stops,
// the lines written before the stop and the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using testing_support::Banner;
using testing_support::CompileSource;
using testing_support::CrLf;
using testing_support::Library;
using testing_support::Prologue;

struct StatementCase {
  std::string name;
  // Lines are held without their line ends. Position matters, since stop messages carry the line
  // number and a line can see what a longer line before it left in the buffer.
  std::vector<std::string> source;  // each line is followed by CR LF
  // A finished run has the library block after these lines; a stopped run ends with them, so they
  // include whatever the failing statement wrote before its lookup failed.
  std::vector<std::string> written;
  // Rows that leave it out get the empty string, which CompilesExactly takes as a run that
  // finishes with status 0.
  std::string stop = "";  // the undefined-variable message of a run that stops on its last line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatementCase. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

// Built by count because a plain "\0" literal converts to an empty string. It stands for a buffer
// position no line has filled yet.
const std::string kNul(1, '\0');

// The word variables total, count and step and the byte variables flag and other.
const std::vector<std::string> kDeclarations = {"defint total;", "defint count;", "defint step;",
                                                "defchar flag;", "defchar other;"};
// Must match kDeclarations line for line. Each defint takes one S label to branch over its dw,
// while defchar takes none, so S0 to S2 are used up before a case's own lines start.
const std::vector<std::string> kDeclared = {
    "\tbra\tS0", "total\tdw\t0", "S0", "\tbra\tS1",   "count\tdw\t0", "S1",
    "\tbra\tS2", "step\tdw\t0",  "S2", "flag\tdb\t0", "other\tdb\t0"};

// A case whose source starts with the standard declarations.
StatementCase Declared(std::string name, std::vector<std::string> lines,
                       std::vector<std::string> written, std::string stop = "") {
  std::vector<std::string> source = kDeclarations;
  source.insert(source.end(), lines.begin(), lines.end());
  std::vector<std::string> all = kDeclared;
  all.insert(all.end(), written.begin(), written.end());
  return {std::move(name), source, all, std::move(stop)};
}

std::string Stop(const std::string& name, int line) {
  return "Variable " + name + " at line " + std::to_string(line) + " not defined!";
}

// A statement word counts only in lower case, after optional blanks, and when a blank or the end
// of the line follows it. Anything else is passed over without output or message, so "return;"
// writes nothing while "return ;" in JumpCases writes rts. A tab belongs to the word: "\tlet
// a=01;" is skipped, or the undeclared a would stop the run. A label is a word that ends in a
// colon at position 80 at the latest, and it is written with an L before it and a blank after it.
std::vector<StatementCase> DispatchCases() {
  // The last label rows depend on the buffer keeping old characters past the end of a shorter
  // line. After "loop:", four blanks overwrite positions 1 to 4 and leave the colon at 5; skipping
  // blanks then arrives at that colon, which yields the label "L ". An empty line overwrites
  // nothing, so the scan meets the old l at once and writes nothing.
  return {
      {"statement_words_are_lower_case",
       {"LET total=01;", "Let total=01;", "END", "Print \"x\";"},
       {}},
      {"blanks_before_the_word_are_skipped",
       {"defint total;", "   let total=01;"},
       {"\tbra\tS0", "total\tdw\t0", "S0", "\tldx\t#01", "\tstx\ttotal"}},
      {"tab_is_no_blank", {"\tend", "\tlet a=01;", "\tloop:"}, {"L\tloop "}},
      {"word_must_end_at_a_blank",
       {"print\"HI\";", "goto;", "return;", "end;", "stop;", "end"},
       {"\tint\t$38"}},
      {"suffixed_words_reach_their_own_compilers",
       {"defchar k;", "let.b k=01;", "print.b k;", "if.b k.=.01 goto x;"},
       {"k\tdb\t0", "\tldaa\t#01", "\tstaa\tk", "\tldaa\tk", "\tint\t$25", "\tldaa\tk",
        "\tcmpa\t#01", "\tbne\tS0", "\tjmp\tLx", "S0"}},
      {"label", {"loop:"}, {"Lloop "}},
      {"label_after_blanks", {"   loop:"}, {"Lloop "}},
      {"statement_after_label_is_ignored",
       {"loop: print \"HI\";", "print \"X\";"},
       {"Lloop ", "\tjmp\tS0", "S1", "\tdb\t'X',0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      {"blank_before_colon_is_no_label", {"loop :"}, {}},
      {"colon_inside_word_is_no_label", {"loop:print"}, {}},
      {"label_keeps_its_case", {"Loop:"}, {"LLoop "}},
      {"lone_colon", {":"}, {"L "}},
      {"long_word_with_colon_at_80",
       {std::string(79, 'w') + ":tail"},
       {"L" + std::string(79, 'w') + " "}},
      {"long_word_with_colon_at_81", {std::string(80, 'w') + ":"}, {}},
      {"empty_line_after_label_sees_its_first_letter", {"loop:", ""}, {"Lloop "}},
      {"blank_line_after_label_finds_its_colon", {"loop:", "    "}, {"Lloop ", "L "}},
      {"empty_first_line_writes_nothing", {"", "   "}, {}},
      {"unknown_words_write_nothing", {"rem anything at all", "x=1", "10 print \"x\";"}, {}},
  };
}

// A declared name is all the text up to the semicolon, or to the end of the line without one,
// including any blank before the semicolon. So "defint x ;" enters "x ", which "let x=01;" misses
// and "let x =01;" finds. Repeated names are accepted and written again. The word var reserves a
// dw but enters no name, so a later use of that name stops the run. Lines with unknown words still
// count towards the line number in the message.
std::vector<StatementCase> DeclarationCases() {
  // With no name at all, one character is taken from the position where the name would start. For
  // "var" that is position 5: on a first line it is still NUL, and after "defint counter;" it is
  // the n of defint.
  return {
      {"declarations",
       {"defint count;", "defchar c;", "var buf;"},
       {"\tbra\tS0", "count\tdw\t0", "S0", "c\tdb\t0", "buf\tdw\t0"}},
      {"blank_before_semicolon_is_part_of_the_name",
       {"defint x ;", "let x=01;"},
       {"\tbra\tS0", "x \tdw\t0", "S0"},
       Stop("x", 2)},
      {"name_with_its_blank_is_found",
       {"defint x ;", "let x =01;"},
       {"\tbra\tS0", "x \tdw\t0", "S0", "\tldx\t#01", "\tstx\tx "}},
      {"lookup_tells_case_apart",
       {"defint Count;", "let count=01;"},
       {"\tbra\tS0", "Count\tdw\t0", "S0"},
       Stop("count", 2)},
      {"repeated_declarations",
       {"defint x;", "defint x;", "let x=01;"},
       {"\tbra\tS0", "x\tdw\t0", "S0", "\tbra\tS1", "x\tdw\t0", "S1", "\tldx\t#01", "\tstx\tx"}},
      {"numeric_name",
       {"defint 05;", "let 05=05;"},
       {"\tbra\tS0", "05\tdw\t0", "S0", "\tldx\t#05", "\tstx\t05"}},
      {"missing_semicolon", {"defchar c", "var w"}, {"c\tdb\t0", "w\tdw\t0"}},
      {"semicolon_as_name",
       {"var ;", "defint ;", "let ;=01;"},
       {";\tdw\t0", "\tbra\tS0", ";\tdw\t0", "S0", "\tldx\t#01", "\tstx\t;"}},
      {"var_alone_on_first_line", {"var"}, {kNul + "\tdw\t0"}},
      {"var_alone_after_longer_line",
       {"defint counter;", "var"},
       {"\tbra\tS0", "counter\tdw\t0", "S0", "n\tdw\t0"}},
      {"var_enters_no_name", {"var v;", "let v=01;"}, {"v\tdw\t0"}, Stop("v", 2)},
      {"undeclared_on_line_3", {"rem", "rem", "let a=1;"}, {}, Stop("a", 3)},
      {"message_keeps_control_characters", {"let a\tb=01;"}, {}, Stop("a\tb", 1)},
  };
}

// Jump targets are not checked against the labels of the source: "goto loop;" compiles with no
// loop anywhere. The target starts at the first character that is not a blank and runs to the
// first semicolon or the end of the line, keeping inner and trailing blanks. As labels are written
// with a blank after the name, "100:" gives "L100 " where the gosub gives "L100".
std::vector<StatementCase> JumpCases() {
  // For return, end and stop the word alone decides, and the rest of the line has no effect. The
  // last two rows read a missing label from the buffer: after 200 x characters, "goto" takes the
  // single x at position 6.
  return {
      {"goto", {"goto loop;"}, {"\tjmp\tLloop"}},
      {"gosub_numeric_label", {"gosub 100;", "100:"}, {"\tjsr\tL100", "L100 "}},
      {"blanks_before_label_are_skipped", {"goto   loop"}, {"\tjmp\tLloop"}},
      {"blank_before_semicolon_is_kept", {"goto loop ;"}, {"\tjmp\tLloop "}},
      {"return_forms",
       {"return", "return ;", "return anything at all;"},
       {"\trts", "\trts", "\trts"}},
      {"end_and_stop",
       {"end", "stop here", "end of program"},
       {"\tint\t$38", "\tint\t$38", "\tint\t$38"}},
      {"label_keeps_case", {"goto Loop;"}, {"\tjmp\tLLoop"}},
      {"first_semicolon_ends_label", {"goto a;b;"}, {"\tjmp\tLa"}},
      {"blanks_inside_label", {"goto my loop;"}, {"\tjmp\tLmy loop"}},
      {"label_missing_on_first_line", {"goto "}, {"\tjmp\tL" + kNul}},
      {"label_missing_after_longer_line", {std::string(200, 'x'), "goto"}, {"\tjmp\tLx"}},
  };
}

// In a word assignment the target is looked up first, then the first operand, then the second.
// Code is written as operands are resolved, so a failure in the second leaves the load and the
// store to $80 in the output. An operand that starts with 0 is a literal and gets a #; anything
// else is a name, which is why 5 and -5 stop the run. With an operator the operands go to $80 and
// $82, and the library routine leaves its result in X for the final stx.
std::vector<StatementCase> AssignmentCases() {
  // The character right after the first operand is taken as the operator, even when it is a blank:
  // "count + 01" has the second operand "+ 01", which is looked up as a name. Without a semicolon
  // that character comes from the buffer: it is NUL at first, but after "let total=count;"
  // position 16 still holds the old semicolon and the shorter line compiles. The byte form has no
  // operator, so "other+01" is one name and "01+02" one literal.
  return {
      Declared("sum_with_literal", {"let total=count+01;"},
               {"\tldx\tcount", "\tstx\t$80", "\tldx\t#01", "\tstx\t$82", "\tjsr\tlib_sum",
                "\tstx\ttotal"}),
      Declared("difference", {"let total=count-step;"},
               {"\tldx\tcount", "\tstx\t$80", "\tldx\tstep", "\tstx\t$82", "\tjsr\tlib_chast",
                "\tstx\ttotal"}),
      Declared("single_name", {"let total=count;"}, {"\tldx\tcount", "\tstx\ttotal"}),
      Declared("single_literal", {"let total=0100;", "let total=0;"},
               {"\tldx\t#0100", "\tstx\ttotal", "\tldx\t#0", "\tstx\ttotal"}),
      Declared("byte_forms", {"let.b flag=01;", "let.b flag=other;"},
               {"\tldaa\t#01", "\tstaa\tflag", "\tldaa\tother", "\tstaa\tflag"}),
      Declared("blank_before_equals_joins_target", {"let total =count;"}, {}, Stop("total ", 6)),
      Declared("blanks_after_equals_and_operator_skipped", {"let total= count+ 01;"},
               {"\tldx\tcount", "\tstx\t$80", "\tldx\t#01", "\tstx\t$82", "\tjsr\tlib_sum",
                "\tstx\ttotal"}),
      Declared("blank_after_operand_takes_operator_place", {"let total=count ;"},
               {"\tldx\tcount", "\tstx\t$80"}, Stop(";", 6)),
      Declared("spaced_operator_joins_second_operand", {"let total=count + 01;"},
               {"\tldx\tcount", "\tstx\t$80"}, Stop("+ 01", 6)),
      Declared("other_operator_calls_no_routine", {"let total=count*02;"},
               {"\tldx\tcount", "\tstx\t$80", "\tldx\t#02", "\tstx\t$82", "\tstx\ttotal"}),
      Declared("one_operator_read_literal_rest", {"let total=count+01+02;"},
               {"\tldx\tcount", "\tstx\t$80", "\tldx\t#01+02", "\tstx\t$82", "\tjsr\tlib_sum",
                "\tstx\ttotal"}),
      Declared("one_operator_read_name_rest", {"let total=count+step+01;"},
               {"\tldx\tcount", "\tstx\t$80"}, Stop("step+01", 6)),
      Declared("number_without_zero_is_a_name", {"let total=5;"}, {}, Stop("5", 6)),
      Declared("minus_starts_a_name", {"let total=-5;"}, {}, Stop("-5", 6)),
      Declared("missing_equals", {"let total;"}, {}, Stop("total;", 6)),
      Declared("missing_semicolon_meets_nul", {"let total=count"}, {"\tldx\tcount", "\tstx\t$80"},
               Stop(kNul, 6)),
      Declared("missing_semicolon_meets_leftover", {"let total=count;", "let total=count"},
               {"\tldx\tcount", "\tstx\ttotal", "\tldx\tcount", "\tstx\ttotal"}),
      Declared("target_looked_up_first", {"let zz=yy;"}, {}, Stop("zz", 6)),
      Declared("first_operand_looked_up_before_second", {"let total=xx+yy;"}, {}, Stop("xx", 6)),
      Declared("second_operand_fails_after_first_store", {"let total=count+yy;"},
               {"\tldx\tcount", "\tstx\t$80"}, Stop("yy", 6)),
      Declared("byte_has_no_operator", {"let.b flag=other+01;"}, {}, Stop("other+01", 6)),
      Declared("byte_literal_with_operator", {"let.b flag=01+02;"},
               {"\tldaa\t#01+02", "\tstaa\tflag"}),
      Declared("byte_without_semicolon", {"let.b flag=01"}, {"\tldaa\t#01", "\tstaa\tflag"}),
      Declared("byte_blank_before_semicolon", {"let.b flag=01 ;"},
               {"\tldaa\t#01 ", "\tstaa\tflag"}),
      Declared("byte_blank_before_semicolon_name", {"let.b flag=other ;"}, {}, Stop("other ", 6)),
      Declared("byte_target_looked_up", {"let.b zz=01;"}, {}, Stop("zz", 6)),
      Declared("no_kind_test", {"let flag=01;", "let.b total=count;"},
               {"\tldx\t#01", "\tstx\tflag", "\tldaa\tcount", "\tstaa\ttotal"}),
  };
}

// A text takes two S labels: the first is the target of the jump over the bytes, the second names
// the bytes for ldx. Quotes turn into apostrophes one for one, and the text ends at the first
// semicolon, whether or not it lies between quotes. An operand that is not a text is looked up as
// a name, so 05 stops the run here although let would take it as a literal.
std::vector<StatementCase> OutputCases() {
  // Two rows are built around lengths. In quotes_in_every_group the quotes sit at offsets 0, 8,
  // 11, 17, 25, 26 and 29, so every stretch of eight bytes from the start has at least one. In
  // longest_text_fills_the_line the line is 7 + 246 + 2 = 255 characters, the full capacity, which
  // leaves no room for a semicolon.
  return {
      {"text",
       {"print \"HELLO, WORLD\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'HELLO, WORLD',0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      Declared("word_and_byte_variables", {"print total;", "print.b flag;"},
               {"\tldx\ttotal", "\tint\t$24", "\tldaa\tflag", "\tint\t$25"}),
      {"quotes_become_apostrophes",
       {"print \"say \"\"hi\"\"\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'say ''hi''',0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      {"quotes_in_every_group",
       {"print \"0123456\"89\"12345\"7890123\"\"67\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'0123456'89'12345'7890123''67',0", "S0", "\tldx\t#S1",
        "\tint\t$23"}},
      {"longest_text_fills_the_line",
       {"print \"" + std::string(246, 'q') + "\"\""},
       {"\tjmp\tS0", "S1", "\tdb\t'" + std::string(246, 'q') + "'',0", "S0", "\tldx\t#S1",
        "\tint\t$23"}},
      {"apostrophe_passes",
       {"print \"it's\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'it's',0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      {"empty_text_takes_two_labels",
       {"print \"\";", "print \"\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'',0", "S0", "\tldx\t#S1", "\tint\t$23", "\tjmp\tS2", "S3",
        "\tdb\t'',0", "S2", "\tldx\t#S3", "\tint\t$23"}},
      {"semicolon_cuts_text",
       {"print \"a;b\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'a,0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      {"blank_before_semicolon_in_text",
       {"print \"HI\" ;"},
       {"\tjmp\tS0", "S1", "\tdb\t'HI' ,0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      {"text_bytes_pass_unchanged",
       {"print \"\x80\xff\x01\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'\x80\xff\x01',0", "S0", "\tldx\t#S1", "\tint\t$23"}},
      Declared("blank_before_semicolon_joins_name", {"print total ;"}, {}, Stop("total ", 6)),
      {"nothing_but_semicolon", {"print ;"}, {}, Stop(";", 1)},
      {"print_has_no_literal_form", {"print 05;"}, {}, Stop("05", 1)},
      {"print_byte_has_no_text_form", {"print.b \"x\";"}, {}, Stop("\"x\"", 1)},
      {"print_byte_has_no_literal_form", {"print.b 05;"}, {}, Stop("05", 1)},
      {"texts_take_labels_in_pairs",
       {"print \"A\";", "print \"B\";"},
       {"\tjmp\tS0", "S1", "\tdb\t'A',0", "S0", "\tldx\t#S1", "\tint\t$23", "\tjmp\tS2", "S3",
        "\tdb\t'B',0", "S2", "\tldx\t#S3", "\tint\t$23"}},
  };
}

// The lines of "if LEFT.REL.RIGHT goto x;" with LabelCounter at 0.
std::vector<std::string> WordCompare(const std::string& left, const std::string& right_load,
                                     const std::string& branch) {
  // The left operand is given bare because it never gets a #, while right_load is a whole line so
  // that the caller chooses between a literal and a name. lib_cmpw leaves the difference in X, and
  // cpx #0 sets the flags that the branch tests.
  std::vector<std::string> lines = {"\tldx\t" + left, "\tstx\t$80",      right_load,
                                    "\tstx\t$82",     "\tjsr\tlib_cmpw", "\tcpx\t#0"};
  // An empty branch stands for a relation that is not recognised; the jump then follows the
  // compare directly. A known one goes before the jump so that it can skip to S0.
  if (!branch.empty()) lines.push_back(branch);
  lines.insert(lines.end(), {"\tjmp\tLx", "S0"});
  return lines;
}

// Uses the fixed operands a and b. Bytes are compared by cmpa alone, with no use of $80, $82 or
// the library, but the branch, jump and label that follow have the same shape as in WordCompare.
std::vector<std::string> ByteCompare(const std::string& branch) {
  std::vector<std::string> lines = {"\tldaa\ta", "\tcmpa\tb"};
  if (!branch.empty()) lines.push_back(branch);
  lines.insert(lines.end(), {"\tjmp\tLx", "S0"});
  return lines;
}

// The dots split the condition, and blanks next to them count: in "a . = . b" the left operand is
// "a ", the relation with its blanks matches nothing, so no branch is written, and only the blank
// before b is skipped. Operands go into the code without a lookup, so an undeclared name compiles.
// Only the right one can be a literal; a left 01 is loaded as an address.
std::vector<StatementCase> ConditionCases() {
  // Each if takes exactly one S label and writes it even when the jump word is not lower-case goto
  // or gosub and no jump appears. In missing_dots_run_past_the_line the left operand is the whole
  // rest of the line and the right one is the NUL after it.
  std::vector<StatementCase> cases = {
      {"word_compare",
       {"if count.<.010 goto loop;"},
       {"\tldx\tcount", "\tstx\t$80", "\tldx\t#010", "\tstx\t$82", "\tjsr\tlib_cmpw", "\tcpx\t#0",
        "\tbge\tS0", "\tjmp\tLloop", "S0"}},
      {"byte_compares_in_sequence",
       {"if.b key.=.065 goto yes;", "if.b key.<>.esc gosub handle;"},
       {"\tldaa\tkey", "\tcmpa\t#065", "\tbne\tS0", "\tjmp\tLyes", "S0", "\tldaa\tkey",
        "\tcmpa\tesc", "\tbeq\tS1", "\tjsr\tLhandle", "S1"}},
      {"blanks_before_dots_join_operands",
       {"if a . = . b goto x;"},
       WordCompare("a ", "\tldx\tb", "")},
      {"only_right_operand_is_literal",
       {"if 01.=.02 goto x;"},
       WordCompare("01", "\tldx\t#02", "\tbne\tS0")},
      {"operands_not_looked_up",
       {"if nothere.=.01 goto x;"},
       WordCompare("nothere", "\tldx\t#01", "\tbne\tS0")},
      {"jump_word_upper_case",
       {"if a.=.b GOTO x;"},
       {"\tldx\ta", "\tstx\t$80", "\tldx\tb", "\tstx\t$82", "\tjsr\tlib_cmpw", "\tcpx\t#0",
        "\tbne\tS0", "S0"}},
      {"jump_word_then", {"if.b a.=.b then x;"}, {"\tldaa\ta", "\tcmpa\tb", "\tbne\tS0", "S0"}},
      {"label_named_like_a_jump_word",
       {"if a.=.b goto gosub;", "if a.=.b gosub goto;"},
       {"\tldx\ta", "\tstx\t$80", "\tldx\tb", "\tstx\t$82", "\tjsr\tlib_cmpw", "\tcpx\t#0",
        "\tbne\tS0", "\tjmp\tLgosub", "S0", "\tldx\ta", "\tstx\t$80", "\tldx\tb", "\tstx\t$82",
        "\tjsr\tlib_cmpw", "\tcpx\t#0", "\tbne\tS1", "\tjsr\tLgoto", "S1"}},
      {"missing_dots_run_past_the_line",
       {"if ab goto x;"},
       {"\tldx\tab goto x;", "\tstx\t$80", "\tldx\t" + kNul, "\tstx\t$82", "\tjsr\tlib_cmpw",
        "\tcpx\t#0", "S0"}},
      {"each_if_takes_one_label",
       {"if a.?.b goto x;", "if.b a.=.b goto x;"},
       {"\tldx\ta", "\tstx\t$80", "\tldx\tb", "\tstx\t$82", "\tjsr\tlib_cmpw", "\tcpx\t#0",
        "\tjmp\tLx", "S0", "\tldaa\ta", "\tcmpa\tb", "\tbne\tS1", "\tjmp\tLx", "S1"}},
  };
  // The branch skips the jump when the condition fails: "=" expects bne, which goes to S0 when the
  // operands differ. The last two spellings are not relations of the language, so they expect no
  // branch.
  const std::vector<std::pair<std::string, std::string>> relations = {
      {"=", "\tbne\tS0"},  {"<", "\tbge\tS0"},  {">", "\tble\tS0"}, {"<=", "\tbge\tS0"},
      {">=", "\tble\tS0"}, {"<>", "\tbeq\tS0"}, {"=<", ""},         {"==", ""}};
  // Adds a word and a byte case for each relation, 16 in all, with the same expected branch for
  // both. Names use the index because GoogleTest accepts only letters, digits and underscores in
  // them: "<>" becomes word_relation_5.
  for (std::size_t i = 0; i < relations.size(); ++i) {
    const auto& [relation, branch] = relations[i];
    cases.push_back({"word_relation_" + std::to_string(i),
                     {"if a." + relation + ".b goto x;"},
                     WordCompare("a", "\tldx\tb", branch)});
    cases.push_back({"byte_relation_" + std::to_string(i),
                     {"if.b a." + relation + ".b goto x;"},
                     ByteCompare(branch)});
  }
  return cases;
}

// One counter serves all statement kinds and never restarts within a run. Here defint takes S0,
// the first text S1 and S2, the if S3 and the second text S4 and S5; a statement that took one
// more or one less would shift every later label.
std::vector<StatementCase> LabelCounterCases() {
  return {
      {"label_numbers_across_statements",
       {"defint n;", "print \"T\";", "if n.=.01 goto x;", "print \"U\";"},
       {"\tbra\tS0",   "n\tdw\t0",   "S0",         "\tjmp\tS1",       "S2",
        "\tdb\t'T',0", "S1",         "\tldx\t#S2", "\tint\t$23",      "\tldx\tn",
        "\tstx\t$80",  "\tldx\t#01", "\tstx\t$82", "\tjsr\tlib_cmpw", "\tcpx\t#0",
        "\tbne\tS3",   "\tjmp\tLx",  "S3",         "\tjmp\tS4",       "S5",
        "\tdb\t'U',0", "S4",         "\tldx\t#S5", "\tint\t$23"}},
  };
}

// Holds no state of its own. Each case starts the compiler as a new process in its own directory,
// so label numbers and buffer contents cannot pass from one case to the next.
class StatementTest : public testing::TestWithParam<StatementCase> {};

TEST_P(StatementTest, CompilesExactly) {
  const StatementCase& c = GetParam();
  auto result = CompileSource(CrLf(c.source));
  if (c.stop.empty()) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, Prologue() + CrLf(c.written) + Library());
    // Only the end of the console is compared, because a finished run also prints the list of its
    // variables, which differs by case and is covered by ReportTest.
    const std::string end = "Compiling finished.\r\n";
    EXPECT_TRUE(result.console.ends_with(end)) << result.console;
  } else {
    EXPECT_EQ(result.status, 1);
    // No library block is expected here: the stop comes before it is written.
    EXPECT_EQ(result.output, Prologue() + CrLf(c.written));
    // The whole console is compared. Progress counts every source line, so the failing statement
    // must be the last line of its case.
    EXPECT_EQ(
        result.console,
        Banner() + testing_support::Progress(static_cast<int>(c.source.size())) + c.stop + "\r\n");
  }
}

// Names become part of the test name, so each must be unique within its table and hold only
// letters, digits and underscores.
auto CaseName = [](const testing::TestParamInfo<StatementCase>& info) { return info.param.name; };

// The prefix keeps the tables apart, so two tables may use the same case name. A new table runs
// only once it has its own line here.
INSTANTIATE_TEST_SUITE_P(Dispatch, StatementTest, testing::ValuesIn(DispatchCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Declarations, StatementTest, testing::ValuesIn(DeclarationCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Jumps, StatementTest, testing::ValuesIn(JumpCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Assignments, StatementTest, testing::ValuesIn(AssignmentCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Output, StatementTest, testing::ValuesIn(OutputCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Conditions, StatementTest, testing::ValuesIn(ConditionCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(LabelCounter, StatementTest, testing::ValuesIn(LabelCounterCases()),
                         CaseName);

TEST(ReportTest, ListsEveryEntryInDeclarationOrder) {
  auto result = CompileSource(
      CrLf({"defint count;", "defchar flag;", "var buf;", "defint x ;", "defint count;"}));
  EXPECT_EQ(result.status, 0);
  // The list shows the table as the declarations filled it: count appears twice, "x " keeps its
  // blank, and buf is absent because var enters no name. The doubled CR is the bare one that ends
  // the progress text followed by the CR LF of an empty line.
  EXPECT_TRUE(result.console.ends_with(
      "Line: 5\r\r\nDefined variables:\r\ncount\tis integer\r\nflag\tis char\r\nx \tis integer\r\n"
      "count\tis integer\r\n\r\nCompiling finished.\r\n"))
      << result.console;
}

TEST(UndefinedVariableTest, ReportsTheLineNumberFarIntoTheSource) {
  std::string source = CrLf({"defint a;"});
  for (int i = 0; i < 39999; ++i) source += "let a=a+01;\r\n";
  source += "print zz;\r\n";
  auto result = CompileSource(source);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.console.ends_with("Line: 40001\rVariable zz at line 40001 not defined!\r\n"));
  // Every line written before the stop reaches the file.
  const std::string tail = "\tjsr\tlib_sum\r\n\tstx\ta\r\n";
  EXPECT_TRUE(result.output.ends_with(tail));
  // Compares sizes, since the tail alone would not show lines lost in the middle. The declaration
  // accounts for 21 bytes and each assignment for 60, so 2,399,961 bytes must follow the prologue.
  EXPECT_EQ(result.output.size(), Prologue().size() + CrLf({"\tbra\tS0", "a\tdw\t0", "S0"}).size() +
                                      39999 * CrLf({"\tldx\ta", "\tstx\t$80", "\tldx\t#01",
                                                    "\tstx\t$82", "\tjsr\tlib_sum", "\tstx\ta"})
                                                  .size());
}

TEST(VariableTableTest, ManyDeclarationsAndUsesCompile) {
  std::string source;
  for (int i = 0; i < 5000; ++i) source += "defint v" + std::to_string(i) + ";\r\n";
  // Uses run in the reverse order of the declarations, so v4999, entered last, is looked up first
  // and v0 last. A single failed lookup would end the run with status 1.
  for (int i = 4999; i >= 0; --i) source += "print v" + std::to_string(i) + ";\r\n";
  auto result = CompileSource(source);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.ends_with(CrLf({"\tldx\tv0", "\tint\t$24"}) + Library()));
}

}  // namespace
