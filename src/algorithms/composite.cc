// The composite score averages the degree and PageRank scores of each node as they come, with
// no rescaling of either part: (degree + pagerank) * 0.5. Both parts run on the same options, so
// each applies its own change-frequency blending before the average and the composite adds
// none. Validation uses the PageRank rules; a part that still fails is reported wrapped, with the
// part's AlgorithmError kept reachable as the cause.
#include "algorithms/composite.h"

#include <string>
#include <utility>
#include <vector>

namespace corvane::algorithms {

CompositeScorer::CompositeScorer(std::unique_ptr<DegreeScorer> degreeScorer,
                                 std::unique_ptr<PageRankScorer> pageRankScorer)
    : degreeScorer_(std::move(degreeScorer)), pageRankScorer_(std::move(pageRankScorer)) {}

base::Result<Scores> CompositeScorer::Calculate(const graph::Graph* g,
                                                const AlgorithmOptions* opts) const {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  if (base::Error err = ValidateInput(g)) return err;

  base::Result<Scores> degreeScores = degreeScorer_->Calculate(g, &o);
  if (!degreeScores.ok()) {
    return base::Error::Wrap("degree calculation failed: ", degreeScores.error());
  }
  base::Result<Scores> pageRankScores = pageRankScorer_->Calculate(g, &o);
  if (!pageRankScores.ok()) {
    return base::Error::Wrap("pagerank calculation failed: ", pageRankScores.error());
  }
  const std::size_t n = static_cast<std::size_t>(g->GetNodeCount());
  Scores combined(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Both parts give one score per node; a missing one would read as 0.0.
    double degree = i < degreeScores->size() ? (*degreeScores)[i] : 0.0;
    double pageRank = i < pageRankScores->size() ? (*pageRankScores)[i] : 0.0;
    combined[i] = (degree + pageRank) * 0.5;
  }
  return combined;
}

base::Result<CriticalityResult> CompositeScorer::CalculateTopK(const graph::Graph* g,
                                                               std::int64_t k,
                                                               const AlgorithmOptions* opts) const {
  return AssembleTopK(*this, g, k, opts, "composite", [](const AlgorithmOptions& o) {
    return OptionsMap{
        {"algorithms", std::vector<std::string>{"degree_centrality", "pagerank"}},
        {"combination", std::string("equal_weight_average")},
        {"edge_types", o.EdgeTypes},
        {"use_git_frequency", o.UseGitFrequency},
        {"git_weight", o.GitWeight},
    };
  });
}

AlgorithmInfo CompositeScorer::GetInfo() const {
  return AlgorithmInfo{
      .Name = "composite",
      .Description = "Combines degree centrality and PageRank using equal weighting",
      .Complexity = "O(k * E) where k is PageRank iterations and E is edges",
      .InputEdges = {"CALLS"},
      .OutputRange = {0.0, 1.0},
      .Normalization = "Average of normalized component scores",
      .Parameters = WithGitParameters(),
      .Version = "2.0",
  };
}

base::Error CompositeScorer::ValidateInput(const graph::Graph* g) const {
  return pageRankScorer_->ValidateInput(g);
}

std::unique_ptr<CompositeScorer> NewCompositeScorer() {
  return std::make_unique<CompositeScorer>(NewDegreeScorer(), NewPageRankScorer());
}

}  // namespace corvane::algorithms
