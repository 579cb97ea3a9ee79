/*
 * Table-driven checks of the steps from a compilation database to libclang arguments: splitting a
 * command string, filtering the arguments, recognising assembler sources, and loading a whole
 * file. The first three work on values built in memory, and only the last writes a database to
 * disk. Paths are resolved lexically, so the sources and directories named in the cases need not
 * exist.
 */
#include "extract/clang/compile_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run_binary.h"

namespace corvane::extract {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* command;
  Args words;
};

// Empty because it only binds the parameter type; each table below needs its own fixture class.
class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheShellDoes) {
  EXPECT_EQ(SplitCommandLine(GetParam().command), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(SplitCase{"  g++   -c  a.cc ", {"g++", "-c", "a.cc"}},
                      SplitCase{"cc -DNAME=\"a b\" 'x y'", {"cc", "-DNAME=a b", "x y"}},
                      SplitCase{R"(cc -DS=\"q\" "a\"b\\c\d")", {"cc", "-DS=\"q\"", "a\"b\\c\\d"}},
                      SplitCase{"cc a\\ b ''", {"cc", "a b", ""}}, SplitCase{"", {}}));

struct ArgumentsCase {
  const char* name;
  Args in;
  Args out;  // before the "-working-directory=/b" that always ends the list
};

class ClangArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ClangArgumentsTest, KeepsWhatParsingNeeds) {
  // The source is recognised by its resolved path: "../s/a.cc" taken from /b becomes /s/a.cc and
  // is left out just like the absolute spelling.
  CompileCommand command{.directory = "/b", .file = "/s/a.cc", .arguments = GetParam().in};
  Args expected = GetParam().out;
  expected.emplace_back("-working-directory=/b");
  EXPECT_EQ(ClangArguments(command), expected);
}

// Options such as -MT and -MF must go together with their value; dropping the flag alone would
// leave "a.o" or "a.d" behind as if it were an input file. The joined forms, -oa.o and -MFa.d, are
// single arguments and take nothing after them. The lambda turns each case name into a test name,
// so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClangArgumentsTest,
    ::testing::Values(
        // GCC 12 parses C++ as gnu++17 unless told otherwise; clang 14 would assume C++14.
        ArgumentsCase{"GccGetsItsDefaultStandard",
                      {"/usr/bin/g++", "-I/i", "-o", "a.o", "-c", "/s/a.cc"},
                      {"/usr/bin/g++", "-I/i", "-std=gnu++17"}},
        ArgumentsCase{"VersionedAndPrefixedGcc",
                      {"x86_64-linux-gnu-g++-12", "-c", "../s/a.cc"},
                      {"x86_64-linux-gnu-g++-12", "-std=gnu++17"}},
        ArgumentsCase{
            "ExplicitStandardKept", {"c++", "-std=c++20", "-c", "/s/a.cc"}, {"c++", "-std=c++20"}},
        ArgumentsCase{
            "ClangKeepsItsOwnDefault", {"clang++-14", "-c", "/s/a.cc", "-oa.o"}, {"clang++-14"}},
        ArgumentsCase{"DependencyFilesDropped",
                      {"g++", "-std=c++17", "-MD", "-MT", "a.o", "-MF", "a.d", "-MMD", "-MFa.d",
                       "-Wp,-MD,a.d", "-c", "/s/a.cc"},
                      {"g++", "-std=c++17"}},
        ArgumentsCase{"UnknownFlagsKept",
                      {"g++", "-std=gnu++17", "-fconserve-stack", "-c", "/s/a.cc"},
                      {"g++", "-std=gnu++17", "-fconserve-stack"}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& param) { return param.param.name; });

struct LanguageCase {
  const char* file;
  Args arguments;
  bool assembler;
};

class AssemblerSourceTest : public ::testing::TestWithParam<LanguageCase> {};

// The driver's view: the last -x before the source, else the file's extension.
TEST_P(AssemblerSourceTest, FollowsTheDriver) {
  CompileCommand command{
      .directory = "/b", .file = GetParam().file, .arguments = GetParam().arguments};
  EXPECT_EQ(IsAssemblerSource(command), GetParam().assembler);
}

// "-x none" cancels the earlier "-x c", so a.S is judged by its extension again. In the last case
// the final dot belongs to the directory s.S, so the file has no extension. A -x placed after the
// source has no effect on it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssemblerSourceTest,
    ::testing::Values(LanguageCase{"/s/huf_amd64.S", {"cc", "-c", "/s/huf_amd64.S"}, true},
                      LanguageCase{"/s/start.s", {"cc", "-c", "start.s"}, true},
                      LanguageCase{"/s/x.asm", {"cc", "-c", "x.asm"}, true},
                      LanguageCase{"/s/boot.inc", {"cc", "-x", "assembler", "/s/boot.inc"}, true},
                      LanguageCase{"/s/b.c", {"cc", "-xassembler-with-cpp", "/s/b.c"}, true},
                      LanguageCase{"/s/a.c", {"cc", "-c", "/s/a.c"}, false},
                      LanguageCase{"/s/a.S", {"cc", "-x", "c", "/s/a.S"}, false},
                      LanguageCase{"/s/a.S", {"cc", "-x", "c", "-x", "none", "/s/a.S"}, true},
                      LanguageCase{"/s/a.c", {"cc", "/s/a.c", "-x", "assembler"}, false},
                      LanguageCase{"/s.S/Makefile", {"cc", "-c", "/s.S/Makefile"}, false}));

TEST(CompileDatabaseTest, ReadsCommandsAndArgumentsWithRelativePaths) {
  testing::TempDir dir;
  // The first entry's directory is relative and resolves against the folder holding the database,
  // and its file then resolves against that directory. The "extra" value nests containers to check
  // that an unknown key is skipped as a whole, without losing the keys or entries that follow.
  std::string path = dir.Write(
      "compile_commands.json",
      "[{\"directory\": \"build\", \"file\": \"../src/a.cc\", \"output\": \"a.o\","
      " \"command\": \"g++ -DX='1 2' -c ../src/a.cc\", \"extra\": {\"k\": [1, {}]}},\n"
      " {\"directory\": \"/abs\", \"file\": \"b.c\", \"arguments\": [\"cc\", \"-c\", \"b.c\"]}]");
  base::Result<std::vector<CompileCommand>> db = LoadCompileDatabase(path);
  ASSERT_TRUE(db.ok()) << db.error().Text();
  // Fatal on a mismatch, because the lines below index both entries.
  ASSERT_EQ(db->size(), 2U);
  EXPECT_EQ((*db)[0].directory, dir.path() + "/build");
  EXPECT_EQ((*db)[0].file, dir.path() + "/src/a.cc");
  // Loading only splits the command: -c and the source are still present, since filtering is left
  // to ClangArguments. The shell quotes are gone, leaving "-DX=1 2" as one argument.
  EXPECT_EQ((*db)[0].arguments, (Args{"g++", "-DX=1 2", "-c", "../src/a.cc"}));
  EXPECT_EQ((*db)[1].directory, "/abs");
  EXPECT_EQ((*db)[1].file, "/abs/b.c");
  EXPECT_EQ((*db)[1].arguments, (Args{"cc", "-c", "b.c"}));
}

}  // namespace
}  // namespace corvane::extract
