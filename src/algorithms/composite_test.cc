// The composite score: the average of the degree and PageRank parts, validated by PageRank's rules.
#include "algorithms/composite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/graph_builder.h"
#include "testing/scorer_checks.h"

namespace corvane::algorithms {
namespace {

using testing::MakeGraph;
using testing::MakeNumberedGraph;

TEST(CompositeScorerTest, AveragesDegreeAndPageRank) {
  // Degree gives 1.0 to both; PageRank gives A 0.07500000000000001 and B 0.13875.
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B"});
  base::Result<Scores> scores = NewCompositeScorer()->Calculate(&g, nullptr);
  ASSERT_TRUE(scores.ok()) << scores.error().Text();
  // Each node has degree 1 over n - 1 = 1, so the degree part is 1.0. (1.0 + 0.07500000000000001)
  // * 0.5 gives 0.5375 and (1.0 + 0.13875) * 0.5 gives 0.569375, compared exactly.
  EXPECT_EQ(*scores, (Scores{0.5375, 0.569375}));
}

// The large graph and the imports-only graph would both pass the degree rules, which allow 100000
// nodes and ask for no edges, so only PageRank's rules can reject them. The messages carry no
// "degree calculation failed: " prefix because Calculate validates before it runs either part.
TEST(CompositeScorerTest, RejectsWithThePageRankRules) {
  graph::Graph large = MakeNumberedGraph(60000, {"n0->n1"});
  graph::Graph onlyImports = MakeGraph({"A", "B"}, {"A->B:IMPORTS"});
  std::unique_ptr<CompositeScorer> scorer = NewCompositeScorer();
  struct {
    const graph::Graph* g;
    std::string message;
  } cases[] = {
      {nullptr, "graph is nil"},
      {&large, "graph too large for PageRank: 60000 nodes (max: 50000)"},
      {&onlyImports, "graph has no CALLS edges - PageRank requires at least some connections"},
  };
  for (const auto& c : cases) testing::ExpectInvalidInput(*scorer, c.g, c.message);
}

// The switch and the weight 0.25 differ from the defaults (false and 0.3), so the map must echo
// the caller's options. The first two entries are constants of the composite scorer.
TEST(CompositeScorerTest, OptionsMapNamesBothParts) {
  graph::Graph g = MakeGraph({"A", "B"}, {"A->B"});
  AlgorithmOptions opts = DefaultOptions();
  opts.UseGitFrequency = true;
  opts.GitWeight = 0.25;
  base::Result<CriticalityResult> result = NewCompositeScorer()->CalculateTopK(&g, 2, &opts);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->Algorithm, "composite");
  EXPECT_EQ(result->Statistics.Convergence, 0);
  EXPECT_EQ(result->Options,
            (OptionsMap{{"algorithms", std::vector<std::string>{"degree_centrality", "pagerank"}},
                        {"combination", std::string("equal_weight_average")},
                        {"edge_types", std::vector<std::string>{"CALLS"}},
                        {"use_git_frequency", true},
                        {"git_weight", 0.25}}));
  EXPECT_EQ(NewCompositeScorer()->GetInfo().Name, "composite");
}

}  // namespace
}  // namespace corvane::algorithms
