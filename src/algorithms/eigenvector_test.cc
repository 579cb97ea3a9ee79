// Eigenvector centrality on small drawn graphs. Exact values are worked out by hand from the power
// iteration; the four-edge graph's limit (the dominant eigenvector of its adjacency matrix,
// scaled to its maximum) is known only approximately and compared within 1e-5.
#include "algorithms/eigenvector.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/graph_builder.h"
#include "testing/scorer_checks.h"

namespace corvane::algorithms {
namespace {

using testing::MakeGraph;
using testing::MakeNumberedGraph;

// Compared byte for byte with what the scorer streams to Progress, so the trailing newline is part
// of the expectation.
constexpr char kFallbackLine[] = "Graph appears disconnected, falling back to degree centrality\n";

struct EigenvectorCase {
  std::string name;
  std::vector<std::string> nodes;
  std::vector<std::string> edges;
  // Copied into opts.MaxIterations; 0 skips the loop, so the uniform start vector is scaled and
  // returned.
  std::int64_t maxIterations;
  std::vector<double> want;  // in node order
  double margin;             // 0 for exact values
  // Empty when the loop stops at the cap or never runs, since only convergence and the fallback
  // write a line.
  std::string progress;      // the verbose output
};

class EigenvectorScoresTest : public ::testing::TestWithParam<EigenvectorCase> {};

// Tolerance stays at the default 1e-6 and git blending stays off, so the wanted values are plain
// unblended scores.
TEST_P(EigenvectorScoresTest, ScoresAndVerboseLines) {
  const EigenvectorCase& c = GetParam();
  graph::Graph g = MakeGraph(c.nodes, c.edges);
  std::ostringstream progress;
  AlgorithmOptions opts = DefaultOptions();
  opts.MaxIterations = c.maxIterations;
  opts.Verbose = true;
  opts.Progress = &progress;

  base::Result<Scores> scores = EigenvectorScorer().Calculate(&g, &opts);
  ASSERT_TRUE(scores.ok()) << scores.error().Text();
  // Stops on a length mismatch, because the loop below indexes both vectors with the same i.
  ASSERT_EQ(scores->size(), c.want.size());
  for (std::size_t i = 0; i < c.want.size(); ++i) {
    // A zero margin demands equal doubles. That works for these cases because dividing by the
    // largest entry yields exactly 1.0, 0.5 or 0.0.
    if (c.margin == 0) {
      EXPECT_EQ((*scores)[i], c.want[i]) << c.nodes[i];
    } else {
      EXPECT_NEAR((*scores)[i], c.want[i], c.margin) << c.nodes[i];
    }
  }
  EXPECT_EQ(progress.str(), c.progress);
}

// SelfLoopAndSink goes from (0.707, 0.707) to (1, 0), and round two repeats (1, 0), so the delta
// is 0. CycleWithChord settles where A = B/r, B = C/r and C = (A+B)/r, hence r^3 = r + 1 and r is
// about 1.32472; C = 1 then gives B = 0.75488 and A = 0.56984. In the alternating graph A becomes
// B + C while B and C become A, so equal entries turn into 2:1:1 after an odd round and equal
// again after an even one. SingleNode returns 0.0 before any round, despite its self-loop.
INSTANTIATE_TEST_SUITE_P(
    Graphs, EigenvectorScoresTest,
    ::testing::Values(
        EigenvectorCase{"Cycle",
                        {"A", "B", "C"},
                        {"A->B", "B->C", "C->A"},
                        100,
                        {1.0, 1.0, 1.0},
                        0,
                        "Eigenvector centrality converged after 1 iterations\n"},
        // The second iteration vanishes: degree centrality's scores are returned.
        EigenvectorCase{
            "AcyclicFallsBackToDegree", {"A", "B"}, {"A->B"}, 100, {1.0, 1.0}, 0, kFallbackLine},
        EigenvectorCase{"SelfLoopAndSink",
                        {"A", "B"},
                        {"A->A", "A->B"},
                        100,
                        {1.0, 0.0},
                        0,
                        "Eigenvector centrality converged after 2 iterations\n"},
        EigenvectorCase{"CycleWithChord",
                        {"A", "B", "C"},
                        {"A->B", "B->C", "C->A", "C->B"},
                        100,
                        {0.56984, 0.75488, 1.0},
                        1e-5,
                        "Eigenvector centrality converged after 32 iterations\n"},
        // Alternates between two vectors; the parity of the cap picks the one reported.
        EigenvectorCase{"AlternatingEvenCap",
                        {"A", "B", "C"},
                        {"A->B", "A->C", "B->A", "C->A"},
                        100,
                        {1.0, 1.0, 1.0},
                        0,
                        ""},
        EigenvectorCase{"AlternatingOddCap",
                        {"A", "B", "C"},
                        {"A->B", "A->C", "B->A", "C->A"},
                        99,
                        {1.0, 0.5, 0.5},
                        0,
                        ""},
        EigenvectorCase{"NoIterations", {"A", "B"}, {"A->B"}, 0, {1.0, 1.0}, 0, ""},
        // A path of two edges needs three iterations to vanish; two leave the last vector.
        EigenvectorCase{
            "AcyclicBelowTheCap", {"A", "B", "C"}, {"A->B", "B->C"}, 2, {1.0, 0.0, 0.0}, 0, ""},
        EigenvectorCase{"SingleNode", {"A"}, {"A->A"}, 100, {0.0}, 0, ""}),
    [](const ::testing::TestParamInfo<EigenvectorCase>& p) { return p.param.name; });

// A->B makes the vector vanish in round two, so the run passes the point where the fallback line
// would be written. With a stream attached but Verbose left at its default, nothing may reach it.
TEST(EigenvectorScorerTest, QuietWithoutVerbose) {
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B"});
  std::ostringstream progress;
  AlgorithmOptions opts = DefaultOptions();
  opts.Progress = &progress;
  ASSERT_TRUE(EigenvectorScorer().Calculate(&g, &opts).ok());
  EXPECT_EQ(progress.str(), "");
}

// Each cycle node scales to 1.0 and has frequency 0.0, so the default weight of 0.3 gives 0.7 *
// 1.0 + 0.0 = 0.7. Blending before the division by the maximum would bring the scores back to 1.0.
TEST(EigenvectorScorerTest, BlendsAfterScaling) {
  graph::Graph cycle = MakeGraph({"A", "B", "C"}, {"A->B", "B->C", "C->A"});
  graph::Graph single = MakeGraph({"A"}, {"A->A"});
  graph::GitFrequencyData git;
  git.FileFrequencies["src/a"].NormalizedFrequency = 0.0;
  // No node belongs to this file, so its frequency must not reach any score.
  git.FileFrequencies["src/elsewhere"].NormalizedFrequency = 1.0;
  AlgorithmOptions opts = DefaultOptions();
  opts.GitData = &git;
  opts.UseGitFrequency = true;
  EXPECT_EQ(*EigenvectorScorer().Calculate(&cycle, &opts), (Scores{0.7, 0.7, 0.7}));
  EXPECT_EQ(*EigenvectorScorer().Calculate(&single, &opts), (Scores{0.0}));
}

TEST(EigenvectorScorerTest, ValidationMessages) {
  EigenvectorScorer scorer;
  graph::Graph empty = MakeGraph({}, {});
  graph::Graph onlyImports = MakeGraph({"A", "B"}, {"A->B:IMPORTS"});
  // One node over the limit, with a CALLS edge present so that only the size can be at fault.
  graph::Graph tooLarge = MakeNumberedGraph(20001, {"n0->n1"});
  struct {
    const graph::Graph* g;
    std::string message;
  } cases[] = {
      {nullptr, "graph is nil"},
      {&empty, "graph has no nodes"},
      {&tooLarge, "graph too large for eigenvector centrality: 20001 nodes (max: 20000)"},
      {&onlyImports, "graph has no CALLS edges - eigenvector centrality requires connections"},
  };
  for (const auto& c : cases) testing::ExpectInvalidInput(scorer, c.g, c.message);
  // The limit is inclusive: 20000 nodes pass, and an Error that holds nothing converts to false.
  graph::Graph atLimit = MakeNumberedGraph(20000, {"n0->n1"});
  EXPECT_FALSE(scorer.ValidateInput(&atLimit));
}

TEST(EigenvectorScorerTest, ResultNameOptionsAndDescriptor) {
  // The fallback path still reports the eigenvector name.
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B"});
  // Null options make the scorer fall back to DefaultOptions, whose values the Options map below
  // must echo.
  base::Result<CriticalityResult> result = EigenvectorScorer().CalculateTopK(&g, 2, nullptr);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->Algorithm, "eigenvector_centrality");
  // This scorer does not report its iteration count, so the field stays 0 even though rounds ran.
  EXPECT_EQ(result->Statistics.Convergence, 0);
  EXPECT_EQ(result->Options, (OptionsMap{{"max_iterations", std::int64_t{100}},
                                         {"tolerance", 1e-6},
                                         {"edge_types", std::vector<std::string>{"CALLS"}},
                                         {"use_git_frequency", false},
                                         {"git_weight", 0.3}}));
  AlgorithmInfo info = EigenvectorScorer().GetInfo();
  EXPECT_EQ(info.Name, "eigenvector_centrality");
  // Two parameters of its own plus those WithGitParameters adds. The size is asserted first
  // because the lines below index the list.
  ASSERT_EQ(info.Parameters.size(), 4u);
  EXPECT_EQ(info.Parameters[0].Name, "max_iterations");
  EXPECT_EQ(info.Parameters[1].MaxValue, 0.001);
}

}  // namespace
}  // namespace corvane::algorithms
