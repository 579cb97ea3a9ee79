// PageRank on small drawn graphs; expected values are worked out by hand from the iteration.
#include "algorithms/pagerank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/graph_builder.h"
#include "testing/scorer_checks.h"

namespace corvane::algorithms {
namespace {

using testing::MakeGraph;
using testing::MakeNumberedGraph;

// One drawn graph with its iteration limits and the outcome wanted from it. The scores are
// compared with exact equality, so `want` holds the very doubles the arithmetic yields, such as
// 0.07500000000000001 rather than 0.075.
struct PageRankCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the suite and made of
  // letters, digits or underscores.
  std::string name;
  std::vector<std::string> nodes;
  std::vector<std::string> edges;
  // Zero or a negative cap runs no iteration and leaves each node at its starting rank of 1/n,
  // which is 0.5 for two nodes.
  std::int64_t maxIterations;
  double tolerance;
  std::vector<double> want;  // in node order
  std::int64_t iterations;   // what convergence_iterations reports
};

class PageRankScoresTest : public ::testing::TestWithParam<PageRankCase> {};

// Takes each case through three entry points, which must agree: Calculate gives the scores alone,
// CalculateTopK puts the iteration count into the statistics, and CalculatePageRankRun returns
// scores and count together.
TEST_P(PageRankScoresTest, ScoresAndIterationsRun) {
  const PageRankCase& c = GetParam();
  graph::Graph g = MakeGraph(c.nodes, c.edges);
  AlgorithmOptions opts = DefaultOptions();
  opts.MaxIterations = c.maxIterations;
  opts.Tolerance = c.tolerance;
  PageRankScorer scorer;

  base::Result<Scores> scores = scorer.Calculate(&g, &opts);
  ASSERT_TRUE(scores.ok()) << scores.error().Text();
  EXPECT_EQ(*scores, c.want);

  // Asking for 10 is more than any of these graphs holds; the ranking shortens the list, and the
  // statistics still cover every valid score.
  base::Result<CriticalityResult> result = scorer.CalculateTopK(&g, 10, &opts);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->Algorithm, "pagerank");
  EXPECT_EQ(result->Statistics.Convergence, c.iterations);

  base::Result<ScoreRun> run = CalculatePageRankRun(&g, &opts);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->Values, c.want);
  EXPECT_EQ(run->Iterations, c.iterations);
}

// The wanted values follow from a damping factor of 0.85. In TwoNodes both ranks start at 0.5 and
// the base share is 0.15 / 2 = 0.075. The first iteration gives A 0.075 and B 0.075 + 0.85 * 0.5 =
// 0.5, the second gives B 0.075 + 0.85 * 0.075 = 0.13875, and the third finds no change. In Star,
// A's rank of 0.05 is split over two edges, so B and C each get 0.05 + 0.85 * 0.025 = 0.07125. The
// lone node expects 0.0 after no iterations, not 1/n.
INSTANTIATE_TEST_SUITE_P(
    Graphs, PageRankScoresTest,
    ::testing::Values(
        // B passes nothing on; the third iteration changes nothing.
        PageRankCase{
            "TwoNodes", {"A", "B"}, {"A->B"}, 100, 1e-6, {0.07500000000000001, 0.13875}, 3},
        PageRankCase{"TwoCycle", {"A", "B"}, {"A->B", "B->A"}, 100, 1e-6, {0.5, 0.5}, 1},
        PageRankCase{"Star",
                     {"A", "B", "C"},
                     {"A->B", "A->C"},
                     100,
                     1e-6,
                     {0.05000000000000001, 0.07125000000000001, 0.07125000000000001},
                     3},
        PageRankCase{"NoIterations", {"A", "B"}, {"A->B"}, 0, 1e-6, {0.5, 0.5}, 0},
        PageRankCase{"NegativeCapRunsNone", {"A", "B"}, {"A->B"}, -3, 1e-6, {0.5, 0.5}, 0},
        // 0.0 < 0.0 is false, so every iteration of the cap runs.
        PageRankCase{"ZeroToleranceRunsAll",
                     {"A", "B"},
                     {"A->B"},
                     7,
                     0.0,
                     {0.07500000000000001, 0.13875},
                     7},
        PageRankCase{"SingleNodeSelfLoop", {"A"}, {"A->A"}, 100, 1e-6, {0.0}, 0},
        // Edges of every type take part once one CALLS edge exists.
        PageRankCase{
            "OtherTypesWalk", {"A", "B"}, {"A->B", "B->A:IMPORTS"}, 100, 1e-6, {0.5, 0.5}, 1}),
    [](const ::testing::TestParamInfo<PageRankCase>& p) { return p.param.name; });

// The two-node cycle settles at 0.5 each, so any difference between the final scores comes from
// the git data. Had the frequency entered the iteration, A's bonus would have flowed on to B, and
// B would not end at exactly 0.7 of its rank.
TEST(PageRankScorerTest, BlendsAfterTheIteration) {
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B", "B->A"});
  graph::GitFrequencyData git;
  // Frequencies are looked up by file path, and the builder gives node A the path "src/a". B's
  // path gets no entry on purpose.
  git.FileFrequencies["src/a"].NormalizedFrequency = 1.0;
  AlgorithmOptions opts = DefaultOptions();
  opts.GitData = &git;
  opts.UseGitFrequency = true;

  base::Result<Scores> scores = PageRankScorer().Calculate(&g, &opts);
  ASSERT_TRUE(scores.ok());
  EXPECT_EQ((*scores)[0], 0.6499999999999999);  // 0.5 * 0.7 + 1.0 * 0.3
  EXPECT_EQ((*scores)[1], 0.35);                // no entry: 0.7 of its rank

  // The data stays attached, which shows that the flag alone decides whether scores are blended.
  opts.UseGitFrequency = false;
  EXPECT_EQ(*PageRankScorer().Calculate(&g, &opts), (Scores{0.5, 0.5}));
}

// The empty graph has no CALLS edges either, yet its message speaks of missing nodes, so the node
// check has to come before the edge check.
TEST(PageRankScorerTest, ValidationMessages) {
  PageRankScorer scorer;
  graph::Graph empty = MakeGraph({}, {});
  graph::Graph onlyImports = MakeGraph({"A", "B"}, {"A->B:IMPORTS", "B->A:IMPORTS"});
  // The single CALLS edge leaves the size as the only ground for refusal.
  graph::Graph tooLarge = MakeNumberedGraph(50001, {"n0->n1"});
  struct {
    const graph::Graph* g;
    std::string message;
  } cases[] = {
      {nullptr, "graph is nil"},
      {&empty, "graph has no nodes"},
      {&tooLarge, "graph too large for PageRank: 50001 nodes (max: 50000)"},
      {&onlyImports, "graph has no CALLS edges - PageRank requires at least some connections"},
  };
  for (const auto& c : cases) testing::ExpectInvalidInput(scorer, c.g, c.message);
  // The limit is inclusive: 50000 nodes pass and 50001 do not. A result that tests false means the
  // input was accepted.
  graph::Graph atLimit = MakeNumberedGraph(50000, {"n0->n1"});
  EXPECT_FALSE(scorer.ValidateInput(&atLimit));
}

TEST(PageRankScorerTest, OptionsMapAndDescriptor) {
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B"});
  AlgorithmOptions opts = DefaultOptions();
  opts.DampingFactor = 0.5;
  opts.EdgeTypes = {"CALLS", "IMPORTS"};
  base::Result<CriticalityResult> result = PageRankScorer().CalculateTopK(&g, 1, &opts);
  ASSERT_TRUE(result.ok());
  // Equality of option values compares the type held as well as the value, so 100 stored as a
  // double would not match the std::int64_t here. The git weight is reported even though blending
  // is off.
  EXPECT_EQ(result->Options,
            (OptionsMap{{"damping_factor", 0.5},
                        {"max_iterations", std::int64_t{100}},
                        {"tolerance", 1e-6},
                        {"edge_types", std::vector<std::string>{"CALLS", "IMPORTS"}},
                        {"use_git_frequency", false},
                        {"git_weight", 0.3}}));

  AlgorithmInfo info = PageRankScorer().GetInfo();
  EXPECT_EQ(info.Name, "pagerank");
  EXPECT_EQ(info.OutputRange[0], 0.0);
  // isinf is also true for negative infinity, hence the separate check of the sign.
  EXPECT_TRUE(std::isinf(info.OutputRange[1]) && info.OutputRange[1] > 0);
  EXPECT_EQ(info.Normalization,
            "Probabilistic normalization (sum of all scores \u2248 number of nodes)");
  std::vector<std::string> names;
  for (const Parameter& p : info.Parameters) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"damping_factor", "max_iterations", "tolerance",
                                             "git_weight", "use_git_frequency"}));
  // The indexes rely on the parameter order checked just above: 1 is max_iterations and 2 is
  // tolerance. The iteration cap declares no minimum, in line with the suite's case that passes
  // -3.
  EXPECT_EQ(info.Parameters[1].Default, ParameterValue(std::int64_t{100}));
  EXPECT_FALSE(info.Parameters[1].MinValue.has_value());
  EXPECT_EQ(info.Parameters[2].MinValue, 1e-10);
}

}  // namespace
}  // namespace corvane::algorithms
