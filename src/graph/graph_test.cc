#include "graph/graph.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/graph_builder.h"

namespace corvane::graph {
namespace {

std::vector<NodeIndex> ids(std::span<const NodeIndex> s) { return {s.begin(), s.end()}; }

TEST(GraphTest, CountsAndDegreesIncludeParallelEdgesSelfLoopsAndAllTypes) {
  Graph g =
      testing::MakeGraph({"A", "B", "C"}, {"A->B", "A->B", "A->A", "B->C:IMPORTS", "C->A:calls"});
  EXPECT_EQ(g.GetNodeCount(), 3);
  EXPECT_EQ(g.GetEdgeCount(), 5);
  EXPECT_EQ(g.GetEdgeCountByType("CALLS"), 3);
  EXPECT_EQ(g.GetEdgeCountByType("calls"), 1);
  EXPECT_EQ(g.GetEdgeCountByType("NONE"), 0);
  EXPECT_EQ(g.GetOutDegree("A"), 3);
  EXPECT_EQ(g.GetInDegree("A"), 2);
  EXPECT_EQ(g.GetInDegree("B"), 2);
  EXPECT_EQ(g.GetInDegree("missing"), 0);
  EXPECT_EQ(g.GetOutDegree("missing"), 0);
  // Adjacency keeps acceptance order, one entry per edge.
  EXPECT_EQ(ids(g.OutNeighbors(0)), (std::vector<NodeIndex>{1, 1, 0}));
  EXPECT_EQ(ids(g.InNeighbors(0)), (std::vector<NodeIndex>{0, 2}));
}

TEST(GraphTest, LaterNodeWithSameIdReplacesRecordAndKeepsIndex) {
  Graph g;
  EXPECT_EQ(g.AddNode({"A", "function", "first", "a.go"}), 0u);
  EXPECT_EQ(g.AddNode({"B", "function", "b", "b.go"}), 1u);
  EXPECT_EQ(g.AddNode({"A", "method", "second", "a2.go"}), 0u);
  g.Finish();
  EXPECT_EQ(g.GetNodeCount(), 2);
  EXPECT_EQ(g.NodeAt(0).Name, "second");
  EXPECT_EQ(g.NodeAt(0).FilePath, "a2.go");
}

TEST(GraphTest, EdgeWithMissingEndpointIsIgnored) {
  Graph g = testing::MakeGraph({"A"}, {});
  EXPECT_FALSE(g.AddEdge("A", "Z", "CALLS"));
  EXPECT_FALSE(g.AddEdge("Z", "A", "CALLS"));
  g.Finish();
  EXPECT_EQ(g.GetEdgeCount(), 0);
  EXPECT_EQ(g.GetEdgeCountByType("CALLS"), 0);
}

}  // namespace
}  // namespace corvane::graph
