// Graphs drawn in a test: nodes by identifier (type "function", name = identifier in lower case,
// file path "src/<id>"), edges as "A->B" (type CALLS) or "A->B:IMPORTS" (another type).
#ifndef CORVANE_TESTS_TESTING_GRAPH_BUILDER_H_
#define CORVANE_TESTS_TESTING_GRAPH_BUILDER_H_

#include <string>
#include <vector>

#include "graph/graph.h"

namespace corvane::testing {

// Nodes are added in the order given; every edge endpoint must be listed. The graph is finished.
graph::Graph MakeGraph(const std::vector<std::string>& nodes,
                       const std::vector<std::string>& edges);

// n nodes named "n0".."n<n-1>" and the given edges written with those names.
graph::Graph MakeNumberedGraph(int n, const std::vector<std::string>& edges);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_TESTING_GRAPH_BUILDER_H_
