// Change-frequency blending shared by the scorers: whether a run blends, and the normalised
// frequency of every node's source file looked up once into a dense vector.
#ifndef CORVANE_ALGORITHMS_GIT_BLEND_H_
#define CORVANE_ALGORITHMS_GIT_BLEND_H_

#include <vector>

#include "algorithms/algorithm.h"
#include "graph/graph.h"

namespace corvane::algorithms {

// Blending happens only when it is switched on and change-frequency data is attached.
inline bool BlendsGitFrequency(const AlgorithmOptions& opts) {
  return opts.UseGitFrequency && opts.GitData != nullptr;
}

// GetFileFrequency(FilePath) of every node, indexed by node index (0.0 for files without an
// entry). `g` must be finished.
std::vector<double> NodeFileFrequencies(const graph::Graph& g,
                                        const graph::GitFrequencyData& gitData);

// When the run blends: every score becomes ((1 - GitWeight) * score) + frequency * GitWeight, the
// grouping of the betweenness and eigenvector scorers (applied after their scaling).
void ApplyGitWeighting(Scores& scores, const graph::Graph& g, const AlgorithmOptions& opts);

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_GIT_BLEND_H_
