#include "graph/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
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

// Identifiers of every length up to 40 (each way the index hashes the last bytes), many that
// differ only in one byte or in length, a few thousand in all so that the index grows: each is
// found at its own index, alone and in pairs, and near misses are not found.
TEST(GraphTest, IdentifiersOfEveryLengthAreFoundAloneAndInPairs) {
  Graph g;
  std::vector<std::string> names;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (char c : {'a', 'b', '\0', '\xff'}) {
      for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); at += 7) {
        std::string name(length, 'x');
        if (length > 0) name[at] = c;
        names.push_back(name + std::to_string(names.size()));
      }
    }
  }
  for (const std::string& name : names) {
    Node node;
    node.ID = name;
    g.AddNode(std::move(node));
  }
  ASSERT_EQ(g.GetNodeCount(), static_cast<std::int64_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(g.FindNode(names[i]), static_cast<NodeIndex>(i)) << names[i];
    const std::string& other = names[(i * 31 + 5) % names.size()];
    auto [first, second] = g.FindNodes(names[i], other);
    EXPECT_EQ(first, g.FindNode(names[i]));
    EXPECT_EQ(second, g.FindNode(other));
    auto [known, missing] = g.FindNodes(names[i], names[i] + "?");
    EXPECT_EQ(known, static_cast<NodeIndex>(i));
    EXPECT_EQ(missing, std::nullopt);
    EXPECT_EQ(g.FindNode(names[i].substr(0, names[i].size() - 1) + "#"), std::nullopt);
  }
  EXPECT_EQ(Graph().FindNodes("a", "b"),
            std::make_pair(std::optional<NodeIndex>(), std::optional<NodeIndex>()));
}

}  // namespace
}  // namespace corvane::graph
