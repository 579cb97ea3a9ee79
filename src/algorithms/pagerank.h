// PageRank: a damped random walk over every edge of the graph.
#ifndef CORVANE_ALGORITHMS_PAGERANK_H_
#define CORVANE_ALGORITHMS_PAGERANK_H_

#include <cstdint>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/result.h"

namespace corvane::algorithms {

class PageRankScorer final : public Algorithm {
 public:
  base::Result<Scores> Calculate(const graph::Graph* g,
                                 const AlgorithmOptions* opts) const override;
  // Statistics.Convergence carries the number of iterations that ran.
  base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                const AlgorithmOptions* opts) const override;
  AlgorithmInfo GetInfo() const override;
  base::Error ValidateInput(const graph::Graph* g) const override;
};

std::unique_ptr<PageRankScorer> NewPageRankScorer();

// Calculate together with the number of iterations that ran.
base::Result<ScoreRun> CalculatePageRankRun(const graph::Graph* g, const AlgorithmOptions* opts);

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_PAGERANK_H_
