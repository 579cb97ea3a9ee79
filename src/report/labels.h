// Short labels for nodes: the shortest form of each identifier that no other labelled node
// shares, so a page can show `BetweennessScorer::Calculate` or `store.(*DB).Get` where the
// identifier is a full C++ signature or a Go import path. The full identifier stays in the
// page's title attributes and in its node table.
#ifndef CORVANE_REPORT_LABELS_H_
#define CORVANE_REPORT_LABELS_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graph/graph.h"

namespace corvane::report {

// The candidate labels of one identifier, shortest first, the identifier itself last: the
// qualified name's last two parts, then more parts, then the file's base name before it, then
// the same with the parameter list, then the identifier.
std::vector<std::string> LabelCandidates(std::string_view id);

// For each of `nodes`, its first candidate that no other of `nodes` has among its candidates
// (the identifier when every shorter one clashes).
std::unordered_map<graph::NodeIndex, std::string> ShortLabels(
    const graph::Graph& g, const std::vector<graph::NodeIndex>& nodes);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_LABELS_H_
