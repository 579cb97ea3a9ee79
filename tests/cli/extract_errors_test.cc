// corvane-extract's failures, each with its exact message and exit status: nothing about a bad
// database or a bad command line is silent, a source that cannot be indexed costs only its entry,
// and a unit that never finishes costs only that unit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// Runs the corvane-extract binary as a child process in fresh temporary directories and compares
// its exit status, standard output and standard error with fixed text. Two tables drive most of
// it: one of runs that must stop with a fatal line and status 1, the other of runs that must drop
// or cut short a bad entry and still index the good one beside it. The rows hold "$D" where the
// temporary directory belongs, because its path is known just when a test runs, and each test body
// substitutes it in inputs and expectations alike. Single tests at the end cover flag syntax, help
// and a run that is left with nothing to index.
struct ErrorCase {
  // Becomes the suffix of the test's name, so it must be unique within the table and made of
  // letters, digits or underscores, as gtest requires.
  const char* name;
  const char* database;  // written to db.json in a fresh directory ($D below); null for none
  // "$D" is replaced here too. A bare name such as db.json also works, since the binary runs with
  // the fresh directory as its working directory, and the messages then repeat the bare name.
  std::vector<std::string> args;
  const char* message;  // the fatal line after the date ($D is the directory)
};

// Replaces each "$D" in place, so with the directory /tmp/x the text "$D/none.json" becomes
// "/tmp/x/none.json". The search resumes where the directory was just inserted, not behind it, so
// dir must not contain "$D" itself: the loop would find it again and never end.
std::string replaceDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("$D"); at != std::string::npos; at = text.find("$D", at)) {
    text.replace(at, 2, dir);
  }
  return text;
}

class ExtractErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExtractErrorTest, FailsWithExactMessage) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  // Null and "[]" are different inputs: null leaves the directory without db.json, while "[]"
  // writes a well-formed database with no entries.
  if (c.database != nullptr) dir.Write("db.json", c.database);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(replaceDir(a, dir.path()));
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane(args, options);
  // Status 1 marks a fatal error found after the flags were parsed; a flag value that cannot be
  // parsed gives 2, as the command line test below checks.
  EXPECT_EQ(r.status, 1);
  // A failure must leave standard output empty, so that a caller reading it never takes an error
  // for a result.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(IsFatalLine(r.err, replaceDir(c.message, dir.path()))) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractErrorTest,
    ::testing::Values(
        ErrorCase{"MissingFile",
                  nullptr,
                  {"-p", "$D/none.json"},
                  "Error: compilation database not found: $D/none.json"},
        ErrorCase{"DirectoryWithoutDatabase",
                  nullptr,
                  {"-p", "$D"},
                  "Error: compilation database not found: $D/compile_commands.json"},
        ErrorCase{"TruncatedJSON",
                  "[{\"file\": \"a.cc\",\n \"command\": \"g++ -c a.cc\"\n",
                  {"-p", "db.json"},
                  "Error: malformed compilation database db.json: syntax error at line 3, "
                  "column 1: unexpected end of input in an object"},
        ErrorCase{"NotAnArray",
                  "{\"file\": \"a.cc\"}",
                  {"-p", "db.json"},
                  "Error: malformed compilation database db.json: expected an array of "
                  "entries at line 1, column 1"},
        ErrorCase{"EntryWithoutFile",
                  "[\n {\"directory\": \"/\", \"command\": \"cc a.c\"}]",
                  {"-p", "db.json"},
                  "Error: malformed compilation database db.json: entry 1 at line 2, column 2: "
                  "no \"file\""},
        ErrorCase{"EntryWithoutCommand",
                  "[{\"directory\": \"/\", \"file\": \"a.c\"}]",
                  {"-p", "db.json"},
                  "Error: malformed compilation database db.json: entry 1 at line 1, column 2: "
                  "neither \"arguments\" nor \"command\""},
        ErrorCase{"ArgumentNotString",
                  "[{\"directory\": \"/\", \"file\": \"a.c\", \"arguments\": [\"cc\", 1]}]",
                  {"-p", "db.json"},
                  "Error: malformed compilation database db.json: entry 1 at line 1, column 2: "
                  "\"arguments\" holds a value that is not a string"},
        ErrorCase{"UnknownKind",
                  "[]",
                  {"-p", "db.json", "-kinds", "calls,callers"},
                  "Error: unknown edge kind \"callers\" (known: calls, inherits, contains, "
                  "imports, dispatches, references)"},
        ErrorCase{
            "NoKind", "[]", {"-p", "db.json", "-kinds", ","}, "Error: -kinds names no edge kind"},
        ErrorCase{
            "NoWorkers", "[]", {"-p", "db.json", "-j", "0"}, "Error: -j must be at least 1, got 0"},
        ErrorCase{"NegativeTimeLimit",
                  "[]",
                  {"-p", "db.json", "-unit-timeout", "-1"},
                  "Error: -unit-timeout must be at least 0, got -1"},
        ErrorCase{"MissingRoot",
                  "[]",
                  {"-p", "db.json", "-root", "$D/nowhere"},
                  "Error: root directory not found: $D/nowhere"},
        ErrorCase{"OutputUnderAFile",
                  "[]",
                  {"-p", "db.json", "-o", "db.json/out"},
                  "Error writing output: mkdir db.json/out: not a directory"},
        // Without -p: the languages and the files under the root.
        ErrorCase{
            "NoSourceFiles",
            nullptr,
            {"-quiet"},
            "Error: no source files found under $D (languages: go, java, python, typescript; C/C++ "
            "needs a "
            "compilation database)"},
        ErrorCase{"UnknownLanguage",
                  nullptr,
                  {"-lang", "python,cobol"},
                  "Error: unknown language \"cobol\" (known: cpp, go, java, python, typescript)"},
        ErrorCase{"NoLanguage", nullptr, {"-lang", ","}, "Error: -lang names no language"},
        ErrorCase{"CppWithoutDatabase",
                  nullptr,
                  {"-lang", "cpp"},
                  "Error: -lang cpp needs a compilation database: none named with -p or found "
                  "at $D/compile_commands.json or $D/build/compile_commands.json"},
        ErrorCase{"DatabaseLeftOutByLang",
                  "[]",
                  {"-p", "db.json", "-lang", "python"},
                  "Error: -p names a compilation database but -lang leaves out cpp"},
        ErrorCase{"UnresolvedWithDatabaseAlone",
                  "[]",
                  {"-p", "db.json", "-unresolved", "u.txt"},
                  "Error: -unresolved counts the call sites of the tree-sitter languages; with -p "
                  "alone there are none (add -lang cpp,python)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

// Entries and units the run goes on without: the warnings and the summary, exactly. Every
// database holds a.c (one function) besides the entry under test, which must still be indexed.
struct WarningCase {
  const char* name;
  // The text is spliced in without its outer braces. A row can therefore close the object and open
  // another, as AssemblerByLanguageFlag does to add two entries instead of one.
  const char* entry;  // one database entry, "directory": "$D" added
  // Appended to the fixed arguments that the test body passes in each case.
  std::vector<std::string> args;
  const char* summary;  // standard error with the time as "T" ($D is the directory)
  // Stays 0 for skipped entries and even for a unit stopped at its limit; the row with -strict is
  // the one that expects 1.
  int status = 0;
  bool needsNonRoot = false;  // root reads any file whatever its mode
};

class ExtractWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ExtractWarningTest, GoesOnWithTheRest) {
  const WarningCase& c = GetParam();
  // Tests the effective user, which is what decides file access. The skip macro returns from the
  // test body, so nothing below it runs.
  if (c.needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads unreadable files";
  TempDir dir;
  // The graph in each expected summary comes from this file alone: one file node, one function
  // node for f and the CONTAINS edge between them.
  dir.Write("a.c", "int f(void) { return 0; }\n");
  dir.Write("b.c", "int g(void) { return 1; }\n");
  // Present in every case, though a single row names it. The content has to be written before the
  // mode is cleared, because afterwards an ordinary user could no longer open the file.
  dir.Write("locked.c", "int h(void) { return 2; }\n");
  ::chmod((dir.path() + "/locked.c").c_str(), 0);
  std::filesystem::create_directories(dir.path() + "/sub");
  // The substitution runs over the joined text, so a "$D" inside the row's own entry is replaced
  // as well.
  dir.Write("db.json", replaceDir("[{\"directory\": \"$D\", \"file\": \"a.c\", \"command\": "
                                  "\"cc -c a.c\"},\n {\"directory\": \"$D\", " +
                                      std::string(c.entry) + "}]",
                                  dir.path()));
  // One worker is fixed because the summary prints the number of workers, and "-o out" gives the
  // out/ paths on its last line.
  std::vector<std::string> args = {"-p", "db.json", "-o", "out", "-quiet", "-j", "1"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane(args, options);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  // The elapsed time is the one part masked: "in 0.3 s (" becomes "in T s (". The pattern wants
  // exactly one decimal and the opening parenthesis, so a change of the time format fails the
  // comparison, and the "1 s" in the time limit message is left as it is.
  EXPECT_EQ(std::regex_replace(r.err, std::regex(R"(in [0-9]+\.[0-9] s \()"), "in T s ("),
            replaceDir(c.summary, dir.path()));
}

// The unit counts tell the two outcomes apart. A unit stopped at its limit still counts, so those
// rows say 2 units although b.c adds no node; an entry that is skipped or left out as assembler
// does not, so the others say 1. The strict row repeats the output of the row before it and
// differs in status alone. The assembler files huf_decompress_amd64.S and start.s are never
// created, so these rows also require that no warning about a missing source appears for them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWarningTest,
    ::testing::Values(
        // A file without end: the worker is stopped at the limit and a new one indexes a.c.
        WarningCase{"UnitPastTimeLimit",
                    "\"file\": \"b.c\", \"command\": \"cc -c b.c -include /dev/zero\"",
                    {"-unit-timeout", "1"},
                    "Indexed 2 translation units in T s (1 worker)\n"
                    "1 with errors (indexed as far as clang got):\n"
                    "  b.c: the worker indexing this unit ran past 1 s and was stopped\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n"},
        WarningCase{"UnitPastTimeLimitStrict",
                    "\"file\": \"b.c\", \"command\": \"cc -c b.c -include /dev/zero\"",
                    {"-unit-timeout", "1", "-strict"},
                    "Indexed 2 translation units in T s (1 worker)\n"
                    "1 with errors (indexed as far as clang got):\n"
                    "  b.c: the worker indexing this unit ran past 1 s and was stopped\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n",
                    1},
        WarningCase{"AssemblerSource",
                    "\"file\": \"huf_decompress_amd64.S\", \"command\": \"cc -c "
                    "huf_decompress_amd64.S\"",
                    {},
                    "Indexed 1 translation unit in T s (1 worker)\n"
                    "1 assembler source left out\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n"},
        WarningCase{"AssemblerByLanguageFlag",
                    "\"file\": \"b.c\", \"arguments\": [\"cc\", \"-x\", \"assembler\", "
                    "\"-c\", \"b.c\"]},\n {\"directory\": \"$D\", \"file\": \"start.s\", "
                    "\"command\": \"as start.s\"",
                    {},
                    "Indexed 1 translation unit in T s (1 worker)\n"
                    "2 assembler sources left out\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n"},
        WarningCase{"SourceIsADirectory",
                    "\"file\": \"sub\", \"command\": \"cc -c sub\"",
                    {},
                    "Warning: source file is a directory: $D/sub (entry skipped)\n"
                    "Indexed 1 translation unit in T s (1 worker)\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n"},
        WarningCase{"SourceIsADevice",
                    "\"file\": \"/dev/zero\", \"command\": \"cc -c /dev/zero\"",
                    {},
                    "Warning: source file is not a regular file: /dev/zero (entry skipped)\n"
                    "Indexed 1 translation unit in T s (1 worker)\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n"},
        WarningCase{"SourceCannotBeRead",
                    "\"file\": \"locked.c\", \"command\": \"cc -c locked.c\"",
                    {},
                    "Warning: source file cannot be read: $D/locked.c (entry skipped)\n"
                    "Indexed 1 translation unit in T s (1 worker)\n"
                    "Nodes: 2 (file 1, function 1)\nEdges: 1 (CONTAINS 1)\n"
                    "Wrote out/nodes.json and out/edges.json\n",
                    0,
                    true}),
    [](const ::testing::TestParamInfo<WarningCase>& param) {
      // gtest needs a distinct name for each row, so two rows with the same name would make the
      // registration fail.
      return std::string(param.param.name);
    });

TEST(ExtractCommandLineTest, SyntaxErrorAndMissingDatabaseShowUsage) {
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  // The database x is never created, yet the bad number must be what is reported: flags are parsed
  // before the database is looked for.
  RunOutput r = RunCorvane({"-p", "x", "-j", "two"}, options, "corvane-extract");
  EXPECT_EQ(r.status, 2);
  // Compares the first line alone, as the usage text follows it. Without a newline, find gives
  // npos and substr returns the whole text, so the check still holds for a single line.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "invalid value \"two\" for flag -j: parse error");
  EXPECT_NE(r.err.find("Usage: corvane-extract [-p BUILD_DIR] [-lang LIST] [options]"),
            std::string::npos);
  // Help asked for is no error, so the status is 0, but its text is still expected on standard
  // error.
  r = RunCorvane({"-help"}, options, "corvane-extract");
  EXPECT_EQ(r.status, 0);
  // The expected line stops in mid-sentence because the description is wrapped there; wrapping it
  // at another width breaks this check.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "corvane-extract: The dependency graph of a code base (C/C++ from its compilation");
}

// An entry whose source is gone is a warning, and so are entries outside the root; the run goes
// on and writes an (empty) graph.
TEST(ExtractCommandLineTest, MissingAndOutsideSourcesAreWarnings) {
  TempDir dir;
  // This file exists, so its entry is dropped for lying outside the root and not for being
  // missing.
  dir.Write("outside.cc", "int f() { return 0; }\n");
  std::filesystem::create_directories(dir.path() + "/root");
  // The first entry's directory is the root itself, so gone.cc resolves to a path inside it and
  // gets the warning for a missing source. The second resolves to a file one level above the root.
  dir.Write("db.json", "[{\"directory\": \"" + dir.path() +
                           "/root\", \"file\": \"gone.cc\", \"arguments\": [\"g++\", \"-c\", "
                           "\"gone.cc\"]},\n {\"directory\": \"" +
                           dir.path() +
                           "\", \"file\": \"outside.cc\", \"command\": \"g++ -c "
                           "outside.cc\"}]");
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-p", "db.json", "-root", "root", "-o", "out"}, options);
  // Losing every entry this way is not fatal, unlike a malformed database.
  EXPECT_EQ(r.status, 0);
  // The message about the root prints its path with symbolic links resolved, while the one about
  // gone.cc keeps the directory as the database spells it. The two differ where the temporary
  // directory is reached through a link.
  std::string root = std::filesystem::canonical(dir.path() + "/root").string();
  // The measured time is the one part that varies (0.0 s here, 0.1 s on a busy machine).
  std::string err = std::regex_replace(r.err, std::regex(R"(in [0-9]+\.[0-9] s \()"), "in T s (");
  // With no unit left, no worker is started, and the node and edge totals are printed without the
  // breakdown by kind in parentheses.
  EXPECT_EQ(err, "Warning: source file not found: " + dir.path() +
                     "/root/gone.cc (entry skipped)\n"
                     "Warning: 1 entry with a source file outside the root " +
                     root +
                     " skipped (see -root)\n"
                     "Indexed 0 translation units in T s (0 workers)\n"
                     "Nodes: 0\nEdges: 0\nWrote out/nodes.json and out/edges.json\n");
  // If the file were missing, the stream would yield no text and the comparison below would fail,
  // so this also proves that the file was written.
  std::ifstream nodes(dir.path() + "/out/nodes.json");
  std::stringstream text;
  text << nodes.rdbuf();
  // An empty graph is still a complete JSON object ending in a newline, not an empty file.
  EXPECT_EQ(text.str(), "{\"nodes\":[]}\n");
}

}  // namespace
}  // namespace corvane::testing
