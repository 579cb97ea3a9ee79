// Degree centrality: each node's number of incident edges (in + out, every edge type, a
// self-loop counting twice) divided by n - 1, optionally blended with its file's change
// frequency. The composite and eigenvector scorers use it directly.
#ifndef CORVANE_ALGORITHMS_DEGREE_H_
#define CORVANE_ALGORITHMS_DEGREE_H_

#include <cstdint>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/result.h"

namespace corvane::algorithms {

class DegreeScorer final : public Algorithm {
 public:
  base::Result<Scores> Calculate(const graph::Graph* g,
                                 const AlgorithmOptions* opts) const override;
  base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                const AlgorithmOptions* opts) const override;
  AlgorithmInfo GetInfo() const override;
  base::Error ValidateInput(const graph::Graph* g) const override;
};

std::unique_ptr<DegreeScorer> NewDegreeScorer();

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_DEGREE_H_
