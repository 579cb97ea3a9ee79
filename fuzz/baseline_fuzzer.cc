// Fuzz target for what corvane-report reads from text it does not control besides the graph:
// a baseline (a previous run's JSON document) and node identifiers turned into labels. Each
// input is read by ReadBaseline and compared with a fixed small run; a syntax error must come
// with a one-line message, and a comparison either names its problem and lists nothing, or
// lists only moves of at least five places, entries and exits at the top, and removed nodes
// that are not in the graph. The same bytes, as an identifier, must give label candidates that
// are non-empty, distinct, and end with the identifier itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "graph/graph.h"
#include "report/baseline.h"
#include "report/labels.h"

namespace corvane::fuzz {
namespace {

graph::Graph makeGraph() {
  graph::Graph g;
  for (const char* id : {"a", "b", "c", "d"}) g.AddNode(graph::Node{id, "function", id, id});
  g.Finish();
  return g;
}

void checkMoves(const report::RankChanges& c) {
  for (const report::RankMove& m : c.rose) {
    FUZZ_CHECK(m.before > 0 && m.before - m.after >= report::kNotableMove, m.id);
  }
  for (const report::RankMove& m : c.fell) {
    FUZZ_CHECK(m.before > 0 && m.after - m.before >= report::kNotableMove, m.id);
  }
  for (const report::RankMove& m : c.entered) {
    FUZZ_CHECK(m.after > 0 && m.after <= report::kCompareTop, m.id);
  }
  for (const report::RankMove& m : c.left) {
    FUZZ_CHECK(m.before > 0 && m.before <= report::kCompareTop, m.id);
  }
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const graph::Graph g = fuzz::makeGraph();
  static const report::Report run = [] {
    report::Report r;
    r.consensusRanks = {1, 2, 3, 4};
    report::ScorerRanking pr;
    pr.name = "pagerank";
    pr.ran = true;
    pr.ranks = {4, 3, 2, 1};
    r.rankings.push_back(pr);
    return r;
  }();

  base::Result<report::Baseline> b = report::ReadBaseline(text);
  if (!b.ok()) {
    const std::string message = b.error().Text();
    FUZZ_CHECK(!message.empty() && message.find('\n') == std::string::npos, message);
  } else {
    const report::Comparison c = report::CompareWithBaseline(*b, "b.json", run, g);
    if (!c.problem.empty()) {
      FUZZ_CHECK(c.consensus.rose.empty() && c.consensus.entered.empty() && c.newNodes.empty(),
                 c.problem);
    } else {
      FUZZ_CHECK(c.common > 0, "compared without a common node");
      fuzz::checkMoves(c.consensus);
      fuzz::checkMoves(c.pagerank);
      for (const std::string& id : c.removedNodes) FUZZ_CHECK(!g.FindNode(id), id);
    }
  }

  const std::vector<std::string> labels = report::LabelCandidates(text);
  if (!text.empty()) FUZZ_CHECK(!labels.empty() && labels.back() == text, "last label");
  std::set<std::string> seen;
  for (const std::string& l : labels) {
    FUZZ_CHECK(!l.empty(), "empty label");
    FUZZ_CHECK(seen.insert(l).second, "repeated label " + l);
  }
  return 0;
}
