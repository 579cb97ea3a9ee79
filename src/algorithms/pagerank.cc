// PageRank over the dense adjacency view. Every node starts at 1/n; each iteration gives a node
// (1-d)/n plus, for every incoming edge in list order, the damped share of its source's previous
// score. Rank held by a node without outgoing edges is not passed on and not redistributed, so
// the scores of a graph with such nodes sum to less than one; this is the intended measure, not
// an omission. No final normalisation takes place.
//
// A source's damped share (prev / outdeg) * d is the same for each of its edges, so it is computed
// once per node, right after its score, into a second buffer for the next iteration; the per-node
// sums still add the shares in incoming-list order, which keeps every bit of the result equal to
// the edge-by-edge form. One pass over nodes and incoming lists per iteration, and nothing is
// allocated inside the loop.
#include "algorithms/pagerank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/git_blend.h"

namespace corvane::algorithms {
namespace {

constexpr std::int64_t kMaxNodes = 50000;

// The scores and the number of iterations that ran, on a graph that passed validation.
ScoreRun computePageRank(const graph::Graph& g, const AlgorithmOptions& opts) {
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  ScoreRun run;
  if (n <= 1) {
    run.Values.assign(n, 0.0);
    return run;
  }
  const double d = opts.DampingFactor;
  const double nodes = static_cast<double>(n);
  const double teleport = (1.0 - d) / nodes;

  std::vector<double> outDegree(n);
  for (std::size_t i = 0; i < n; ++i) {
    outDegree[i] = static_cast<double>(g.OutDegree(static_cast<graph::NodeIndex>(i)));
  }
  // A node's damped share for the iteration that reads it; computed when its score is.
  auto shareOf = [&outDegree, d](std::size_t i, double score) {
    return outDegree[i] > 0 ? (score / outDegree[i]) * d : 0.0;
  };
  Scores scores(n, 1.0 / nodes);
  std::vector<double> share(n);
  std::vector<double> nextShare(n);
  for (std::size_t i = 0; i < n; ++i) share[i] = shareOf(i, scores[i]);

  // Nodes are visited grouped by in-degree: each node's sum is independent of the others, so the
  // visiting order changes no result, and equal trip counts in a row keep the inner loop's exit
  // predictable on the skewed in-degrees of code graphs.
  std::vector<graph::NodeIndex> order(n);
  {
    std::size_t maxIn = 0;
    for (std::size_t i = 0; i < n; ++i) {
      maxIn =
          std::max(maxIn, static_cast<std::size_t>(g.InDegree(static_cast<graph::NodeIndex>(i))));
    }
    std::vector<std::size_t> start(maxIn + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
      ++start[static_cast<std::size_t>(g.InDegree(static_cast<graph::NodeIndex>(i))) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    for (std::size_t i = 0; i < n; ++i) {
      order[start[static_cast<std::size_t>(g.InDegree(static_cast<graph::NodeIndex>(i)))]++] =
          static_cast<graph::NodeIndex>(i);
    }
  }

  std::int64_t iteration = 0;
  while (iteration < opts.MaxIterations) {
    // Sums read only `share`, which holds the previous iteration's scores, so each score can be
    // replaced in place.
    double maxDelta = 0.0;
    for (graph::NodeIndex i : order) {
      double score = teleport;
      for (graph::NodeIndex src : g.InNeighbors(static_cast<graph::NodeIndex>(i))) {
        score = share[src] + score;
      }
      double delta = std::abs(score - scores[i]);
      if (delta > maxDelta) maxDelta = delta;
      scores[i] = score;
      nextShare[i] = shareOf(i, score);
    }
    std::swap(share, nextShare);
    ++iteration;
    if (maxDelta < opts.Tolerance) break;
  }
  run.Iterations = iteration;

  if (BlendsGitFrequency(opts)) {
    const std::vector<double> freq = NodeFileFrequencies(g, *opts.GitData);
    for (std::size_t i = 0; i < n; ++i) {
      double gitBonus = freq[i] * opts.GitWeight;
      scores[i] = scores[i] * (1.0 - opts.GitWeight) + gitBonus;
    }
  }
  run.Values = std::move(scores);
  return run;
}

base::Result<ScoreRun> runPageRank(const PageRankScorer& scorer, const graph::Graph* g,
                                   const AlgorithmOptions& opts) {
  if (base::Error err = scorer.ValidateInput(g)) return err;
  return computePageRank(*g, opts);
}

}  // namespace

base::Result<Scores> PageRankScorer::Calculate(const graph::Graph* g,
                                               const AlgorithmOptions* opts) const {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  base::Result<ScoreRun> run = runPageRank(*this, g, o);
  if (!run.ok()) return run.error();
  return std::move(run->Values);
}

base::Result<ScoreRun> CalculatePageRankRun(const graph::Graph* g, const AlgorithmOptions* opts) {
  AlgorithmOptions defaults;
  const AlgorithmOptions& o = opts != nullptr ? *opts : (defaults = DefaultOptions());
  return runPageRank(PageRankScorer(), g, o);
}

base::Result<CriticalityResult> PageRankScorer::CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                              const AlgorithmOptions* opts) const {
  return AssembleTopK(
      g, k, opts, "pagerank",
      [this, g](const AlgorithmOptions& o) { return runPageRank(*this, g, o); },
      [](const AlgorithmOptions& o) {
        return OptionsMap{
            {"damping_factor", o.DampingFactor},
            {"max_iterations", o.MaxIterations},
            {"tolerance", o.Tolerance},
            {"edge_types", o.EdgeTypes},
            {"use_git_frequency", o.UseGitFrequency},
            {"git_weight", o.GitWeight},
        };
      },
      /*reportIterations=*/true);
}

AlgorithmInfo PageRankScorer::GetInfo() const {
  return AlgorithmInfo{
      .Name = "pagerank",
      .Description = "Calculates PageRank centrality using random walk with damping",
      .Complexity = "O(k * E) where k is iterations and E is edges",
      .InputEdges = {"CALLS"},
      .OutputRange = {0.0, std::numeric_limits<double>::infinity()},
      .Normalization = "Probabilistic normalization (sum of all scores \u2248 number of nodes)",
      .Parameters = WithGitParameters({
          Parameter{"damping_factor", "float", 0.85,
                    "Probability of following links vs random jump (higher = more "
                    "link-following)",
                    0.1, 0.99},
          Parameter{"max_iterations", "integer", std::int64_t{100},
                    "Maximum number of iterations before stopping", std::nullopt, std::nullopt},
          Parameter{"tolerance", "float", 1e-6, "Convergence threshold (smaller = more precise)",
                    1e-10, 0.001},
      }),
      .Version = "2.0",
  };
}

base::Error PageRankScorer::ValidateInput(const graph::Graph* g) const {
  return ValidateGraph(g, kMaxNodes, "graph too large for PageRank",
                       "graph has no CALLS edges - PageRank requires at least some connections");
}

std::unique_ptr<PageRankScorer> NewPageRankScorer() { return std::make_unique<PageRankScorer>(); }

}  // namespace corvane::algorithms
