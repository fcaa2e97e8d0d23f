/*
 * Runs a gdb-like debugging session on a simulated 6800 program. RunDebugger loads the program,
 * builds the machine with its input and output passing through the Engine, and hands lines to
 * Session::Execute, which looks the word up in a table and calls a handler. Handlers that move the
 * program go through Session::Run, which goes forwards in slices so that a flag set by Ctrl-C can
 * stop it, and then reports the stop. Breakpoints and machine state live in the engine; displays,
 * the repeatable command and the list position live in the session. A refused command answers
 * false, which makes the exit status 1.
 */
#include "debug/commands.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <csignal>
#include <cstring>
#include <optional>

// The line editor is loaded only where libedit's header was found (the wasm build has neither
// it nor a dynamic loader).
#ifdef VORNSIM_LIBEDIT
#include <dlfcn.h>
#include <editline/readline.h>
#endif

#include "debug/expression.h"
#include "vornsim/machine.h"
#include "vornsim/program.h"
#include "vornsim/terminal.h"

namespace debug {

namespace {

// The commands with their gdb words: a command is its name, one of its aliases, or a prefix
// of its name that no other name shares.
enum class Command : std::uint8_t {
  kBreak,
  kTbreak,
  kCondition,
  kDelete,
  kDisable,
  kEnable,
  kIgnore,
  kWatch,
  kRwatch,
  kRun,
  kContinue,
  kStep,
  kNext,
  kFinish,
  kUntil,
  kStepi,
  kNexti,
  kKill,
  kReverseStep,
  kReverseNext,
  kReverseStepi,
  kReverseNexti,
  kReverseContinue,
  kReverseFinish,
  kWhy,
  kBacktrace,
  kPrint,
  kSet,
  kDisplay,
  kUndisplay,
  kInfo,
  kExamine,
  kDisassemble,
  kList,
  kHelp,
  kQuit,
};

// One row of the table that FindCommand searches and Help prints. The views point at string
// literals, so they stay valid for the whole run.
struct CommandWord {
  std::string_view name;
  std::string_view aliases;  // blank-separated
  Command command;
  std::string_view usage;
  std::string_view summary;
};

// Rows are searched and printed in this order, so an alias given twice would go to the earlier
// row. The array size must follow the rows: a smaller number does not compile, and a larger one
// leaves blank rows that help would print. A new Command also needs its case in Session::Execute,
// where a value without one falls out of the switch and does nothing.
constexpr std::array<CommandWord, 36> kCommands{{
    {"break", "b br", Command::kBreak, "break [LINE | LABEL | *ADDR] [if EXPR]",
     "stop when control reaches a BASIC line, a label or an address (here when none is given)"},
    {"tbreak", "tb", Command::kTbreak, "tbreak [LINE | LABEL | *ADDR] [if EXPR]",
     "a breakpoint that is deleted at its first stop"},
    {"condition", "", Command::kCondition, "condition N [EXPR]",
     "stop at breakpoint N only when EXPR holds (none: always)"},
    {"delete", "d", Command::kDelete, "delete [N...]",
     "delete the breakpoints and watches named, or all"},
    {"disable", "dis", Command::kDisable, "disable [N...]", "keep them, but do not stop at them"},
    {"enable", "en", Command::kEnable, "enable [N...]", "stop at them again"},
    {"ignore", "", Command::kIgnore, "ignore N COUNT",
     "pass over the next COUNT stops of breakpoint N"},
    {"watch", "wa", Command::kWatch, "watch VAR | *ADDR",
     "stop after an instruction that changes it"},
    {"rwatch", "", Command::kRwatch, "rwatch VAR | *ADDR",
     "stop after an instruction that reads it"},
    {"run", "r", Command::kRun, "run", "start the program from its first instruction"},
    {"continue", "c cont fg", Command::kContinue, "continue [N]",
     "run on (N: pass over this breakpoint N-1 more times)"},
    {"step", "s", Command::kStep, "step [N]", "run to the next BASIC line, into a gosub"},
    {"next", "n", Command::kNext, "next [N]", "run to the next BASIC line, over a gosub"},
    {"finish", "fin", Command::kFinish, "finish", "run until the gosub returns"},
    {"until", "u", Command::kUntil, "until [LINE]",
     "run to a later line (or LINE) of this gosub, or until it returns"},
    {"stepi", "si", Command::kStepi, "stepi [N]", "run one instruction"},
    {"nexti", "ni", Command::kNexti, "nexti [N]",
     "run one instruction, a jsr or bsr through to its return"},
    {"kill", "k", Command::kKill, "kill", "stop the program"},
    {"reverse-step", "rs", Command::kReverseStep, "reverse-step [N]",
     "back to the start of the BASIC line before"},
    {"reverse-next", "rn", Command::kReverseNext, "reverse-next [N]",
     "back one BASIC line, over a gosub"},
    {"reverse-stepi", "rsi", Command::kReverseStepi, "reverse-stepi [N]", "back one instruction"},
    {"reverse-nexti", "rni", Command::kReverseNexti, "reverse-nexti [N]",
     "back one instruction, over a call"},
    {"reverse-continue", "rc", Command::kReverseContinue, "reverse-continue",
     "back to the previous breakpoint or watch hit"},
    {"reverse-finish", "", Command::kReverseFinish, "reverse-finish",
     "back to the gosub that called this one"},
    {"why", "", Command::kWhy, "why VAR | *ADDR",
     "the step and BASIC line that gave it its value, and the value before"},
    {"backtrace", "bt where", Command::kBacktrace, "backtrace", "the gosub chain, innermost first"},
    {"print", "p inspect", Command::kPrint, "print[/x] EXPR, print.b VAR",
     "a variable, $a $b $x $sp $pc $cc, *ADDR, a comparison; /x in hexadecimal, .b as a byte"},
    {"set", "", Command::kSet, "set var VAR=VALUE", "change a variable, a register or *ADDR"},
    {"display", "disp", Command::kDisplay, "display[/x] EXPR", "print EXPR at every stop"},
    {"undisplay", "", Command::kUndisplay, "undisplay [N...]", "stop displaying"},
    {"info", "i", Command::kInfo, "info breakpoints | registers | variables | display",
     "what is set and what the machine holds"},
    {"x", "", Command::kExamine, "x/Nb ADDR, x/Nw ADDR",
     "N bytes or words of memory from ADDR (a number or a variable)"},
    {"disassemble", "disas", Command::kDisassemble, "disassemble [ADDR | LABEL]",
     "the instructions around the pc (or from ADDR or LABEL)"},
    {"list", "l", Command::kList, "list [LINE | FIRST,LAST]",
     "the BASIC source around the stop (or LINE)"},
    {"help", "h", Command::kHelp, "help [COMMAND]", "this list, or one command"},
    {"quit", "q exit", Command::kQuit, "quit", "end the session"},
}};

// Compares whole words, not beginnings: in "c cont fg", cont is found and con is not. An empty
// list holds nothing.
bool HasWord(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    const std::size_t blank = words.find(' ');
    if (words.substr(0, blank) == word) return true;
    // The last word has no blank after it. Without this break npos + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    if (blank == std::string_view::npos) break;
    words.remove_prefix(blank + 1);
  }
  return false;
}

// The command a word names; nullptr with the mistake in problem.
const CommandWord* FindCommand(std::string_view word, std::string& problem) {
  // Exact names and aliases go first, over the whole table. Otherwise "step" would be ambiguous
  // with "stepi", and "s" with every name that begins with it.
  for (const CommandWord& entry : kCommands) {
    if (entry.name == word || HasWord(entry.aliases, word)) return &entry;
  }
  // Beginnings count for names but not for aliases: "wher" is undefined although "where" is an
  // alias of backtrace.
  std::vector<const CommandWord*> matches;
  for (const CommandWord& entry : kCommands) {
    if (entry.name.starts_with(word)) matches.push_back(&entry);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    problem = "Undefined command: \"" + std::string(word) + "\".  Try \"help\".";
    return nullptr;
  }
  // Lists the candidates in table order: "un" gives Ambiguous command "un": until, undisplay.
  problem = "Ambiguous command \"" + std::string(word) + "\":";
  for (std::size_t i = 0; i < matches.size(); ++i)
    problem += (i == 0 ? " " : ", ") + std::string(matches[i]->name);
  problem += ".";
  return nullptr;
}

// Splits off the first word (up to a blank, '/' or '.' of print.b and x/4b).
std::string_view FirstWord(std::string_view& line) {
  line = Trim(line);
  std::size_t end = 0;
  // The cast matters for bytes above 0x7F, which may be negative as a char and are then outside
  // what isspace accepts.
  while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
         line[end] != '/')
    ++end;
  std::string_view word = line.substr(0, end);
  // The caller's view is moved on to what follows the word. A '/' stays at its front, so "x/4b
  // $0100" gives the word x and leaves "/4b $0100". A line that begins with '/' gives an empty
  // word. A dot stays inside the word, and Execute splits it off.
  line = Trim(line.substr(end));
  return word;
}

// Takes plain decimal digits with blanks around them; a sign, a hexadecimal number or an empty
// text is refused. At most 12 digits are allowed, so the sum cannot overflow 64 bits. On failure
// count keeps the value it had, which lets callers set a default first.
bool ReadCount(std::string_view text, std::uint64_t& count) {
  text = Trim(text);
  if (text.empty() || text.size() > 12 ||
      text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  count = 0;
  for (char c : text) count = count * 10 + static_cast<std::uint64_t>(c - '0');
  return true;
}

// The digits are a minimum filled with zeros, not a cut: Hex(0x1F, 4) is "$001F", but Hex(0x100,
// 2) is "$100". Callers mask the value where the width must hold. The buffer has room for the
// dollar and all eight digits of a 32-bit value.
std::string Hex(std::uint32_t value, int digits) {
  char text[12];
  std::snprintf(text, sizeof text, "$%0*X", digits, value);
  return text;
}

// Names the bits that are set, in the order of the table: N and C together give "[ N C ]", and no
// bit at all gives "[ ]".
std::string Flags(std::uint8_t cc) {
  std::string text = "[";
  static constexpr std::array<std::pair<std::uint8_t, const char*>, 6> kFlags{
      {{mc6800::flag::kH, "H"},
       {mc6800::flag::kI, "I"},
       {mc6800::flag::kN, "N"},
       {mc6800::flag::kZ, "Z"},
       {mc6800::flag::kV, "V"},
       {mc6800::flag::kC, "C"}}};
  for (const auto& [bit, name] : kFlags) {
    if ((cc & bit) != 0) text += std::string(" ") + name;
  }
  return text + " ]";
}

// The numbers of a delete, enable or disable; false for a word that is none.
bool ReadNumbers(std::string_view args, std::vector<int>& numbers, std::string& wrong) {
  // FirstWord shortens args on each turn, so the loop ends when nothing but blanks is left. On
  // failure numbers may already hold the words before the wrong one; the callers return without
  // using them, so a command with a bad word changes nothing.
  while (!(args = Trim(args)).empty()) {
    std::string_view word = FirstWord(args);
    std::uint64_t number = 0;
    // The upper limit keeps the cast to int below from losing digits.
    if (!ReadCount(word, number) || number > 1000000) {
      wrong = std::string(word);
      return false;
    }
    numbers.push_back(static_cast<int>(number));
  }
  return true;
}

}  // namespace

namespace {

// Set by Ctrl-C (SIGINT) while the program runs; a run goes in slices of kSlice instructions and
// stops between two when it is set.
volatile std::sig_atomic_t interrupted = 0;
// About a million instructions (1048576). A larger slice makes Ctrl-C slower to take effect, and a
// smaller one returns from the engine more often.
constexpr std::uint64_t kSlice = 1 << 20;

// Does no more than set the flag, because printing or touching the engine is not allowed inside a
// signal handler. Session::Run and TerminalKeys::Next look at it.
extern "C" void Interrupt(int) { interrupted = 1; }

}  // namespace

// Reports a refused command and returns false, so that a handler can write "return Fail(...)". The
// normal output is flushed first, so that the message comes after what was printed before it when
// both go to the same place. place_ is the prefix RunDebugger sets for a command file, such as
// "file:3: ".
bool Session::Fail(const std::string& message) {
  std::fflush(out_);
  std::fprintf(err_, "%s%s\n", place_.c_str(), message.c_str());
  std::fflush(err_);
  return false;
}

// In hexadecimal the number is cut to its width, so a negative one shows as the machine holds it:
// -1 is $FFFF as a word and $FF as a byte. Decimal prints the number as it is.
std::string Session::Show(const Value& value, bool hex) const {
  if (!hex) return std::to_string(value.number);
  const std::uint32_t mask = value.width == 1 ? 0xFF : 0xFFFF;
  return Hex(static_cast<std::uint32_t>(value.number) & mask, value.width == 1 ? 2 : 4);
}

// Prints the refusal itself, so a caller just returns false and must not add a message of its own.
bool Session::NeedRunning() {
  if (engine_.Running()) return true;
  Fail("The program is not being run.");
  return false;
}

// Carries out one line: comment and repeat handling, then the word and its suffix, then the table
// lookup and the handler. Returns false when the command was refused, which is different from a
// program that ended badly: a fault is reported and still counts as a command that worked.
bool Session::Execute(std::string_view line) {
  line = Trim(line);
  // A comment returns before last_command_ is touched, so a blank line after it still repeats the
  // command before.
  if (!line.empty() && line.front() == '#') return true;
  if (line.empty()) {
    // A blank line repeats the last command if that was a repeatable one; otherwise it does
    // nothing and succeeds.
    if (last_command_.empty()) return true;
    line = last_command_;
  }
  std::string_view rest = line;
  std::string_view word = FirstWord(rest);
  // print.b and x/4b: the command word ends at the dot or the slash.
  std::string_view suffix;
  // Looks for the dot in the command word alone, so "print.b count" becomes print with the suffix
  // ".b", while a dot further along stays in the arguments. A dot in first place is left alone,
  // since it would leave an empty command word.
  if (const std::size_t dot = word.find('.'); dot != std::string_view::npos && dot > 0) {
    suffix = word.substr(dot);
    word = word.substr(0, dot);
  }
  if (!rest.empty() && rest.front() == '/') {
    // The suffix runs to the next blank or, where there is none, to the end. Since rest is
    // trimmed, "print /x count" works like "print/x count". A slash suffix replaces a dot suffix
    // given before it.
    const std::size_t end = std::min(rest.find(' '), rest.size());
    suffix = rest.substr(0, end);
    rest = Trim(rest.substr(end));
  }
  std::string problem;
  const CommandWord* entry = FindCommand(word, problem);
  if (entry == nullptr) return Fail(problem);
  const Command command = entry->command;
  // The commands a user gives many times in a row. Those that set or delete something are left
  // out, so that an extra Enter does not do it twice.
  const bool repeatable = command == Command::kStep || command == Command::kNext ||
                          command == Command::kStepi || command == Command::kNexti ||
                          command == Command::kContinue || command == Command::kList ||
                          command == Command::kReverseStep || command == Command::kReverseNext ||
                          command == Command::kReverseStepi || command == Command::kReverseNexti;
  // Keeps the full name without its arguments: after "step 5" a blank line takes one step, and
  // after "list 20" it shows the lines that follow. Any other known command clears it; an unknown
  // word has returned above and leaves it as it was.
  last_command_ = repeatable ? std::string(entry->name) : "";
  // Any command but list ends a listing, so that the next plain "list" starts around the current
  // line again instead of going on from the last one.
  if (command != Command::kList) list_next_ = 0;
  const bool takes_suffix =
      command == Command::kPrint || command == Command::kDisplay || command == Command::kExamine;
  if (!suffix.empty() && !takes_suffix) {
    return Fail("\"" + std::string(entry->name) + "\" takes no \"" + std::string(suffix) +
                "\" (print, display and x do)");
  }
  switch (command) {
    case Command::kBreak:
      return Break(rest, false);
    case Command::kTbreak:
      return Break(rest, true);
    case Command::kCondition:
      return Condition(rest);
    case Command::kDelete:
      return Delete(rest);
    case Command::kDisable:
      return Enable(rest, false);
    case Command::kEnable:
      return Enable(rest, true);
    case Command::kIgnore:
      return Ignore(rest);
    case Command::kWatch:
      return Watch(rest, BreakKind::kWatch);
    case Command::kRwatch:
      return Watch(rest, BreakKind::kReadWatch);
    case Command::kRun:
      // Refused before Restart, so that a mistyped run does not throw away the program's present
      // state.
      if (!rest.empty())
        return Fail("run takes no arguments (the program's input comes with --input)");
      // Restart must come before Run, which refuses to go forwards unless the engine is running.
      // From there on it is a plain continue.
      engine_.Restart();
      return Run(Motion::kContinue, false, "");
    case Command::kContinue:
      return ContinueCommand(rest);
    case Command::kStep:
      return Run(Motion::kStep, false, rest);
    case Command::kNext:
      return Run(Motion::kNext, false, rest);
    case Command::kFinish:
    case Command::kReverseFinish:
      if (!rest.empty()) return Fail("finish takes no arguments");
      if (!NeedRunning()) return false;
      // A single frame is the outermost level, which has no caller to return to. The check comes
      // before the "Run till exit" line, so that a refused finish does not print it.
      if (const std::vector<Frame> frames = engine_.Backtrace(); frames.size() < 2) {
        return Fail("\"finish\" not meaningful in the outermost frame.");
      } else {
        std::fprintf(out_, "Run %s from #0  ",
                     command == Command::kFinish ? "till exit" : "back to call");
        if (frames.front().line != 0) {
          std::fprintf(out_, "line %" PRId64 "\n", frames.front().line);
        } else {
          std::fprintf(out_, "%s\n", Hex(frames.front().address, 4).c_str());
        }
      }
      return Run(Motion::kFinish, command == Command::kReverseFinish, "");
    case Command::kUntil:
      return Until(rest);
    case Command::kStepi:
      return Run(Motion::kStepInstruction, false, rest);
    case Command::kNexti:
      return Run(Motion::kNextInstruction, false, rest);
    case Command::kKill:
      if (!NeedRunning()) return false;
      engine_.Kill();
      std::fputs("Program killed.\n", out_);
      return true;
    case Command::kReverseStep:
      return Run(Motion::kStep, true, rest);
    case Command::kReverseNext:
      return Run(Motion::kNext, true, rest);
    case Command::kReverseStepi:
      return Run(Motion::kStepInstruction, true, rest);
    case Command::kReverseNexti:
      return Run(Motion::kNextInstruction, true, rest);
    case Command::kReverseContinue:
      if (!rest.empty()) return Fail("reverse-continue takes no arguments");
      return Run(Motion::kContinue, true, "");
    case Command::kWhy:
      return Why(rest);
    case Command::kBacktrace:
      if (!rest.empty()) return Fail("backtrace takes no arguments");
      return Backtrace();
    case Command::kPrint:
      return Print(suffix, rest);
    case Command::kSet:
      return Set(rest);
    case Command::kDisplay:
      return DisplayCommand(suffix, rest);
    case Command::kUndisplay:
      return Undisplay(rest);
    case Command::kInfo:
      return Info(rest);
    case Command::kExamine:
      return Examine(suffix, rest);
    case Command::kDisassemble:
      return DisassembleCommand(rest);
    case Command::kList:
      return List(rest);
    case Command::kHelp:
      return Help(rest);
    case Command::kQuit:
      // Leaves the loop in RunDebugger after this command; nothing is torn down here.
      quitting_ = true;
      return true;
  }
  return true;
}

// Goes on from the present stop. A count N makes the breakpoint it stands at let N-1 further
// crossings pass, so "continue 3" sets its ignore count to 2 and "continue 1" sets nothing.
bool Session::ContinueCommand(std::string_view args) {
  if (!NeedRunning()) return false;
  if (!args.empty()) {
    std::uint64_t count = 0;
    if (!ReadCount(args, count) || count == 0)
      return Fail("continue takes a count of 1 or more, not \"" + std::string(args) + "\"");
    const Stop& last = engine_.LastStop();
    // A stop can outlive its breakpoint, since a temporary or deleted one is no longer found. This
    // and a stop for another reason both give a null pointer, and then the program goes on with
    // the count dropped.
    Breakpoint* point =
        last.reason == StopReason::kBreakpoint ? engine_.FindBreakpoint(last.number) : nullptr;
    if (point == nullptr) {
      std::fputs("Not stopped at any breakpoint; the count is ignored.\n", out_);
    } else if (count > 1) {
      // Replaces an ignore count set earlier; the two are not added.
      point->ignore = count - 1;
      std::fprintf(out_, "Will ignore next %" PRIu64 " crossings of breakpoint %d.  Continuing.\n",
                   count - 1, point->number);
    }
  }
  return Run(Motion::kContinue, false, "");
}

// Without an argument line stays 0, which tells the engine that no line was named.
bool Session::Until(std::string_view args) {
  if (!NeedRunning()) return false;
  std::int64_t line = 0;
  if (!args.empty()) {
    std::uint64_t number = 0;
    if (!ReadCount(args, number))
      return Fail("until takes a BASIC line number, not \"" + std::string(args) + "\"");
    const std::optional<Location> where = engine_.LineLocation(static_cast<std::int64_t>(number));
    if (!where) return Fail("no code at line " + std::to_string(number) + " or after it");
    // The line that has code, which can be a later one than the line typed. Without this the
    // engine would wait for a line at which no instruction starts.
    line = where->line;
  }
  return Run(Motion::kUntil, false, "", line);
}

// The common path of the commands that move the program. It checks the count and the state,
// carries out the motion count times and reports the last stop. Returns false when the motion was
// refused; a program that exits, faults or is interrupted still gives true.
bool Session::Run(Motion motion, bool backwards, std::string_view count_text,
                  std::int64_t until_line) {
  std::uint64_t count = 1;
  // An empty text keeps the default of 1. Zero is refused, since the loop below would then do
  // nothing and report nothing.
  if (!count_text.empty() && (!ReadCount(count_text, count) || count == 0)) {
    return Fail("a count of 1 or more is needed, not \"" + std::string(count_text) + "\"");
  }
  // Going backwards needs a program that was started, even if it has ended since, so that one can
  // step back from its exit. Going forwards needs one that still runs, which the next check
  // covers.
  if (motion != Motion::kContinue || backwards) {
    if (!engine_.Started()) return Fail("The program is not being run.");
  }
  if (!backwards && !engine_.Running()) return NeedRunning();
  // Back N instructions is one jump, not N replays.
  if (backwards && motion == Motion::kStepInstruction) {
    Report(engine_.StepBack(count));
    return true;
  }
  // Forwards in slices, so that Ctrl-C stops a program that runs on and on (and a count of
  // steps); a Ctrl-C at the prompt before is no longer news.
  interrupted = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The program reads the terminal raw, key by key, while it runs; the debugger's lines as
    // they were.
    bool raw = false;
    if (terminal_while_running_ && !backwards) {
      // Ctrl-C keeps the handler it had (the debugger's stops the program); without one, the
      // raw mode's own restores the terminal.
      void (*const before)(int) = std::signal(SIGINT, SIG_DFL);
      // The default action is set first, so that the signal call after this one returns whatever
      // handler EnterRawMode itself installed, if any. That call puts the debugger's handler back
      // in place.
      raw = vornsim::EnterRawMode(STDIN_FILENO);
      void (*const raw_handler)(int) = std::signal(SIGINT, before);
      if (before == SIG_DFL) std::signal(SIGINT, raw_handler);
    }
    // A forward motion gets kSlice instructions and comes back as kPaused when they are used up;
    // the loop below then resumes the same motion until it stops for another reason or Ctrl-C sets
    // the flag. A backward one runs without slices.
    Stop stop = engine_.Run(motion, backwards, until_line, backwards ? Engine::kNoBudget : kSlice);
    while (stop.reason == StopReason::kPaused && interrupted == 0) stop = engine_.Resume(kSlice);
    // Restored after each motion, before anything is printed, so that stop reports and the prompt
    // meet the terminal in its normal mode.
    if (raw) vornsim::RestoreTerminal();
    // A pause that gets past the loop above means Ctrl-C. With steps of a count still to go, a set
    // flag also drops the rest of them. On the last one, a motion that ended by itself is reported
    // in the usual way.
    if (stop.reason == StopReason::kPaused || (interrupted != 0 && i + 1 < count)) {
      interrupted = 0;
      std::fputs("\nProgram interrupted.\n", out_);
      ShowLocation();
      ShowDisplays();
      return true;
    }
    // A step that ends at a breakpoint or a watch stops the count, as gdb's does.
    const bool more =
        i + 1 < count && (stop.reason == StopReason::kStep || stop.reason == StopReason::kFinish);
    if (more) continue;
    Report(stop);
    break;
  }
  return true;
}

// Prints why the program stopped, then the place and the displays. An exit and a fault return
// early instead, because there is no place left to go on from.
void Session::Report(const Stop& stop) {
  switch (stop.reason) {
    case StopReason::kExited:
      std::fprintf(out_, "Program exited with status %d\n", stop.status);
      return;
    case StopReason::kFault:
      std::fprintf(out_, "%s\n", stop.fault.c_str());
      if (stop.line != 0)
        std::fprintf(out_, "%" PRId64 "\t%s\n", stop.line, engine_.LineText(stop.line).c_str());
      std::fprintf(out_, "Program exited with status %d\n", stop.status);
      return;
    case StopReason::kBreakpoint: {
      std::fprintf(out_, "\n%s %d, ", stop.temporary ? "Temporary breakpoint" : "Breakpoint",
                   stop.number);
      // The place comes from the pc, not from the breakpoint's own text: a BASIC line if the pc is
      // in one, else the address with its label if it has one.
      const std::int64_t line = engine_.LineAt(engine_.Cpu().pc);
      if (line != 0) {
        std::fprintf(out_, "line %" PRId64 "\n", line);
      } else {
        const std::string label = engine_.LabelAt(engine_.Cpu().pc);
        std::fprintf(out_, "%s%s\n", Hex(engine_.Cpu().pc, 4).c_str(),
                     label.empty() ? "" : (" in " + label).c_str());
      }
      break;
    }
    case StopReason::kWatch: {
      const Breakpoint* point = engine_.FindBreakpoint(stop.number);
      // The watch may be gone from the engine by the time its stop is shown, hence the null checks
      // here and below.
      const std::string what = point != nullptr ? point->what : "?";
      if (point != nullptr && point->kind == BreakKind::kReadWatch) {
        std::fprintf(out_, "\nRead watch %d: %s = %d\n", stop.number, what.c_str(),
                     stop.new_value.number);
      } else {
        std::fprintf(out_, "\nWatch %d: %s %d -> %d\n", stop.number, what.c_str(),
                     stop.old_value.number, stop.new_value.number);
      }
      break;
    }
    case StopReason::kHistoryStart:
      std::fputs("\nNo more reverse-execution history.\n", out_);
      break;
    // The end of a step, finish or until needs no heading; the location alone tells where it
    // stopped.
    default:
      break;
  }
  ShowLocation();
  ShowDisplays();
}

// Shows a BASIC line as its number and text. Elsewhere it shows one instruction with the nearest
// label, so that the user can place it without a source.
void Session::ShowLocation() {
  const std::uint16_t pc = engine_.Cpu().pc;
  const std::int64_t line = engine_.LineAt(pc);
  if (line != 0) {
    std::fprintf(out_, "%" PRId64 "\t%s\n", line, engine_.LineText(line).c_str());
    return;
  }
  // Outside the lines: the address, with the label it is at or the nearest one before it.
  const std::vector<Disassembled> here = engine_.Disassemble(pc, 1);
  std::string label = engine_.LabelAt(pc);
  // Looks back at most 64 bytes and stops at address 0, since pc - back would otherwise wrap round
  // to the top of memory. With a label START at $0100 and the pc at $0105, the fifth turn gives
  // "<START+5>".
  for (int back = 1; label.empty() && back <= 64 && back <= pc; ++back) {
    const std::string before = engine_.LabelAt(static_cast<std::uint16_t>(pc - back));
    if (!before.empty()) label = before + "+" + std::to_string(back);
  }
  std::fprintf(out_, "%s%s\t%s\n", Hex(pc, 4).c_str(),
               label.empty() ? "" : (" <" + label + ">").c_str(), here.front().text.c_str());
}

void Session::ShowDisplays() {
  for (const Display& display : displays_) {
    Value value;
    // An expression that cannot be evaluated at this stop is passed over without a message, so
    // that it does not disturb the others; it stays in the list for the next stop.
    if (!engine_.Evaluate(display.expression, display.byte, value).empty()) continue;
    std::fprintf(out_, "%d: %s = %s\n", display.number, display.expression.c_str(),
                 Show(value, display.hex).c_str());
  }
}

// Splits off the condition first, then reads the place in one of four forms: none (the pc), *ADDR,
// a line number or a label. Everything is checked before AddBreakpoint, so a refused command
// leaves no breakpoint behind.
bool Session::Break(std::string_view args, bool temporary) {
  // break ... if EXPR
  std::string condition;
  // Takes the first "if" that stands alone as a word: "10 if count > 5" gives the place "10" and
  // the condition "count > 5". A label such as NOTIF is not cut. With "if" at the very start, the
  // place is empty and the breakpoint goes to the pc.
  for (std::size_t at = 0; (at = args.find("if", at)) != std::string_view::npos; ++at) {
    const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(args[at - 1]));
    const bool ends =
        at + 2 == args.size() || std::isspace(static_cast<unsigned char>(args[at + 2]));
    if (starts && ends) {
      condition = std::string(Trim(args.substr(at + 2)));
      args = Trim(args.substr(0, at));
      if (condition.empty()) return Fail("break ... if needs a condition");
      // Checked now, so that a mistake shows while it is being typed and not when the breakpoint
      // is reached.
      if (const std::string wrong = engine_.CheckExpression(condition); !wrong.empty())
        return Fail(wrong);
      break;
    }
  }
  Location where;
  if (args.empty()) {
    if (!engine_.Running())
      return Fail("No default breakpoint address now: name a line, a label or *ADDR.");
    where.address = engine_.Cpu().pc;
    where.line = engine_.LineAt(where.address);
    where.what = where.line != 0 ? "line " + std::to_string(where.line) : Hex(where.address, 4);
  } else if (args.front() == '*') {
    std::int32_t address = 0;
    if (!ReadNumber(args.substr(1), address) || address < 0) {
      return Fail("break *ADDR needs an address from $0000 to $FFFF, not \"" +
                  std::string(args.substr(1)) + "\"");
    }
    where.address = static_cast<std::uint16_t>(address);
    where.line = engine_.LineAt(where.address);
    where.what = "*" + Hex(where.address, 4);
  } else if (std::uint64_t number = 0; ReadCount(args, number)) {
    // An image has no source lines, so a number cannot be a place there; the message points to the
    // forms that still work.
    if (engine_.LineCount() == 0)
      return Fail("break LINE needs the program's lines; an image has none: name a label or *ADDR");
    if (number == 0 || static_cast<std::int64_t>(number) > engine_.LineCount()) {
      return Fail("line " + std::to_string(number) + " is out of range: the program has " +
                  std::to_string(engine_.LineCount()) + " lines");
    }
    const std::optional<Location> found = engine_.LineLocation(static_cast<std::int64_t>(number));
    if (!found)
      return Fail("line " + std::to_string(number) + " has no code, nor has any line after it");
    where = *found;
    // LineLocation may answer with a later line when the one typed has no code. The user is told,
    // since the breakpoint is then listed under another number.
    if (where.line != static_cast<std::int64_t>(number)) {
      std::fprintf(out_, "line %" PRIu64 " has no code; breakpoint set at line %" PRId64 "\n",
                   number, where.line);
    }
  } else {
    const std::optional<Location> label = engine_.LabelLocation(args);
    if (!label) {
      // A name that is a variable is told apart from one that is unknown, because the user most
      // likely meant watch.
      if (engine_.FindVariable(args) != nullptr)
        return Fail("\"" + std::string(args) + "\" is a variable, not a label: watch it instead");
      return Fail("no label \"" + std::string(args) + "\"");
    }
    where = *label;
  }
  const int number = engine_.AddBreakpoint(where, temporary);
  if (!condition.empty()) engine_.SetCondition(number, condition);
  std::fprintf(out_, "%s %d at %s", temporary ? "Temporary breakpoint" : "Breakpoint", number,
               Hex(where.address, 4).c_str());
  // A place that already reads "line N" is not followed by its line number again; a label or *ADDR
  // is.
  if (where.what.starts_with("line ")) {
    std::fprintf(out_, ": %s.\n", where.what.c_str());
  } else if (where.line != 0) {
    std::fprintf(out_, ": %s, line %" PRId64 ".\n", where.what.c_str(), where.line);
  } else {
    std::fprintf(out_, ": %s.\n", where.what.c_str());
  }
  return true;
}

// Serves both watch and rwatch, which differ in kind and wording. Variables and memory can be
// watched, because the engine's watch takes an address and a width; a constant has no address and
// a register is not in memory.
bool Session::Watch(std::string_view args, BreakKind kind) {
  const char* name = kind == BreakKind::kWatch ? "watch" : "rwatch";
  if (args.empty()) return Fail(std::string(name) + " needs a variable or *ADDR");
  Operand operand;
  if (const std::string wrong = ParseOperand(args, engine_, operand); !wrong.empty())
    return Fail(wrong);
  std::uint16_t address = 0;
  // The width for *ADDR, which is watched as a word of two bytes. A variable brings its own width.
  int width = 2;
  switch (operand.kind) {
    case Operand::Kind::kNumber:
      return Fail("cannot watch a constant: " + std::string(args) +
                  " (watch *ADDR watches memory)");
    case Operand::Kind::kRegister:
      return Fail("cannot watch a register: " + std::string(args));
    case Operand::Kind::kVariable:
      address = operand.variable->address;
      width = operand.variable->width;
      break;
    case Operand::Kind::kMemory:
      address = operand.address;
      break;
  }
  // The text shown in lists and stop reports. An address is written out as four hexadecimal digits
  // however it was typed, while a variable keeps the user's text.
  const std::string what =
      operand.kind == Operand::Kind::kMemory ? "*" + Hex(address, 4) : std::string(args);
  const int number = engine_.AddWatch(kind, address, width, what);
  std::fprintf(out_, "%s %d: %s\n", kind == BreakKind::kWatch ? "Watch" : "Read watch", number,
               what.c_str());
  return true;
}

// FirstWord takes the number and leaves the rest as the expression. An empty rest removes the
// condition, and a faulty one is refused while the old condition stays.
bool Session::Condition(std::string_view args) {
  std::string_view word = FirstWord(args);
  std::uint64_t number = 0;
  if (!ReadCount(word, number))
    return Fail("condition needs a breakpoint number, then the condition");
  Breakpoint* point = engine_.FindBreakpoint(static_cast<int>(number));
  if (point == nullptr) return Fail("No breakpoint number " + std::string(word) + ".");
  if (args.empty()) {
    engine_.SetCondition(point->number, "");
    std::fprintf(out_, "Breakpoint %d now unconditional.\n", point->number);
    return true;
  }
  if (const std::string wrong = engine_.CheckExpression(args); !wrong.empty()) return Fail(wrong);
  engine_.SetCondition(point->number, std::string(args));
  return true;
}

// Handles both enable and disable. An unknown number is reported, but the numbers after it are
// still carried out; the result is then false although some points have changed.
bool Session::Enable(std::string_view args, bool enable) {
  std::vector<int> numbers;
  std::string wrong;
  if (!ReadNumbers(args, numbers, wrong))
    return Fail("a breakpoint number is needed, not \"" + wrong + "\"");
  // Without numbers it applies to all points, watches included, since they share one list and one
  // numbering.
  if (numbers.empty()) {
    for (const Breakpoint& point : engine_.Breakpoints()) numbers.push_back(point.number);
  }
  bool all = true;
  for (int number : numbers) {
    Breakpoint* point = engine_.FindBreakpoint(number);
    if (point == nullptr) {
      all = Fail("No breakpoint number " + std::to_string(number) + ".");
      continue;
    }
    point->enabled = enable;
  }
  // The flags above were written straight into the engine's breakpoints, so the engine has to be
  // told about them. This runs even when some numbers were wrong, because the others may have
  // changed.
  engine_.BreakpointsChanged();
  return all;
}

bool Session::Delete(std::string_view args) {
  std::vector<int> numbers;
  std::string wrong;
  // As in gdb, "delete display 2" deletes a display, and "delete breakpoints" is the same as a
  // plain delete. The numbers cut off are the lengths of these words.
  if (args.starts_with("display")) return Undisplay(Trim(args.substr(7)));
  if (args.starts_with("breakpoints")) args = Trim(args.substr(11));
  if (!ReadNumbers(args, numbers, wrong))
    return Fail("a breakpoint number is needed, not \"" + wrong + "\"");
  // An empty list means everything, which is why a word that is no number must be refused above
  // and not skipped: "delete x" would otherwise delete all.
  if (numbers.empty()) {
    engine_.DeleteAllBreakpoints();
    return true;
  }
  bool all = true;
  for (int number : numbers) {
    if (!engine_.DeleteBreakpoint(number))
      all = Fail("No breakpoint number " + std::to_string(number) + ".");
  }
  return all;
}

// Sets how many crossings the point lets pass before it stops again. Zero takes back an earlier
// count, which has its own wording.
bool Session::Ignore(std::string_view args) {
  std::string_view word = FirstWord(args);
  std::uint64_t number = 0;
  std::uint64_t count = 0;
  if (!ReadCount(word, number) || !ReadCount(args, count))
    return Fail("ignore needs a breakpoint number and a count");
  Breakpoint* point = engine_.FindBreakpoint(static_cast<int>(number));
  if (point == nullptr) return Fail("No breakpoint number " + std::string(word) + ".");
  point->ignore = count;
  if (count == 0) {
    std::fprintf(out_, "Will stop next time breakpoint %d is reached.\n", point->number);
  } else {
    std::fprintf(out_, "Will ignore next %" PRIu64 " crossings of breakpoint %d.\n", count,
                 point->number);
  }
  return true;
}

// Lists breakpoints and watches in one table, with condition, hits and remaining ignore count on
// lines of their own when there are any.
bool Session::InfoBreakpoints() {
  if (engine_.Breakpoints().empty()) {
    std::fputs("No breakpoints or watches.\n", out_);
    return true;
  }
  std::fputs("Num     Type            Disp Enb Address  What\n", out_);
  for (const Breakpoint& point : engine_.Breakpoints()) {
    const char* type = point.kind == BreakKind::kBreakpoint ? "breakpoint"
                       : point.kind == BreakKind::kWatch    ? "watch"
                                                            : "read watch";
    // Left blank for watches, whose What column already holds the variable or address.
    const std::string address = point.kind == BreakKind::kBreakpoint ? Hex(point.address, 4) : "";
    std::string what = point.what;
    if (point.kind == BreakKind::kBreakpoint && point.line != 0 && !what.starts_with("line ")) {
      what += ", line " + std::to_string(point.line);
    }
    std::fprintf(out_, "%-7d %-15s %-4s %-3s %-8s %s\n", point.number, type,
                 point.temporary ? "del" : "keep", point.enabled ? "y" : "n", address.c_str(),
                 what.c_str());
    if (!point.condition.empty())
      std::fprintf(out_, "\tstop only if %s\n", point.condition.c_str());
    if (point.hits != 0) {
      std::fprintf(out_, "\t%s already hit %" PRIu64 " time%s\n",
                   point.kind == BreakKind::kBreakpoint ? "breakpoint" : "watch", point.hits,
                   point.hits == 1 ? "" : "s");
    }
    if (point.ignore != 0)
      std::fprintf(out_, "\tWill ignore next %" PRIu64 " crossings of breakpoint.\n", point.ignore);
  }
  return true;
}

bool Session::Info(std::string_view args) {
  std::string_view word = FirstWord(args);
  if (word.empty()) return Fail("info needs what: breakpoints, registers, variables or display");
  // A word matches a name that it begins, if it has the shortest length asked for: "r" is
  // registers, "lo" is locals and "wat" is watchpoints, while "l" and "wa" match nothing.
  const auto is = [&](std::string_view name, std::size_t shortest) {
    return word.size() >= shortest && name.starts_with(word);
  };
  const bool known = is("breakpoints", 1) || is("watchpoints", 3) || is("registers", 1) ||
                     is("variables", 1) || is("locals", 2) || is("display", 1);
  // Extra words are refused here for the known names together. An unknown name passes on to the
  // message at the end, which says more.
  if (known && !args.empty()) return Fail("info " + std::string(word) + " takes no arguments");
  if (is("breakpoints", 1) || is("watchpoints", 3)) return InfoBreakpoints();
  if (is("registers", 1)) return InfoRegisters();
  if (is("variables", 1) || is("locals", 2)) return InfoVariables();
  if (is("display", 1)) {
    if (displays_.empty()) {
      std::fputs("There are no auto-display expressions now.\n", out_);
      return true;
    }
    std::fputs("Auto-display expressions now in effect:\nNum Enb Expression\n", out_);
    for (const Display& display : displays_) {
      // The enabled column is a fixed "y", since displays cannot be switched off. An entry comes
      // from a single suffix, so it is never both a byte and hexadecimal.
      std::fprintf(out_, "%d:   y  %s%s\n", display.number,
                   display.byte  ? "/b "
                   : display.hex ? "/x "
                                 : "",
                   display.expression.c_str());
    }
    return true;
  }
  return Fail("Undefined info command: \"" + std::string(word) + "\".  Try \"help info\".");
}

// Registers are shown in their own way; anything else goes through Evaluate. What ParseOperand
// cannot take as one operand, such as a comparison, falls through to Evaluate, so its message is
// not needed here.
bool Session::Print(std::string_view suffix, std::string_view args) {
  const bool hex = suffix == "/x";
  const bool byte = suffix == ".b";
  if (!suffix.empty() && !hex && !byte)
    return Fail("print knows /x and .b, not " + std::string(suffix));
  if (args.empty()) return Fail("print needs an expression");
  Operand operand;
  if (ParseOperand(args, engine_, operand).empty() && operand.kind == Operand::Kind::kRegister) {
    int width = 0;
    // The braces make the order certain: ValueOf runs before width is copied. In a call with
    // parentheses the order would be open.
    const Value value{ValueOf(operand, engine_, false, width), width};
    std::string text = std::string(Trim(args)) + " = ";
    // The condition codes mean little as a decimal number, so they show in hexadecimal with their
    // letters, with or without /x. The pc shows in hexadecimal with its line unless /x asks for
    // the bare number.
    if (operand.reg == Register::kCc) {
      text += Hex(static_cast<std::uint32_t>(value.number), 2) + " " +
              Flags(static_cast<std::uint8_t>(value.number));
    } else if (operand.reg == Register::kPc && !hex) {
      text += Hex(static_cast<std::uint32_t>(value.number), 4);
      if (const std::int64_t line = engine_.LineAt(static_cast<std::uint16_t>(value.number));
          line != 0) {
        text += " (line " + std::to_string(line) + ")";
      }
    } else {
      text += Show(value, hex);
    }
    std::fprintf(out_, "%s\n", text.c_str());
    return true;
  }
  Value value;
  if (const std::string wrong = engine_.Evaluate(args, byte, value); !wrong.empty())
    return Fail(wrong);
  std::fprintf(out_, "%s = %s\n", std::string(Trim(args)).c_str(), Show(value, hex).c_str());
  return true;
}

// Accepts "set var NAME=VALUE", or a register or *ADDR without the word var. The value is worked
// out before Assign is called, so a mistake on the right leaves the target as it was.
bool Session::Set(std::string_view args) {
  std::string_view word = args;
  std::string_view first = FirstWord(word);
  if (first == "var" || first == "variable") {
    args = word;
  } else if (!args.starts_with("$") && !args.starts_with("*")) {
    return Fail(
        "set var VAR=VALUE sets a variable (set $a=VALUE a register, set *ADDR=VALUE memory)");
  }
  // The first equals sign splits the two sides, so a comparison may stand on the right: in "set
  // var f = n == 5" the target is f and the value is that of "n == 5".
  const std::size_t equals = args.find('=');
  if (equals == std::string_view::npos) return Fail("set var needs VAR=VALUE");
  std::string_view target = Trim(args.substr(0, equals));
  bool byte = false;
  // A ".b" on the target writes a byte and is cut from the name. After a '*' it is not cut, and
  // the whole text goes on to Assign.
  if (target.starts_with("*") == false && target.ends_with(".b")) {
    byte = true;
    target.remove_suffix(2);
  }
  Value value;
  if (const std::string wrong = engine_.Evaluate(args.substr(equals + 1), false, value);
      !wrong.empty())
    return Fail(wrong);
  if (const std::string wrong = engine_.Assign(target, value.number, byte); !wrong.empty())
    return Fail(wrong);
  return true;
}

// Without an expression it shows the displays now. With one it adds a display, and shows its value
// at once if the program runs; before a run the expression is checked but not evaluated.
bool Session::DisplayCommand(std::string_view suffix, std::string_view args) {
  if (args.empty()) {
    if (engine_.Running()) ShowDisplays();
    return true;
  }
  const bool hex = suffix == "/x";
  const bool byte = suffix == ".b" || suffix == "/b";
  if (!suffix.empty() && !hex && !byte)
    return Fail("display knows /x and .b, not " + std::string(suffix));
  if (const std::string wrong = engine_.CheckExpression(args); !wrong.empty()) return Fail(wrong);
  // The number is taken after the checks, so a refused display uses none up. Undisplay does not
  // turn the counter back, so a number is not given out again in the same session.
  displays_.push_back({next_display_++, std::string(args), byte, hex});
  if (engine_.Running()) {
    const Display& display = displays_.back();
    Value value;
    engine_.Evaluate(display.expression, display.byte, value);
    std::fprintf(out_, "%d: %s = %s\n", display.number, display.expression.c_str(),
                 Show(value, display.hex).c_str());
  }
  return true;
}

bool Session::Undisplay(std::string_view args) {
  std::vector<int> numbers;
  std::string wrong;
  if (!ReadNumbers(args, numbers, wrong))
    return Fail("a display number is needed, not \"" + wrong + "\"");
  if (numbers.empty()) {
    displays_.clear();
    return true;
  }
  bool all = true;
  for (int number : numbers) {
    // erase_if returns how many it removed, and 0 means that no display has this number. Other
    // numbers in the same command are still removed.
    if (std::erase_if(displays_, [&](const Display& d) { return d.number == number; }) == 0) {
      all = Fail("No display number " + std::to_string(number) + ".");
    }
  }
  return all;
}

bool Session::InfoRegisters() {
  if (!NeedRunning()) return false;
  const mc6800::Cpu& cpu = engine_.Cpu();
  std::fprintf(out_, "a      %-6s %d\n", Hex(cpu.a, 2).c_str(), cpu.a);
  std::fprintf(out_, "b      %-6s %d\n", Hex(cpu.b, 2).c_str(), cpu.b);
  std::fprintf(out_, "x      %-6s %d\n", Hex(cpu.x, 4).c_str(), cpu.x);
  std::fprintf(out_, "sp     %-6s %d\n", Hex(cpu.sp, 4).c_str(), cpu.sp);
  const std::int64_t line = engine_.LineAt(cpu.pc);
  // The strings made here live until the end of this whole call, so the pointers are good for
  // fprintf; kept in a variable for later use, they would dangle.
  std::fprintf(
      out_, "pc     %-6s %s\n", Hex(cpu.pc, 4).c_str(),
      line != 0 ? ("line " + std::to_string(line)).c_str() : engine_.LabelAt(cpu.pc).c_str());
  std::fprintf(out_, "cc     %-6s %s\n", Hex(cpu.cc, 2).c_str(), Flags(cpu.cc).c_str());
  return true;
}

bool Session::InfoVariables() {
  if (engine_.Variables().empty()) {
    std::fputs("No variables.\n", out_);
    return true;
  }
  for (const Variable& variable : engine_.Variables()) {
    Value value;
    // Read by name through Evaluate, as a plain print of the variable does, so the two show the
    // same number.
    engine_.Evaluate(variable.name, false, value);
    std::fprintf(out_, "%s %s = %d\n", std::string(variable.kind).c_str(), variable.name.c_str(),
                 value.number);
  }
  return true;
}

// Reads the format from its end: first the unit letter, then the count before it. "/4w" is four
// words, "/w" one word and "/16" sixteen bytes. A dot suffix does not begin with '/' and is
// refused.
bool Session::Examine(std::string_view suffix, std::string_view args) {
  // x/Nb, x/Nw, x/N (bytes), x/b
  std::string_view format = suffix.empty() ? "/1b" : suffix;
  if (!format.starts_with("/")) return Fail("x needs /Nb or /Nw, then an address");
  format.remove_prefix(1);
  char unit = 'b';
  if (!format.empty() && (format.back() == 'b' || format.back() == 'w' || format.back() == 'x')) {
    // An 'x' is accepted for those used to gdb, where it asks for hexadecimal. Here the dump is
    // hexadecimal in any case, so it just means bytes.
    unit = format.back() == 'x' ? 'b' : format.back();
    format.remove_suffix(1);
  }
  std::uint64_t count = 1;
  // As bytes, 65536 is the whole address space once; more would show the same memory again.
  if (!format.empty() && (!ReadCount(format, count) || count == 0 || count > 65536)) {
    return Fail("x/N needs a count from 1 to 65536, not \"" + std::string(format) + "\"");
  }
  if (args.empty()) return Fail("x needs an address");
  std::int32_t start = 0;
  if (!ReadNumber(args, start) || start < 0) {
    // Not a number, so it may be a variable, whose address is taken and not its value. If that
    // fails too, a similar name is offered when the engine knows one.
    const Variable* variable = engine_.FindVariable(Trim(args));
    if (variable == nullptr) {
      std::string message = "x needs an address ($hex, 0xhex, decimal) or a variable, not \"" +
                            std::string(args) + "\"";
      if (const std::string near = engine_.NearestName(Trim(args)); !near.empty())
        message += " (did you mean \"" + near + "\"?)";
      return Fail(message);
    }
    start = variable->address;
  }
  const int size = unit == 'w' ? 2 : 1;
  const int per_line = unit == 'w' ? 4 : 8;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The cast wraps at the top of memory: four bytes from $FFFE are those at $FFFE, $FFFF, $0000
    // and $0001.
    const auto address = static_cast<std::uint16_t>(start + static_cast<std::int64_t>(i) * size);
    // Both units put eight bytes on a row, as eight bytes or four words, and each row begins with
    // its address.
    if (i % static_cast<std::uint64_t>(per_line) == 0) {
      if (i != 0) std::fputc('\n', out_);
      std::fprintf(out_, "%s:", Hex(address, 4).c_str());
    }
    // A word has its high byte first, as the 6800 stores it: $12 at $0100 and $34 at $0101 show as
    // $1234.
    const unsigned value =
        size == 1
            ? engine_.ReadByte(address)
            : static_cast<unsigned>(engine_.ReadByte(address) << 8 |
                                    engine_.ReadByte(static_cast<std::uint16_t>(address + 1)));
    std::fprintf(out_, "\t%s", Hex(value, size * 2).c_str());
  }
  std::fputc('\n', out_);
  return true;
}

// " <label>" after an instruction whose operand is an address with a label (a jump's, a call's,
// a branch's target, a variable), as gdb names them; empty for none.
std::string Session::TargetLabel(std::string_view text) const {
  const std::size_t dollar = text.find('$');
  // A '#' before the dollar marks an immediate value, not an address; a label there would name
  // something the instruction does not refer to.
  if (dollar == std::string_view::npos || (dollar > 0 && text[dollar - 1] == '#')) return "";
  const std::string_view digits = text.substr(dollar + 1);
  std::uint16_t address = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
  if (error != std::errc{} || end - digits.data() != 4)
    return "";  // a direct page's $80 is no label's
  const std::string label = engine_.LabelAt(address);
  return label.empty() ? "" : " <" + label + ">";
}

// Shows twelve instructions. Without an argument it needs a running program for its pc; with an
// address or a label it works at any time.
bool Session::DisassembleCommand(std::string_view args) {
  std::uint16_t from = 0;
  int count = 12;
  if (args.empty()) {
    if (!NeedRunning()) return false;
    // From the first instruction of the pc's BASIC line (or four instructions before the pc).
    const std::uint16_t pc = engine_.Cpu().pc;
    const std::int64_t line = engine_.LineAt(pc);
    from = engine_.InstructionsBefore(pc, 4);
    if (line != 0) {
      from = pc;
      // Walks back one instruction at a time while the line stays the same. The test "at < from"
      // ends the walk when no earlier instruction is found, as at the start of the code, where it
      // would otherwise go round for ever.
      for (std::uint16_t at = engine_.InstructionsBefore(pc, 1);
           at < from && engine_.LineAt(at) == line; at = engine_.InstructionsBefore(at, 1)) {
        from = at;
      }
    }
  } else {
    // An address as break writes it (*$0100) or bare, or a label as the program writes it.
    const std::string_view where =
        Trim(args).starts_with('*') ? Trim(Trim(args).substr(1)) : Trim(args);
    std::int32_t address = 0;
    // A number is tried before a label, so a text that reads as both is taken as an address.
    if (ReadNumber(where, address)) {
      if (address < 0 || address > 0xFFFF)
        return Fail("disassemble needs an address from $0000 to $FFFF");
    } else {
      const std::optional<Location> label = engine_.LabelLocation(where);
      if (!label)
        return Fail("disassemble needs an address or a label, not \"" + std::string(args) + "\"");
      address = label->address;
    }
    from = static_cast<std::uint16_t>(address);
  }
  const std::uint16_t pc = engine_.Cpu().pc;
  std::fputs("Dump of assembler code:\n", out_);
  std::int64_t group = -1;
  for (const Disassembled& line : engine_.Disassemble(from, count)) {
    if (line.line != group) {
      group = line.line;
      if (group != 0) {
        std::fprintf(out_, "line %" PRId64 ":\t%s\n", group, engine_.LineText(group).c_str());
      } else {
        std::fputs("(no BASIC line):\n", out_);
      }
    }
    if (!line.label.empty()) std::fprintf(out_, "%s:\n", line.label.c_str());
    // The arrow needs the check for a running program, since the pc of one that is not running
    // does not point to anything about to be executed.
    std::fprintf(out_, "%s %s  %-9s %s%s\n", engine_.Running() && line.address == pc ? "=>" : "  ",
                 Hex(line.address, 4).c_str(), line.bytes.c_str(), line.text.c_str(),
                 TargetLabel(line.text).c_str());
  }
  std::fputs("End of assembler dump.\n", out_);
  return true;
}

// Chooses a range in one of four ways: FIRST,LAST, ten lines around a given line, the ten after
// the last listing, or ten around the stop. The range is then fitted to the program and its end
// kept for the next list.
bool Session::List(std::string_view args) {
  if (engine_.LineCount() == 0)
    return Fail("list shows the program's lines; an image has none (try disassemble)");
  const std::int64_t lines = engine_.LineCount();
  std::int64_t first = 0;
  std::int64_t last = 0;
  if (!args.empty()) {
    const std::size_t comma = args.find(',');
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (comma != std::string_view::npos) {
      if (!ReadCount(args.substr(0, comma), a) || !ReadCount(args.substr(comma + 1), b) || a == 0 ||
          b < a) {
        return Fail("list FIRST,LAST needs two line numbers, the first not above the last");
      }
      first = static_cast<std::int64_t>(a);
      last = static_cast<std::int64_t>(b);
    } else {
      if (!ReadCount(args, a) || a == 0)
        return Fail("list needs a line number, not \"" + std::string(args) + "\"");
      // Ten lines with the wanted one sixth: "list 20" shows 15 to 24.
      first = static_cast<std::int64_t>(a) - 5;
      last = first + 9;
    }
    if (first > lines) {
      return Fail("line " + std::to_string(first < 1 ? 1 : first) +
                  " is out of range: the program has " + std::to_string(lines) + " lines");
    }
  } else if (list_next_ != 0) {
    // Going on after an earlier listing. Past the last line it refuses and keeps the position, so
    // repeating it gives the same message and does not start again from the top.
    first = list_next_;
    last = first + 9;
    if (first > lines)
      return Fail("Line number " + std::to_string(first) + " out of range; the program has " +
                  std::to_string(lines) + " lines.");
  } else {
    const std::int64_t around = engine_.Running() ? engine_.CurrentLine() : 1;
    first = (around == 0 ? 1 : around) - 5;
    last = first + 9;
  }
  // Near the top the window slides down and is not cut short: "list 3" gives -2 to 7, which
  // becomes 1 to 10.
  if (first < 1) {
    last += 1 - first;
    first = 1;
  }
  last = std::min(last, lines);
  // Stays 0 when nothing runs. No listed line has that number, so none gets the arrow.
  const std::int64_t stop = engine_.Running() ? engine_.CurrentLine() : 0;
  for (std::int64_t line = first; line <= last; ++line) {
    std::fprintf(out_, "%s%" PRId64 "\t%s\n", line == stop ? "=> " : "   ", line,
                 engine_.LineText(line).c_str());
  }
  // Read by the next plain list; Execute sets it to 0 when another command comes in between.
  list_next_ = last + 1;
  return true;
}

// Numbers the frames from #0, the innermost. A frame outside the BASIC lines shows its address
// and, if there is one, the label there.
bool Session::Backtrace() {
  if (!NeedRunning()) return false;
  const std::vector<Frame> frames = engine_.Backtrace();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& frame = frames[i];
    if (frame.line != 0) {
      std::fprintf(out_, "#%zu  line %" PRId64 "\t%s\n", i, frame.line,
                   engine_.LineText(frame.line).c_str());
    } else {
      const std::string label = engine_.LabelAt(frame.address);
      std::fprintf(out_, "#%zu  %s%s\n", i, Hex(frame.address, 4).c_str(),
                   label.empty() ? "" : (" in " + label).c_str());
    }
  }
  return true;
}

// Asks the engine which recorded step last changed a variable or a word of memory. It needs a
// program that was started, not one that still runs, so it also works after an exit or a fault.
bool Session::Why(std::string_view args) {
  if (!engine_.Started()) return Fail("The program is not being run.");
  if (args.empty()) return Fail("why needs a variable or *ADDR");
  Operand operand;
  if (const std::string wrong = ParseOperand(args, engine_, operand); !wrong.empty())
    return Fail(wrong);
  std::uint16_t address = 0;
  int width = 2;
  if (operand.kind == Operand::Kind::kVariable) {
    address = operand.variable->address;
    width = operand.variable->width;
  } else if (operand.kind == Operand::Kind::kMemory) {
    address = operand.address;
  } else {
    return Fail("why follows a variable or *ADDR, not " + std::string(args));
  }
  const WhyAnswer answer = engine_.Why(address, width);
  const std::string name(Trim(args));
  // Nothing in the run changed it, so there is no step to name; after then holds the value it has
  // had from the start.
  if (!answer.found) {
    std::fprintf(out_, "%s = %d has not changed since the program started\n", name.c_str(),
                 answer.after.number);
    return true;
  }
  const std::string where =
      answer.line != 0 ? "line " + std::to_string(answer.line) : Hex(answer.pc, 4);
  std::fprintf(out_, "%s = %d since step %" PRIu64 ", %s (before: %d)\n", name.c_str(),
               answer.after.number, answer.step, where.c_str(), answer.before.number);
  if (answer.line != 0) {
    std::fprintf(out_, "%" PRId64 "\t%s\n", answer.line, engine_.LineText(answer.line).c_str());
  } else {
    std::fprintf(out_, "%s\t%s\n", Hex(answer.pc, 4).c_str(),
                 engine_.Disassemble(answer.pc, 1).front().text.c_str());
  }
  return true;
}

// Looks the word up as Execute does, so beginnings and aliases work here too: "help s" explains
// step. An ambiguous or unknown word gives the same message as at the prompt, and counts as a
// refused command.
bool Session::Help(std::string_view args) {
  if (!args.empty()) {
    std::string problem;
    const CommandWord* entry = FindCommand(FirstWord(args), problem);
    if (entry == nullptr) return Fail(problem);
    std::fprintf(out_, "%s\n  %s\n", std::string(entry->usage).c_str(),
                 std::string(entry->summary).c_str());
    if (!entry->aliases.empty())
      std::fprintf(out_, "  also: %s\n", std::string(entry->aliases).c_str());
    return true;
  }
  std::fputs("Commands (a unique beginning of a word will do; \"help COMMAND\" tells more):\n",
             out_);
  for (const CommandWord& entry : kCommands) {
    std::fprintf(out_, "  %-42s %s\n", std::string(entry.usage).c_str(),
                 std::string(entry.summary).c_str());
  }
  std::fputs(
      "EXPR: a variable, $a $b $x $sp $pc $cc, *ADDR, a number ($hex, 0xhex, decimal), or two\n"
      "compared in the program's relations (count.>.05) or in C's (count > 5).\n",
      out_);
  return true;
}

namespace {

// The program's output, as it prints, to the debugger's standard output.
class StreamOutput final : public OutputSink {
 public:
  explicit StreamOutput(std::FILE* out) : out_(out) {}
  // Flushed at each write, so that a program's output is on the screen before it waits for a key
  // and before the debugger prints its own lines.
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    std::fflush(out_);
  }

 private:
  std::FILE* out_;
};

// Line editing and history from libedit, loaded when a terminal asks for it, so that vornsim
// without --debug loads neither libedit nor what it needs (about a third of its start-up).
class LineEditor {
 public:
  LineEditor() {
#ifdef VORNSIM_LIBEDIT
    library_ = ::dlopen(VORNSIM_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    read_ = reinterpret_cast<decltype(read_)>(::dlsym(library_, "readline"));
    add_ = reinterpret_cast<decltype(add_)>(::dlsym(library_, "add_history"));
    // Both functions are needed. With one missing the library is let go again, Loaded stays false
    // and RunDebugger reads lines the plain way.
    if (read_ == nullptr || add_ == nullptr) {
      ::dlclose(library_);
      library_ = nullptr;
    }
#endif
  }
  ~LineEditor() {
#ifdef VORNSIM_LIBEDIT
    if (library_ != nullptr) ::dlclose(library_);
#endif
  }
  // A copy would close the same library handle a second time.
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Must be true before Read is called, since read_ is null otherwise. Without libedit in the
  // build nothing sets library_, and this stays false.
  [[nodiscard]] bool Loaded() const { return library_ != nullptr; }
  // Reads a line at the prompt; false at the end of input. With prompted, the prompt is on the
  // screen already, written before the library was loaded.
  bool Read(const char* prompt, std::string& line, bool prompted = false) {
    if (prompted) {
      // libedit writes the prompt anew (its rl_already_prompted changes nothing): over the
      // same place, and over what the terminal echoed of keys typed meanwhile, which it reads.
      std::fputs("\r", stdout);
      std::fflush(stdout);
    }
    char* read = read_(prompt);
    if (read == nullptr) return false;
    line = read;
    // Blank lines are kept out of the history. The history makes its own copy of the text, so the
    // buffer, which the library allocated with malloc, can be freed next.
    if (!Trim(line).empty()) add_(read);
    std::free(read);
    return true;
  }

 private:
  void* library_ = nullptr;
#ifdef VORNSIM_LIBEDIT
  decltype(&::readline) read_ = nullptr;
  decltype(&::add_history) add_ = nullptr;
#else
  char* (*read_)(const char*) = nullptr;
  int (*add_)(const char*) = nullptr;
#endif
};

// Reads one line from file into line; false at the end of input.
bool ReadLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line without a newline still counts as a line. An empty line in the middle ends at its
  // newline, so it is not taken for the end of input.
  return c != EOF || !line.empty();
}

// The terminal's keys for the program while it runs: a wait for one ends at Ctrl-C too, so that
// the prompt comes back from a program that waits for a key.
class TerminalKeys final : public mc6800::ByteSource {
 public:
  TerminalKeys(mc6800::ByteSource* source, int fd) : source_(source), fd_(fd) {}
  // Asks the source without waiting and does the waiting itself in poll, which a signal can end.
  // After Ctrl-C it returns kNone even if a key was asked for, so that the engine gets control
  // back and the slice can end.
  int Next(bool wait) override {
    for (;;) {
      const int value = source_->Next(false);
      if (value != kNone || !wait || interrupted != 0) return value;
      // A prompt that the program printed without a newline must be visible before it waits for
      // the answer.
      std::fflush(stdout);
      struct pollfd ready = {fd_, POLLIN, 0};
      ::poll(&ready, 1, -1);  // ends early with EINTR at Ctrl-C
    }
  }

 private:
  // Not owned; the source must outlive this object.
  mc6800::ByteSource* source_;
  int fd_;
};

}  // namespace

// Sets up program, machine and engine in turn, then reads commands until quit or the end of input.
// Returns a status from the set-up if that fails, otherwise 1 if any command was refused and 0 if
// none was; the debugged program's own exit status is printed but not returned.
int RunDebugger(vornsim::Options& options, vornsim::BasicCompiler compile_basic) {
  std::FILE* commands = stdin;
  if (!options.commands_file.empty()) {
    commands = std::fopen(options.commands_file.c_str(), "r");
    if (commands == nullptr) {
      std::fprintf(stderr, "vornsim: cannot read %s: %s\n", options.commands_file.c_str(),
                   std::strerror(errno));
      return vornsim::kStatusBadUse;
    }
  }
  auto program = std::make_unique<vornsim::LoadedProgram>();
  if (const int status = vornsim::LoadProgram(options, compile_basic, true, *program);
      status != 0) {
    if (commands != stdin) std::fclose(commands);
    return status;
  }
  // The machine as a run builds it, its devices writing through the engine (which holds a
  // replay's output back) and reading through it (which keeps the input for a replay). The
  // input is --input FILE, else standard input, unless the commands come from there and it is
  // no terminal; a terminal is the program's (in raw mode) only while it runs.
  vornsim::Machine machine;
  Engine engine;
  std::optional<TerminalKeys> keys;
  const bool commands_on_stdin = commands == stdin;
  vornsim::MachineWorld world;
  world.out = engine.ProgramOutput();
  world.raw_now = false;
  // Commands and program input cannot share one pipe, as each would take lines meant for the
  // other. With the commands in a file, or with a terminal that both use in turns, standard input
  // is open to the program.
  world.standard_input = !commands_on_stdin || ::isatty(STDIN_FILENO) != 0;
  world.keep_input = [&](mc6800::ByteSource* source) {
    // The key source is wrapped before the engine sees it, so the engine keeps the keys as the
    // program received them. The test reads machine.terminal when this function is called, not
    // when it is made.
    if (machine.terminal) source = &keys.emplace(source, STDIN_FILENO);
    return engine.KeepInput(source);
  };
  if (const int status = vornsim::SetUpMachine(options, *program, machine, world); status != 0) {
    if (commands != stdin) std::fclose(commands);
    return status;
  }
  // Hands the program over to the engine, so it must come after SetUpMachine, which still reads it
  // through this pointer.
  engine.Load(std::move(program), options.run);
  if (!options.map_file.empty()) {
    std::string map;
    std::FILE* file = std::fopen(options.map_file.c_str(), "r");
    if (file == nullptr) {
      std::fprintf(stderr, "vornsim: cannot read %s: %s\n", options.map_file.c_str(),
                   std::strerror(errno));
      if (commands != stdin) std::fclose(commands);
      return vornsim::kStatusBadUse;
    }
    for (int c = 0; (c = std::fgetc(file)) != EOF;) map += static_cast<char>(c);
    std::fclose(file);
    // Read after Load, when the engine has its program. A map it cannot read ends the session
    // before the first prompt.
    if (const std::string wrong = engine.ReadSymbolMap(map); !wrong.empty()) {
      std::fprintf(stderr, "vornsim: %s: %s\n", options.map_file.c_str(), wrong.c_str());
      if (commands != stdin) std::fclose(commands);
      return vornsim::kStatusBadUse;
    }
  }
  StreamOutput output(stdout);
  engine.SetOutput(&output);
  Session session(engine, stdout, stderr);
  session.SetTerminalWhileRunning(machine.terminal);
  // All three conditions are needed for line editing and the Ctrl-C handler. A command file, a
  // pipe or batch mode uses plain reading and leaves SIGINT as it was.
  const bool interactive = !options.batch && commands == stdin && ::isatty(STDIN_FILENO) != 0;
  if (!options.batch) {
    std::printf("vornsim --debug: %s", options.program.c_str());
    if (engine.LineCount() != 0) {
      std::printf(", %" PRId64 " %slines", engine.LineCount(), engine.FromBasic() ? "BASIC " : "");
    }
    std::puts(". Type \"help\" for the commands.");
  }
  bool refused = false;
  std::string line;
  std::int64_t number = 0;
  // At a terminal the first prompt shows before libedit is loaded, which takes about as long
  // as the rest of the start-up: the user sees the prompt at once, and types into it meanwhile.
  bool prompted = false;
  if (interactive) {
    std::fputs("(vornsim) ", stdout);
    std::fflush(stdout);
    prompted = true;
  }
  std::optional<LineEditor> editor;
  if (interactive) editor.emplace();
  // At a terminal Ctrl-C stops the program, not the debugger.
  if (interactive) std::signal(SIGINT, Interrupt);
  for (;;) {
    bool got = false;
    std::fflush(stdout);
    if (editor && editor->Loaded()) {
      got = editor->Read("(vornsim) ", line, prompted);
    } else {
      if (!options.batch && !prompted) {
        std::fputs("(vornsim) ", stdout);
        std::fflush(stdout);
      }
      got = ReadLine(commands, line);
    }
    prompted = false;
    if (!got) break;
    // Counts each line read, blank lines and comments too, so that the number in a message matches
    // the command file as an editor shows it.
    ++number;
    if (!options.commands_file.empty())
      session.SetPlace(options.commands_file + ":" + std::to_string(number) + ": ");
    // A refused command does not end the session. The lines after it are still carried out, and
    // the refusal shows in the exit status.
    if (!session.Execute(line)) refused = true;
    std::fflush(stdout);
    if (session.Quitting()) break;
  }
  // Input that ended without quit leaves the cursor behind the prompt; the newline lets the shell
  // start on a line of its own.
  if (!options.batch && !session.Quitting()) std::fputs("\n", stdout);
  if (commands != stdin) std::fclose(commands);
  std::fflush(stdout);
  return refused ? 1 : 0;
}

}  // namespace debug
