// Eigenvector centrality by power iteration over outgoing edges, scaled so the largest is 1.0.
#ifndef CORVANE_ALGORITHMS_EIGENVECTOR_H_
#define CORVANE_ALGORITHMS_EIGENVECTOR_H_

#include <cstdint>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/result.h"

namespace corvane::algorithms {

class EigenvectorScorer final : public Algorithm {
 public:
  // With Verbose, writes the convergence line, or the line announcing the fallback to degree
  // centrality when the vector vanishes, to opts->Progress.
  base::Result<Scores> Calculate(const graph::Graph* g,
                                 const AlgorithmOptions* opts) const override;
  base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                const AlgorithmOptions* opts) const override;
  AlgorithmInfo GetInfo() const override;
  base::Error ValidateInput(const graph::Graph* g) const override;
};

std::unique_ptr<EigenvectorScorer> NewEigenvectorScorer();

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_EIGENVECTOR_H_
