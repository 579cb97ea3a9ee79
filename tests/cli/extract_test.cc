// End-to-end cases of corvane-extract over the small C++ and C projects under
// tests/testdata/extract/, each copied into a temporary git work tree and configured with CMake
// and GCC there (so the database is exactly what a user's GCC build writes). The expected graphs
// in cpp.expected and c.expected list one node or edge per line; every line was checked by hand
// against the sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/extract_project.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

class ExtractCppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { project_ = new Project("cpp", "CMAKE_CXX_COMPILER", "g++"); }
  static void TearDownTestSuite() {
    delete project_;
    project_ = nullptr;
  }
  static Project* project_;
};
Project* ExtractCppTest::project_ = nullptr;

const char kCppSummary[] =
    "Indexed 5 translation units in T s (2 workers)\n"
    "1 with errors (indexed as far as clang got):\n"
    "  src/broken.cc: src/broken.cc:1:10: fatal error: 'missing.h' file not found\n"
    "Nodes: 34 (class 3, file 8, function 15, method 8)\n"
    "Edges: 71 (CALLS 24, CONTAINS 33, DISPATCHES 3, IMPORTS 8, INHERITS 2, REFERENCES 1)\n"
    "Wrote out/nodes.json and out/edges.json\n";

// Overloads, a template called with two types (and calling a different overload for each), virtual
// and qualified calls, a function pointer, a lambda, a local class, a macro, an inline header
// function read by four units, two statics named alike, an include cycle and a unit whose header is
// missing, from a GCC database (which parses only as C++17: the body of geo::scale(double) needs
// it).
TEST_F(ExtractCppTest, WritesTheExactGraph) {
  RunOutput r = Extract({"-p", "build", "-o", "out", "-j", "2", "-quiet"}, project_->path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(WithoutTime(r.err), kCppSummary);
  std::string nodes = ReadFileText(project_->path() + "/out/nodes.json");
  std::string edges = ReadFileText(project_->path() + "/out/edges.json");
  EXPECT_EQ(Listing(nodes) + Listing(edges),
            ReadFileText(SourcePath("tests/testdata/extract/cpp.expected")));

  // -strict turns the unit with errors into a failed run (the files are still written).
  r = Extract({"-p", "build", "-o", "strict", "-quiet", "-strict"}, project_->path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFileText(project_->path() + "/strict/edges.json"), edges);
}

// The same bytes for one or two workers and for the database in reverse order.
TEST_F(ExtractCppTest, OutputDoesNotDependOnWorkersOrDatabaseOrder) {
  const std::string& dir = project_->path();
  ASSERT_EQ(Extract({"-p", "build", "-o", "one", "-j", "1", "-quiet"}, dir).status, 0);
  ASSERT_EQ(Extract({"-p", "build", "-o", "two", "-j", "2", "-quiet"}, dir).status, 0);
  std::string db = ReadFileText(project_->database());
  std::vector<std::string> entries;
  std::regex entry(R"(\{[^{}]*\})");
  for (auto it = std::sregex_iterator(db.begin(), db.end(), entry); it != std::sregex_iterator();
       ++it) {
    entries.push_back(it->str());
  }
  ASSERT_EQ(entries.size(), 5U);
  std::reverse(entries.begin(), entries.end());
  std::string reversed = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) reversed += (i ? ",\n" : "") + entries[i];
  std::filesystem::create_directories(dir + "/shuffled");
  WriteFileText(dir + "/shuffled/compile_commands.json", reversed + "]\n");
  ASSERT_EQ(Extract({"-p", "shuffled", "-o", "rev", "-j", "2", "-quiet"}, dir).status, 0);
  for (const char* file : {"/nodes.json", "/edges.json"}) {
    std::string one = ReadFileText(dir + "/one" + file);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(ReadFileText(dir + "/two" + file), one) << file;
    EXPECT_EQ(ReadFileText(dir + "/rev" + file), one) << file;
  }
}

// A worker that dies on one unit costs that unit only: the unit is reported, a new worker
// indexes the rest (with -j 1 there is no other worker to fall back on).
TEST_F(ExtractCppTest, WorkerDeathLosesOnlyItsUnit) {
  ::setenv("CORVANE_EXTRACT_TEST_KILL", "/src/main.cc", 1);
  RunOutput r =
      Extract({"-p", "build", "-o", "killed", "-j", "1", "-quiet", "-no-cache"}, project_->path());
  ::unsetenv("CORVANE_EXTRACT_TEST_KILL");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("2 with errors (indexed as far as clang got):\n"
                       "  src/broken.cc: src/broken.cc:1:10: fatal error: 'missing.h' file not "
                       "found\n"
                       "  src/main.cc: the worker indexing this unit died (signal 9: Killed)\n"),
            std::string::npos)
      << r.err;
  std::string nodes = ReadFileText(project_->path() + "/killed/nodes.json");
  EXPECT_EQ(nodes.find("\"id\":\"main()\""), std::string::npos);
  for (const char* id : {"useB()", "geo::scale(double)", "stillIndexed()"}) {
    EXPECT_NE(nodes.find("\"id\":\"" + std::string(id) + "\""), std::string::npos) << id;
  }
}

// Two units include one header whose member template calls an overload chosen by its template
// argument; only one unit instantiates it, and only an instantiation shows that call. The edge is
// there whichever unit is indexed first (by name, with one worker), with two workers and with the
// database reversed, and every run writes the same bytes.
TEST(ExtractTemplateTest, HeaderBodyEdgesDoNotDependOnWhichUnitComesFirst) {
  for (const auto& [plain, user] : {std::pair<std::string, std::string>{"a_plain", "b_user"},
                                    std::pair<std::string, std::string>{"b_plain", "a_user"}}) {
    SCOPED_TRACE(user);
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/include");
    WriteFileText(dir.path() + "/include/table.h",
                  "#pragma once\n"
                  "struct Table {\n"
                  "  template <class F>\n"
                  "  int find(int key, const F& f) const {\n"
                  "    return find(key, 7, f);\n"
                  "  }\n"
                  "  template <class F>\n"
                  "  int find(int key, int h, const F& f) const {\n"
                  "    return f(key + h);\n"
                  "  }\n"
                  "  int size() const { return 0; }\n"
                  "};\n");
    WriteFileText(dir.path() + "/" + plain + ".cc",
                  "#include \"table.h\"\nint other(const Table& t) { return t.size(); }\n");
    WriteFileText(dir.path() + "/" + user + ".cc",
                  "#include \"table.h\"\n"
                  "int use(const Table& t) { return t.find(1, [](int k) { return k; }); }\n");
    std::vector<std::string> entries;
    for (const std::string& unit : {plain, user}) {
      entries.push_back("{\"directory\": \"" + dir.path() + "\", \"file\": \"" + unit +
                        ".cc\", \"command\": \"g++ -Iinclude -c " + unit + ".cc\"}");
    }
    WriteFileText(dir.path() + "/db.json", "[" + entries[0] + ",\n" + entries[1] + "]\n");
    WriteFileText(dir.path() + "/reversed.json", "[" + entries[1] + ",\n" + entries[0] + "]\n");
    std::string first;
    for (const auto& [db, jobs] : {std::pair<const char*, const char*>{"db.json", "1"},
                                   {"db.json", "2"},
                                   {"reversed.json", "1"},
                                   {"reversed.json", "2"}}) {
      RunOutput r =
          Extract({"-p", db, "-root", ".", "-o", "out", "-quiet", "-j", jobs}, dir.path());
      ASSERT_EQ(r.status, 0) << r.err;
      std::string edges = ReadFileText(dir.path() + "/out/edges.json");
      EXPECT_NE(edges.find("{\"source_id\":\"Table::find(int, const F \\u0026) const\","
                           "\"target_id\":\"Table::find(int, int, const F \\u0026) const\","
                           "\"type\":\"CALLS\",\"properties\":{\"line\":5,\"column\":12"),
                std::string::npos)
          << db << " -j " << jobs << ": " << edges;
      if (first.empty()) first = edges;
      EXPECT_EQ(edges, first) << db << " -j " << jobs;
    }
  }
}

// corvane reads the files with no edge skipped, and the paths join corvane-gitfreq's.
TEST_F(ExtractCppTest, CorvaneRanksTheGraphWithChangeFrequencies) {
  const std::string& dir = project_->path();
  ASSERT_EQ(Extract({"-p", "build", "-o", "graph", "-quiet"}, dir).status, 0);
  RunOptions gitfreq;
  gitfreq.binary = CORVANE_GITFREQ_BINARY;
  RunOutput g = RunCorvane({"-repo", dir, "-min-changes", "1", "-o", dir + "/git.json"}, gitfreq);
  ASSERT_EQ(g.status, 0) << g.err;
  RunOutput r =
      RunCorvane({"-nodes", dir + "/graph/nodes.json", "-edges", dir + "/graph/edges.json", "-git",
                  dir + "/git.json", "-use-git", "-algorithm", "pagerank", "-top", "100"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"total_nodes\":34,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"edges_used\":24"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"file_path\":\"src/shapes.cc\",\"node_type\":\"function\","
                       "\"node_name\":\"scale\",\"git_frequency\":1"),
            std::string::npos)
      << r.out;
}

// A C project: no header body is skipped in C, so the static inline functions of the header
// come from both units and must still be one node with each call once. With -external the
// library function it calls is a node of its own.
TEST(ExtractCTest, HeaderFunctionsOfBothUnitsMergeIntoOne) {
  Project project("c", "CMAKE_C_COMPILER", "gcc");
  RunOutput r = Extract({"-p", "build", "-o", "out", "-quiet", "-external", "-kinds",
                         "calls,references,contains,imports"},
                        project.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(WithoutTime(r.err),
            "Indexed 2 translation units in T s (2 workers)\n"
            "Nodes: 10 (class 1, external 1, file 3, function 4, variable 1)\n"
            "Edges: 14 (CALLS 6, CONTAINS 5, IMPORTS 2, REFERENCES 1)\n"
            "Wrote out/nodes.json and out/edges.json\n");
  EXPECT_EQ(Listing(ReadFileText(project.path() + "/out/nodes.json")) +
                Listing(ReadFileText(project.path() + "/out/edges.json")),
            ReadFileText(SourcePath("tests/testdata/extract/c.expected")));
}

// A C API implemented in C++: declared in a header guarded for C++ by extern "C", defined in an
// extern "C" block of a C++ unit (with a struct's method, a namespace inside the block and an
// extern "C++" block inside that), called from a C unit. The linkage blocks add nothing to the ids,
// and the C unit's calls reach the C++ definitions.
TEST(ExtractMixedTest, FunctionsInsideLinkageBlocksAreNodes) {
  Project project("capi", "CMAKE_C_COMPILER", "gcc");
  RunOutput r = Extract({"-p", "build", "-o", "out", "-j", "2", "-quiet"}, project.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(WithoutTime(r.err),
            "Indexed 2 translation units in T s (2 workers)\n"
            "Nodes: 12 (class 1, file 3, function 7, method 1)\n"
            "Edges: 19 (CALLS 7, CONTAINS 10, IMPORTS 2)\n"
            "Wrote out/nodes.json and out/edges.json\n");
  EXPECT_EQ(Listing(ReadFileText(project.path() + "/out/nodes.json")) +
                Listing(ReadFileText(project.path() + "/out/edges.json")),
            ReadFileText(SourcePath("tests/testdata/extract/capi.expected")));
}

}  // namespace
}  // namespace corvane::testing
