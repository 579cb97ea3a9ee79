// Reading the three input files' JSON records straight into their in-memory form: the nodes file
// and the edges file into a Graph (nodes interned, edges resolved to node indices as they are
// read, with no intermediate list of records), and the change-frequency file into a
// GitFrequencyData.
//
// A nodes or edges file is either a bare array of records or a wrapper object ({"nodes": [...]},
// {"edges": [...], "generated_at": "..."}). Errors read "failed to unmarshal nodes JSON: ..." /
// "failed to unmarshal edges JSON: ..." around the reader's own text. A syntax error anywhere is
// reported as such; a content error (a value of the wrong type or out of range) in a bare array
// is reported as the wrapper form's complaint that an array is not the wrapper object, and in a
// wrapper object as the content error itself (the first one met).
#ifndef CORVANE_GRAPH_RECORDS_H_
#define CORVANE_GRAPH_RECORDS_H_

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/json_reader.h"
#include "graph/edge_buffer.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"

namespace corvane::graph {

// Adds every node of the nodes file to `graph` (which should be empty) in file order; a later
// node with a known identifier replaces the earlier record. On error the graph holds some
// unspecified part of the input and should be dropped.
base::Error ReadNodesJSON(base::JsonReader& reader, Graph& graph);

// Adds every edge of the edges file whose endpoints are both nodes of `graph`, in file order;
// `skipped` is set to the number of edges that named a missing node. On error the graph's edges
// are unspecified.
base::Error ReadEdgesJSON(base::JsonReader& reader, Graph& graph, std::int64_t& skipped);

// For reading the edges file while another thread still reads the nodes into `graph`.
struct DeferredEdges {
  const NodesGate* Gate = nullptr;
  EdgeBuffer* Buffer = nullptr;
  // Once the buffer holds this many bytes, the reader waits for the nodes instead of growing it.
  std::size_t MemoryLimit = 0;
};

// ReadEdgesJSON that reads the edges into `deferred.Buffer` and leaves `graph` alone, so that it
// can run while another thread still reads the nodes into the graph. Only once the buffer holds
// `MemoryLimit` bytes does the reader wait for `deferred.Gate` to open, move the buffer into the
// graph and read the rest straight in. Otherwise the buffer still holds its edges on return and
// the caller moves them once the nodes are complete (`skipped` then counts only the edges
// already moved). If the gate is cancelled, the reader stops soon after with an error meant only
// for the log.
base::Error ReadEdgesJSON(base::JsonReader& reader, Graph& graph, std::int64_t& skipped,
                          const DeferredEdges& deferred);

// Reads one change-frequency object (null reads as empty data).
base::Result<GitFrequencyData> ReadGitFrequencyJSON(base::JsonReader& reader);

// Whether `text` is an RFC 3339 date-time: YYYY-MM-DDTHH:MM:SS, an optional fraction after a
// full stop, and Z or ±HH:MM, with every field in range (days per month and leap years
// included, no leap second).
bool IsRFC3339(std::string_view text);

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_RECORDS_H_
