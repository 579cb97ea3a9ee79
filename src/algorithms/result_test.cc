/*
 * Exercises the shared scoring steps from the bottom up: which scores count as valid, the
 * statistics over them, the choice of the top nodes, and finally the assembly that joins these
 * into one result. The lower layers get literal score vectors, and the assembly gets small lambdas
 * in place of a scorer, so no real algorithm influences the expected numbers. Two fixtures supply
 * small graphs whose degrees and edge types can be checked by eye.
 */
#include "algorithms/result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/graph_builder.h"

namespace corvane::algorithms {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The bound itself is valid, but finite values above it are not: the largest double, about
// 1.8e308, is rejected just like infinity.
TEST(IsValidScoreTest, BoundIsOneE308) {
  EXPECT_TRUE(IsValidScore(0.0));
  EXPECT_TRUE(IsValidScore(1e308));
  EXPECT_TRUE(IsValidScore(-1e308));
  EXPECT_FALSE(IsValidScore(1.5e308));
  EXPECT_FALSE(IsValidScore(-1.5e308));
  EXPECT_FALSE(IsValidScore(std::numeric_limits<double>::max()));
  EXPECT_FALSE(IsValidScore(kInf));
  EXPECT_FALSE(IsValidScore(-kInf));
  EXPECT_FALSE(IsValidScore(kNaN));
}

TEST(CalculateStatisticsTest, EmptyScoresGiveZerosAndTheGivenCounts) {
  Statistics s = CalculateStatistics({}, 7, 3);
  EXPECT_EQ(s.MaxScore, 0.0);
  EXPECT_EQ(s.MinScore, 0.0);
  EXPECT_EQ(s.MeanScore, 0.0);
  EXPECT_EQ(s.MedianScore, 0.0);
  EXPECT_EQ(s.StdDeviation, 0.0);
  EXPECT_EQ(s.NodesScored, 0);
  EXPECT_EQ(s.EdgesUsed, 7);
  EXPECT_EQ(s.GitFilesFound, 3);
  EXPECT_EQ(s.Convergence, 0);
}

// With no valid score the node count falls back to the number of entries, here 3. As soon as one
// score is valid, only valid ones are counted, as InvalidScoresAreLeftOut shows.
TEST(CalculateStatisticsTest, AllInvalidCountsEveryEntry) {
  Statistics s = CalculateStatistics({kNaN, kNaN, kNaN}, 2, 0);
  EXPECT_EQ(s.NodesScored, 3);
  EXPECT_EQ(s.EdgesUsed, 2);
  EXPECT_EQ(s.MaxScore, 0.0);
  EXPECT_EQ(s.MinScore, 0.0);
  EXPECT_EQ(s.MeanScore, 0.0);
  EXPECT_EQ(s.MedianScore, 0.0);
  EXPECT_EQ(s.StdDeviation, 0.0);
}

TEST(CalculateStatisticsTest, SingleScore) {
  Statistics s = CalculateStatistics({2.5}, 0, 0);
  EXPECT_EQ(s.MaxScore, 2.5);
  EXPECT_EQ(s.MinScore, 2.5);
  EXPECT_EQ(s.MeanScore, 2.5);
  EXPECT_EQ(s.MedianScore, 2.5);
  EXPECT_EQ(s.StdDeviation, 0.0);
  EXPECT_EQ(s.NodesScored, 1);
}

TEST(CalculateStatisticsTest, EvenCountInAnyOrder) {
  Statistics s = CalculateStatistics({3, 1, 4, 2}, 0, 0);
  EXPECT_EQ(s.MaxScore, 4.0);
  EXPECT_EQ(s.MinScore, 1.0);
  EXPECT_EQ(s.MeanScore, 2.5);
  EXPECT_EQ(s.MedianScore, 2.5);
  EXPECT_EQ(s.StdDeviation, 1.118033988749895);
  EXPECT_EQ(s.NodesScored, 4);
}

// Sorting gives 1, 3, 5 and index 3 / 2 = 1 picks the 3; the unsorted middle entry would have been
// 1.
TEST(CalculateStatisticsTest, OddCountMedianIsMiddleValue) {
  Statistics s = CalculateStatistics({5, 1, 3}, 0, 0);
  EXPECT_EQ(s.MedianScore, 3.0);
  EXPECT_EQ(s.MeanScore, 3.0);
}

TEST(CalculateStatisticsTest, StandardDeviationIsExactFarFromOne) {
  // Variances 1e6 and 1e-6: the population standard deviation is 1000 and 0.001.
  EXPECT_EQ(CalculateStatistics({0, 2000}, 0, 0).StdDeviation, 1000.0);
  EXPECT_EQ(CalculateStatistics({0, 0.002}, 0, 0).StdDeviation, 0.001);
}

TEST(CalculateStatisticsTest, InvalidScoresAreLeftOut) {
  // Four of the six entries drop out, leaving 1 and 3: mean 2, and a deviation of 1 on either
  // side.
  Statistics s = CalculateStatistics({1, kNaN, kInf, 1.5e308, -1.5e308, 3}, 0, 0);
  EXPECT_EQ(s.NodesScored, 2);
  EXPECT_EQ(s.MaxScore, 3.0);
  EXPECT_EQ(s.MinScore, 1.0);
  EXPECT_EQ(s.MeanScore, 2.0);
  EXPECT_EQ(s.StdDeviation, 1.0);

  // A valid score at the very bound still goes through the sum and comes out unchanged.
  Statistics big = CalculateStatistics({1e308, kNaN}, 0, 0);
  EXPECT_EQ(big.NodesScored, 1);
  EXPECT_EQ(big.MaxScore, 1e308);
}

// Supplies five nodes whose in- and out-degrees differ, so metadata taken from the wrong node
// would show.
class CreateTopNodesTest : public ::testing::Test {
 protected:
  // n0 -> n1, n0 -> n2, n2 -> n1, n4 -> n1; n3 has no edges.
  graph::Graph g_ = testing::MakeNumberedGraph(5, {"n0->n1", "n0->n2", "n2->n1", "n4->n1"});
  // Indexed by node: n3 is the invalid one, and the ranking of the rest is n1, n4, n2, n0.
  Scores scores_{0.1, 0.9, 0.5, kNaN, 0.7};

  static std::vector<std::string> ids(const std::vector<TopNode>& top) {
    std::vector<std::string> out;
    for (const TopNode& t : top) out.push_back(t.NodeID);
    return out;
  }
};

TEST_F(CreateTopNodesTest, RanksBestFirstWithMetadata) {
  std::vector<TopNode> top = CreateTopNodes(scores_, g_, 3, nullptr);
  // Stops the test on a wrong list, since the lines below index its three entries.
  ASSERT_EQ(ids(top), (std::vector<std::string>{"n1", "n4", "n2"}));
  EXPECT_EQ(top[0].Score, 0.9);
  EXPECT_EQ(top[0].Rank, 1);
  // The edges come from n0, n2 and n4.
  EXPECT_EQ(top[0].Metadata.DegreeIn, 3);
  EXPECT_EQ(top[0].Metadata.DegreeOut, 0);
  EXPECT_EQ(top[0].Metadata.FilePath, "src/n1");
  EXPECT_EQ(top[0].Metadata.NodeType, "function");
  EXPECT_EQ(top[0].Metadata.NodeName, "n1");
  EXPECT_EQ(top[0].Metadata.GitFrequency, 0.0);
  EXPECT_EQ(top[1].Rank, 2);
  EXPECT_EQ(top[2].Rank, 3);
  EXPECT_EQ(top[2].Metadata.DegreeIn, 1);
  EXPECT_EQ(top[2].Metadata.DegreeOut, 1);
}

// The count is cut to the 4 valid scores. With every entry wanted there is nothing to select, so
// the nth_element step is skipped and the sort alone orders the list.
TEST_F(CreateTopNodesTest, CountBeyondValidNodesGivesAllOfThem) {
  std::vector<TopNode> top = CreateTopNodes(scores_, g_, 100, nullptr);
  ASSERT_EQ(ids(top), (std::vector<std::string>{"n1", "n4", "n2", "n0"}));  // NaN left out
  EXPECT_EQ(top[3].Rank, 4);
}

// The check for k <= 0 has to come before k is converted to an unsigned size; -1 would otherwise
// become a huge count and every node would be listed.
TEST_F(CreateTopNodesTest, ZeroOrNegativeCountGivesEmptyList) {
  EXPECT_TRUE(CreateTopNodes(scores_, g_, 0, nullptr).empty());
  EXPECT_TRUE(CreateTopNodes(scores_, g_, -1, nullptr).empty());
  EXPECT_TRUE(
      CreateTopNodes(scores_, g_, std::numeric_limits<std::int64_t>::min(), nullptr).empty());
}

// Dropping n0, n2 and n3 shifts the remaining entries, so each entry carries its own node index;
// the position in the filtered list would name the wrong nodes.
TEST_F(CreateTopNodesTest, ScoresBeyondTheBoundAreNotRanked) {
  Scores s{1.5e308, 1e308, -kInf, kInf, 0.0};
  std::vector<TopNode> top = CreateTopNodes(s, g_, 5, nullptr);
  EXPECT_EQ(ids(top), (std::vector<std::string>{"n1", "n4"}));
  EXPECT_EQ(top[0].Score, 1e308);
}

TEST_F(CreateTopNodesTest, TiesTakeConsecutiveRanksInAnyOrder) {
  Scores s{1.0, 0.5, 1.0, 0.2, 0.1};
  std::vector<TopNode> top = CreateTopNodes(s, g_, 2, nullptr);
  std::vector<std::string> got = ids(top);
  // n0 and n2 tie at 1.0 and may come out either way round, so the names are sorted before
  // comparing. The ranks are still 1 and 2, not a shared 1.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"n0", "n2"}));
  EXPECT_EQ(top[0].Rank, 1);
  EXPECT_EQ(top[1].Rank, 2);
}

TEST_F(CreateTopNodesTest, GitFrequencyOnlyWhenDataPresent) {
  graph::GitFrequencyData data;
  data.FileFrequencies["src/n1"].NormalizedFrequency = 0.8;
  std::vector<TopNode> top = CreateTopNodes(scores_, g_, 2, &data);
  EXPECT_EQ(top[0].Metadata.GitFrequency, 0.8);
  EXPECT_EQ(top[1].Metadata.GitFrequency, 0.0);  // src/n4 has no entry
  EXPECT_EQ(CreateTopNodes(scores_, g_, 1, nullptr)[0].Metadata.GitFrequency, 0.0);
}

// Compares the selection with a plain descending sort. Only scores and ranks are checked, because
// the 300 nodes share at most 51 values and the order of tied nodes is open.
TEST(CreateTopNodesSelectionTest, MatchesAFullSortForEveryCount) {
  constexpr int kNodes = 300;
  graph::Graph g = testing::MakeNumberedGraph(kNodes, {});
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int> value(0, 50);  // many ties
  Scores scores;
  // Multiples of 0.25 are exact doubles, so ties are true ties.
  for (int i = 0; i < kNodes; ++i) scores.push_back(value(rng) * 0.25);
  std::vector<double> sorted = scores;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // 299 is the largest count that still needs nth_element; 300 takes every entry and goes straight
  // to the sort.
  for (int k : {1, 2, 7, 150, 299, 300}) {
    std::vector<TopNode> top = CreateTopNodes(scores, g, k, nullptr);
    ASSERT_EQ(top.size(), static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
      EXPECT_EQ(top[static_cast<std::size_t>(i)].Score, sorted[static_cast<std::size_t>(i)])
          << "k=" << k << " i=" << i;
      EXPECT_EQ(top[static_cast<std::size_t>(i)].Rank, i + 1);
    }
  }
}

// The IMPORTS edge is there to be left out: EdgesUsed counts CALLS edges only, so it is 2 although
// the graph has three edges.
class AssembleTopKTest : public ::testing::Test {
 protected:
  // Two CALLS edges and one IMPORTS edge.
  graph::Graph g_ = testing::MakeGraph({"A", "B", "C"}, {"A->B", "B->C", "C->A:IMPORTS"});

  static OptionsMap noOptions(const AlgorithmOptions&) { return {}; }
};

TEST_F(AssembleTopKTest, FillsEveryPart) {
  graph::GitFrequencyData data;
  data.FileFrequencies["src/b"].NormalizedFrequency = 0.4;
  // Matches no node, yet it raises GitFilesFound to 2, because that figure is the size of the
  // frequency map and not the number of nodes with an entry.
  data.FileFrequencies["elsewhere"].NormalizedFrequency = 1.0;
  AlgorithmOptions opts = DefaultOptions();
  opts.GitData = &data;  // blending off: the metadata and file count still use the data
  base::Result<CriticalityResult> r = AssembleTopK(
      &g_, 2, &opts, "test_name",
      [](const AlgorithmOptions&) -> base::Result<ScoreRun> {
        // The 17 is an arbitrary count, recognisable when it turns up again in Convergence.
        return ScoreRun{{0.1, 0.3, 0.2}, 17};
      },
      [](const AlgorithmOptions& o) {
        return OptionsMap{{"git_weight", o.GitWeight}};
      },
      /*reportIterations=*/true);
  ASSERT_TRUE(r.ok()) << r.error().Text();
  EXPECT_EQ(r->Algorithm, "test_name");
  EXPECT_EQ(r->TotalNodes, 3);
  ASSERT_EQ(r->TopNodes.size(), 2u);
  EXPECT_EQ(r->TopNodes[0].NodeID, "B");
  EXPECT_EQ(r->TopNodes[0].Metadata.GitFrequency, 0.4);
  EXPECT_EQ(r->Statistics.NodesScored, 3);
  EXPECT_EQ(r->Statistics.EdgesUsed, 2);
  EXPECT_EQ(r->Statistics.GitFilesFound, 2);
  EXPECT_EQ(r->Statistics.Convergence, 17);
  // Whole milliseconds are reported, so a run this short may well give 0.
  EXPECT_GE(r->ComputationTime, 0);
  EXPECT_EQ(r->Options, (OptionsMap{{"git_weight", 0.3}}));
}

TEST_F(AssembleTopKTest, AbsentOptionsMeanDefaultsAndIterationsOnlyWhenAsked) {
  bool sawDefaults = false;
  base::Result<CriticalityResult> r = AssembleTopK(
      &g_, 1, nullptr, "x",
      [&](const AlgorithmOptions& o) -> base::Result<ScoreRun> {
        // Records what the callback was handed, which shows that null options are replaced before
        // the scorer runs.
        sawDefaults = o.GitWeight == 0.3 && o.EdgeTypes == std::vector<std::string>{"CALLS"};
        // The 9 must not surface: reportIterations is left at its default of false, so Convergence
        // stays 0.
        return ScoreRun{{0, 0, 0}, 9};
      },
      noOptions);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(sawDefaults);
  EXPECT_EQ(r->Statistics.Convergence, 0);
  EXPECT_EQ(r->Statistics.GitFilesFound, 0);
}

// A failed calculation ends the assembly at once. The error keeps its text without any prefix, and
// its concrete type can still be found by the caller.
TEST_F(AssembleTopKTest, CalculateErrorPassesThroughUnchanged) {
  base::Result<CriticalityResult> r = AssembleTopK(
      &g_, 1, nullptr, "x",
      [](const AlgorithmOptions&) -> base::Result<ScoreRun> { return NewInvalidInput("bad"); },
      noOptions);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Text(), "bad");
  const auto* typed = r.error().Find<AlgorithmError>();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Type, "INVALID_INPUT");
}

}  // namespace
}  // namespace corvane::algorithms
