// Fuzz target for the edges file reader, over a fixed node set (including the empty identifier
// and U+FFFD, which invalid input bytes read as). Each input is read by ReadEdgesJSON and
// independently here from the token tree: an edge element is a generic map (the last value of
// a key counts, every number inside must fit a double), its endpoints the first string among
// source_id/src/source and target_id/dst/target, its type the "type" string; a repeated
// "edges" list replaces the earlier one. On success: accepted + skipped = the number of edge
// elements, every accepted edge joins existing nodes, the edge list matches in order, and the
// count queries and adjacency agree with it. The same input read ahead of the nodes (into an
// EdgeBuffer) must come out exactly as read straight in.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/json_reader.h"
#include "fuzz_support.h"
#include "graph/graph.h"
#include "graph/records.h"

namespace corvane::fuzz {
namespace {

const char* const kNodeIds[] = {"a", "b", "c", "", "\xEF\xBF\xBD"};

struct Expected {
  bool ok = true;
  std::size_t elements = 0;
  std::int64_t skipped = 0;
  std::vector<std::tuple<std::string, std::string, std::string>> accepted;
};

bool isNode(const std::string& id) {
  for (const char* n : kNodeIds) {
    if (id == n) return true;
  }
  return false;
}

void readList(const Value& list, Expected& e) {
  e.elements = list.items.size();
  e.skipped = 0;
  e.accepted.clear();
  for (const Value& element : list.items) {
    std::map<std::string, const Value*> last;
    if (element.kind == Value::Kind::kObject) {
      for (const auto& [key, value] : element.members) {
        if (!AllNumbersFit(value)) e.ok = false;
        last[key] = &value;
      }
    } else if (element.kind != Value::Kind::kNull) {
      e.ok = false;
      continue;
    }
    auto pick = [&](std::initializer_list<const char*> keys) -> std::string {
      for (const char* k : keys) {
        auto it = last.find(k);
        if (it != last.end() && it->second->kind == Value::Kind::kString) return it->second->text;
      }
      return "";
    };
    std::string source = pick({"source_id", "src", "source"});
    std::string target = pick({"target_id", "dst", "target"});
    if (!isNode(source) || !isNode(target)) {
      ++e.skipped;
      continue;
    }
    e.accepted.emplace_back(source, target, pick({"type"}));
  }
}

Expected expect(const Value& root) {
  Expected e;
  switch (root.kind) {
    case Value::Kind::kNull:
      break;
    case Value::Kind::kArray:
      readList(root, e);
      break;
    case Value::Kind::kObject:
      for (const auto& [key, value] : root.members) {
        if (FoldEquals(key, "edges")) {
          if (value.kind == Value::Kind::kArray) {
            readList(value, e);
          } else {
            readList(Value(), e);
            if (value.kind != Value::Kind::kNull) e.ok = false;
          }
        } else if (FoldEquals(key, "generated_at")) {
          if (value.kind != Value::Kind::kString && value.kind != Value::Kind::kNull) e.ok = false;
        }
      }
      break;
    default:
      e.ok = false;
  }
  return e;
}

// One reading of the input, described: the error, or every edge (ends, type index and name,
// so the order types were first accepted in counts too) and the skipped count. `mode` 0 reads
// straight into the graph, 1 keeps every edge in an EdgeBuffer and moves them in afterwards, 2
// switches from a buffer that is full at once to the graph part-way.
std::string outcome(std::string_view input, int mode) {
  graph::Graph g;
  for (const char* id : kNodeIds) g.AddNode(graph::Node{id, "function", id, "f.go"});
  base::JsonReader reader(input);
  std::int64_t skipped = 0;
  graph::NodesGate gate;
  gate.Open();
  graph::EdgeBuffer buffer;
  const std::size_t room = mode == 2 ? 0 : std::size_t{1} << 30;
  base::Error err = mode == 0 ? graph::ReadEdgesJSON(reader, g, skipped)
                              : graph::ReadEdgesJSON(reader, g, skipped,
                                                     graph::DeferredEdges{&gate, &buffer, room});
  if (err) return "error: " + err.Text();
  buffer.MoveInto(g, skipped);
  std::string s = "skipped " + std::to_string(skipped);
  for (const graph::Edge& e : g.Edges()) {
    s += "|" + std::to_string(e.Source) + ">" + std::to_string(e.Target) + ":" +
         std::to_string(e.Type) + "=" + g.EdgeTypeName(e.Type);
  }
  return s;
}

void check(std::string_view input) {
  const std::string direct = outcome(input, 0);
  FUZZ_CHECK(outcome(input, 1) == direct, "buffered edges resolve differently");
  FUZZ_CHECK(outcome(input, 2) == direct, "edges switched from the buffer differ");

  graph::Graph g;
  for (const char* id : kNodeIds) g.AddNode(graph::Node{id, "function", id, "f.go"});
  base::JsonReader reader(input);
  std::int64_t skipped = -1;
  base::Error err = graph::ReadEdgesJSON(reader, g, skipped);

  Value root;
  bool syntaxOk = ReadTree(input, root);
  if (!syntaxOk) FUZZ_CHECK(err, "a syntax error was accepted");
  if (err) {
    const std::string& text = err.Text();
    FUZZ_CHECK(text.rfind("failed to unmarshal edges JSON: ", 0) == 0, text);
    FUZZ_CHECK(text.find('\n') == std::string::npos, "error text spans lines: " + text);
    if (syntaxOk) FUZZ_CHECK(!expect(root).ok, "rejected a valid edges file: " + text);
    return;
  }
  Expected e = expect(root);
  FUZZ_CHECK(e.ok, "accepted an invalid edges file");
  g.Finish();
  const std::int64_t nodes = sizeof kNodeIds / sizeof kNodeIds[0];
  FUZZ_CHECK(g.GetNodeCount() == nodes, "the edges changed the node set");
  const std::int64_t accepted = g.GetEdgeCount();
  FUZZ_CHECK(accepted + skipped == static_cast<std::int64_t>(e.elements),
             "accepted " + std::to_string(accepted) + " + skipped " + std::to_string(skipped) +
                 " != " + std::to_string(e.elements) + " elements");
  FUZZ_CHECK(skipped == e.skipped,
             "skipped " + std::to_string(skipped) + " expected " + std::to_string(e.skipped));
  FUZZ_CHECK(g.Edges().size() == e.accepted.size(), "edge list length");
  std::map<std::string, std::int64_t> byType;
  std::int64_t outSum = 0, inSum = 0;
  for (std::size_t i = 0; i < e.accepted.size(); ++i) {
    const graph::Edge& edge = g.Edges()[i];
    FUZZ_CHECK(edge.Source < nodes && edge.Target < nodes, "endpoint outside the node set");
    const auto& [source, target, type] = e.accepted[i];
    FUZZ_CHECK(g.NodeAt(edge.Source).ID == source && g.NodeAt(edge.Target).ID == target &&
                   g.EdgeTypeName(edge.Type) == type,
               "edge " + std::to_string(i) + " differs");
    ++byType[type];
  }
  for (graph::NodeIndex i = 0; i < nodes; ++i) {
    outSum += g.OutDegree(i);
    inSum += g.InDegree(i);
    FUZZ_CHECK(g.OutDegree(i) == g.GetOutDegree(g.NodeAt(i).ID) &&
                   g.InDegree(i) == g.GetInDegree(g.NodeAt(i).ID),
               "dense and identifier degrees differ");
  }
  FUZZ_CHECK(outSum == accepted && inSum == accepted, "degree sums differ from the edge count");
  for (const auto& [type, count] : byType) {
    FUZZ_CHECK(g.GetEdgeCountByType(type) == count, "count of type " + type);
  }
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
