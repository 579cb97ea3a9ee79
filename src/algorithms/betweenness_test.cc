// Betweenness centrality: Brandes' sums with shortest-path counts on the multigraph, scaled by
// the share of sources and by (n-1)(n-2). Expected values are worked out by hand from path counts,
// or (the random graphs) computed with NetworkX by tests/tools/betweenness_crosscheck.py.
#include "algorithms/betweenness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testing/graph_builder.h"
#include "testing/scorer_checks.h"

namespace corvane::algorithms {
namespace {

using testing::MakeGraph;
using testing::MakeNumberedGraph;

struct BetweennessCase {
  std::string name;
  std::vector<std::string> nodes;
  std::vector<std::string> edges;
  std::vector<double> want;  // in node order
};

class BetweennessScoresTest : public ::testing::TestWithParam<BetweennessCase> {};

TEST_P(BetweennessScoresTest, MatchesPathCounts) {
  const BetweennessCase& c = GetParam();
  graph::Graph g = MakeGraph(c.nodes, c.edges);
  base::Result<Scores> scores = BetweennessScorer().Calculate(&g, nullptr);
  ASSERT_TRUE(scores.ok()) << scores.error().Text();
  ASSERT_EQ(scores->size(), c.want.size());
  for (std::size_t i = 0; i < c.want.size(); ++i) {
    EXPECT_DOUBLE_EQ((*scores)[i], c.want[i]) << c.nodes[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, BetweennessScoresTest,
    ::testing::Values(
        BetweennessCase{"Chain3", {"A", "B", "C"}, {"A->B", "B->C"}, {0.0, 0.5, 0.0}},
        BetweennessCase{"Chain4",
                        {"A", "B", "C", "D"},
                        {"A->B", "B->C", "C->D"},
                        {0.0, 0.3333333333333333, 0.3333333333333333, 0.0}},
        // A reaches D over B or C: half a pair each, over (3 * 2) ordered pairs.
        BetweennessCase{"Diamond",
                        {"A", "B", "C", "D"},
                        {"A->B", "A->C", "B->D", "C->D"},
                        {0.0, 0.08333333333333333, 0.08333333333333333, 0.0}},
        // The parallel B->D edge makes three shortest A-D paths, two of them through B.
        BetweennessCase{"DiamondWithParallelEdge",
                        {"A", "B", "C", "D"},
                        {"A->B", "A->C", "B->D", "B->D", "C->D"},
                        {0.0, 0.1111111111111111, 0.05555555555555555, 0.0}},
        // From S, X has three shortest paths: S-A-P-X, S-B-P-X, S-B-Q-X. Raw sums: A 5/6,
        // B 13/6, P 13/6, Q 5/6; scaled by 1 / (5 * 4).
        BetweennessCase{"SixNodes",
                        {"S", "A", "B", "P", "Q", "X"},
                        {"S->A", "S->B", "A->P", "B->P", "B->Q", "P->X", "Q->X"},
                        {0.0, 5.0 / 6 / 20, 13.0 / 6 / 20, 13.0 / 6 / 20, 5.0 / 6 / 20, 0.0}},
        BetweennessCase{
            "SelfLoopChangesNothing", {"A", "B", "C"}, {"A->A", "A->B", "B->C"}, {0.0, 0.5, 0.0}},
        // D is reached by nothing and reaches nothing: B carries one of 3 * 2 pairs.
        BetweennessCase{
            "UnreachableNode", {"A", "B", "C", "D"}, {"A->B", "B->C"}, {0.0, 1.0 / 6, 0.0, 0.0}},
        // Edges of every type are walked once one CALLS edge exists.
        BetweennessCase{
            "OtherEdgeTypesWalked", {"A", "B", "C"}, {"A->B", "B->C:IMPORTS"}, {0.0, 0.5, 0.0}},
        BetweennessCase{"OneNode", {"A"}, {"A->A"}, {0.0}},
        BetweennessCase{"TwoNodes", {"A", "B"}, {"A->B", "B->A"}, {0.0, 0.0}}),
    [](const ::testing::TestParamInfo<BetweennessCase>& p) { return p.param.name; });

TEST(BetweennessScorerTest, MatchesNetworkX) {
  struct {
    int n;
    std::vector<std::string> edges;
    std::vector<double> want;
  } cases[] = {
      // networkx 3.6.1: gnp_random_graph(9, 0.25, seed=7, directed=True)
      {9,
       {"n0->n2", "n0->n4", "n0->n7", "n1->n0", "n1->n3", "n1->n4", "n1->n7",
        "n1->n8", "n2->n6", "n3->n0", "n3->n1", "n3->n5", "n4->n1", "n4->n2",
        "n4->n3", "n5->n4", "n6->n3", "n6->n7", "n7->n0", "n8->n6"},
       {0.23809523809523805, 0.21577380952380953, 0.08035714285714285, 0.3169642857142857,
        0.27678571428571425, 0.019345238095238092, 0.25, 0.05803571428571428,
        0.026785714285714284}},
      // networkx 3.6.1: gnp_random_graph(12, 0.2, seed=11, directed=True)
      {12,
       {"n0->n7", "n0->n11", "n1->n2",  "n1->n5",  "n1->n10",  "n1->n11", "n2->n1", "n2->n3",
        "n2->n5", "n3->n11", "n4->n7",  "n5->n1",  "n5->n6",   "n5->n10", "n6->n0", "n6->n1",
        "n6->n3", "n6->n7",  "n6->n9",  "n6->n11", "n8->n0",   "n8->n7",  "n8->n9", "n9->n7",
        "n9->n8", "n10->n1", "n10->n4", "n10->n9", "n10->n11", "n11->n7", "n11->n9"},
       {0.01818181818181818, 0.10878787878787878, 0.01818181818181818, 0.011212121212121211,
        0.00303030303030303, 0.06484848484848484, 0.06424242424242424, 0.0, 0.045454545454545456,
        0.10303030303030303, 0.06484848484848484, 0.0890909090909091}},
      // networkx 3.6.1: gnp_random_graph(8, 0.35, seed=23, directed=True)
      {8,
       {"n0->n4", "n1->n0", "n1->n2", "n1->n4", "n1->n6", "n1->n7", "n2->n6", "n4->n2",
        "n4->n3", "n5->n2", "n5->n3", "n5->n4", "n5->n7", "n6->n0", "n6->n1", "n6->n2",
        "n6->n3", "n6->n7", "n7->n1", "n7->n2", "n7->n5", "n7->n6"},
       {0.023809523809523808, 0.055555555555555546, 0.23412698412698413, 0.0, 0.15476190476190477,
        0.023809523809523808, 0.36111111111111105, 0.1706349206349206}},
  };
  for (const auto& c : cases) {
    graph::Graph g = MakeNumberedGraph(c.n, c.edges);
    base::Result<Scores> scores = BetweennessScorer().Calculate(&g, nullptr);
    ASSERT_TRUE(scores.ok());
    for (int i = 0; i < c.n; ++i) {
      const auto at = static_cast<std::size_t>(i);
      EXPECT_NEAR((*scores)[at], c.want[at], 1e-12) << "graph of " << c.n << ", node n" << i;
    }
  }
}

// Consecutive nodes of this chain are joined by four parallel edges, so node k is reached by 4^k
// shortest paths: beyond the range of a double from k = 512 on. Every path still runs through
// each node between its ends, so node i carries i * (n - 1 - i) ordered pairs.
TEST(BetweennessScorerTest, HugePathCountsStayExact) {
  const int n = 600;
  std::vector<std::string> edges;
  for (int i = 0; i + 1 < n; ++i) {
    for (int copy = 0; copy < 4; ++copy) {
      edges.push_back("n" + std::to_string(i) + "->n" + std::to_string(i + 1));
    }
  }
  graph::Graph g = MakeNumberedGraph(n, edges);
  base::Result<Scores> scores = BetweennessScorer().Calculate(&g, nullptr);
  ASSERT_TRUE(scores.ok());
  for (int i = 0; i < n; ++i) {
    const double pairs = static_cast<double>(i) * (n - 1 - i);
    EXPECT_NEAR((*scores)[static_cast<std::size_t>(i)], pairs / ((n - 1.0) * (n - 2.0)), 1e-12)
        << "n" << i;
  }
}

// Every leaf calls the hub and the hub calls every leaf: each leaf that serves as a source puts
// the hub on its paths to the other leaves.
graph::Graph hubGraph(int leaves) {
  std::vector<std::string> edges;
  for (int i = 1; i <= leaves; ++i) {
    edges.push_back("n0->n" + std::to_string(i));
    edges.push_back("n" + std::to_string(i) + "->n0");
  }
  return MakeNumberedGraph(leaves + 1, edges);
}

TEST(BetweennessScorerTest, EveryNodeIsASourceUpToOneThousand) {
  // 999 leaves, all sources: the hub carries 999 * 998 of the 999 * 998 pairs.
  graph::Graph g = hubGraph(999);
  base::Result<Scores> scores = BetweennessScorer().Calculate(&g, nullptr);
  ASSERT_TRUE(scores.ok());
  EXPECT_DOUBLE_EQ((*scores)[0], 1.0);
  for (std::size_t i = 1; i < scores->size(); ++i) ASSERT_EQ((*scores)[i], 0.0);
}

TEST(BetweennessScorerTest, ScoresDoNotDependOnThreadTiming) {
  // A multigraph with many shortest paths of uneven counts, so that adding the same per-source
  // dependencies in another grouping changes the last bits of the sums. Every node is a source;
  // the sums must come out the same to the last bit on every call.
  std::vector<std::string> edges;
  std::uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    std::uint32_t a = (x >> 8) % 600;
    x = x * 1103515245u + 12345u;
    std::uint32_t b = (x >> 8) % 600;
    edges.push_back("n" + std::to_string(a) + "->n" + std::to_string(b));
  }
  graph::Graph g = MakeNumberedGraph(600, edges);
  base::Result<Scores> first = BetweennessScorer().Calculate(&g, nullptr);
  ASSERT_TRUE(first.ok());
  for (int run = 0; run < 10; ++run) {
    base::Result<Scores> again = BetweennessScorer().Calculate(&g, nullptr);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(*again, *first) << "run " << run;
  }
}

TEST(BetweennessScorerTest, SamplesOneThousandSourcesAbove) {
  // 1000 leaves, 1000 of the 1001 nodes as sources, sums scaled by 1001 / 1000 and divided by
  // 1000 * 999. Without the hub among the sources the hub's sum is 1000 * 999; with it, 999 *
  // 999 (the hub as a source adds nothing).
  graph::Graph g = hubGraph(1000);
  base::Result<Scores> scores = BetweennessScorer().Calculate(&g, nullptr);
  ASSERT_TRUE(scores.ok());
  const double hub = (*scores)[0];
  const bool hubLeftOut = std::abs(hub - 1.001) < 1e-12;
  const bool hubSampled = std::abs(hub - 999.0 / 1000 * 1.001) < 1e-12;
  EXPECT_TRUE(hubLeftOut || hubSampled) << hub;
  for (std::size_t i = 1; i < scores->size(); ++i) ASSERT_EQ((*scores)[i], 0.0);
}

TEST(BetweennessScorerTest, SeededSourcesRepeatForTheSameSeed) {
  // A cycle of 1200: every sampled source gives each node a share that depends on its distance
  // from the source, so different source sets give different sums.
  std::vector<std::string> edges;
  for (int i = 0; i < 1200; ++i) {
    edges.push_back("n" + std::to_string(i) + "->n" + std::to_string((i + 1) % 1200));
  }
  graph::Graph g = MakeNumberedGraph(1200, edges);
  base::Result<Scores> a = CalculateBetweennessSeeded(&g, nullptr, 42);
  base::Result<Scores> b = CalculateBetweennessSeeded(&g, nullptr, 42);
  base::Result<Scores> c = CalculateBetweennessSeeded(&g, nullptr, 43);
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
  // Up to 1000 nodes every node is a source: the seed changes nothing.
  graph::Graph small = hubGraph(999);
  EXPECT_EQ(*CalculateBetweennessSeeded(&small, nullptr, 1),
            *BetweennessScorer().Calculate(&small, nullptr));
  EXPECT_FALSE(CalculateBetweennessSeeded(nullptr, nullptr, 1).ok());
}

TEST(BetweennessScorerTest, BlendsAfterScaling) {
  graph::GitFrequencyData git;
  git.FileFrequencies["src/a"].NormalizedFrequency = 0.5;
  AlgorithmOptions opts = DefaultOptions();
  opts.GitData = &git;
  opts.UseGitFrequency = true;
  // Two nodes: no scaling, every score 0.0 before blending.
  graph::Graph two = MakeGraph({"A", "B"}, {"A->B"});
  EXPECT_EQ(*BetweennessScorer().Calculate(&two, &opts), (Scores{0.15, 0.0}));
  // B scores 0.5 before blending and its file has no entry.
  graph::Graph chain = MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
  EXPECT_EQ(*BetweennessScorer().Calculate(&chain, &opts), (Scores{0.15, 0.35, 0.0}));
}

TEST(BetweennessScorerTest, VerboseLinesAfterAllSources) {
  struct {
    int nodes;
    std::string progress;
  } cases[] = {
      {250,
       "Computing betweenness centrality with sample size: 1000\n"
       "  Processed 100/250 nodes\n"
       "  Processed 200/250 nodes\n"},
      {99, "Computing betweenness centrality with sample size: 1000\n"},
  };
  for (const auto& c : cases) {
    graph::Graph g = MakeNumberedGraph(c.nodes, {"n0->n1"});
    std::ostringstream progress;
    AlgorithmOptions opts = DefaultOptions();
    opts.Verbose = true;
    opts.Progress = &progress;
    ASSERT_TRUE(BetweennessScorer().Calculate(&g, &opts).ok());
    EXPECT_EQ(progress.str(), c.progress);

    opts.Verbose = false;
    std::ostringstream quiet;
    opts.Progress = &quiet;
    ASSERT_TRUE(BetweennessScorer().Calculate(&g, &opts).ok());
    EXPECT_EQ(quiet.str(), "");
  }
}

TEST(BetweennessScorerTest, ValidationMessages) {
  BetweennessScorer scorer;
  graph::Graph empty = MakeGraph({}, {});
  graph::Graph onlyImports = MakeGraph({"A", "B"}, {"A->B:IMPORTS"});
  graph::Graph tooLarge = MakeNumberedGraph(10001, {"n0->n1"});
  struct {
    const graph::Graph* g;
    std::string message;
  } cases[] = {
      {nullptr, "graph is nil"},
      {&empty, "graph has no nodes"},
      {&tooLarge, "graph too large for betweenness centrality: 10001 nodes (max: 10000)"},
      {&onlyImports, "graph has no CALLS edges - betweenness centrality requires connections"},
  };
  for (const auto& c : cases) testing::ExpectInvalidInput(scorer, c.g, c.message);
  graph::Graph atLimit = MakeNumberedGraph(10000, {"n0->n1"});
  EXPECT_FALSE(scorer.ValidateInput(&atLimit));
}

TEST(BetweennessScorerTest, FixedOptionsMapAndDescriptor) {
  graph::Graph g = MakeGraph({"A", "B", "C"}, {"A->B", "B->C"});
  base::Result<CriticalityResult> result = BetweennessScorer().CalculateTopK(&g, 1, nullptr);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->Algorithm, "betweenness_centrality");
  ASSERT_EQ(result->TopNodes.size(), 1u);
  EXPECT_EQ(result->TopNodes[0].NodeID, "B");
  EXPECT_EQ(result->Options, (OptionsMap{{"sample_size", std::int64_t{1000}},
                                         {"parallel", true},
                                         {"workers", std::int64_t{4}},
                                         {"edge_types", std::vector<std::string>{"CALLS"}},
                                         {"use_git_frequency", false},
                                         {"git_weight", 0.3}}));
  AlgorithmInfo info = BetweennessScorer().GetInfo();
  std::vector<std::string> names;
  for (const Parameter& p : info.Parameters) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"sample_size", "parallel", "workers", "git_weight",
                                             "use_git_frequency"}));
  EXPECT_EQ(info.Parameters[1].Default, ParameterValue(true));
}

}  // namespace
}  // namespace corvane::algorithms
