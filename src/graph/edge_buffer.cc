#include "graph/edge_buffer.h"

#include <limits>
#include <optional>

namespace corvane::graph {

std::uint32_t EdgeBuffer::intern(std::string_view text) {
  auto keyOf = [this](std::uint32_t i) { return textAt(i); };
  if (auto found = index_.find(text, keyOf)) return *found;
  auto i = static_cast<std::uint32_t>(starts_.size() - 1);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  index_.insert(i, keyOf);
  return i;
}

void EdgeBuffer::Add(std::string_view source, std::string_view target, std::string_view type) {
  Pending edge;
  edge.Source = intern(source);
  edge.Target = intern(target);
  if (!haveType_ || type != lastType_) {
    lastTypeText_ = intern(type);
    lastType_.assign(type);
    haveType_ = true;
  }
  edge.Type = lastTypeText_;
  edges_.push_back(edge);
}

std::size_t EdgeBuffer::MemoryBytes() const {
  return bytes_.capacity() + starts_.capacity() * sizeof(std::uint32_t) +
         index_.slots.capacity() * sizeof(std::uint64_t) + edges_.capacity() * sizeof(Pending);
}

void EdgeBuffer::MoveInto(Graph& graph, std::int64_t& skipped) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::size_t texts = starts_.size() - 1;
  // Each distinct text is looked up once. Types are interned into the graph only when an
  // accepted edge first uses them, as the graph would have met them.
  std::vector<std::uint32_t> nodeOf(texts, kNone);
  for (std::size_t i = 0; i < texts; ++i) {
    if (std::optional<NodeIndex> node = graph.FindNode(textAt(static_cast<std::uint32_t>(i)))) {
      nodeOf[i] = *node;
    }
  }
  std::vector<std::uint32_t> typeOf(texts, kNone);
  for (const Pending& e : edges_) {
    NodeIndex source = nodeOf[e.Source];
    NodeIndex target = nodeOf[e.Target];
    if (source == kNone || target == kNone) {
      ++skipped;
      continue;
    }
    if (typeOf[e.Type] == kNone) typeOf[e.Type] = graph.InternEdgeType(textAt(e.Type));
    graph.AddEdge(source, target, typeOf[e.Type]);
  }
  edges_.clear();
  edges_.shrink_to_fit();
}

}  // namespace corvane::graph
