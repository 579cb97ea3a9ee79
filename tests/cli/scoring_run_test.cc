// End-to-end cases of the scoring run through the real binary: the result document, the
// verbose lines, change-frequency handling, the stop rules on a real run, and failures to
// encode or write the result.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// The shared fixture graph, with three nodes and two CALLS edges, which the worked example
// document was computed from.
std::vector<std::string> inputArgs() {
  return {"-nodes", CliFixture("nodes.json"), "-edges", CliFixture("edges.json")};
}

// Appends the extra arguments after the input flags. The order matters where one of them is not a
// flag: parsing stops there, and input flags placed after it would be ignored.
std::vector<std::string> withInput(std::vector<std::string> more) {
  std::vector<std::string> args = inputArgs();
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The computation time differs between runs, so it is zeroed before the comparison with the
// fixture. Without -verbose a good run writes nothing to standard error.
TEST(ScoringRunTest, WritesWorkedExampleDocument) {
  RunOutput run = RunCorvane(withInput({"-top", "1"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
}

TEST(ScoringRunTest, StopsAtFirstNonFlagArgument) {
  // "-top 1" after "extra" is ignored, so all three nodes are listed.
  RunOutput run = RunCorvane(withInput({"extra", "-top", "1"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"rank\":3"), std::string::npos) << run.out;
}

TEST(ScoringRunTest, VerboseLinesGoToStandardErrorInOrder) {
  RunOutput run = RunCorvane(withInput({"-verbose", "-top", "1"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
  // regex_match must cover all of standard error, so an added, dropped or reordered line fails the
  // test. Only the milliseconds are left open. A mean of 0.6667 over three nodes means that the
  // scores add up to about 2.
  std::regex expected("Loading graph from " + CliFixture("nodes.json") + " and " +
                      CliFixture("edges.json") +
                      R"(\.\.\.
Graph loaded: 3 nodes, 2 edges
CALLS edges: 2
Running degree algorithm\.\.\.
Computation completed in \d+ms
Top score: 1\.0000, mean score: 0\.6667
)");
  EXPECT_TRUE(std::regex_match(run.err, expected)) << run.err;
}

// The progress line repeats the spelling from the command line, while the document carries one
// fixed name: three spellings all give "pagerank", and "combined" gives "composite".
TEST(ScoringRunTest, RunningLineShowsNameAsTyped) {
  for (const char* name : {"PageRank", "PAGERANK", "page_rank"}) {
    RunOutput run = RunCorvane(withInput({"-verbose", "-algorithm", name}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(std::string("\nRunning ") + name + " algorithm...\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.starts_with("{\"algorithm\":\"pagerank\"")) << run.out;
  }
  RunOutput run = RunCorvane(withInput({"-algorithm", "combined"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("{\"algorithm\":\"composite\"")) << run.out;
}

// The document must equal the one from a run without -use-git, so the flag alone changes neither
// the scores nor the recorded options.
TEST(ScoringRunTest, UseGitWithoutGitFileHasNoData) {
  RunOutput run = RunCorvane(withInput({"-use-git", "-verbose", "-top", "1"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
  EXPECT_EQ(run.err.find("git"), std::string::npos) << run.err;
}

TEST(ScoringRunTest, MissingGitFileIsSilent) {
  for (bool useGit : {false, true}) {
    std::vector<std::string> args = withInput({"-git", "/nonexistent/git.json", "-top", "1"});
    if (useGit) args.push_back("-use-git");
    // The "Loaded git frequency data" line belongs to the verbose output, so its absence proves
    // something only with -verbose on.
    args.push_back("-verbose");
    RunOutput run = RunCorvane(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ZeroComputationTime(run.out), ReadCliFixture("worked_example.json"));
    EXPECT_EQ(run.err.find("Loaded git frequency data"), std::string::npos) << run.err;
  }
}

TEST(ScoringRunTest, GitDataAttachedWithoutBlendingUnlessAsked) {
  // B's file changed with normalised frequency 0.5; two files in the data.
  RunOutput run = RunCorvane(withInput({"-git", CliFixture("git.json"), "-top", "1", "-verbose"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("\nLoaded git frequency data with 2 files\n"), std::string::npos)
      << run.err;
  // B keeps its full score of 1 here: the frequency is attached to the node as information only.
  EXPECT_NE(run.out.find("\"node_id\":\"B\",\"score\":1,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"git_frequency\":0.5}"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"git_files_found\":2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"use_git_frequency\":false"), std::string::npos) << run.out;

  // Blended: 1.0 * 0.7 + 0.5 * 0.3 = 0.85 for B.
  run = RunCorvane(withInput({"-git", CliFixture("git.json"), "-top", "1", "-use-git"}));
  EXPECT_EQ(run.status, 0) << run.err;
  // No -git-weight is passed, so the 0.3 in the sum is the program's default.
  EXPECT_NE(run.out.find("\"node_id\":\"B\",\"score\":0.85,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"use_git_frequency\":true"), std::string::npos) << run.out;
}

// JSON has no notation for NaN or the infinities. The flag parser accepts them, so the run fails
// only when the options are encoded, even though no git data is in use. Standard output must stay
// empty, with no partial document.
TEST(ScoringRunTest, NonFiniteOptionCannotBeEncoded) {
  // value is the spelling typed, shown the one in the message; for example "inf" is reported as
  // "+Inf".
  struct Case {
    std::string value;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{{"NaN", "NaN"}, {"inf", "+Inf"}, {"-Infinity", "-Inf"}}) {
    RunOutput run = RunCorvane(withInput({"-git-weight", c.value}));
    EXPECT_EQ(run.status, 1) << c.value;
    EXPECT_EQ(run.out, "") << c.value;
    EXPECT_TRUE(IsFatalLine(run.err, "Error encoding results: json: unsupported value: " + c.shown))
        << run.err;
  }
}

TEST(ScoringRunTest, WriteFailureIsFatal) {
  RunOptions full;
  // On Linux every write to /dev/full fails with "no space left on device". The message names
  // /dev/stdout all the same, whatever the output was redirected to.
  full.stdoutPath = "/dev/full";
  RunOutput run = RunCorvane(inputArgs(), full);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      IsFatalLine(run.err, "Error encoding results: write /dev/stdout: no space left on device"))
      << run.err;

  RunOptions closed;
  // With the descriptor closed the write itself fails, this time with "bad file descriptor".
  closed.closeStdout = true;
  run = RunCorvane(inputArgs(), closed);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      IsFatalLine(run.err, "Error encoding results: write /dev/stdout: bad file descriptor"))
      << run.err;
}

TEST(ScoringRunTest, ScorerRejectionIsFatal) {
  TempDir dir;
  // An empty array is valid JSON, so loading passes and the error comes from the scorer.
  std::string nodes = dir.Write("nodes.json", "[]");
  RunOutput run = RunCorvane({"-nodes", nodes, "-edges", CliFixture("edges.json")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(IsFatalLine(run.err, "Error calculating scores: graph has no nodes")) << run.err;
}

TEST(ScoringRunTest, LoaderWarningGoesToStandardOutputBeforeDocument) {
  TempDir dir;
  std::string edges = dir.Write("edges.json",
                                R"([{"source_id":"A","target_id":"B","type":"CALLS"},
                                    {"source_id":"B","target_id":"C","type":"CALLS"},
                                    {"source_id":"A","target_id":"Z","type":"CALLS"}])");
  RunOutput run = RunCorvane({"-nodes", CliFixture("nodes.json"), "-edges", edges, "-top", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The edge to Z is skipped, which leaves A to B and B to C and so the same document as the
  // worked example. The warning shares standard output with it, so the output as a whole is not
  // plain JSON.
  EXPECT_EQ(ZeroComputationTime(run.out), "Warning: skipped 1 edges with missing nodes\n" +
                                              ReadCliFixture("worked_example.json"));
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace corvane::testing
