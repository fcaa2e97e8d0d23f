// The examples of docs/LANGUAGE.md, run with the built programs. The guide's convention:
//
// - A ```basic block is a program; each of its lines is given to vornc followed by CR LF.
// - The next fenced block, an ```asm block, holds the lines that the program compiles to
//   between the 3 prologue lines and the 29 library lines (or, for a run that stops early,
//   every line written after the prologue); an ```asm file block holds the whole file.
// - A ```console block, directly after them or standing alone, is a terminal session: lines
//   "$ vornc ARGS" or "$ vornsim ARGS" run a program, the lines after it are the screen it
//   leaves (a CR returns to the start of the line, so the progress counter overwrites itself),
//   and "$ echo $?" followed by a number is the exit status of the command before it. A command
//   without one must exit with 0. The program of the example is written to the first
//   argument of the first vornc command (prog.bas when there is no console block); when
//   that names a file of examples/, the program must be that file.
// - A program shows its asm block, its console block or both; one that does not compile to the
//   end must show its console block, since the status of a command is 0 unless it says so.
// - vorncheck has nothing to say about a ```basic program. A ```basic flawed block shows a
//   pitfall, and vorncheck reports at least one finding on it; a ```basic fragment is a correct
//   piece of a program, which may jump to labels outside it, compare variables declared outside
//   it and need not end.
// - A console command "$ vorncheck ARGS" checks the program, written to its last argument.
//
// Blocks of other kinds (```text, plain ```) are not run.
//
// docs/ASSEMBLER.md has a convention of its own: an ```asm block whose info names a file
// (```asm count.asm) writes that file, and a ```console block runs its commands in a folder
// holding every file that the blocks above it wrote (a later block of a name replaces an
// earlier one). Its commands are vornasm, vornsim, "cat FILE", which shows a file that the
// commands before it wrote, and the other assemblers' programs an export is given to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLf;
using testing_support::Library;
using testing_support::Prologue;
using testing_support::ReadFile;
using testing_support::TempDir;

const fs::path kGuide = fs::path(PROJECT_SOURCE_DIR) / "docs" / "LANGUAGE.md";

struct Block {
  std::string kind;  // the first word of the fence's info string: basic, asm, console, ...
  std::string info;  // the rest of it, as "file" in ```asm file
  std::vector<std::string> lines;
  int line = 0;  // the guide's line number of the opening fence
};

struct Command {
  std::vector<std::string> argv;  // argv[0] is vornc or vornsim
  std::vector<std::string> screen;
  int status = 0;
  bool shown = true;  // false for the compile of an example without a console block
};

struct Example {
  int line = 0;
  std::string heading;  // the nearest heading above it, for failure messages
  std::optional<Block> basic;
  std::optional<Block> assembly;
  std::optional<Block> console;
};

void PrintTo(const Example& example, std::ostream* os) {
  *os << "docs/LANGUAGE.md line " << example.line;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The number of blanks in front of a fence ("```"), or npos when the line is no fence.
std::size_t FenceIndent(const std::string& line) {
  const std::size_t indent = line.find_first_not_of(' ');
  return indent != std::string::npos && line.compare(indent, 3, "```") == 0 ? indent
                                                                            : std::string::npos;
}

// Every fenced block of the guide, with the heading it stands under. A block inside a list
// item is indented with its fence; that indentation is not part of its lines.
std::vector<std::pair<std::string, Block>> FencedBlocks(const fs::path& guide = kGuide) {
  std::vector<std::pair<std::string, Block>> blocks;
  const std::vector<std::string> lines = SplitLines(ReadFile(guide));
  std::string heading;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("#")) heading = lines[i];
    const std::size_t indent = FenceIndent(lines[i]);
    if (indent == std::string::npos) continue;
    Block block;
    std::vector<std::string> info = SplitWords(lines[i].substr(indent + 3));
    block.kind = info.empty() ? "" : info[0];
    block.info = info.size() > 1 ? info[1] : "";
    block.line = static_cast<int>(i) + 1;
    for (++i; i < lines.size() && FenceIndent(lines[i]) == std::string::npos; ++i) {
      const std::string& line = lines[i];
      const std::size_t text = std::min(indent, line.find_first_not_of(' ') == std::string::npos
                                                    ? line.size()
                                                    : line.find_first_not_of(' '));
      block.lines.push_back(line.substr(text));
    }
    blocks.emplace_back(heading, block);
  }
  return blocks;
}

// Groups the blocks into examples: basic [asm] [console], or a console block alone.
std::vector<Example> Examples() {
  std::vector<Example> examples;
  const auto blocks = FencedBlocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& [heading, block] = blocks[i];
    if (block.kind != "basic" && block.kind != "console") continue;
    Example example{block.line, heading, std::nullopt, std::nullopt, std::nullopt};
    if (block.kind == "basic") {
      example.basic = block;
      if (i + 1 < blocks.size() && blocks[i + 1].second.kind == "asm")
        example.assembly = blocks[++i].second;
      if (i + 1 < blocks.size() && blocks[i + 1].second.kind == "console")
        example.console = blocks[++i].second;
    } else {
      example.console = block;
    }
    examples.push_back(example);
  }
  return examples;
}

// The commands of a console block; an unreadable line is reported as a failure.
std::vector<Command> Commands(const Block& console) {
  std::vector<Command> commands;
  for (std::size_t i = 0; i < console.lines.size(); ++i) {
    const std::string& line = console.lines[i];
    const int at = console.line + 1 + static_cast<int>(i);
    if (line == "$ echo $?") {
      if (commands.empty() || i + 1 == console.lines.size()) {
        ADD_FAILURE() << "line " << at
                      << ": \"$ echo $?\" needs a command before it and a status after it";
        return {};
      }
      commands.back().status = std::stoi(console.lines[++i]);
    } else if (line.starts_with("$ ")) {
      commands.push_back({SplitWords(line.substr(2)), {}, 0, true});
    } else if (commands.empty()) {
      ADD_FAILURE() << "line " << at << ": a console block must begin with a \"$ \" command";
      return {};
    } else {
      commands.back().screen.push_back(line);
    }
  }
  return commands;
}

// What a terminal shows of bytes written to it: CR returns to the start of the line and what
// follows overwrites it; LF (alone or after CR) starts a new line. A final line end adds none.
std::vector<std::string> Screen(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

struct TerminalRun {
  std::string terminal;  // standard output and standard error, in the order written
  int status = -1;
};

// Runs program in dir with both output streams going to one file, as on a terminal.
TerminalRun RunInTerminal(const std::string& program, const std::vector<std::string>& args,
                          const fs::path& dir) {
  testing_support::ChildRun child =
      testing_support::RunChild(program, args, dir, testing_support::ErrorStream::kWithOutput);
  TerminalRun run;
  run.status = child.status;
  run.terminal = std::move(child.out);
  return run;
}

// The built program that a command names; empty when it is not built.
std::string ProgramPath(const std::string& name) {
  if (name == "vornc") return VORNC_PATH;
  if (name == "vorncheck") return VORNCHECK_PATH;
#ifdef VORNSIM_PATH
  if (name == "vornsim") return VORNSIM_PATH;
#endif
#ifdef VORNASM_PATH
  if (name == "vornasm") return VORNASM_PATH;
#endif
  // Another assembler's programs, which a guide runs on an export, from the PATH.
  if (name.starts_with("m68hc11-") || name == "crasm" || name.starts_with("srec_")) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
      rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
  }
  return "";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string CommandLine(const Command& command) {
  std::string text = "$";
  for (const std::string& word : command.argv) text += " " + word;
  return text;
}

class GuideExample : public testing::TestWithParam<Example> {};

TEST_P(GuideExample, ShowsWhatTheProgramsDo) {
  const Example& example = GetParam();
  SCOPED_TRACE("docs/LANGUAGE.md line " + std::to_string(example.line) + ", under " +
               example.heading);

  std::vector<Command> commands;
  if (example.console) {
    commands = Commands(*example.console);
    ASSERT_FALSE(commands.empty());
  } else {
    commands.push_back({{"vornc", "prog.bas", "prog.asm"}, {}, 0, false});
  }
  for (const Command& command : commands) {
    ASSERT_FALSE(command.argv.empty());
    if (command.argv[0] == "vornsim" && ProgramPath("vornsim").empty())
      GTEST_SKIP() << "vornsim is not built";
    ASSERT_FALSE(ProgramPath(command.argv[0]).empty()) << "unknown program " << command.argv[0];
  }

  // The compile is the first vornc command; the program goes to its source file. Without one,
  // the first vorncheck command checks it, in the file named last.
  const Command* compile = nullptr;
  const Command* check = nullptr;
  for (const Command& command : commands) {
    if (command.argv[0] == "vornc" && compile == nullptr) compile = &command;
    if (command.argv[0] == "vorncheck" && check == nullptr) check = &command;
  }
  TempDir dir;
  if (example.basic && compile == nullptr && check != nullptr) {
    ASSERT_GE(check->argv.size(), 2U) << "the vorncheck command needs a source";
    dir.Write(check->argv.back(), CrLf(example.basic->lines));
  } else if (example.basic) {
    ASSERT_NE(compile, nullptr) << "a program needs a vornc or vorncheck command";
    ASSERT_GE(compile->argv.size(), 3U) << "the vornc command needs a source and an output";
    dir.Write(compile->argv[1], CrLf(example.basic->lines));
    // A program shown under the name of a bundled example must be that example.
    const fs::path bundled = fs::path(PROJECT_SOURCE_DIR) / "examples" / compile->argv[1];
    if (fs::exists(bundled)) {
      EXPECT_EQ(Joined(example.basic->lines), Joined(SplitLines(ReadFile(bundled)))) << bundled;
    }
  }

  for (const Command& command : commands) {
    const std::vector<std::string> args(command.argv.begin() + 1, command.argv.end());
    const TerminalRun run = RunInTerminal(ProgramPath(command.argv[0]), args, dir.Path());
    if (command.shown) {
      EXPECT_EQ(Joined(Screen(run.terminal)), Joined(command.screen))
          << "the screen of " << CommandLine(command);
    }
    EXPECT_EQ(run.status, command.status) << "the exit status of " << CommandLine(command);
  }

  if (!example.basic || !example.assembly || compile == nullptr) return;
  const std::string written = ReadFile(dir.Path() / compile->argv[2]);
  const std::string shown = CrLf(example.assembly->lines);
  if (example.assembly->info == "file") {
    EXPECT_EQ(written, shown);
    return;
  }
  ASSERT_TRUE(written.starts_with(Prologue())) << written;
  std::string body = written.substr(Prologue().size());
  if (compile->status == 0) {
    ASSERT_TRUE(body.ends_with(Library())) << written;
    body.resize(body.size() - Library().size());
  }
  EXPECT_EQ(body, shown);
}

// What vorncheck says about each program of the guide: nothing about a correct one, at least
// one finding about one that shows a pitfall.
TEST_P(GuideExample, IsCheckedAsItIsMeant) {
  const Example& example = GetParam();
  if (!example.basic) return;  // a console block alone
  SCOPED_TRACE("docs/LANGUAGE.md line " + std::to_string(example.line) + ", under " +
               example.heading);
  const std::string kind = example.basic->info;
  ASSERT_TRUE(kind.empty() || kind == "flawed" || kind == "fragment") << "unknown basic " << kind;
  // An example that shows vorncheck's own screen is checked by it exactly.
  if (example.console && example.console->lines.size() > 0 &&
      example.console->lines[0].starts_with("$ vorncheck "))
    return;
  TempDir dir;
  dir.Write("prog.bas", CrLf(example.basic->lines));
  std::vector<std::string> args = {"-q", "prog.bas"};
  if (kind == "fragment") args.insert(args.begin(), "-Wno-fall-off-end");
  const testing_support::ChildRun run = testing_support::RunChild(
      VORNCHECK_PATH, args, dir.Path(), testing_support::ErrorStream::kOwnFile);
  std::vector<std::string> findings;
  for (const std::string& line : SplitLines(run.err)) {
    if (line.find(": warning: ") == std::string::npos &&
        line.find(": error: ") == std::string::npos)
      continue;
    // A label or a compared variable outside it.
    if (kind == "fragment" &&
        (line.ends_with("[-Wundefined-label]") || line.ends_with("[-Wundeclared-operand]")))
      continue;
    findings.push_back(line);
  }
  if (kind == "flawed") {
    EXPECT_FALSE(findings.empty()) << "vorncheck finds nothing wrong with a flawed example";
  } else {
    EXPECT_EQ(Joined(findings), "") << "vorncheck has findings on a correct example";
  }
}

std::string ExampleName(const testing::TestParamInfo<Example>& info) {
  return "line_" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(LanguageGuide, GuideExample, testing::ValuesIn(Examples()), ExampleName);

// Guards the convention itself: a guide that no longer parses must not pass by running nothing.
TEST(GuideConvention, EveryProgramHasItsOutputShown) {
  const auto examples = Examples();
  ASSERT_FALSE(examples.empty()) << kGuide;
  for (const Example& example : examples) {
    if (example.basic) {
      EXPECT_TRUE(example.assembly || example.console)
          << "line " << example.line << ": a program with nothing shown";
    }
  }
  const auto blocks = FencedBlocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i].second;
    if (block.kind != "asm") continue;
    EXPECT_TRUE(i > 0 && blocks[i - 1].second.kind == "basic")
        << "line " << block.line << ": asm without a program";
    EXPECT_TRUE(block.info.empty() || block.info == "file")
        << "line " << block.line << ": unknown asm " << block.info;
  }
}

const fs::path kAssemblerGuide = fs::path(PROJECT_SOURCE_DIR) / "docs" / "ASSEMBLER.md";

// An example of the assembler's guide: the files written above it, and the session that uses them.
struct AssemblerExample {
  int line = 0;
  std::string heading;
  std::vector<Block> files;
  Block console;
};

void PrintTo(const AssemblerExample& example, std::ostream* os) {
  *os << "docs/ASSEMBLER.md line " << example.line;
}

std::vector<AssemblerExample> AssemblerExamples() {
  std::vector<AssemblerExample> examples;
  std::vector<Block> files;
  for (const auto& entry : FencedBlocks(kAssemblerGuide)) {
    // Named, not bound: clang++ 14 lets no lambda refer to a structured binding.
    const std::string& heading = entry.first;
    const Block& block = entry.second;
    if (block.kind == "asm" && !block.info.empty()) {
      const std::string& name = block.info;
      std::erase_if(files, [&name](const Block& file) { return file.info == name; });
      files.push_back(block);
    }
    if (block.kind == "console") examples.push_back({block.line, heading, files, block});
  }
  return examples;
}

class AssemblerGuideExample : public testing::TestWithParam<AssemblerExample> {};

TEST_P(AssemblerGuideExample, ShowsWhatTheProgramsDo) {
  const AssemblerExample& example = GetParam();
  SCOPED_TRACE("docs/ASSEMBLER.md line " + std::to_string(example.line) + ", under " +
               example.heading);
  TempDir dir;
  for (const Block& file : example.files) dir.Write(file.info, Joined(file.lines));
  std::vector<Command> commands = Commands(example.console);
  ASSERT_FALSE(commands.empty());
  for (const Command& command : commands) {
    ASSERT_FALSE(command.argv.empty());
    std::vector<std::string> screen;
    int status = 0;
    if (command.argv[0] == "cat" && command.argv.size() == 2) {
      screen = Screen(ReadFile(dir.Path() / command.argv[1]));
    } else {
      if (ProgramPath(command.argv[0]).empty()) GTEST_SKIP() << command.argv[0] << " is not built";
      const std::vector<std::string> args(command.argv.begin() + 1, command.argv.end());
      const TerminalRun run = RunInTerminal(ProgramPath(command.argv[0]), args, dir.Path());
      screen = Screen(run.terminal);
      status = run.status;
    }
    EXPECT_EQ(Joined(screen), Joined(command.screen)) << "the screen of " << CommandLine(command);
    EXPECT_EQ(status, command.status) << "the exit status of " << CommandLine(command);
  }
}

std::string AssemblerExampleName(const testing::TestParamInfo<AssemblerExample>& info) {
  return "line_" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(AssemblerGuide, AssemblerGuideExample,
                         testing::ValuesIn(AssemblerExamples()), AssemblerExampleName);

TEST(AssemblerGuideConvention, TheGuideHasExamples) {
  EXPECT_GE(AssemblerExamples().size(), 3U) << kAssemblerGuide;
}

}  // namespace
