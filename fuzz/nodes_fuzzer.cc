// Fuzz target for the nodes file reader. Each input is read twice: by ReadNodesJSON into a
// Graph, and independently here from the token tree by the record rules (a bare array, a
// wrapper object whose "nodes" key matches without regard to letter case and may repeat, null
// elements as nodes with an empty identifier, the last of repeated keys counting, a node's
// "properties" an object whose numbers fit a double). The two must agree on success, and on
// success the graph must hold one node per distinct identifier, in order of first appearance,
// with the fields of the last record of that identifier.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "base/json_reader.h"
#include "fuzz_support.h"
#include "graph/graph.h"
#include "graph/records.h"

namespace corvane::fuzz {
namespace {

struct Expected {
  bool ok = true;
  std::vector<std::string> order;            // identifiers in order of first appearance
  std::map<std::string, graph::Node> nodes;  // identifier -> last record
};

int nodeField(const std::string& key) {
  static const char* const kFields[] = {"id", "type", "name", "file_path", "properties"};
  for (int i = 0; i < 5; ++i) {
    if (key == kFields[i]) return i;
  }
  for (int i = 0; i < 5; ++i) {
    if (FoldEquals(key, kFields[i])) return i;
  }
  return -1;
}

void readList(const Value& list, Expected& e) {
  for (const Value& element : list.items) {
    graph::Node node;
    if (element.kind == Value::Kind::kObject) {
      for (const auto& [key, value] : element.members) {
        int field = nodeField(key);
        if (field < 0) continue;
        if (field == 4) {
          if (value.kind == Value::Kind::kObject) {
            if (!AllNumbersFit(value)) e.ok = false;
          } else if (value.kind != Value::Kind::kNull) {
            e.ok = false;
          }
          continue;
        }
        if (value.kind == Value::Kind::kNull) continue;
        if (value.kind != Value::Kind::kString) {
          e.ok = false;
          continue;
        }
        std::string* fields[] = {&node.ID, &node.Type, &node.Name, &node.FilePath};
        *fields[field] = value.text;
      }
    } else if (element.kind != Value::Kind::kNull) {
      e.ok = false;
    }
    if (!e.nodes.count(node.ID)) e.order.push_back(node.ID);
    e.nodes[node.ID] = node;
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
        if (!FoldEquals(key, "nodes")) continue;
        // A later list replaces the earlier one; errors found in the earlier one still count.
        bool ok = e.ok;
        e = Expected();
        e.ok = ok;
        if (value.kind == Value::Kind::kArray) {
          readList(value, e);
        } else if (value.kind != Value::Kind::kNull) {
          e.ok = false;
        }
      }
      break;
    default:
      e.ok = false;
  }
  return e;
}

void check(std::string_view input) {
  graph::Graph g;
  base::JsonReader reader(input);
  base::Error err = graph::ReadNodesJSON(reader, g);

  Value root;
  bool syntaxOk = ReadTree(input, root);
  if (!syntaxOk) {
    FUZZ_CHECK(err, "a syntax error was accepted");
  }
  if (err) {
    const std::string& text = err.Text();
    FUZZ_CHECK(text.rfind("failed to unmarshal nodes JSON: ", 0) == 0, text);
    FUZZ_CHECK(text.find('\n') == std::string::npos, "error text spans lines: " + text);
    if (syntaxOk) FUZZ_CHECK(!expect(root).ok, "rejected a valid nodes file: " + text);
    return;
  }
  Expected e = expect(root);
  FUZZ_CHECK(e.ok, "accepted an invalid nodes file");
  g.Finish();
  FUZZ_CHECK(g.GetNodeCount() == static_cast<std::int64_t>(e.order.size()),
             "node count " + std::to_string(g.GetNodeCount()) + " vs " +
                 std::to_string(e.order.size()) + " distinct identifiers");
  FUZZ_CHECK(g.GetEdgeCount() == 0, "a nodes file made edges");
  for (std::size_t i = 0; i < e.order.size(); ++i) {
    const graph::Node& got = g.NodeAt(static_cast<graph::NodeIndex>(i));
    const graph::Node& want = e.nodes[e.order[i]];
    FUZZ_CHECK(got.ID == want.ID && got.Type == want.Type && got.Name == want.Name &&
                   got.FilePath == want.FilePath,
               "node " + std::to_string(i) + " differs from its last record");
    FUZZ_CHECK(g.FindNode(got.ID) == static_cast<graph::NodeIndex>(i), "FindNode disagrees");
    FUZZ_CHECK(IsValidUtf8(got.ID) && IsValidUtf8(got.Type) && IsValidUtf8(got.Name) &&
                   IsValidUtf8(got.FilePath),
               "a node field is not valid UTF-8");
    FUZZ_CHECK(g.GetInDegree(got.ID) == 0 && g.GetOutDegree(got.ID) == 0, "degree without edges");
  }
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
