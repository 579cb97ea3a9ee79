// Why a node ranks where it does under PageRank: its score is (1 - d) / n plus, for each
// caller, d x the caller's score / the caller's out-degree (once per edge). This lists, for the
// top nodes, the callers that contribute most and the share of the score they make up, and for a
// blended score its structural and change-frequency parts.
#ifndef CORVANE_REPORT_ATTRIBUTION_H_
#define CORVANE_REPORT_ATTRIBUTION_H_

#include <vector>

#include "algorithms/algorithm.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

inline constexpr std::size_t kCallersListed = 5;

// `pagerank` is the unblended score vector; `top` the nodes to explain, best first. `blend`
// (the options) decides whether the blended parts are given.
std::vector<Attribution> AttributePageRank(const graph::Graph& g,
                                           const algorithms::Scores& pagerank,
                                           const std::vector<RankedNode>& top,
                                           const algorithms::AlgorithmOptions& options);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_ATTRIBUTION_H_
