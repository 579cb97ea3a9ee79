// The directed code graph every scorer reads.
//
// Nodes are interned once: each distinct identifier gets a dense index 0..n-1 in order of first
// appearance, and a later node with the same identifier replaces the record in place. Edges are
// kept as integer triples (source index, target index, interned type), never as strings, and
// after Finish() the graph also holds contiguous out- and in-adjacency (CSR) in acceptance
// order, which is the view the scorers iterate over. The identifier-based queries
// (GetInDegree("x"), ...) answer from the same data in constant time.
//
// Build with AddNode/AddEdge, then call Finish() once before handing the graph to readers.
// A finished graph is immutable and may be read from several threads at once.
#ifndef CORVANE_GRAPH_GRAPH_H_
#define CORVANE_GRAPH_GRAPH_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace corvane::graph {

using NodeIndex = std::uint32_t;
using TypeIndex = std::uint32_t;

// One code entity. Its free-form "properties" are checked when a file is read but not kept:
// nothing ever reads them back.
struct Node {
  std::string ID;
  std::string Type;
  std::string Name;
  std::string FilePath;
};

// One accepted directed edge.
struct Edge {
  NodeIndex Source = 0;
  NodeIndex Target = 0;
  TypeIndex Type = 0;
};

class Graph {
 public:
  Graph();
  ~Graph();
  Graph(Graph&&) noexcept;
  Graph& operator=(Graph&&) noexcept;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Building ---------------------------------------------------------------------------------
  // Adds the node, or replaces the record of the node with the same identifier (which keeps its
  // index). Returns the node's index.
  NodeIndex AddNode(Node node);
  // Adds an edge between two known identifiers; an edge with a missing endpoint is ignored
  // without notice. Returns whether the edge was accepted.
  bool AddEdge(std::string_view sourceId, std::string_view targetId, std::string_view type);
  // Fast path for readers that resolved the endpoints themselves.
  void AddEdge(NodeIndex source, NodeIndex target, TypeIndex type);
  // Drops every edge added so far; interned types stay known, with no edges. Used when an input
  // names its edge list twice and the later list replaces the earlier one.
  void ClearEdges();
  TypeIndex InternEdgeType(std::string_view type);
  std::optional<NodeIndex> FindNode(std::string_view id) const;
  // FindNode for two identifiers at once (the ends of an edge), with their lookups overlapped.
  std::pair<std::optional<NodeIndex>, std::optional<NodeIndex>> FindNodes(
      std::string_view first, std::string_view second) const;
  // Builds the adjacency view. Must be called after the last AddEdge and before the dense
  // accessors below are used; calling it again after more edges were added rebuilds it.
  void Finish();
  // Reserves room for the expected numbers of nodes and edges.
  void Reserve(std::size_t nodes, std::size_t edges);

  // Queries by identifier ---------------------------------------------------------------------
  std::int64_t GetNodeCount() const;
  std::int64_t GetEdgeCount() const;
  std::int64_t GetEdgeCountByType(std::string_view edgeType) const;
  std::int64_t GetInDegree(std::string_view nodeId) const;   // 0 for an unknown identifier
  std::int64_t GetOutDegree(std::string_view nodeId) const;  // 0 for an unknown identifier

  // Dense view (requires Finish()) ------------------------------------------------------------
  const Node& NodeAt(NodeIndex i) const { return nodes_[i]; }
  std::span<const NodeIndex> OutNeighbors(NodeIndex i) const {
    return {outTargets_.data() + outOffsets_[i], outTargets_.data() + outOffsets_[i + 1]};
  }
  std::span<const NodeIndex> InNeighbors(NodeIndex i) const {
    return {inSources_.data() + inOffsets_[i], inSources_.data() + inOffsets_[i + 1]};
  }
  std::int64_t OutDegree(NodeIndex i) const {
    return static_cast<std::int64_t>(outOffsets_[i + 1] - outOffsets_[i]);
  }
  std::int64_t InDegree(NodeIndex i) const {
    return static_cast<std::int64_t>(inOffsets_[i + 1] - inOffsets_[i]);
  }
  std::span<const Edge> Edges() const { return edges_; }
  const std::string& EdgeTypeName(TypeIndex t) const { return typeNames_[t]; }

 private:
  struct IdIndex;  // hash index from identifier to node index
  void refreshIdViews();

  base::LargeVector<Node> nodes_;
  base::LargeVector<std::string_view> idViews_;  // nodes_[i].ID, for lookups
  base::LargeVector<Edge> edges_;
  std::vector<std::string> typeNames_;
  std::vector<std::int64_t> typeCounts_;
  std::vector<std::uint32_t> outOffsets_, inOffsets_;  // n + 1 entries each after Finish()
  base::LargeVector<NodeIndex> outTargets_, inSources_;
  std::vector<std::uint32_t> outCount_, inCount_;  // degrees, kept current while building
  std::unique_ptr<IdIndex> ids_;
  std::unique_ptr<IdIndex> types_;  // interned edge types
};

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_GRAPH_H_
