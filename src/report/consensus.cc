// The consensus ranking is the median rank because a median ignores one scorer that disagrees
// wildly (betweenness on a bridge, degree on a logging helper) where a mean would not, and with
// five scorers it is the rank that three of them place the node at or above. Ties in the median
// are common (ranks are integers), so unblended PageRank's rank, the structural measure the rest
// of the page explains, orders them (its order lists equal scores by identifier, so the order is
// total).
#include "report/consensus.h"

#include <algorithm>

namespace corvane::report {

std::vector<std::int64_t> ConsensusRanks(const std::vector<ScorerRanking>& rankings,
                                         const std::vector<NodeIndex>& tieOrder) {
  std::vector<const ScorerRanking*> ran;
  for (const ScorerRanking& r : rankings) {
    if (r.ran) ran.push_back(&r);
  }
  if (ran.empty()) return {};
  const std::size_t n = tieOrder.size();
  // Twice the median, so that the mean of two middle ranks stays an integer. Sorting the nodes
  // of the tie order by it, stably, gives the consensus order without comparing identifiers.
  std::vector<std::int64_t> twiceMedian(n);
  std::vector<std::int64_t> ranks(ran.size());
  const std::size_t m = ran.size();
  for (std::size_t v = 0; v < n; ++v) {
    for (std::size_t i = 0; i < m; ++i) ranks[i] = ran[i]->ranks[v];
    std::sort(ranks.begin(), ranks.end());
    twiceMedian[v] = m % 2 == 1 ? 2 * ranks[m / 2] : ranks[m / 2 - 1] + ranks[m / 2];
  }
  std::vector<NodeIndex> order = tieOrder;
  std::stable_sort(order.begin(), order.end(), [&twiceMedian](NodeIndex a, NodeIndex b) {
    return twiceMedian[a] < twiceMedian[b];
  });
  std::vector<std::int64_t> place(n);
  for (std::size_t i = 0; i < n; ++i) place[order[i]] = static_cast<std::int64_t>(i + 1);
  return place;
}

std::vector<CriticalNode> CriticalNodes(const std::vector<ScorerRanking>& rankings,
                                        const std::vector<std::int64_t>& consensus,
                                        const graph::Graph& g, std::size_t count) {
  const std::size_t n = consensus.size();
  count = std::min(count, n);
  std::vector<CriticalNode> out(count);
  std::vector<std::int64_t> slot(n, -1);
  for (std::size_t v = 0; v < n; ++v) {
    const std::int64_t place = consensus[v];
    if (place <= static_cast<std::int64_t>(count)) {
      out[static_cast<std::size_t>(place - 1)].node = static_cast<NodeIndex>(v);
      out[static_cast<std::size_t>(place - 1)].rank = place;
      slot[v] = place - 1;
    }
  }
  for (CriticalNode& c : out) {
    std::vector<std::int64_t> ranks;
    for (const ScorerRanking& r : rankings) {
      if (!r.ran) continue;
      ranks.push_back(r.ranks[c.node]);
      for (const RankedNode& t : r.top) {
        if (t.node == c.node) ++c.inTopK;
      }
    }
    std::sort(ranks.begin(), ranks.end());
    const std::size_t m = ranks.size();
    if (m > 0) {
      c.bestRank = ranks.front();
      c.medianRank = m % 2 == 1 ? static_cast<double>(ranks[m / 2])
                                : static_cast<double>(ranks[m / 2 - 1] + ranks[m / 2]) / 2.0;
    }
  }
  // Call sites and neighbours: one pass over the edges for all listed nodes together, then each
  // list sorted once (hashing per edge costs more on hubs with thousands of callers).
  std::vector<std::vector<NodeIndex>> callers(count), callees(count);
  for (const graph::Edge& e : g.Edges()) {
    if (slot[e.Target] < 0 && slot[e.Source] < 0) continue;
    if (g.EdgeTypeName(e.Type) != "CALLS") continue;
    if (slot[e.Target] >= 0) {
      const auto s = static_cast<std::size_t>(slot[e.Target]);
      ++out[s].callSites;
      callers[s].push_back(e.Source);
    }
    if (slot[e.Source] >= 0) callees[static_cast<std::size_t>(slot[e.Source])].push_back(e.Target);
  }
  auto distinct = [](std::vector<NodeIndex>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  };
  auto firstShown = [&consensus](std::vector<NodeIndex> list) {
    const std::size_t shown = std::min(list.size(), kNeighboursShown);
    std::partial_sort(
        list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shown), list.end(),
        [&consensus](NodeIndex a, NodeIndex b) { return consensus[a] < consensus[b]; });
    list.resize(shown);
    return list;
  };
  for (std::size_t s = 0; s < count; ++s) {
    distinct(callers[s]);
    distinct(callees[s]);
    std::vector<std::string_view> files;
    for (NodeIndex u : callers[s]) files.push_back(g.NodeAt(u).FilePath);
    std::sort(files.begin(), files.end());
    out[s].callerFiles =
        static_cast<std::int64_t>(std::unique(files.begin(), files.end()) - files.begin());
    out[s].callerCount = static_cast<std::int64_t>(callers[s].size());
    out[s].calleeCount = static_cast<std::int64_t>(callees[s].size());
    out[s].callers = firstShown(std::move(callers[s]));
    out[s].callees = firstShown(std::move(callees[s]));
  }
  return out;
}

HotspotFacts FindHotspots(const std::vector<std::int64_t>& pagerankRanks,
                          const std::vector<double>& frequencies, const graph::Graph& g) {
  HotspotFacts facts;
  const std::size_t n = pagerankRanks.size();
  if (n == 0 || frequencies.size() != n) return facts;
  facts.available = true;
  std::vector<Hotspot> all;
  for (std::size_t v = 0; v < n; ++v) {
    if (!(frequencies[v] > 0)) continue;
    Hotspot h;
    h.node = static_cast<NodeIndex>(v);
    h.percentile = 1.0 - static_cast<double>(pagerankRanks[v] - 1) / static_cast<double>(n);
    h.frequency = frequencies[v];
    h.score = h.percentile * h.frequency;
    all.push_back(h);
  }
  facts.withFrequency = static_cast<std::int64_t>(all.size());
  auto better = [&g](const Hotspot& a, const Hotspot& b) {
    if (a.score != b.score) return a.score > b.score;
    return g.NodeAt(a.node).ID < g.NodeAt(b.node).ID;
  };
  const std::size_t kept = std::min(all.size(), kHotspotPoints);
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                    better);
  all.resize(kept);
  facts.top.assign(all.begin(),
                   all.begin() + static_cast<std::ptrdiff_t>(std::min(kept, kHotspotsListed)));
  facts.points = std::move(all);
  return facts;
}

}  // namespace corvane::report
