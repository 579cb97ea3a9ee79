// Loading the run's inputs from files: the nodes and edges files into one Graph (finished, ready
// for the scorers), and optionally the change-frequency file. Warnings (skipped edges, an
// unusable change-frequency file) are written to `out`, which the front end points at standard
// output.
#ifndef CORVANE_GRAPH_LOADER_H_
#define CORVANE_GRAPH_LOADER_H_

#include <optional>
#include <ostream>
#include <string>

#include "base/error.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"

namespace corvane::graph {

struct GraphWithGit {
  Graph graph;
  std::optional<GitFrequencyData> git;  // absent when no usable change-frequency file was given
};

base::Result<Graph> LoadGraph(const std::string& nodesFile, const std::string& edgesFile,
                              std::ostream& out);

base::Result<GraphWithGit> LoadGraphWithGit(const std::string& nodesFile,
                                            const std::string& edgesFile,
                                            const std::string& gitFile, std::ostream& out);

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_LOADER_H_
