// Rankings of one score vector and the agreement between two: the order of every node (best
// first, equal scores in identifier byte order so that the same input always gives the same
// list), competition ranks, the top K with a flag for ties at the cut, Kendall's tau-b and the
// overlap of two top-K lists.
#ifndef CORVANE_REPORT_RANKING_H_
#define CORVANE_REPORT_RANKING_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "algorithms/algorithm.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// Every node, best score first; equal scores by identifier bytes; scores that are not finite
// come last.
std::vector<NodeIndex> RankOrder(const algorithms::Scores& scores, const graph::Graph& g);

// The competition rank of every node along `order` (equal scores share the better rank).
std::vector<std::int64_t> CompetitionRanks(const algorithms::Scores& scores,
                                           const std::vector<NodeIndex>& order);

struct TopK {
  std::vector<RankedNode> nodes;
  bool tieAtCutoff = false;     // the first node left out has the last listed node's score
  std::int64_t tiedBeyond = 0;  // how many left-out nodes share that score
};

TopK TakeTopK(const algorithms::Scores& scores, const std::vector<NodeIndex>& order,
              const std::vector<std::int64_t>& ranks, std::int64_t k);

// Kendall's tau-b between two score vectors of the same length (Knight's n log n method), ties
// in either vector handled by the tau-b correction. Absent when either vector has fewer than
// two distinct values (the coefficient is undefined then).
std::optional<double> KendallTauB(const algorithms::Scores& x, const algorithms::Scores& y);

// How many nodes two top-K lists share.
std::int64_t TopKOverlap(const std::vector<RankedNode>& a, const std::vector<RankedNode>& b);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_RANKING_H_
