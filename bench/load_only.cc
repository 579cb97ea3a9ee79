// Loads a graph (and optionally a change-frequency file) and prints the counts: the whole-run
// cost of loading, measured without any scoring.
//   load_only NODES EDGES [GIT]
#include <iostream>
#include <string>

#include "graph/loader.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: load_only NODES EDGES [GIT]\n";
    return 2;
  }
  corvane::base::Result<corvane::graph::GraphWithGit> loaded =
      corvane::graph::LoadGraphWithGit(argv[1], argv[2], argc == 4 ? argv[3] : "", std::cout);
  if (!loaded.ok()) {
    std::cerr << "Error: " << loaded.error().Text() << "\n";
    return 1;
  }
  const corvane::graph::Graph& graph = loaded->graph;
  std::cout << "nodes " << graph.GetNodeCount() << " edges " << graph.GetEdgeCount() << " calls "
            << graph.GetEdgeCountByType("CALLS") << " files with change data "
            << (loaded->git ? loaded->git->FileFrequencies.size() : 0) << "\n";
  return 0;
}
