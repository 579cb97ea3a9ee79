// Ranks, top lists with ties at the cut, Kendall's tau-b (against its O(n^2) definition, on
// vectors with many ties) and the overlap of two top lists.
#include "report/ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

// tau-b straight from its definition: (concordant - discordant) / sqrt((n0 - n1)(n0 - n2)).
std::optional<double> tauByDefinition(const algorithms::Scores& x, const algorithms::Scores& y) {
  double concordant = 0, discordant = 0, tiedX = 0, tiedY = 0, pairs = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      pairs += 1;
      const double dx = x[i] - x[j], dy = y[i] - y[j];
      if (dx == 0) tiedX += 1;
      if (dy == 0) tiedY += 1;
      if (dx * dy > 0) concordant += 1;
      if (dx * dy < 0) discordant += 1;
    }
  }
  const double denom = std::sqrt((pairs - tiedX) * (pairs - tiedY));
  if (!(denom > 0)) return std::nullopt;
  return (concordant - discordant) / denom;
}

TEST(KendallTauBTest, MatchesTheDefinition) {
  EXPECT_DOUBLE_EQ(*KendallTauB({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0);
  EXPECT_DOUBLE_EQ(*KendallTauB({1, 2, 3, 4}, {4, 3, 2, 1}), -1.0);
  // By hand: pairs (12)(13)(14)(23)(24)(34) with x = 1 2 2 3, y = 1 3 2 4: C = 5, D = 0,
  // tied in x: 1, tied in y: 0, so 5 / sqrt(5 * 6).
  EXPECT_DOUBLE_EQ(*KendallTauB({1, 2, 2, 3}, {1, 3, 2, 4}), 5.0 / std::sqrt(30.0));
  EXPECT_FALSE(KendallTauB({1, 1, 1}, {1, 2, 3}).has_value());
  EXPECT_FALSE(KendallTauB({1}, {1}).has_value());

  std::mt19937_64 rng(5);
  std::uniform_int_distribution<int> few(0, 6);
  for (int round = 0; round < 20; ++round) {
    algorithms::Scores x(200), y(200);
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = few(rng);
      y[i] = x[i] * (round % 3 == 0 ? -1 : 1) + few(rng);
    }
    std::optional<double> want = tauByDefinition(x, y);
    std::optional<double> got = KendallTauB(x, y);
    ASSERT_EQ(want.has_value(), got.has_value());
    EXPECT_NEAR(*got, *want, 1e-12) << round;
  }
}

TEST(RankingTest, CompetitionRanksAndTiesAtTheCut) {
  graph::Graph g = testing::MakeGraph({"d", "c", "b", "a", "e"}, {});
  const algorithms::Scores s = {0.5, 0.9, 0.5, 0.5, 0.1};  // d c b a e
  std::vector<NodeIndex> order = RankOrder(s, g);
  // Best first; equal scores by identifier: c, then a b d, then e.
  EXPECT_EQ(order, (std::vector<NodeIndex>{1, 3, 2, 0, 4}));
  std::vector<std::int64_t> ranks = CompetitionRanks(s, order);
  EXPECT_EQ(ranks, (std::vector<std::int64_t>{2, 1, 2, 2, 5}));

  TopK top = TakeTopK(s, order, ranks, 2);
  ASSERT_EQ(top.nodes.size(), 2u);
  EXPECT_EQ(top.nodes[1].node, 3u);
  EXPECT_TRUE(top.tieAtCutoff);
  EXPECT_EQ(top.tiedBeyond, 2);  // b and d share a's score
  TopK clean = TakeTopK(s, order, ranks, 4);
  EXPECT_FALSE(clean.tieAtCutoff);
  EXPECT_TRUE(TakeTopK(s, order, ranks, 0).nodes.empty());
  EXPECT_EQ(TakeTopK(s, order, ranks, 99).nodes.size(), 5u);

  EXPECT_EQ(TopKOverlap(top.nodes, clean.nodes), 2);
  EXPECT_EQ(TopKOverlap(top.nodes, {RankedNode{4, 0.1, 5}}), 0);
}

TEST(RankingTest, NonFiniteScoresComeLast) {
  graph::Graph g = testing::MakeGraph({"a", "b", "c"}, {});
  const algorithms::Scores s = {std::nan(""), 1.0, HUGE_VAL};
  std::vector<NodeIndex> order = RankOrder(s, g);
  EXPECT_EQ(order[0], 1u);
}

}  // namespace
}  // namespace corvane::report
