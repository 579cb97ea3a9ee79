/*
 * Pins the degree scorer's results with exact comparisons, so the expected literals depend on the
 * order of the arithmetic in Calculate as well as on the formula. Small graphs are written as node
 * and edge strings and scored through one helper, which turns a failed result into a test failure.
 * The blending tests share a fixture holding a three-node chain and frequencies for two of its
 * three files. The rest covers the node limit from both sides, the top-k result and the
 * descriptor.
 */
#include "algorithms/degree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/graph_builder.h"
#include "testing/scorer_checks.h"

namespace corvane::algorithms {
namespace {

// n nodes without edges, built directly (the big validation graphs).
graph::Graph plainGraph(int n) {
  graph::Graph g;
  g.Reserve(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) g.AddNode(graph::Node{std::to_string(i), "function", "f", "f.c"});
  // Finish comes after the last AddNode and before the graph is scored; the empty graph in
  // ValidationMessages calls it too.
  g.Finish();
  return g;
}

// Null options make Calculate fall back to DefaultOptions. EXPECT is used because gtest's ASSERT
// macros only work in functions returning void; after a failure the caller goes on with an empty
// vector.
Scores mustCalculate(const graph::Graph& g, const AlgorithmOptions* opts = nullptr) {
  base::Result<Scores> r = NewDegreeScorer()->Calculate(&g, opts);
  EXPECT_TRUE(r.ok()) << r.error().Text();
  return r.ok() ? *r : Scores{};
}

struct GraphCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> nodes;
  std::vector<std::string> edges;
  Scores want;  // in node order
};

class DegreeScoresTest : public ::testing::TestWithParam<GraphCase> {};

TEST_P(DegreeScoresTest, ScoresEveryNode) {
  graph::Graph g = testing::MakeGraph(GetParam().nodes, GetParam().edges);
  EXPECT_EQ(mustCalculate(g), GetParam().want);
}

// Scores are (in + out) / (n - 1). In Chain, B has 1 + 1 over 2, so 1.0; in the two-cycle each
// node has 2 over 1, so 2.0. The single-node rows give 0.0 even with a self-loop, because
// Calculate returns before dividing by n - 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DegreeScoresTest,
    ::testing::Values(
        GraphCase{"Chain", {"A", "B", "C"}, {"A->B", "B->C"}, {0.5, 1.0, 0.5}},
        GraphCase{"TwoCycleIsNotClamped", {"A", "B"}, {"A->B", "B->A"}, {2.0, 2.0}},
        GraphCase{"SelfLoopCountsTwice", {"A", "B", "C"}, {"A->A"}, {1.0, 0.0, 0.0}},
        GraphCase{"ParallelEdgesCountEach", {"A", "B", "C"}, {"A->B", "A->B"}, {1.0, 1.0, 0.0}},
        GraphCase{"NoEdges", {"A", "B", "C"}, {}, {0.0, 0.0, 0.0}},
        GraphCase{"EveryEdgeTypeCounts",
                  {"A", "B", "C"},
                  {"A->B:IMPORTS", "B->C:REFERENCES"},
                  {0.5, 1.0, 0.5}},
        GraphCase{"SingleNode", {"A"}, {}, {0.0}},
        GraphCase{"SingleNodeWithSelfLoop", {"A"}, {"A->A"}, {0.0}}),
    [](const ::testing::TestParamInfo<GraphCase>& p) { return p.param.name; });

// opts_ points at data_, so copies of opts_ made in a test still read the fixture's frequencies.
// gtest builds a new fixture for each test, so a changed weight does not leak into the next one.
class DegreeBlendingTest : public ::testing::Test {
 protected:
  DegreeBlendingTest() {
    data_.FileFrequencies["src/a"].NormalizedFrequency = 1.0;
    data_.FileFrequencies["src/b"].NormalizedFrequency = 0.25;
    opts_.UseGitFrequency = true;
    opts_.GitData = &data_;
  }
  graph::GitFrequencyData data_;
  // Member initialisers run before the constructor body, so the defaults are in place when the
  // body turns blending on.
  AlgorithmOptions opts_ = DefaultOptions();
  graph::Graph chain_ = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
};

TEST_F(DegreeBlendingTest, BlendsFrequencyIntoDegree) {
  Scores s = mustCalculate(chain_, &opts_);
  // The last digits come from rounding in Calculate's own order of operations; regrouping the
  // blend can break this comparison.
  EXPECT_EQ(s[0], 0.6499999999999999);  // 0.3 * 1.0 + 0.7 * 0.5
  EXPECT_EQ(s[2], 0.35);                // src/c has no entry
}

TEST_F(DegreeBlendingTest, NoEdgesGiveFrequencyTimesWeight) {
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {});
  // The middle value is written as a product so that it rounds just as freq * weight does in
  // Calculate.
  EXPECT_EQ(mustCalculate(g, &opts_), (Scores{0.3, 0.25 * 0.3, 0.0}));
}

// A's file has frequency 1.0, so blending would add 0.3; the early return for one node comes
// before any blending.
TEST_F(DegreeBlendingTest, SingleNodeIsNeverBlended) {
  graph::Graph g = testing::MakeGraph({"A"}, {});
  EXPECT_EQ(mustCalculate(g, &opts_), Scores{0.0});
}

// Calculate dereferences GitData once blending is on, so a null pointer must switch blending off
// even when the flag is set.
TEST_F(DegreeBlendingTest, NeedsBothSwitchAndData) {
  AlgorithmOptions noData = opts_;
  noData.GitData = nullptr;
  EXPECT_EQ(mustCalculate(chain_, &noData), (Scores{0.5, 1.0, 0.5}));
  AlgorithmOptions off = opts_;
  off.UseGitFrequency = false;
  EXPECT_EQ(mustCalculate(chain_, &off), (Scores{0.5, 1.0, 0.5}));
}

TEST_F(DegreeBlendingTest, WeightIsAppliedUnchecked) {
  opts_.GitWeight = 1.0;
  // With weight 1.0 the degree term vanishes and only the file frequencies 1.0, 0.25 and 0 remain.
  EXPECT_EQ(mustCalculate(chain_, &opts_), (Scores{1.0, 0.25, 0.0}));
  opts_.GitWeight = 2.0;  // 2 * f - 1 * degree
  // A: 2 * 1.0 - 0.5 = 1.5; B: 2 * 0.25 - 1.0 = -0.5; C: 0 - 0.5 = -0.5. Negative scores are kept
  // as they are.
  EXPECT_EQ(mustCalculate(chain_, &opts_), (Scores{1.5, -0.5, -0.5}));
}

TEST(DegreeScorerTest, ValidationMessages) {
  graph::Graph empty;
  empty.Finish();
  graph::Graph tooBig = plainGraph(100001);
  std::vector<std::pair<const graph::Graph*, std::string>> all = {
      {nullptr, "graph is nil"},
      {&empty, "graph has no nodes"},
      {&tooBig, "graph too large: 100001 nodes (max: 100000)"}};
  auto scorer = NewDegreeScorer();
  for (const auto& [g, want] : all) testing::ExpectInvalidInput(*scorer, g, want);
}

// Exactly 100000 nodes pass while 100001 fail above, so the limit is inclusive. The graph has no
// edges, which this scorer accepts, and all scores tie at 0.0, yet k = 3 still returns three
// nodes.
TEST(DegreeScorerTest, AcceptsTheLargestGraph) {
  graph::Graph g = plainGraph(100000);
  base::Result<CriticalityResult> r = NewDegreeScorer()->CalculateTopK(&g, 3, nullptr);
  ASSERT_TRUE(r.ok()) << r.error().Text();
  EXPECT_EQ(r->TotalNodes, 100000);
  EXPECT_EQ(r->TopNodes.size(), 3u);
  EXPECT_EQ(r->Statistics.NodesScored, 100000);
}

TEST(DegreeScorerTest, TopKEchoesOptionsWithoutChangingScores) {
  graph::Graph g = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C", "C->A:IMPORTS"});
  graph::GitFrequencyData data;
  data.FileFrequencies["src/a"].NormalizedFrequency = 0.5;
  AlgorithmOptions opts = DefaultOptions();
  opts.EdgeTypes = {"IMPORTS", "X"};
  opts.GitWeight = 0.7;
  opts.GitData = &data;  // blending stays off
  // k = 0 leaves TopNodes empty, while the statistics still cover all three nodes.
  base::Result<CriticalityResult> r = NewDegreeScorer()->CalculateTopK(&g, 0, &opts);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->Algorithm, "degree_centrality");
  EXPECT_TRUE(r->TopNodes.empty());
  // The IMPORTS edge closes the cycle, and the CALLS edges count although EdgeTypes does not list
  // them: the option is echoed but does not filter the degree.
  EXPECT_EQ(r->Statistics.MeanScore, 1.0);  // every node has degree 2 of 2
  EXPECT_EQ(r->Statistics.EdgesUsed, 2);
  EXPECT_EQ(r->Statistics.GitFilesFound, 1);
  EXPECT_EQ(r->Statistics.Convergence, 0);
  EXPECT_EQ(r->Options, (OptionsMap{{"edge_types", std::vector<std::string>{"IMPORTS", "X"}},
                                    {"use_git_frequency", false},
                                    {"git_weight", 0.7}}));
}

TEST(DegreeScorerTest, Descriptor) {
  AlgorithmInfo info = NewDegreeScorer()->GetInfo();
  EXPECT_EQ(info.Name, "degree_centrality");
  EXPECT_EQ(info.Description,
            "Calculates normalized degree centrality based on in-degree + out-degree");
  EXPECT_EQ(info.Complexity, "O(V) where V is the number of nodes");
  EXPECT_EQ(info.InputEdges, std::vector<std::string>{"CALLS"});
  EXPECT_EQ(info.OutputRange[0], 0.0);
  EXPECT_EQ(info.OutputRange[1], 1.0);
  EXPECT_EQ(info.Normalization, "Divided by maximum possible degree (n-1)");
  EXPECT_EQ(info.Version, "2.0");
  // ASSERT stops the test here on a wrong size, before the indexing below.
  ASSERT_EQ(info.Parameters.size(), 2u);
  const Parameter& w = info.Parameters[0];
  EXPECT_EQ(w.Name, "git_weight");
  EXPECT_EQ(w.Type, "float");
  EXPECT_EQ(w.Default, ParameterValue(0.3));
  EXPECT_EQ(w.Description,
            "Weight for git frequency integration (0.0 = no git weighting, 1.0 = only git)");
  EXPECT_EQ(w.MinValue, 0.0);
  EXPECT_EQ(w.MaxValue, 1.0);
  const Parameter& u = info.Parameters[1];
  EXPECT_EQ(u.Name, "use_git_frequency");
  EXPECT_EQ(u.Type, "boolean");
  EXPECT_EQ(u.Default, ParameterValue(false));
  EXPECT_EQ(u.Description, "Whether to incorporate git change frequency into scoring");
  EXPECT_FALSE(u.MinValue.has_value());
  EXPECT_FALSE(u.MaxValue.has_value());
}

}  // namespace
}  // namespace corvane::algorithms
