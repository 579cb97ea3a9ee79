// Eigenvector centrality by power iteration. A node's new value is the sum of the current values
// of the nodes its edges point to (every edge type, parallel edges once each, in list order), and
// the vector is rescaled to unit length each round until no entry moves by the tolerance or more.
// Values therefore flow towards callers: a node that calls important nodes gains.
//
// When the vector vanishes (norm below 1e-10), as it does on graphs without directed cycles, the
// whole computation is handed to the degree scorer and its scores are returned unchanged. A
// vector that alternates between two states never converges; the iteration cap then decides
// which state is reported, which is accepted as the nature of plain power iteration.
//
// The final values are made absolute and divided by the largest, then blended with change
// frequency (blended scores are not rescaled). Two buffers are swapped between rounds.
#include "algorithms/eigenvector.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/degree.h"
#include "algorithms/git_blend.h"

namespace corvane::algorithms {
namespace {

constexpr std::int64_t kMaxNodes = 20000;
constexpr double kVanishedNorm = 1e-10;

base::Result<Scores> computeEigenvector(const graph::Graph& g, const AlgorithmOptions& opts) {
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  if (n <= 1) return Scores(n, 0.0);

  Scores eigenvector(n, 1.0 / std::sqrt(static_cast<double>(n)));
  Scores next(n);
  const bool verbose = opts.Verbose && opts.Progress != nullptr;

  for (std::int64_t iteration = 0; iteration < opts.MaxIterations; ++iteration) {
    for (std::size_t i = 0; i < n; ++i) {
      double value = 0.0;
      for (graph::NodeIndex j : g.OutNeighbors(static_cast<graph::NodeIndex>(i))) {
        value = eigenvector[j] + value;
      }
      next[i] = value;
    }
    double norm = 0.0;
    for (double v : next) norm += v * v;
    norm = std::sqrt(norm);
    if (norm < kVanishedNorm) {
      if (verbose)
        *opts.Progress << "Graph appears disconnected, falling back to degree centrality\n";
      return NewDegreeScorer()->Calculate(&g, &opts);
    }
    double maxDelta = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      next[i] /= norm;
      double delta = std::abs(next[i] - eigenvector[i]);
      if (delta > maxDelta) maxDelta = delta;
    }
    std::swap(eigenvector, next);
    if (maxDelta < opts.Tolerance) {
      if (verbose) {
        *opts.Progress << "Eigenvector centrality converged after " << (iteration + 1)
                       << " iterations\n";
      }
      break;
    }
  }

  double maxScore = 0.0;
  for (double& v : eigenvector) {
    v = std::abs(v);
    if (v > maxScore) maxScore = v;
  }
  if (maxScore > 0.0) {
    for (double& v : eigenvector) v /= maxScore;
  }
  ApplyGitWeighting(eigenvector, g, opts);
  return eigenvector;
}

}  // namespace

base::Result<Scores> EigenvectorScorer::Calculate(const graph::Graph* g,
                                                  const AlgorithmOptions* opts) const {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  if (base::Error err = ValidateInput(g)) return err;
  return computeEigenvector(*g, o);
}

base::Result<CriticalityResult> EigenvectorScorer::CalculateTopK(
    const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts) const {
  return AssembleTopK(*this, g, k, opts, "eigenvector_centrality", [](const AlgorithmOptions& o) {
    return OptionsMap{
        {"max_iterations", o.MaxIterations}, {"tolerance", o.Tolerance},
        {"edge_types", o.EdgeTypes},         {"use_git_frequency", o.UseGitFrequency},
        {"git_weight", o.GitWeight},
    };
  });
}

AlgorithmInfo EigenvectorScorer::GetInfo() const {
  return AlgorithmInfo{
      .Name = "eigenvector_centrality",
      .Description = "Calculates eigenvector centrality using power iteration method",
      .Complexity = "O(k * E) where k is iterations and E is edges",
      .InputEdges = {"CALLS"},
      .OutputRange = {0.0, 1.0},
      .Normalization = "Normalized to [0, 1] range by maximum eigenvalue",
      .Parameters = WithGitParameters({
          Parameter{"max_iterations", "integer", std::int64_t{100},
                    "Maximum number of power iterations", std::nullopt, std::nullopt},
          Parameter{"tolerance", "float", 1e-6, "Convergence tolerance for power iteration", 1e-10,
                    0.001},
      }),
      .Version = "2.0",
  };
}

base::Error EigenvectorScorer::ValidateInput(const graph::Graph* g) const {
  return ValidateGraph(g, kMaxNodes, "graph too large for eigenvector centrality",
                       "graph has no CALLS edges - eigenvector centrality requires connections");
}

std::unique_ptr<EigenvectorScorer> NewEigenvectorScorer() {
  return std::make_unique<EigenvectorScorer>();
}

}  // namespace corvane::algorithms
