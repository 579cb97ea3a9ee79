// What the report reads from its input files beyond the graph itself: each file's size and
// SHA-256 digest, up to ten example edges whose endpoints are missing, and each node's
// properties.line (the graph keeps no properties).
#ifndef CORVANE_REPORT_INPUT_SCAN_H_
#define CORVANE_REPORT_INPUT_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// Size and lower-case hex SHA-256 of the file's bytes; an error when it cannot be read.
base::Error DescribeFile(const std::string& path, InputFileInfo& info);

// DescribeFile for the nodes file, and in the same pass over it the properties.line of every
// node (as ReadNodeLines); `lines` is all zero when the file cannot be read.
base::Error DescribeNodesFile(const std::string& path, const graph::Graph& g, InputFileInfo& info,
                              std::vector<std::int64_t>& lines);

// The SHA-256 digest of `data` (raw bytes).
std::string Sha256(std::string_view data);

// The edges of the edges file that name a missing node, up to `limit` of them, in file order.
// Reads the file again with the loader's key rules for edges; returns nothing when the file
// cannot be read or parsed (the loader already accepted it).
std::vector<SkippedEdge> FindSkippedEdges(const std::string& edgesFile, const graph::Graph& g,
                                          std::size_t limit);

// properties.line of every node (by node index; 0 when absent or not a positive integer), read
// from the nodes file again. A later record of the same identifier wins, as in the graph.
std::vector<std::int64_t> ReadNodeLines(const std::string& nodesFile, const graph::Graph& g);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_INPUT_SCAN_H_
