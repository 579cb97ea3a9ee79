// Loading the run's inputs from files: the nodes and edges files into one Graph (finished, ready
// for the scorers), and optionally the change-frequency file. Warnings (skipped edges, an
// unusable change-frequency file) are written to `out`, which the front end points at standard
// output. With a second core the edges file is read while the nodes file is; the graph, the
// warnings and the first error reported are those of reading one file after the other.
#ifndef CORVANE_GRAPH_LOADER_H_
#define CORVANE_GRAPH_LOADER_H_

#include <cstddef>
#include <cstdint>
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

// How the two graph files are read. The result is the same either way.
struct LoadOptions {
  enum class Threads : std::uint8_t {
    kAuto,  // the edges file beside the nodes file when there is a second core and both are
            // regular files, the edges file of at least kParallelMinBytes
    kOne,   // the nodes file, then the edges file
    kTwo,   // the edges file beside the nodes file whenever both are regular files
  };
  static constexpr std::size_t kParallelMinBytes = std::size_t{1} << 20;
  Threads threads = Threads::kAuto;
  // How much the edges read ahead of the nodes may hold before their reader waits.
  std::size_t pendingLimit = std::size_t{48} << 20;
};

base::Result<Graph> LoadGraph(const std::string& nodesFile, const std::string& edgesFile,
                              std::ostream& out, const LoadOptions& options = {});

base::Result<GraphWithGit> LoadGraphWithGit(const std::string& nodesFile,
                                            const std::string& edgesFile,
                                            const std::string& gitFile, std::ostream& out);

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_LOADER_H_
