// PageRank attribution on a graph drawn here: each caller's contribution is d x its score / its
// out-degree, once per edge, and with the random jump they add up to the node's score.
#include "report/attribution.h"

#include <gtest/gtest.h>

#include "algorithms/pagerank.h"
#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

TEST(AttributionTest, CallersAndTheJumpMakeUpTheScore) {
  // C is called by A (which also calls B) and twice by B.
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {"A->B", "A->C", "B->C", "B->C", "C->A"});
  algorithms::AlgorithmOptions opts;
  opts.Tolerance = 1e-12;
  opts.MaxIterations = 1000;
  base::Result<algorithms::ScoreRun> run = algorithms::CalculatePageRankRun(&g, &opts);
  ASSERT_TRUE(run.ok());
  const algorithms::Scores& pr = run->Values;
  std::vector<Attribution> a = AttributePageRank(g, pr, {RankedNode{2, pr[2], 1}}, opts);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].callers, 2);
  ASSERT_EQ(a[0].top.size(), 2u);
  double total = a[0].teleport;
  for (const Contribution& c : a[0].top) {
    const double want = c.caller == 0 ? 0.85 * pr[0] / 2 : 0.85 * pr[1] / 2 * 2;
    EXPECT_NEAR(c.amount, want, 1e-15);
    EXPECT_EQ(c.edges, c.caller == 0 ? 1 : 2);
    total += c.amount;
  }
  EXPECT_NEAR(total, pr[2], 1e-10);
  EXPECT_NEAR(a[0].teleport, 0.15 / 3, 1e-15);
  EXPECT_FALSE(a[0].blended.has_value());

  // With blending, the blended score splits into its two parts.
  graph::GitFrequencyData git;
  git.FileFrequencies["src/c"].NormalizedFrequency = 0.5;
  opts.GitData = &git;
  opts.UseGitFrequency = true;
  a = AttributePageRank(g, pr, {RankedNode{2, pr[2], 1}}, opts);
  ASSERT_TRUE(a[0].blended.has_value());
  EXPECT_DOUBLE_EQ(a[0].structural, pr[2] * 0.7);
  EXPECT_DOUBLE_EQ(a[0].changePart, 0.5 * 0.3);
  EXPECT_DOUBLE_EQ(*a[0].blended, a[0].structural + a[0].changePart);
}

}  // namespace
}  // namespace corvane::report
