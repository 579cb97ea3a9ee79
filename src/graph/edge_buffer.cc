/*
 * Collects edges as text and hashes, turns them into text numbers a batch at a time, and at the
 * end resolves those numbers against a graph. Add fills the queue and flushes it when full; flush
 * interns the endpoints and appends to edges_; MoveInto flushes the remainder before mapping texts
 * to nodes. Edges refer to texts by number, so they stay valid when bytes_ reallocates.
 */
#include "graph/edge_buffer.h"

#include <limits>
#include <optional>

namespace corvane::graph {

std::uint32_t EdgeBuffer::intern(std::string_view text) {
  return intern(text, StringIndex::hash(text));
}

// `hash` must be StringIndex::hash(text). starts_ holds one entry more than there are texts: with
// "a" and "bc" stored it is {0, 1, 3}, so a new text gets number 2. The text is stored before the
// index insert so that keyOf can already read it.
std::uint32_t EdgeBuffer::intern(std::string_view text, std::uint32_t hash) {
  auto keyOf = [this](std::uint32_t i) { return textAt(i); };
  if (auto found = index_.find(text, hash, keyOf)) return *found;
  auto i = static_cast<std::uint32_t>(starts_.size() - 1);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  starts_.push_back(bytes_.size());
  index_.insert(i, keyOf);
  return i;
}

void EdgeBuffer::Add(std::string_view source, std::string_view target, std::string_view type) {
  // haveType_ matters when the first type is empty: it would equal the initial lastType_ and take
  // number 0 without being interned.
  if (!haveType_ || type != lastType_) {
    lastTypeText_ = intern(type);
    lastType_.assign(type);
    haveType_ = true;
  }
  // Offsets are kept rather than views, since later appends can reallocate queueBytes_.
  Queued& q = queue_[queued_];
  q.SourceAt = queueBytes_.size();
  q.SourceLength = source.size();
  q.SourceHash = StringIndex::hash(source);
  queueBytes_.append(source);
  q.TargetAt = queueBytes_.size();
  q.TargetLength = target.size();
  q.TargetHash = StringIndex::hash(target);
  queueBytes_.append(target);
  q.Type = lastTypeText_;
  if (const std::uint64_t* slot = index_.home(q.SourceHash)) {
    __builtin_prefetch(slot);
    __builtin_prefetch(index_.home(q.TargetHash));
  }
  if (++queued_ == kBatch) flush();
}

void EdgeBuffer::flush() {
  // The slots were requested as the edges were queued; now the texts they most likely name.
  for (std::size_t k = 0; k < queued_; ++k) {
    for (std::uint32_t h : {queue_[k].SourceHash, queue_[k].TargetHash}) {
      if (std::optional<std::uint32_t> i = index_.firstWithHash(h)) {
        __builtin_prefetch(bytes_.data() + starts_[*i]);
      }
    }
  }
  // This view holds through the loop because interning writes to bytes_, not to queueBytes_.
  const std::string_view texts = queueBytes_;
  for (std::size_t k = 0; k < queued_; ++k) {
    const Queued& q = queue_[k];
    Pending edge;
    edge.Source = intern(texts.substr(q.SourceAt, q.SourceLength), q.SourceHash);
    edge.Target = intern(texts.substr(q.TargetAt, q.TargetLength), q.TargetHash);
    edge.Type = q.Type;
    edges_.push_back(edge);
  }
  queued_ = 0;
  queueBytes_.clear();
}

std::size_t EdgeBuffer::MemoryBytes() const {
  return bytes_.capacity() + starts_.capacity() * sizeof(std::size_t) +
         index_.slots.capacity() * sizeof(std::uint64_t) + edges_.capacity() * sizeof(Pending);
}

void EdgeBuffer::MoveInto(Graph& graph, std::int64_t& skipped) {
  flush();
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
  // kNone here means not yet interned, whereas in nodeOf it means no such node.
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
  // Texts, index and last type stay, so text numbers remain valid for edges added later.
  edges_.clear();
  edges_.shrink_to_fit();
}

}  // namespace corvane::graph
