// The answer first: one ranking from the scorers that ran (the median of each node's ranks,
// unblended PageRank breaking ties), its first twenty with the facts behind each place, and the
// hotspots, the nodes that are both critical and changed often.
#ifndef CORVANE_REPORT_CONSENSUS_H_
#define CORVANE_REPORT_CONSENSUS_H_

#include <cstdint>
#include <vector>

#include "algorithms/algorithm.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

inline constexpr std::size_t kCriticalListed = 20;
inline constexpr std::size_t kHotspotsListed = 20;
inline constexpr std::size_t kHotspotPoints = 1000;
inline constexpr std::size_t kNeighboursShown = 12;

// Every node's 1-based place: by the median of its ranks under the scorers that ran, then by
// the position in `tieOrder` (every node once: unblended PageRank's order, whose equal scores
// are already in identifier order). Empty when no scorer ran.
std::vector<std::int64_t> ConsensusRanks(const std::vector<ScorerRanking>& rankings,
                                         const std::vector<NodeIndex>& tieOrder);

// The first `count` nodes of the consensus with their median, top-list count, best rank and
// call sites (CALLS edges into them and the distinct files they come from), and their callers
// and callees.
std::vector<CriticalNode> CriticalNodes(const std::vector<ScorerRanking>& rankings,
                                        const std::vector<std::int64_t>& consensus,
                                        const graph::Graph& g, std::size_t count);

// Hotspots from unblended PageRank's competition ranks and each node's change frequency: the
// score is the rank percentile 1 - (rank - 1) / n times the frequency; nodes with frequency 0
// are left out. The scatter keeps the `kHotspotPoints` largest scores.
HotspotFacts FindHotspots(const std::vector<std::int64_t>& pagerankRanks,
                          const std::vector<double>& frequencies, const graph::Graph& g);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_CONSENSUS_H_
