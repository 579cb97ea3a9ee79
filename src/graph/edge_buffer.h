// Edges read before the nodes are known. The edges file can then be read on one thread while the
// nodes file is still being read on another: each edge is kept as three interned texts (source,
// target, type), every distinct text stored once, and MoveInto later resolves them against the
// finished nodes with the very outcome of reading them after the nodes: the same edges in the
// same order, the same edge types interned in the same order, the same count of skipped edges.
#ifndef CORVANE_GRAPH_EDGE_BUFFER_H_
#define CORVANE_GRAPH_EDGE_BUFFER_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/huge_pages.h"
#include "graph/graph.h"
#include "graph/string_index.h"

namespace corvane::graph {

class EdgeBuffer {
 public:
  void Add(std::string_view source, std::string_view target, std::string_view type);
  // Drops the edges added so far (a later edge list replaces the earlier one); texts stay.
  void ClearEdges() {
    queued_ = 0;
    queueBytes_.clear();
    edges_.clear();
  }
  // The memory the buffer holds, in bytes.
  std::size_t MemoryBytes() const;
  // Adds every buffered edge whose ends are both nodes of `graph` to it, in the order added, and
  // adds the number of the others to `skipped`; the buffer is left empty.
  void MoveInto(Graph& graph, std::int64_t& skipped);

 private:
  // Edges are added in batches: the texts of a batch are hashed and their table slots and
  // stored texts fetched before any is compared, so that the cache misses of a large table
  // overlap instead of following one another.
  static constexpr std::size_t kBatch = 16;
  struct Queued {
    std::size_t SourceAt, SourceLength, TargetAt, TargetLength;  // in queueBytes_
    std::uint32_t SourceHash, TargetHash;
    std::uint32_t Type;  // interned text
  };
  void flush();
  std::uint32_t intern(std::string_view text);
  std::uint32_t intern(std::string_view text, std::uint32_t hash);
  std::string_view textAt(std::uint32_t i) const {
    return std::string_view(bytes_.data() + starts_[i], starts_[i + 1] - starts_[i]);
  }

  struct Pending {
    std::uint32_t Source, Target, Type;  // interned texts
  };
  base::LargeVector<char> bytes_;             // every distinct text, one after another
  base::LargeVector<std::size_t> starts_{0};  // text i is bytes_[starts_[i], starts_[i + 1])
  StringIndex index_;
  base::LargeVector<Pending> edges_;
  std::array<Queued, kBatch> queue_{};
  std::size_t queued_ = 0;
  std::string queueBytes_;  // the queued edges' endpoint texts
  // The last type added and its text number: most files list runs of edges of one type.
  std::string lastType_;
  std::uint32_t lastTypeText_ = 0;
  bool haveType_ = false;
};

// Tells a reader of the edges file that runs beside the reader of the nodes file when the nodes
// are complete (from then on the graph is the edges reader's alone) or have failed.
class NodesGate {
 public:
  enum class State : std::uint8_t { kLoading, kReady, kCancelled };
  void Open() { set(State::kReady); }
  void Cancel() { set(State::kCancelled); }
  State Poll() const { return state_.load(std::memory_order_acquire); }
  // Blocks while the nodes are still loading.
  State Wait() const {
    state_.wait(State::kLoading, std::memory_order_acquire);
    return Poll();
  }

 private:
  void set(State s) {
    state_.store(s, std::memory_order_release);
    state_.notify_all();
  }
  std::atomic<State> state_{State::kLoading};
};

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_EDGE_BUFFER_H_
