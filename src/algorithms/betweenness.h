// Betweenness centrality (Brandes) over up to 1000 source nodes, spread over four worker threads.
#ifndef CORVANE_ALGORITHMS_BETWEENNESS_H_
#define CORVANE_ALGORITHMS_BETWEENNESS_H_

#include <cstdint>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/result.h"

namespace corvane::algorithms {

class BetweennessScorer final : public Algorithm {
 public:
  // Graphs of more than 1000 nodes use 1000 sources drawn at random on every call, so their
  // scores vary between calls. With Verbose, writes progress lines to opts->Progress.
  base::Result<Scores> Calculate(const graph::Graph* g,
                                 const AlgorithmOptions* opts) const override;
  base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                const AlgorithmOptions* opts) const override;
  AlgorithmInfo GetInfo() const override;
  base::Error ValidateInput(const graph::Graph* g) const override;
};

std::unique_ptr<BetweennessScorer> NewBetweennessScorer();

// The largest number of sources; a graph with at most this many nodes uses every node as a
// source, which makes its scores exact and the same on every call.
inline constexpr std::int64_t kBetweennessSampleSize = 1000;

// Calculate with the sources drawn from a generator of their own seeded with `seed` (the same
// seed and graph give the same sources and scores), leaving the process-wide generator alone.
base::Result<Scores> CalculateBetweennessSeeded(const graph::Graph* g, const AlgorithmOptions* opts,
                                                std::uint64_t seed);

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_BETWEENNESS_H_
