// Tarjan's algorithm with an explicit stack of (node, next edge position) frames. Linear in
// nodes and edges.
#include "report/components.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::report {

// Each node gets a discovery index and a low link, the smallest index it is so far known to reach
// among nodes still on `stack`, while `frames` does the work of the call stack. A node whose low
// link still equals its index once its edges run out is the root of a component, which is popped
// off `stack` and tallied at once.
CycleFacts FindCycles(const graph::Graph& g) {
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  constexpr std::uint32_t kUnvisited = UINT32_MAX;
  std::vector<std::uint32_t> index(n, kUnvisited), low(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<NodeIndex> stack;
  struct Frame {
    NodeIndex v;
    std::size_t next;
  };
  std::vector<Frame> frames;
  std::uint32_t counter = 0;
  CycleFacts facts;

  for (std::size_t root = 0; root < n; ++root) {
    if (index[root] != kUnvisited) continue;
    frames.push_back(Frame{static_cast<NodeIndex>(root), 0});
    index[root] = low[root] = counter++;
    stack.push_back(static_cast<NodeIndex>(root));
    onStack[root] = true;
    while (!frames.empty()) {
      // `f` points into `frames`, so the push below may leave it dangling: `next` is advanced
      // before the push and `f` is not read after it.
      Frame& f = frames.back();
      const auto out = g.OutNeighbors(f.v);
      if (f.next < out.size()) {
        const NodeIndex w = out[f.next++];
        if (index[w] == kUnvisited) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          frames.push_back(Frame{w, 0});
        } else if (onStack[w]) {
          low[f.v] = std::min(low[f.v], index[w]);
        }
        continue;
      }
      const NodeIndex v = f.v;
      frames.pop_back();
      // Hands the finished node's low link to its parent, as a recursive call would on return.
      if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
      if (low[v] != index[v]) continue;
      std::int64_t size = 0;
      NodeIndex w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        ++size;
      } while (w != v);
      ++facts.components;
      facts.largest = std::max(facts.largest, size);
      bool cyclic = size > 1;
      if (!cyclic) {
        for (NodeIndex t : g.OutNeighbors(v)) cyclic = cyclic || t == v;
      }
      if (cyclic) ++facts.cyclicComponents;
    }
  }
  facts.acyclic = facts.cyclicComponents == 0;
  return facts;
}

}  // namespace corvane::report
