// Per-node change frequencies. Each node's file path is looked up in the frequency table once,
// so scorers blend from a contiguous vector instead of hashing a path per score.
#include "algorithms/git_blend.h"

namespace corvane::algorithms {

std::vector<double> NodeFileFrequencies(const graph::Graph& g,
                                        const graph::GitFrequencyData& gitData) {
  const auto n = static_cast<graph::NodeIndex>(g.GetNodeCount());
  std::vector<double> freq(n, 0.0);
  if (!gitData.HasFrequencyData()) return freq;
  for (graph::NodeIndex i = 0; i < n; ++i) {
    freq[i] = gitData.GetFileFrequency(g.NodeAt(i).FilePath);
  }
  return freq;
}

void ApplyGitWeighting(Scores& scores, const graph::Graph& g, const AlgorithmOptions& opts) {
  if (!BlendsGitFrequency(opts)) return;
  const std::vector<double> freq = NodeFileFrequencies(g, *opts.GitData);
  for (std::size_t i = 0; i < scores.size() && i < freq.size(); ++i) {
    double gitBonus = freq[i] * opts.GitWeight;
    scores[i] = ((1.0 - opts.GitWeight) * scores[i]) + gitBonus;
  }
}

}  // namespace corvane::algorithms
