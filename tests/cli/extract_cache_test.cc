// End-to-end cases of corvane-extract's cache of unit facts over the C++ fixture project: a
// re-run indexes only the units whose files changed and writes the bytes a run without the cache
// writes; a damaged entry, an entry of another unit, a cache that cannot be written, two runs at
// once and a file changed during the run never give a wrong graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "testing/extract_project.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// The graph a run without the cache writes now, as one text.
std::string coldGraph(const std::string& dir) {
  RunOutput r = Extract({"-p", "build", "-o", "cold", "-j", "1", "-quiet", "-no-cache"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return ReadFileText(dir + "/cold/nodes.json") + ReadFileText(dir + "/cold/edges.json");
}

std::string graphIn(const std::string& out) {
  return ReadFileText(out + "/nodes.json") + ReadFileText(out + "/edges.json");
}

// The first line of the summary (after any notes and warnings).
std::string headline(const std::string& err) {
  std::smatch m;
  std::string text = WithoutTime(err);
  if (std::regex_search(text, m,
                        std::regex(R"((^|\n)([0-9]+ of [0-9]+ units[^\n]*|Indexed[^\n]*)\n)"))) {
    return m[2];
  }
  return text;
}

const char kMissed[] = "1 missed an included file";

TEST(ExtractCacheTest, ReRunsIndexOnlyWhatChangedAndWriteTheColdBytes) {
  Project project("cpp", "CMAKE_CXX_COMPILER", "g++");
  const std::string& dir = project.path();
  auto run = [&](const std::string& out) {
    RunOutput r = Extract({"-p", "build", "-o", out, "-j", "1", "-quiet"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(graphIn(dir + "/" + out), coldGraph(dir)) << out;
    return headline(r.err);
  };

  EXPECT_EQ(run("first"), "Indexed 5 translation units in T s (1 worker)");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/build/corvane-extract-cache"));
  // broken.cc includes a header that does not exist: it is indexed every time.
  EXPECT_EQ(run("same"),
            std::string("1 of 5 units indexed again: ") + kMissed + " (T s, 1 worker)");

  WriteFileText(dir + "/src/util_a.cc",
                ReadFileText(dir + "/src/util_a.cc") + "int useA2() { return useA(); }\n");
  EXPECT_EQ(run("source"), std::string("2 of 5 units indexed again: src/util_a.cc changed; ") +
                               kMissed + " (T s, 1 worker)");

  // A header that one unit includes sends that unit alone to be indexed again.
  WriteFileText(dir + "/src/extra.h", "inline int extra() { return 1; }\n");
  WriteFileText(dir + "/src/util_b.cc",
                "#include \"extra.h\"\n" + ReadFileText(dir + "/src/util_b.cc"));
  run("include");
  WriteFileText(dir + "/src/extra.h", "inline int extra() { return useB(); }\nint useB();\n");
  EXPECT_EQ(run("header"), std::string("2 of 5 units indexed again: src/extra.h changed; ") +
                               kMissed + " (T s, 1 worker)");

  // The missing header appears: the unit that missed it sees it.
  WriteFileText(dir + "/src/missing.h", "inline int found() { return 2; }\n");
  EXPECT_EQ(run("found"),
            std::string("1 of 5 units indexed again: ") + kMissed + " (T s, 1 worker)");
  EXPECT_NE(ReadFileText(dir + "/found/nodes.json").find("\"id\":\"found()\""), std::string::npos);
  EXPECT_EQ(run("still"), "0 of 5 units indexed again: nothing changed (T s)");

  // Another version of the extractor finds no entry; its entries do not disturb this version's.
  ::setenv("CORVANE_EXTRACT_TEST_VERSION", "corvane-extract v0", 1);
  EXPECT_EQ(run("other"), "Indexed 5 translation units in T s (1 worker)");
  ::unsetenv("CORVANE_EXTRACT_TEST_VERSION");
  EXPECT_EQ(run("back"), "0 of 5 units indexed again: nothing changed (T s)");
}

// A database of one unit, so that the cache holds one entry the cases can damage.
struct BadEntryCase {
  const char* name;
  std::function<std::string(const std::string& entry, const std::string& other)> damage;
  const char* note;
};

class ExtractCacheBadEntryTest : public ::testing::TestWithParam<BadEntryCase> {};

std::string oneUnitDatabase(const Project& project, const std::string& name,
                            const std::string& file) {
  std::string db = ReadFileText(project.database());
  std::smatch m;
  std::regex entry(R"(\{[^{}]*\})");
  for (auto it = std::sregex_iterator(db.begin(), db.end(), entry); it != std::sregex_iterator();
       ++it) {
    if (it->str().find("/src/" + file) != std::string::npos) {
      std::filesystem::create_directories(project.path() + "/" + name);
      WriteFileText(project.path() + "/" + name + "/compile_commands.json",
                    "[" + it->str() + "]\n");
    }
  }
  return project.path() + "/" + name + "/corvane-extract-cache";
}

std::string onlyFile(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
  EXPECT_EQ(files.size(), 1U) << dir;
  return files.empty() ? "" : files[0];
}

TEST_P(ExtractCacheBadEntryTest, UnitIsIndexedAgainWithANote) {
  Project project("cpp", "CMAKE_CXX_COMPILER", "g++");
  const std::string& dir = project.path();
  std::string cache = oneUnitDatabase(project, "one", "util_a.cc");
  std::string otherCache = oneUnitDatabase(project, "two", "util_b.cc");
  ASSERT_EQ(Extract({"-p", "one", "-o", "cold", "-quiet"}, dir).status, 0);
  ASSERT_EQ(Extract({"-p", "two", "-o", "cold2", "-quiet"}, dir).status, 0);
  std::string entry = onlyFile(cache);
  WriteFileText(entry, GetParam().damage(ReadFileText(entry), ReadFileText(onlyFile(otherCache))));

  RunOutput r = Extract({"-p", "one", "-o", "again", "-quiet"}, dir);
  EXPECT_EQ(r.status, 0);
  std::string err = WithoutTime(r.err);
  EXPECT_EQ(err.substr(0, err.find("Nodes:")),
            std::string("Note: the cache entry of src/util_a.cc is not usable (") +
                GetParam().note + "); indexed again\n" +
                "1 of 1 units indexed again: 1 unusable cache entry (T s, 1 worker)\n");
  EXPECT_EQ(graphIn(dir + "/again"), graphIn(dir + "/cold"));
  // The entry was written anew.
  r = Extract({"-p", "one", "-o", "third", "-quiet"}, dir);
  EXPECT_EQ(headline(r.err), "0 of 1 units indexed again: nothing changed (T s)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractCacheBadEntryTest,
    ::testing::Values(
        BadEntryCase{
            "Truncated",
            [](const std::string& e, const std::string&) { return e.substr(0, e.size() / 2); },
            "truncated"},
        BadEntryCase{"CutAtTheMagicLine",
                     [](const std::string& e, const std::string&) { return e.substr(0, 10); },
                     "truncated"},
        BadEntryCase{"FlippedByte",
                     [](const std::string& e, const std::string&) {
                       std::string d = e;
                       d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x20);
                       return d;
                     },
                     "corrupt"},
        BadEntryCase{"Empty", [](const std::string&, const std::string&) { return std::string(); },
                     "truncated"},
        BadEntryCase{
            "NotAnEntry",
            [](const std::string&, const std::string&) { return std::string("{\"nodes\":[]}\n"); },
            "not a cache entry of this version"},
        BadEntryCase{"AnotherUnitsEntry",
                     [](const std::string&, const std::string& other) { return other; },
                     "written for another unit or version"}),
    [](const ::testing::TestParamInfo<BadEntryCase>& c) { return c.param.name; });

// A cache that cannot be written (here a path under a regular file; a full disk fails the same
// way) costs the next run's time, never this run's graph.
TEST(ExtractCacheTest, UnwritableCacheIsAWarning) {
  Project project("cpp", "CMAKE_CXX_COMPILER", "g++");
  const std::string& dir = project.path();
  RunOutput r = Extract(
      {"-p", "build", "-o", "out", "-j", "1", "-quiet", "-cache", "build/compile_commands.json/c"},
      dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "Warning: 5 units not kept in the cache (mkdir build/compile_commands.json/c: not a "
            "directory); the next run indexes them again\n");
  EXPECT_EQ(graphIn(dir + "/out"), coldGraph(dir));
}

// Two runs at once on one cache: entries are renamed into place whole, so both graphs are right
// and the cache serves the next run.
TEST(ExtractCacheTest, TwoRunsAtOnceShareTheCache) {
  Project project("cpp", "CMAKE_CXX_COMPILER", "g++");
  const std::string& dir = project.path();
  // Started together by one shell, which fails unless both do not.
  RunOptions shell;
  shell.binary = FindTool("sh");
  shell.cwd = dir;
  RunOutput both = RunCorvane({"-c",
                               "\"$0\" -p build -o a -j 1 -quiet & a=$!; "
                               "\"$0\" -p build -o b -j 1 -quiet & b=$!; wait $a && wait $b",
                               CORVANE_EXTRACT_BINARY},
                              shell);
  EXPECT_EQ(both.status, 0) << both.err;
  std::string cold = coldGraph(dir);
  EXPECT_EQ(graphIn(dir + "/a"), cold);
  EXPECT_EQ(graphIn(dir + "/b"), cold);
  RunOutput r = Extract({"-p", "build", "-o", "c", "-j", "1", "-quiet"}, dir);
  EXPECT_EQ(headline(r.err),
            std::string("1 of 5 units indexed again: ") + kMissed + " (T s, 1 worker)");
  EXPECT_EQ(graphIn(dir + "/c"), cold);
}

// A source edited while the run goes on: the run's graph is that of the content it parsed, and the
// entry records that content, so the next run sees the edit.
TEST(ExtractCacheTest, FileChangedDuringTheRunIsIndexedAgainNextTime) {
  Project project("cpp", "CMAKE_CXX_COMPILER", "g++");
  const std::string& dir = project.path();
  std::string before = coldGraph(dir);
  ::setenv("CORVANE_EXTRACT_TEST_EDIT", "/src/util_a.cc", 1);
  RunOutput r = Extract({"-p", "build", "-o", "during", "-j", "1", "-quiet"}, dir);
  ::unsetenv("CORVANE_EXTRACT_TEST_EDIT");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(ReadFileText(dir + "/src/util_a.cc").find("// edited during the run"),
            std::string::npos);
  EXPECT_EQ(graphIn(dir + "/during"), before);
  r = Extract({"-p", "build", "-o", "after", "-j", "1", "-quiet"}, dir);
  EXPECT_EQ(headline(r.err), std::string("2 of 5 units indexed again: src/util_a.cc changed; ") +
                                 kMissed + " (T s, 1 worker)");
  EXPECT_EQ(graphIn(dir + "/after"), coldGraph(dir));
}

}  // namespace
}  // namespace corvane::testing
