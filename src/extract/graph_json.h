// The two files corvane reads: {"nodes":[...]} and {"edges":[...]}, each compact on one line
// followed by a newline.
#ifndef CORVANE_EXTRACT_GRAPH_JSON_H_
#define CORVANE_EXTRACT_GRAPH_JSON_H_

#include <string>

#include "extract/graph_merge.h"

namespace corvane::extract {

// Nodes: "id", "type", "name", "file_path", and "properties" with "line", "end_line", "kind",
// "language" and "usr" where known (files have only "kind" and "language"), "virtual": true and
// "internal": true where they hold.
std::string EncodeNodes(const ExtractedGraph& graph);

// Edges: "source_id", "target_id", "type", and "properties" with the site's "line" (and
// "column" where there is one), "dynamic": true on virtual calls and "via" where the front end
// says how it resolved the call.
std::string EncodeEdges(const ExtractedGraph& graph);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_GRAPH_JSON_H_
