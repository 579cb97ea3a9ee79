// Writing the graph with the shared JSON writer. The files carry no time stamp, so the same
// sources give the same bytes.
#include "extract/graph_json.h"

#include "base/json_writer.h"

namespace corvane::extract {

// Nodes go out in the order of graph.nodes, which GraphMerger::Finish sorts by id. Optional
// properties are left out when they are empty or false, so a reader has to take a missing key as
// that value.
std::string EncodeNodes(const ExtractedGraph& graph) {
  base::JSONWriter w;
  // An estimate of the final size: 3 nodes ask for 616 bytes.
  w.Reserve(graph.nodes.size() * 200 + 16);
  w.BeginObject();
  w.Key("nodes");
  w.BeginArray();
  for (const OutputNode& n : graph.nodes) {
    w.BeginObject();
    w.Key("id");
    w.String(n.id);
    w.Key("type");
    w.String(n.type);
    w.Key("name");
    w.String(n.name);
    w.Key("file_path");
    w.String(n.filePath);
    w.Key("properties");
    w.BeginObject();
    if (n.type != "file") {
      if (n.line > 0) {
        w.Key("line");
        w.Int(n.line);
        w.Key("end_line");
        w.Int(n.endLine);
      }
      w.Key("kind");
      w.String(n.kind);
      if (!n.language.empty()) {
        w.Key("language");
        w.String(n.language);
      }
      if (!n.annotations.empty()) {
        w.Key("annotations");
        w.BeginArray();
        for (const std::string& a : n.annotations) w.String(a);
        w.EndArray();
      }
      if (!n.usr.empty()) {
        w.Key("usr");
        w.String(n.usr);
      }
      if (n.isVirtual) {
        w.Key("virtual");
        w.Bool(true);
      }
      if (n.isInternal) {
        w.Key("internal");
        w.Bool(true);
      }
      if (n.isTest) {
        w.Key("test");
        w.Bool(true);
      }
    } else {
      w.Key("kind");
      w.String(n.kind);
      if (!n.language.empty()) {
        w.Key("language");
        w.String(n.language);
      }
    }
    w.EndObject();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Take() + "\n";
}

// The endpoints are the ids Finish settled on, after a file prefix or a USR suffix was added, so
// they match the "id" values EncodeNodes writes for the same graph.
std::string EncodeEdges(const ExtractedGraph& graph) {
  base::JSONWriter w;
  w.Reserve(graph.edges.size() * 160 + 16);
  w.BeginObject();
  w.Key("edges");
  w.BeginArray();
  for (const OutputEdge& e : graph.edges) {
    w.BeginObject();
    w.Key("source_id");
    w.String(e.sourceId);
    w.Key("target_id");
    w.String(e.targetId);
    w.Key("type");
    w.String(EdgeKindName(e.kind));
    w.Key("properties");
    w.BeginObject();
    w.Key("line");
    w.Int(e.line);
    // Column 0 means the site has none, as on the contains edges Finish adds. The line above is
    // written without such a test, even when it is 0.
    if (e.column > 0) {
      w.Key("column");
      w.Int(e.column);
    }
    if (e.dynamic) {
      w.Key("dynamic");
      w.Bool(true);
    }
    if (!e.via.empty()) {
      w.Key("via");
      w.String(e.via);
    }
    w.EndObject();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Take() + "\n";
}

}  // namespace corvane::extract
