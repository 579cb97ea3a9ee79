#include "testing/graph_builder.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace corvane::testing {

graph::Graph MakeGraph(const std::vector<std::string>& nodes,
                       const std::vector<std::string>& edges) {
  graph::Graph g;
  for (const std::string& id : nodes) {
    std::string name = id;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    g.AddNode(graph::Node{id, "function", name, "src/" + name});
  }
  for (const std::string& e : edges) {
    std::size_t arrow = e.find("->");
    if (arrow == std::string::npos) throw std::invalid_argument("edge without ->: " + e);
    std::string rest = e.substr(arrow + 2);
    std::string type = "CALLS";
    if (std::size_t colon = rest.find(':'); colon != std::string::npos) {
      type = rest.substr(colon + 1);
      rest = rest.substr(0, colon);
    }
    if (!g.AddEdge(e.substr(0, arrow), rest, type)) {
      throw std::invalid_argument("edge with unknown endpoint: " + e);
    }
  }
  g.Finish();
  return g;
}

graph::Graph MakeNumberedGraph(int n, const std::vector<std::string>& edges) {
  std::vector<std::string> nodes;
  nodes.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) nodes.push_back("n" + std::to_string(i));
  return MakeGraph(nodes, edges);
}

}  // namespace corvane::testing
