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

}  // namespace corvane::algorithms
