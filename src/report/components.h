// Strongly connected components of the graph over edges of every type, found with an iterative
// Tarjan walk (no recursion, so a long chain cannot exhaust the stack).
#ifndef CORVANE_REPORT_COMPONENTS_H_
#define CORVANE_REPORT_COMPONENTS_H_

#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// How many components, the largest, how many hold a cycle (more than one node, or a self-loop),
// and whether the graph has no directed cycle at all.
CycleFacts FindCycles(const graph::Graph& g);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_COMPONENTS_H_
