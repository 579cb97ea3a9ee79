// The checks that say whether a ranking can be trusted on this graph, each turned into a plain
// verdict (ok / look / act) with the fix when there is one: nodes without outgoing edges and
// the PageRank mass they lose, cycles (and what their absence means for eigenvector scores),
// the stability of sampled betweenness, the change-frequency join, and hub nodes.
#ifndef CORVANE_REPORT_DIAGNOSTICS_H_
#define CORVANE_REPORT_DIAGNOSTICS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "algorithms/algorithm.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// Nodes without an outgoing edge; with PageRank's scores (unblended) the mass that left the
// graph through them, 1 - sum of the scores.
DanglingFacts CheckDangling(const graph::Graph& g, const algorithms::Scores* pagerank,
                            std::int64_t iterations, std::int64_t iterationCap);

// Nodes whose in-degree is far above the rest: above max(10, mean + 5 standard deviations).
HubFacts FindHubs(const graph::Graph& g);

// The agreement of R betweenness samples (each a full score vector) on their top K.
SamplingFacts SummariseSamples(const std::vector<algorithms::Scores>& samples,
                               const std::vector<std::uint64_t>& seeds, const graph::Graph& g,
                               std::int64_t k, bool exact);

// Whether the change-frequency term decides PageRank's blended order: `blended` and `plain` are
// PageRank's scores with and without blending, `frequencies` each node's change frequency.
BlendingFacts CheckBlending(const algorithms::Scores& blended, const algorithms::Scores& plain,
                            const std::vector<double>& frequencies, double weight);

// The verdict lines, in page order, from the facts. `pagerankRan` says whether PageRank's
// facts are there; `eigenvectorIsDegree` whether the eigenvector scorer fell back to degree.
std::vector<Diagnostic> Judge(const Diagnostics& d, bool pagerankRan, bool eigenvectorIsDegree,
                              std::int64_t nodes);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_DIAGNOSTICS_H_
