// How the nodes' file paths meet the change-frequency file's entries: nodes whose path has an
// entry, nodes whose path has none, entries no node refers to, and the likely cause of a
// mismatch with examples: a leading directory present on one side only, a leading "./", letter
// case, or '\' separators.
#ifndef CORVANE_REPORT_PATH_JOIN_H_
#define CORVANE_REPORT_PATH_JOIN_H_

#include "graph/git_frequency.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// `git` is the loaded data (absent when none); `given` whether a change-frequency file was named.
JoinFacts JoinPaths(const graph::Graph& g, const graph::GitFrequencyData* git, bool given);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_PATH_JOIN_H_
