// The change-frequency join and its likely causes, on node paths and entries drawn in the test.
#include "report/path_join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/build_report.h"
#include "report/diagnostics.h"

namespace corvane::report {
namespace {

// Gives each node its own ID ("n0", "n1", ...), so a path listed twice yields two nodes that share
// a file path, which the counting test below relies on.
graph::Graph withPaths(const std::vector<std::string>& paths) {
  graph::Graph g;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    g.AddNode(graph::Node{"n" + std::to_string(i), "function", "f", paths[i]});
  }
  g.Finish();
  return g;
}

// Entries are keyed by path, so a repeated path would collapse into one. JoinPaths looks only at
// the keys, which makes the 0.5 arbitrary for the join itself.
graph::GitFrequencyData entries(const std::vector<std::string>& paths) {
  graph::GitFrequencyData data;
  for (const std::string& p : paths) data.FileFrequencies[p].NormalizedFrequency = 0.5;
  return data;
}

// One row of the table below; `example` is read only when `cause` is not empty.
struct JoinCase {
  std::string name;
  std::vector<std::string> nodePaths;
  std::vector<std::string> gitPaths;
  std::string cause;    // "" when no cause is expected
  std::string example;  // the first example's node path
  Verdict verdict;
};

class PathJoinTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PathJoinTest, FindsTheCause) {
  const JoinCase& c = GetParam();
  graph::Graph g = withPaths(c.nodePaths);
  graph::GitFrequencyData git = entries(c.gitPaths);
  JoinFacts f = JoinPaths(g, &git, true);
  if (c.cause.empty()) {
    EXPECT_TRUE(f.causes.empty());
  } else {
    // ASSERT rather than EXPECT, because calling front() on an empty vector below would be
    // undefined.
    ASSERT_FALSE(f.causes.empty());
    // JoinPaths sorts causes by the number of paths they explain, so the front one is the most
    // common.
    EXPECT_EQ(f.causes.front().cause, c.cause);
    ASSERT_FALSE(f.causes.front().examples.empty());
    // Unmatched paths are sorted before causes are tried, so the first example is the lowest in
    // byte order: "src/a.go" ahead of "src/b.go".
    EXPECT_EQ(f.causes.front().examples.front().nodePath, c.example);
  }
  Diagnostics d;
  d.join = f;
  // The join verdict is picked by position, index 3 of what Judge returns, here and in the
  // counting test; reordering the verdicts means updating both.
  std::vector<Diagnostic> verdicts = Judge(d, false, false, g.GetNodeCount());
  // VerdictName returns a `const char*`; wrapping one side in std::string compares the text
  // instead of the pointers.
  EXPECT_EQ(VerdictName(verdicts[3].verdict), std::string(VerdictName(c.verdict)))
      << verdicts[3].finding;
}

// In the first prefix case, dropping one component from "repo/src/a.go" leaves "src/a.go", which
// equals the node path, so "repo/" is tallied for both files. "MostlyMissing" has no cause because
// its only entry is used, and JoinPaths returns before trying corrections. Case names become test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathJoinTest,
    ::testing::Values(
        JoinCase{"EveryPathMatches",
                 {"src/a.go", "src/b.go"},
                 {"src/a.go", "src/b.go"},
                 "",
                 "",
                 Verdict::kOk},
        JoinCase{"PrefixOnTheChangeFrequencySide",
                 {"src/a.go", "src/b.go"},
                 {"repo/src/a.go", "repo/src/b.go"},
                 "prefix",
                 "src/a.go",
                 Verdict::kAct},
        JoinCase{"PrefixOnTheNodeSide",
                 {"proj/src/a.go"},
                 {"src/a.go"},
                 "prefix",
                 "proj/src/a.go",
                 Verdict::kAct},
        JoinCase{
            "DotSlash", {"./src/a.go"}, {"src/a.go"}, "dot_slash", "./src/a.go", Verdict::kAct},
        JoinCase{
            "LetterCase", {"Src/A.go"}, {"src/a.go"}, "letter_case", "Src/A.go", Verdict::kAct},
        JoinCase{
            "Backslashes", {"src\\a.go"}, {"src/a.go"}, "backslash", "src\\a.go", Verdict::kAct},
        // Nothing matches and nothing explains it: every frequency is 0.
        JoinCase{"NoEntryMatches", {"src/a.go"}, {"lib/zz.c"}, "", "", Verdict::kAct},
        // Most nodes have no entry, but the entries they have are used.
        JoinCase{"MostlyMissing", {"a.go", "b.go", "c.go"}, {"a.go"}, "", "", Verdict::kLook}),
    [](const ::testing::TestParamInfo<JoinCase>& p) { return p.param.name; });

// Nodes are counted, not distinct paths: "a.go" on two nodes gives two matches but uses one entry.
// The empty path is counted apart and is not listed as unmatched.
TEST(PathJoinCountsTest, CountsNodesAndEntries) {
  graph::Graph g = withPaths({"a.go", "a.go", "b.go", ""});
  graph::GitFrequencyData git = entries({"a.go", "old.go"});
  JoinFacts f = JoinPaths(g, &git, true);
  EXPECT_EQ(f.nodesMatched, 2);
  EXPECT_EQ(f.nodesUnmatched, 1);
  EXPECT_EQ(f.nodesWithoutPath, 1);
  EXPECT_EQ(f.entries, 2);
  EXPECT_EQ(f.entriesUnused, 1);
  EXPECT_EQ(f.unusedExamples, std::vector<std::string>{"old.go"});
  EXPECT_EQ(f.unmatchedExamples, std::vector<std::string>{"b.go"});

  // A file named but not usable: act; none named: nothing to do.
  Diagnostics d;
  // With null data JoinPaths returns after setting `given` and `loaded`, so only `given` differs
  // between these two calls.
  d.join = JoinPaths(g, nullptr, true);
  EXPECT_EQ(Judge(d, false, false, 4)[3].verdict, Verdict::kAct);
  d.join = JoinPaths(g, nullptr, false);
  EXPECT_EQ(Judge(d, false, false, 4)[3].verdict, Verdict::kOk);
}

}  // namespace
}  // namespace corvane::report
