// Betweenness centrality by Brandes' algorithm on the directed multigraph. From each source a
// breadth-first walk over the outgoing edges of every type counts the shortest paths sigma to
// each node (a parallel edge is a distinct path, so it adds its predecessor's count once more);
// walking the visit order backwards, each predecessor v of w then receives the share
// sigma(v) / sigma(w) * (1 + delta(w)). The walk visits nodes in non-decreasing distance, so its
// own order serves for the backward pass and no sort is needed. The pass is written in "pull"
// form: v sums (1 + delta(w)) / sigma(w) over its successors one step farther and multiplies by
// sigma(v) once, which is the same quantity with one division per node instead of per edge.
//
// Every node is a source when the graph has at most 1000 nodes; a larger graph gets 1000
// distinct sources from a uniform random permutation, drawn afresh on every call from a
// process-wide generator seeded with the wall clock, and the sums are scaled up by n / 1000.
// The sources are dealt to four tasks in turn (source i to task i mod 4); each task adds its
// sources' dependencies, in source order, into its own dense score vector (memory grows with
// tasks x nodes, never with sources), and the calling thread sums the four vectors in task order,
// scales by the share of sources and by the (n-1)(n-2) ordered pairs, blends change frequency
// and prints the progress lines. So the sums, and the scores to the last bit, depend only on the
// sources, never on the timing of the threads. The tasks run on no more threads than the cores
// the process may use (each thread takes whole tasks and keeps its walk buffers between them),
// since more threads would only take turns on the cores and compete for their caches.
#include "algorithms/betweenness.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "algorithms/git_blend.h"
#include "base/cores.h"

namespace corvane::algorithms {
namespace {

constexpr std::int64_t kMaxNodes = 10000;
constexpr auto kSampleSize = static_cast<std::size_t>(kBetweennessSampleSize);
constexpr std::size_t kWorkers = 4;
constexpr std::size_t kProgressInterval = 100;

// The sources: every node in index order when there are at most kSampleSize nodes (no random
// number is drawn), else kSampleSize distinct nodes from a uniform random permutation, drawn
// from the process-wide generator seeded with the wall clock, or from a generator of its own
// seeded with `seed` when one is given.
std::vector<graph::NodeIndex> selectRandomSample(std::size_t n, std::size_t sampleSize,
                                                 std::optional<std::uint64_t> seed) {
  std::vector<graph::NodeIndex> nodes(n);
  std::iota(nodes.begin(), nodes.end(), graph::NodeIndex{0});
  if (sampleSize >= n) return nodes;
  if (seed) {
    std::mt19937_64 seeded(*seed);
    std::shuffle(nodes.begin(), nodes.end(), seeded);
    nodes.resize(sampleSize);
    return nodes;
  }

  static std::mutex generatorMutex;
  static std::mt19937_64 generator;
  {
    std::lock_guard<std::mutex> lock(generatorMutex);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    generator.seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::shuffle(nodes.begin(), nodes.end(), generator);
  }
  nodes.resize(sampleSize);
  return nodes;
}

// One worker's buffers, sized to the graph once and reset after each source only where the
// walk touched them.
//
// Path counts grow exponentially with depth on layered graphs (a chain of 1100 diamonds has
// 2^1100 shortest paths) and would overflow a double. Only ratios of counts between consecutive
// levels matter, so once a level is complete its counts are rescaled by a power of two whenever
// they leave [2^-512, 2^512]; the scaling is exact, so graphs that never need it get exactly the
// plain double arithmetic. `raw` keeps each node's count on its predecessors' scale (the
// divisor of its predecessors' shares), `share` first the count on its own level's scale (what
// its successors add up).
//
// The walk's distances are an array of their own: most edges lead to a node already reached on
// an earlier level, and for those only the small distance array is read; a node's two counts
// (16 bytes, never split across cache lines) are touched only along shortest paths. The forward
// pass also notes, per edge, whether it lies on a shortest path, so the backward pass reads those
// flags in adjacency order instead of the distances of random nodes. About half the edges lie on
// shortest paths, with no pattern a branch predictor could learn, so both passes add a count
// selected by a bit mask instead of branching: the count, or +0.0, which leaves a sum of
// non-negative numbers bit for bit as it was.
// `value` when `keep`, else +0.0, chosen by a mask rather than a branch.
inline double onlyIf(bool keep, double value) {
  const std::uint64_t mask = 0 - std::uint64_t{keep};
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) & mask);
}

class SourceWalker {
 public:
  SourceWalker(std::size_t n, std::size_t edges)
      : state_(n), dist_(n, -1), order_(n), onPath_(edges) {}

  // Adds the dependencies of every node on `source` into `scores`.
  void accumulate(const graph::Graph& g, graph::NodeIndex source, Scores& scores) {
    std::size_t head = 0;
    std::size_t tail = 0;
    order_[tail++] = source;
    state_[source] = NodeState{.raw = 1.0, .share = 1.0};
    dist_[source] = 0;
    std::size_t levelEnd = tail;
    const graph::NodeIndex* const firstEdge = g.OutNeighbors(0).data();
    while (head < tail) {
      const graph::NodeIndex v = order_[head++];
      const std::int32_t next = dist_[v] + 1;
      const double count = state_[v].share;
      const std::span<const graph::NodeIndex> out = g.OutNeighbors(v);
      std::uint8_t* onPath = onPath_.data() + (out.data() - firstEdge);
      for (std::size_t j = 0; j < out.size(); ++j) {
        const graph::NodeIndex w = out[j];
        std::int32_t& dist = dist_[w];
        if (dist < 0) {
          dist = next;
          order_[tail++] = w;
        }
        const bool shortest = dist == next;
        onPath[j] = shortest;
        state_[w].raw += onlyIf(shortest, count);
      }
      if (head == levelEnd) {
        finishLevel(levelEnd, tail);
        levelEnd = tail;
      }
    }
    // Farthest first: every successor one step farther has its coefficient before v is seen.
    for (std::size_t k = tail; k-- > 0;) {
      const graph::NodeIndex v = order_[k];
      NodeState& at = state_[v];
      const std::span<const graph::NodeIndex> out = g.OutNeighbors(v);
      const std::uint8_t* onPath = onPath_.data() + (out.data() - firstEdge);
      double sum = 0.0;
      for (std::size_t j = 0; j < out.size(); ++j) {
        sum += onlyIf(onPath[j] != 0, state_[out[j]].share);
      }
      const double delta = at.share > 0.0 ? at.share * sum : 0.0;
      if (v != source) scores[v] += delta;
      // From here on `share` is the coefficient the predecessors read. A count that underflowed
      // to zero on its level's scale passes nothing on.
      at.share = at.raw > 0.0 ? (1.0 + delta) / at.raw : 0.0;
    }
    for (std::size_t k = 0; k < tail; ++k) {
      state_[order_[k]] = NodeState{};
      dist_[order_[k]] = -1;
    }
  }

 private:
  // A node's counts: the count on its own level's scale is needed only until the node's
  // dependency is known, and the coefficient only after, so they share a field.
  struct NodeState {
    double raw = 0.0;    // shortest-path count, on the predecessors' scale
    double share = 0.0;  // the count on the node's own level's scale, then
                         // (1 + delta) / raw once the node's delta is final
  };

  // The level order_[begin, end) has all its counts: fix their scale.
  void finishLevel(std::size_t begin, std::size_t end) {
    double maxCount = 0.0;
    for (std::size_t k = begin; k < end; ++k) maxCount = std::max(maxCount, state_[order_[k]].raw);
    int exponent = 0;
    if (maxCount > 0x1p512 || (maxCount > 0.0 && maxCount < 0x1p-512)) {
      std::frexp(maxCount, &exponent);
    }
    for (std::size_t k = begin; k < end; ++k) {
      NodeState& w = state_[order_[k]];
      w.share = exponent == 0 ? w.raw : std::ldexp(w.raw, -exponent);
    }
  }

  std::vector<NodeState> state_;
  std::vector<std::int32_t> dist_;  // -1 = not reached from the current source
  std::vector<graph::NodeIndex> order_;
  // Per edge (by its place in the out-adjacency): whether it lies on a shortest path from the
  // current source. Set for every out-edge of every node the walk reaches, so it needs no reset.
  std::vector<std::uint8_t> onPath_;
};

// The unscaled sums over all sources. Task t takes sources t, t + kWorkers, ... in order and
// writes only its own vector; the calling thread reads the vectors after every thread has been
// joined.
Scores calculateParallel(const graph::Graph& g, const std::vector<graph::NodeIndex>& sources) {
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  std::vector<Scores> perTask(kWorkers);
  std::atomic<std::size_t> nextTask{0};
  auto runTasks = [&g, &sources, &perTask, &nextTask, n] {
    SourceWalker walker(n, static_cast<std::size_t>(g.GetEdgeCount()));
    for (std::size_t t = nextTask.fetch_add(1, std::memory_order_relaxed); t < kWorkers;
         t = nextTask.fetch_add(1, std::memory_order_relaxed)) {
      Scores& local = perTask[t];
      local.assign(n, 0.0);
      for (std::size_t i = t; i < sources.size(); i += kWorkers) {
        walker.accumulate(g, sources[i], local);
      }
    }
  };
  const std::size_t threadCount = std::clamp<std::size_t>(base::UsableCores(), 1, kWorkers);
  {
    std::vector<std::jthread> threads;
    threads.reserve(threadCount - 1);
    for (std::size_t w = 1; w < threadCount; ++w) {
      try {
        threads.emplace_back(runTasks);
      } catch (const std::system_error&) {
        break;  // the threads already started and the calling thread take every task
      }
    }
    runTasks();
  }  // joins the threads

  Scores total(n, 0.0);
  for (const Scores& local : perTask) {
    for (std::size_t i = 0; i < n; ++i) total[i] = local[i] + total[i];
  }
  return total;
}

base::Result<Scores> computeBetweenness(const graph::Graph& g, const AlgorithmOptions& opts,
                                        std::optional<std::uint64_t> seed) {
  std::ostream* progress = opts.Verbose ? opts.Progress : nullptr;
  if (progress != nullptr) {
    *progress << "Computing betweenness centrality with sample size: " << kSampleSize << "\n";
  }
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  const std::size_t sampleSize = n > kSampleSize ? kSampleSize : n;
  const std::vector<graph::NodeIndex> sources = selectRandomSample(n, sampleSize, seed);

  Scores scores = calculateParallel(g, sources);
  if (progress != nullptr) {
    for (std::size_t done = kProgressInterval; done <= sources.size(); done += kProgressInterval) {
      *progress << "  Processed " << done << "/" << sources.size() << " nodes\n";
    }
  }

  if (n > 2) {
    const auto nodes = static_cast<std::int64_t>(n);
    const double normalizationFactor = static_cast<double>((nodes - 1) * (nodes - 2));
    const double sampleRatio = static_cast<double>(n) / static_cast<double>(sampleSize);
    for (double& score : scores) score = score * sampleRatio / normalizationFactor;
  }
  ApplyGitWeighting(scores, g, opts);
  return scores;
}

}  // namespace

base::Result<Scores> BetweennessScorer::Calculate(const graph::Graph* g,
                                                  const AlgorithmOptions* opts) const {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  if (base::Error err = ValidateInput(g)) return err;
  return computeBetweenness(*g, o, std::nullopt);
}

base::Result<Scores> CalculateBetweennessSeeded(const graph::Graph* g, const AlgorithmOptions* opts,
                                                std::uint64_t seed) {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  if (base::Error err = BetweennessScorer().ValidateInput(g)) return err;
  return computeBetweenness(*g, o, seed);
}

base::Result<CriticalityResult> BetweennessScorer::CalculateTopK(
    const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts) const {
  return AssembleTopK(*this, g, k, opts, "betweenness_centrality", [](const AlgorithmOptions& o) {
    return OptionsMap{
        {"sample_size", static_cast<std::int64_t>(kSampleSize)},
        {"parallel", true},
        {"workers", static_cast<std::int64_t>(kWorkers)},
        {"edge_types", o.EdgeTypes},
        {"use_git_frequency", o.UseGitFrequency},
        {"git_weight", o.GitWeight},
    };
  });
}

AlgorithmInfo BetweennessScorer::GetInfo() const {
  return AlgorithmInfo{
      .Name = "betweenness_centrality",
      .Description =
          "Calculates betweenness centrality using Brandes' algorithm with sampling optimization",
      .Complexity = "O(V * E) for exact, O(k * E) for approximate where k is sample size",
      .InputEdges = {"CALLS"},
      .OutputRange = {0.0, 1.0},
      .Normalization = "Normalized by (n-1)(n-2) for directed graphs",
      .Parameters = WithGitParameters({
          Parameter{"sample_size", "integer", std::int64_t{1000},
                    "Number of source nodes to sample (0 = exact computation)", std::nullopt,
                    std::nullopt},
          Parameter{"parallel", "boolean", true, "Enable parallel processing with multiple workers",
                    std::nullopt, std::nullopt},
          Parameter{"workers", "integer", std::int64_t{4},
                    "Number of worker tasks used for parallel processing", std::nullopt,
                    std::nullopt},
      }),
      .Version = "2.0",
  };
}

base::Error BetweennessScorer::ValidateInput(const graph::Graph* g) const {
  return ValidateGraph(g, kMaxNodes, "graph too large for betweenness centrality",
                       "graph has no CALLS edges - betweenness centrality requires connections");
}

std::unique_ptr<BetweennessScorer> NewBetweennessScorer() {
  return std::make_unique<BetweennessScorer>();
}

}  // namespace corvane::algorithms
