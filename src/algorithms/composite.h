// The composite score: the plain average of degree centrality and PageRank.
#ifndef CORVANE_ALGORITHMS_COMPOSITE_H_
#define CORVANE_ALGORITHMS_COMPOSITE_H_

#include <cstdint>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/degree.h"
#include "algorithms/pagerank.h"
#include "algorithms/result.h"

namespace corvane::algorithms {

class CompositeScorer final : public Algorithm {
 public:
  CompositeScorer(std::unique_ptr<DegreeScorer> degreeScorer,
                  std::unique_ptr<PageRankScorer> pageRankScorer);

  base::Result<Scores> Calculate(const graph::Graph* g,
                                 const AlgorithmOptions* opts) const override;
  base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                const AlgorithmOptions* opts) const override;
  AlgorithmInfo GetInfo() const override;
  // The PageRank scorer's rules, which are the stricter of the two.
  base::Error ValidateInput(const graph::Graph* g) const override;

 private:
  std::unique_ptr<DegreeScorer> degreeScorer_;
  std::unique_ptr<PageRankScorer> pageRankScorer_;
};

std::unique_ptr<CompositeScorer> NewCompositeScorer();

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_COMPOSITE_H_
