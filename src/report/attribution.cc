// PageRank attribution from the converged scores. The listed shares use the final scores, so
// together with the teleport part they add up to the node's score within the tolerance of the
// last iteration. Callers are grouped (parallel edges add up) by sorting the node's incoming
// list, which costs in-degree x log for each explained node only.
#include "report/attribution.h"

#include <algorithm>

#include "algorithms/git_blend.h"

namespace corvane::report {

std::vector<Attribution> AttributePageRank(const graph::Graph& g,
                                           const algorithms::Scores& pagerank,
                                           const std::vector<RankedNode>& top,
                                           const algorithms::AlgorithmOptions& options) {
  std::vector<Attribution> out;
  const double d = options.DampingFactor;
  const double n = static_cast<double>(g.GetNodeCount());
  const bool blend = algorithms::BlendsGitFrequency(options);
  for (const RankedNode& r : top) {
    Attribution a;
    a.node = r.node;
    a.rank = r.rank;
    a.score = pagerank[r.node];
    a.teleport = n > 0 ? (1.0 - d) / n : 0.0;
    std::vector<NodeIndex> callers(g.InNeighbors(r.node).begin(), g.InNeighbors(r.node).end());
    std::sort(callers.begin(), callers.end());
    std::vector<Contribution> all;
    for (std::size_t i = 0; i < callers.size();) {
      std::size_t j = i;
      while (j < callers.size() && callers[j] == callers[i]) ++j;
      const NodeIndex u = callers[i];
      const double outDegree = static_cast<double>(g.OutDegree(u));
      Contribution c;
      c.caller = u;
      c.edges = static_cast<std::int64_t>(j - i);
      c.amount = outDegree > 0 ? d * pagerank[u] / outDegree * static_cast<double>(c.edges) : 0.0;
      c.share = a.score > 0 ? c.amount / a.score : 0.0;
      all.push_back(c);
      i = j;
    }
    a.callers = static_cast<std::int64_t>(all.size());
    std::sort(all.begin(), all.end(), [&g](const Contribution& x, const Contribution& y) {
      if (x.amount != y.amount) return x.amount > y.amount;
      return g.NodeAt(x.caller).ID < g.NodeAt(y.caller).ID;
    });
    for (std::size_t i = kCallersListed; i < all.size(); ++i) a.otherShare += all[i].share;
    if (all.size() > kCallersListed) all.resize(kCallersListed);
    a.top = std::move(all);
    if (blend) {
      const double freq = options.GitData->GetFileFrequency(g.NodeAt(r.node).FilePath);
      a.structural = a.score * (1.0 - options.GitWeight);
      a.changePart = freq * options.GitWeight;
      a.blended = a.structural + a.changePart;
    }
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace corvane::report
