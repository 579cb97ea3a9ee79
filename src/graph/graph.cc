// Graph storage. Identifiers are interned in an open-addressing table of node indices that
// hashes the identifier stored in the node record itself, so every identifier is held exactly
// once; a compact array of views onto those identifiers (refreshed whenever the records move)
// lets a lookup compare keys without touching the large node records. Edge types are interned the
// same way. Adjacency is built in one counting pass (Finish), which keeps every list in acceptance
// order.
#include "graph/graph.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "graph/string_index.h"

namespace corvane::graph {

struct Graph::IdIndex : StringIndex {};

Graph::Graph() : ids_(std::make_unique<IdIndex>()), types_(std::make_unique<IdIndex>()) {
  outOffsets_.assign(1, 0);
  inOffsets_.assign(1, 0);
}
Graph::~Graph() = default;
Graph::Graph(Graph&&) noexcept = default;
Graph& Graph::operator=(Graph&&) noexcept = default;

void Graph::Reserve(std::size_t nodes, std::size_t edges) {
  const Node* before = nodes_.data();
  nodes_.reserve(nodes);
  if (nodes_.data() != before) refreshIdViews();
  idViews_.reserve(nodes);
  outCount_.reserve(nodes);
  inCount_.reserve(nodes);
  edges_.reserve(edges);
}

// After the records moved: identifiers short enough to live inside them moved too.
void Graph::refreshIdViews() {
  idViews_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) idViews_[i] = nodes_[i].ID;
}

NodeIndex Graph::AddNode(Node node) {
  auto keyOf = [this](std::uint32_t i) { return idViews_[i]; };
  if (auto found = ids_->find(node.ID, keyOf)) {
    nodes_[*found] = std::move(node);
    idViews_[*found] = nodes_[*found].ID;
    return *found;
  }
  auto index = static_cast<NodeIndex>(nodes_.size());
  const Node* before = nodes_.data();
  nodes_.push_back(std::move(node));
  if (nodes_.data() == before) {
    idViews_.push_back(nodes_.back().ID);
  } else {
    refreshIdViews();
  }
  outCount_.push_back(0);
  inCount_.push_back(0);
  ids_->insert(index, keyOf);
  return index;
}

std::optional<NodeIndex> Graph::FindNode(std::string_view id) const {
  return ids_->find(id, [this](std::uint32_t i) { return idViews_[i]; });
}

std::pair<std::optional<NodeIndex>, std::optional<NodeIndex>> Graph::FindNodes(
    std::string_view first, std::string_view second) const {
  // Both hashes first, and both home slots requested before either is read, so that the two
  // cache misses of a large index overlap instead of following each other.
  std::uint32_t h1 = StringIndex::hash(first);
  std::uint32_t h2 = StringIndex::hash(second);
  if (const std::uint64_t* slot = ids_->home(h1)) {
    __builtin_prefetch(slot);
    __builtin_prefetch(ids_->home(h2));
  }
  auto keyOf = [this](std::uint32_t i) { return idViews_[i]; };
  return {ids_->find(first, h1, keyOf), ids_->find(second, h2, keyOf)};
}

TypeIndex Graph::InternEdgeType(std::string_view type) {
  auto keyOf = [this](std::uint32_t i) -> std::string_view { return typeNames_[i]; };
  if (auto found = types_->find(type, keyOf)) return *found;
  auto index = static_cast<TypeIndex>(typeNames_.size());
  typeNames_.emplace_back(type);
  typeCounts_.push_back(0);
  types_->insert(index, keyOf);
  return index;
}

bool Graph::AddEdge(std::string_view sourceId, std::string_view targetId, std::string_view type) {
  auto source = FindNode(sourceId);
  if (!source) return false;
  auto target = FindNode(targetId);
  if (!target) return false;
  AddEdge(*source, *target, InternEdgeType(type));
  return true;
}

void Graph::AddEdge(NodeIndex source, NodeIndex target, TypeIndex type) {
  edges_.push_back(Edge{source, target, type});
  ++outCount_[source];
  ++inCount_[target];
  ++typeCounts_[type];
}

void Graph::ClearEdges() {
  edges_.clear();
  std::fill(outCount_.begin(), outCount_.end(), 0u);
  std::fill(inCount_.begin(), inCount_.end(), 0u);
  std::fill(typeCounts_.begin(), typeCounts_.end(), 0);
}

void Graph::Finish() {
  std::size_t n = nodes_.size();
  outOffsets_.assign(n + 1, 0);
  inOffsets_.assign(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    outOffsets_[i + 1] = outOffsets_[i] + outCount_[i];
    inOffsets_[i + 1] = inOffsets_[i] + inCount_[i];
  }
  outTargets_.resize(edges_.size());
  inSources_.resize(edges_.size());
  std::vector<std::uint32_t> outPos(outOffsets_.begin(), outOffsets_.end() - 1);
  std::vector<std::uint32_t> inPos(inOffsets_.begin(), inOffsets_.end() - 1);
  for (const Edge& e : edges_) {
    outTargets_[outPos[e.Source]++] = e.Target;
    inSources_[inPos[e.Target]++] = e.Source;
  }
}

std::int64_t Graph::GetNodeCount() const { return static_cast<std::int64_t>(nodes_.size()); }
std::int64_t Graph::GetEdgeCount() const { return static_cast<std::int64_t>(edges_.size()); }

std::int64_t Graph::GetEdgeCountByType(std::string_view edgeType) const {
  auto found =
      types_->find(edgeType, [this](std::uint32_t i) -> std::string_view { return typeNames_[i]; });
  return found ? typeCounts_[*found] : 0;
}

std::int64_t Graph::GetInDegree(std::string_view nodeId) const {
  auto i = FindNode(nodeId);
  return i ? static_cast<std::int64_t>(inCount_[*i]) : 0;
}

std::int64_t Graph::GetOutDegree(std::string_view nodeId) const {
  auto i = FindNode(nodeId);
  return i ? static_cast<std::int64_t>(outCount_[*i]) : 0;
}

}  // namespace corvane::graph
