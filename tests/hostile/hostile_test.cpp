// Hostile sources: binary files, huge lines, floods of line ends and declarations, every
// byte value in names and texts. Each run gives the exact output or the right message, in
// bounded memory: the child's peak resident set stays under 32 MiB.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "properties.h"
#include "support/run_program.h"

namespace {

using testing_support::Banner;
using testing_support::CrLf;
using testing_support::Library;
using testing_support::Prologue;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr long kRssLimitKib = 32 * 1024;

// Compiles prog.bas, already in dir, and checks the child's peak memory. Under
// AddressSanitizer the shadow memory alone is larger than the limit, so there it is not checked.
RunResult Compile(const TempDir& dir) {
  RunResult result = RunProgram(VORNC_PATH, {"prog.bas", "prog.asm"}, dir.Path(), "prog.asm");
  std::printf("peak resident set of the run: %ld KiB\n", result.max_rss_kib);
  if (!kSanitized) {
    EXPECT_LT(result.max_rss_kib, kRssLimitKib);
  }
  return result;
}

// Writes count copies of chunk as prog.bas without holding the whole file in memory.
void WriteRepeated(const TempDir& dir, const std::string& head, const std::string& chunk,
                   std::size_t count) {
  std::ofstream out(dir.Path() / "prog.bas", std::ios::binary);
  out << head;
  for (std::size_t i = 0; i < count; ++i) out << chunk;
}

// The console of a complete run over lines lines, with the report's entries.
std::string Finished(int lines, const std::string& entries = "") {
  return Banner() + testing_support::Progress(lines) + "\r\nDefined variables:\r\n" + entries +
         "\r\nCompiling finished.\r\n";
}

TEST(HostileTest, ExecutableAsSource) {
  TempDir dir;
  std::filesystem::copy_file(VORNC_PATH, dir.Path() / "prog.bas");
  RunResult result = Compile(dir);
  ASSERT_TRUE(result.status == 0 || result.status == 1) << result.status;
  const auto end =
      result.status == 0 ? properties::End::kComplete : properties::End::kUndefinedStop;
  EXPECT_EQ(properties::CheckOutput(result.output, end), "");
  EXPECT_EQ(properties::CheckConsole(result.console, end), "");
}

// 100 MB without a line end is one line: its first 255 characters, the rest passed over.
TEST(HostileTest, HundredMegabytesWithoutLineEnd) {
  TempDir dir;
  WriteRepeated(dir, "end ", std::string(1 << 20, 'x'), 100);
  RunResult result = Compile(dir);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, Prologue() + CrLf({"\tint\t$38"}) + Library());
  EXPECT_EQ(result.console, Finished(1));
}

// Floods of line ends, of Ctrl-Zs and of bytes above 127: the frame alone, and a counter for
// every line there is.
TEST(HostileTest, FloodsOfOneByte) {
  struct Case {
    std::string name;
    std::string chunk;
    std::size_t count;
    int lines;
  };
  std::string high;
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  const std::vector<Case> cases = {
      {"only_crs", "\r", 1000000, 1000000},
      {"empty_lines", "\r\n", 1000000, 1000000},
      {"only_ctrl_zs", "\x1a", 1000000, 0},
      {"only_high_bytes", high, 8192, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRepeated(dir, "", c.chunk, c.count);
    RunResult result = Compile(dir);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, Prologue() + Library());
    EXPECT_EQ(result.console, Finished(c.lines));
  }
}

// 200,000 declarations of one name: each its own entry, its own label and its own line in
// the report; the lookup after them still finds the name.
TEST(HostileTest, TwoHundredThousandDeclarationsOfOneName) {
  constexpr int kCount = 200000;
  TempDir dir;
  WriteRepeated(dir, "", "defint x;\r\n", kCount);
  {
    std::ofstream out(dir.Path() / "prog.bas", std::ios::binary | std::ios::app);
    out << "let x=01;\r\n";
  }
  RunResult result = Compile(dir);
  EXPECT_EQ(result.status, 0);
  std::string code;
  std::string entries;
  for (int i = 0; i < kCount; ++i) {
    code += "\tbra\tS" + std::to_string(i) + "\r\nx\tdw\t0\r\nS" + std::to_string(i) + "\r\n";
    entries += "x\tis integer\r\n";
  }
  EXPECT_EQ(result.output, Prologue() + code + CrLf({"\tldx\t#01", "\tstx\tx"}) + Library());
  EXPECT_EQ(result.console, Finished(kCount + 1, entries));
}

// NUL bytes and bytes from 128 to 255 in names, values, texts and labels are ordinary
// characters: written through unchanged, compared exactly, shown in the message as they are.
TEST(HostileTest, NulAndHighBytesInNamesAndTexts) {
  const std::string nul(1, '\0');
  struct Case {
    std::string name;
    std::vector<std::string> source;
    std::vector<std::string> written;
    std::string stop;
  };
  const std::vector<Case> cases = {
      {"nul",
       {"defint a" + nul + "b;", "let.b a" + nul + "b=0" + nul + "\x01;",
        "print \"x" + nul + "y\";", "print a" + nul + "b;", "l" + nul + ":", "goto " + nul + "z;",
        "let q" + nul + "=01;"},
       {"\tbra\tS0", "a" + nul + "b\tdw\t0", "S0", "\tldaa\t#0" + nul + "\x01",
        "\tstaa\ta" + nul + "b", "\tjmp\tS1", "S2", "\tdb\t'x" + nul + "y',0", "S1", "\tldx\t#S2",
        "\tint\t$23", "\tldx\ta" + nul + "b", "\tint\t$24", "Ll" + nul + " ",
        "\tjmp\tL" + nul + "z"},
       "Variable q" + nul + " at line 7 not defined!"},
      {"high",
       {"defint \xe9t\xe9;", "let \xe9t\xe9=\xe9t\xe9+0\xff;", "print \"\x80\xff\";",
        "\xc3\xa9:", "if \xe9t\xe9.<.0\x90 goto \xa0;", "print.b \xff;"},
       {"\tbra\tS0",
        "\xe9t\xe9\tdw\t0",
        "S0",
        "\tldx\t\xe9t\xe9",
        "\tstx\t$80",
        "\tldx\t#0\xff",
        "\tstx\t$82",
        "\tjsr\tlib_sum",
        "\tstx\t\xe9t\xe9",
        "\tjmp\tS1",
        "S2",
        "\tdb\t'\x80\xff',0",
        "S1",
        "\tldx\t#S2",
        "\tint\t$23",
        "L\xc3\xa9 ",
        "\tldx\t\xe9t\xe9",
        "\tstx\t$80",
        "\tldx\t#0\x90",
        "\tstx\t$82",
        "\tjsr\tlib_cmpw",
        "\tcpx\t#0",
        "\tbge\tS3",
        "\tjmp\tL\xa0",
        "S3"},
       "Variable \xff at line 6 not defined!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("prog.bas", CrLf(c.source));
    RunResult result = Compile(dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Prologue() + CrLf(c.written));
    EXPECT_TRUE(result.console.ends_with("\r" + c.stop + "\r\n"));
  }
}

}  // namespace
