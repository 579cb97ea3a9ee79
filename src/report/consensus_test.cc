// The consensus order (median rank, ties by the tie order), the facts of
// the critical list, and hotspot scores, on graphs and ranks drawn here.
#include "report/consensus.h"

#include <gtest/gtest.h>

#include "testing/graph_builder.h"

namespace corvane::report {
namespace {

// Checks the ranking functions against small hand-worked cases. `ranked` turns a list of ranks,
// one per node index, into a scorer whose top list holds the nodes ranked 1 or 2, so the expected
// `inTopK` values follow from the ranks alone. The critical-node tests feed a consensus into
// `CriticalNodes` together with a graph; the hotspot test passes ranks and frequencies directly.
// Changing the cut of 2 in the helper changes the expected top-list counts.
ScorerRanking ranked(const char* name, std::vector<std::int64_t> ranks, bool ran = true) {
  ScorerRanking r;
  r.name = name;
  r.ran = ran;
  r.ranks = std::move(ranks);
  for (std::size_t v = 0; v < r.ranks.size(); ++v) {
    if (r.ranks[v] <= 2) r.top.push_back(RankedNode{static_cast<NodeIndex>(v), 0.0, r.ranks[v]});
  }
  return r;
}

TEST(ConsensusTest, MedianRankThenTieOrder) {
  // Medians: a 2, b 2, c 3, d 4 (the scorer that did not run is ignored).
  const std::vector<ScorerRanking> three = {ranked("s1", {1, 2, 3, 4}), ranked("s2", {2, 1, 4, 3}),
                                            ranked("s3", {3, 2, 1, 4}),
                                            ranked("off", {4, 4, 4, 1}, false)};
  // a and b tie at median 2, and the tie order names b first, so b takes place 1 and a place 2.
  EXPECT_EQ(ConsensusRanks(three, {1, 0, 2, 3}), (std::vector<std::int64_t>{2, 1, 3, 4}));
  EXPECT_EQ(ConsensusRanks(three, {0, 1, 2, 3}), (std::vector<std::int64_t>{1, 2, 3, 4}));
  // Two scorers: the mean of the two ranks (a 1.5, b 1.5, c 3.5, d 3.5).
  const std::vector<ScorerRanking> two = {ranked("s1", {1, 2, 3, 4}), ranked("s2", {2, 1, 4, 3})};
  // Doubled medians are 3, 3, 7, 7. The tie order d, c, b, a puts b before a and d before c,
  // giving the order b, a, d, c.
  EXPECT_EQ(ConsensusRanks(two, {3, 2, 1, 0}), (std::vector<std::int64_t>{2, 1, 4, 3}));
  EXPECT_TRUE(ConsensusRanks({ranked("off", {1, 2, 3, 4}, false)}, {0, 1, 2, 3}).empty());
}

TEST(ConsensusTest, CriticalNodesCountCallSitesFilesAndNeighbours) {
  const graph::Graph g = testing::MakeGraph(
      {"a", "b", "c", "d"}, {"a->b", "c->b", "c->b", "d->b:IMPORTS", "b->c", "b->d"});
  const std::vector<ScorerRanking> rankings = {ranked("s1", {3, 1, 2, 4}),
                                               ranked("s2", {4, 1, 3, 2})};
  const std::vector<std::int64_t> consensus = ConsensusRanks(rankings, {0, 1, 2, 3});
  // The medians are a 3.5, b 1, c 2.5 and d 3, so the order is b, c, d, a. The neighbour order
  // checked below rests on these places.
  ASSERT_EQ(consensus, (std::vector<std::int64_t>{4, 1, 2, 3}));
  const std::vector<CriticalNode> critical = CriticalNodes(rankings, consensus, g, 2);
  ASSERT_EQ(critical.size(), 2u);
  const CriticalNode& b = critical[0];
  EXPECT_EQ(b.node, 1u);
  EXPECT_EQ(b.rank, 1);
  EXPECT_EQ(b.inTopK, 2);
  EXPECT_EQ(b.bestRank, 1);
  EXPECT_DOUBLE_EQ(b.medianRank, 1.0);
  EXPECT_EQ(b.callSites, 3);                             // the IMPORTS edge is not a call
  EXPECT_EQ(b.callerFiles, 2);                           // src/a and src/c
  EXPECT_EQ(b.callers, (std::vector<NodeIndex>{2, 0}));  // c (place 2) before a (place 4)
  EXPECT_EQ(b.callees, (std::vector<NodeIndex>{2, 3}));
  EXPECT_EQ(b.callerCount, 2);
  EXPECT_EQ(critical[1].node, 2u);
  EXPECT_DOUBLE_EQ(critical[1].medianRank, 2.5);
  // c is ranked 2 and 3, so only the first scorer has it in its top list.
  EXPECT_EQ(critical[1].inTopK, 1);
}

TEST(ConsensusTest, NeighboursBeyondTwelveAreCountedNotListed) {
  std::vector<std::string> edges;
  for (int i = 1; i <= 15; ++i) edges.push_back("n" + std::to_string(i) + "->n0");
  const graph::Graph g = testing::MakeNumberedGraph(16, edges);
  std::vector<std::int64_t> ranks(16);
  for (std::size_t v = 0; v < 16; ++v) ranks[v] = static_cast<std::int64_t>(v + 1);
  const std::vector<CriticalNode> critical = CriticalNodes({ranked("s", ranks)}, ranks, g, 1);
  EXPECT_EQ(critical[0].callerCount, 15);
  ASSERT_EQ(critical[0].callers.size(), kNeighboursShown);
  // Caller i holds place i + 1, so the twelve best placed callers are nodes 1 to 12, and 13 to 15
  // appear only in the count.
  EXPECT_EQ(critical[0].callers.front(), 1u);
  EXPECT_EQ(critical[0].callers.back(), 12u);
}

TEST(ConsensusTest, HotspotsArePercentileTimesFrequencyWithoutUnchangedNodes) {
  const graph::Graph g = testing::MakeGraph({"a", "b", "c", "d"}, {});
  const HotspotFacts h = FindHotspots({1, 2, 3, 4}, {0.0, 0.5, 1.0, 0.2}, g);
  EXPECT_TRUE(h.available);
  EXPECT_EQ(h.withFrequency, 3);
  ASSERT_EQ(h.top.size(), 3u);
  // The best ranked node, a, is absent because its frequency is 0. The scores of the others are c
  // 0.5, b 0.75 x 0.5 = 0.375 and d 0.25 x 0.2 = 0.05.
  EXPECT_EQ(h.top[0].node, 2u);
  EXPECT_DOUBLE_EQ(h.top[0].score, 0.5);  // percentile 0.5 x frequency 1
  EXPECT_EQ(h.top[1].node, 1u);
  EXPECT_DOUBLE_EQ(h.top[1].score, 0.375);
  EXPECT_EQ(h.top[2].node, 3u);
  EXPECT_DOUBLE_EQ(h.top[2].percentile, 0.25);
  EXPECT_FALSE(FindHotspots({}, {}, g).available);
}

}  // namespace
}  // namespace corvane::report
