/*
 * Feeds hand-built facts through GraphMerger and compares the outcome as whole strings, so a
 * changed order, a lost edge or an extra one fails the test. Small builders make declarations and
 * calls, and edgesOf flattens the sorted edges to "source>target:line" items. The first test also
 * encodes the graph as JSON to compare two orders of adding units.
 */
#include "extract/graph_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/graph_json.h"

namespace corvane::extract {
namespace {

// The key doubles as the USR, so the suffix a shared id gets shows the key: key "f1" with id "f()"
// ends up as "f() [f1]".
DeclFact decl(std::string key, std::string id, std::string file, std::int64_t line, bool def,
              std::string type = "function") {
  return DeclFact{.key = key,
                  .id = std::move(id),
                  .name = "n",
                  .usr = key,
                  .nodeType = std::move(type),
                  .kind = "function",
                  .file = std::move(file),
                  .parentKey = "",
                  .language = "",
                  .line = line,
                  .endLine = line,
                  .isDefinition = def,
                  .isVirtual = false,
                  .isInternal = false};
}

// The site is in h.h unless the test changes it afterwards.
RefFact call(std::string from, std::string to, std::int64_t line, std::int64_t column = 1) {
  return RefFact{.sourceKey = std::move(from),
                 .targetKey = std::move(to),
                 .siteFile = "h.h",
                 .kind = EdgeKind::kCalls,
                 .line = line,
                 .column = column,
                 .spellingLine = line,
                 .spellingColumn = column,
                 .via = ""};
}

std::string edgesOf(const ExtractedGraph& g) {
  std::string text;
  for (const OutputEdge& e : g.edges) {
    text += e.sourceId + ">" + e.targetId + ":" + std::to_string(e.line) + " ";
  }
  return text;
}

std::array<bool, kEdgeKindCount> allKinds() {
  std::array<bool, kEdgeKindCount> kinds{};
  kinds.fill(true);
  return kinds;
}

// Two programs in one database: each main() and each same-named external helper() is its own
// node, and a call goes to the helper its own unit defines. A header body seen by both units
// is one node with its call once; leaf() is only declared, so no file contains it.
TEST(GraphMergeTest, SplitsRepeatedDefinitionsAndDeduplicatesHeaderCalls) {
  auto unit = [](const std::string& file) {
    UnitFacts u;
    u.projectFiles = {file, "h.h"};
    u.decls = {decl("main", "main()", file, 5, true), decl("helper", "helper()", file, 2, true),
               decl("inl", "inl()", "h.h", 1, true), decl("leaf", "leaf()", "h.h", 3, false)};
    u.refs = {call("main", "helper", 6), call("main", "inl", 7), call("inl", "leaf", 1, 20)};
    // The two calls made in main() belong to the unit's own file. The third keeps h.h, so both
    // units deliver the same site and it must come out once.
    u.refs[0].siteFile = u.refs[1].siteFile = file;
    return u;
  };
  std::vector<std::string> orders[2] = {{"tool.cc", "test.cc"}, {"test.cc", "tool.cc"}};
  std::string first;
  for (const auto& order : orders) {
    GraphMerger merger(allKinds());
    for (const std::string& f : order) merger.Add(unit(f));
    ExtractedGraph g = merger.Finish();
    std::string text = edgesOf(g);
    EXPECT_EQ(text,
              "h.h>inl():1 inl()>leaf():1 test.cc>test.cc:helper():2 "
              "test.cc>test.cc:main():5 test.cc:main()>inl():7 test.cc:main()>test.cc:helper():6 "
              "tool.cc>tool.cc:helper():2 tool.cc>tool.cc:main():5 tool.cc:main()>inl():7 "
              "tool.cc:main()>tool.cc:helper():6 ")
        << text;
    std::string nodes = EncodeNodes(g) + EncodeEdges(g);
    if (first.empty()) first = nodes;
    // The JSON also covers the fields edgesOf leaves out, such as columns and kinds.
    EXPECT_EQ(nodes, first);
  }
}

// Globals appear only as the source of an edge; ids two entities share get their USRs.
TEST(GraphMergeTest, KeepsUsedGlobalsAndSeparatesSharedIds) {
  UnitFacts u;
  u.projectFiles = {"a.c"};
  u.decls = {decl("table", "table", "a.c", 1, true, "variable"),
             decl("unused", "unused", "a.c", 2, true, "variable"),
             decl("f1", "f()", "a.c", 3, true), decl("f2", "f()", "a.c", 4, true)};
  u.refs = {call("table", "f1", 1)};
  u.refs[0].kind = EdgeKind::kReferences;
  std::array<bool, kEdgeKindCount> kinds{};
  // With only this kind enabled, Finish adds no contains edges.
  kinds[static_cast<std::size_t>(EdgeKind::kReferences)] = true;
  GraphMerger merger(kinds);
  merger.Add(u);
  ExtractedGraph g = merger.Finish();
  std::vector<std::string> ids;
  for (const OutputNode& n : g.nodes) ids.push_back(n.id);
  // "unused" is gone since no edge touches it, while f2 stays: functions are kept without edges.
  EXPECT_EQ(ids, (std::vector<std::string>{"a.c", "f() [f1]", "f() [f2]", "table"}));
  EXPECT_EQ(edgesOf(g), "table>f() [f1]:1 ");
}

}  // namespace
}  // namespace corvane::extract
