// The degree scorer. One pass over the dense node view: degree from the CSR offsets, and, when
// blending, the node's file frequency from a vector filled once per node. A graph of one node
// scores 0 without blending; scores are not clamped, so parallel edges and 2-cycles can exceed 1.
#include "algorithms/degree.h"

#include <string>

#include "algorithms/git_blend.h"

namespace corvane::algorithms {
namespace {

constexpr std::int64_t kMaxNodes = 100000;
constexpr const char* kName = "degree_centrality";

}  // namespace

base::Error DegreeScorer::ValidateInput(const graph::Graph* g) const {
  // The degree scorer makes no demand on edges.
  return ValidateGraph(g, kMaxNodes, "graph too large", "");
}

base::Result<Scores> DegreeScorer::Calculate(const graph::Graph* g,
                                             const AlgorithmOptions* opts) const {
  AlgorithmOptions defaults;
  if (opts == nullptr) {
    defaults = DefaultOptions();
    opts = &defaults;
  }
  if (base::Error err = ValidateInput(g)) return err;

  const std::int64_t totalNodes = g->GetNodeCount();
  const auto n = static_cast<graph::NodeIndex>(totalNodes);
  Scores scores(n, 0.0);
  if (totalNodes <= 1) return scores;

  const double maxPossibleDegree = static_cast<double>(totalNodes) - 1.0;
  const bool blend = BlendsGitFrequency(*opts);
  const std::vector<double> freq =
      blend ? NodeFileFrequencies(*g, *opts->GitData) : std::vector<double>{};
  const double gitWeight = opts->GitWeight;
  for (graph::NodeIndex i = 0; i < n; ++i) {
    const std::int64_t totalDegree = g->InDegree(i) + g->OutDegree(i);
    double normalizedScore = static_cast<double>(totalDegree) / maxPossibleDegree;
    if (blend) {
      const double gitBonus = freq[i] * gitWeight;
      normalizedScore = gitBonus + ((1.0 - gitWeight) * normalizedScore);
    }
    scores[i] = normalizedScore;
  }
  return scores;
}

base::Result<CriticalityResult> DegreeScorer::CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                            const AlgorithmOptions* opts) const {
  return AssembleTopK(*this, g, k, opts, kName, [](const AlgorithmOptions& o) {
    return OptionsMap{{"edge_types", o.EdgeTypes},
                      {"use_git_frequency", o.UseGitFrequency},
                      {"git_weight", o.GitWeight}};
  });
}

AlgorithmInfo DegreeScorer::GetInfo() const {
  AlgorithmInfo info;
  info.Name = kName;
  info.Description = "Calculates normalized degree centrality based on in-degree + out-degree";
  info.Complexity = "O(V) where V is the number of nodes";
  info.InputEdges = {"CALLS"};
  info.OutputRange = {0.0, 1.0};
  info.Normalization = "Divided by maximum possible degree (n-1)";
  info.Parameters = WithGitParameters();
  info.Version = "2.0";
  return info;
}

std::unique_ptr<DegreeScorer> NewDegreeScorer() { return std::make_unique<DegreeScorer>(); }

}  // namespace corvane::algorithms
