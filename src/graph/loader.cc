// Loading the run's inputs. Each file is opened once (mapped when possible) and read in one pass
// straight into the graph; pages the reader has passed are released as it goes, so the resident
// size stays near the size of the graph rather than of the input. The nodes file is read
// completely before the edges file is opened, so an edge may name any node of the nodes file.
//
// A failed nodes or edges file fails the load; a change-frequency file that exists but cannot be
// used only costs the run its change-frequency data (with a warning), and one whose status
// cannot be queried is passed over silently.
#include "graph/loader.h"

#include <algorithm>
#include <utility>

#include "base/file_io.h"
#include "base/json_reader.h"
#include "base/mapped_file.h"
#include "graph/records.h"

namespace corvane::graph {
namespace {

using base::Error;

// Pages are released in steps of this many bytes.
constexpr std::size_t kReleaseStep = std::size_t{4} << 20;

// Room is reserved for as many records as the file could plausibly hold: growing the record
// lists by doubling would copy them and touch fresh memory several times over, while room
// reserved and never used costs only address space (untouched pages take no memory). The
// estimate counts a record as at least so many bytes, and is capped (a quarter of a million
// nodes is more than any scorer accepts).
constexpr std::size_t kMinNodeBytes = 48;
constexpr std::size_t kMaxReservedNodes = std::size_t{1} << 18;
constexpr std::size_t kMinEdgeBytes = 32;
constexpr std::size_t kMaxReservedEdges = std::size_t{1} << 22;

struct OpenedJson {
  base::InputFile file;
  base::JsonReader reader;

  explicit OpenedJson(base::InputFile f) : file(std::move(f)), reader(file.data()) {
    reader.SetReleaseHook(&base::InputFile::ReleaseHook, &file, kReleaseStep);
  }
};

Error loadNodes(Graph& graph, const std::string& nodesFile) {
  if (base::QueryPath(nodesFile) == base::PathStatus::kNotExist) {
    return Error::New("nodes file does not exist: " + nodesFile);
  }
  base::Result<base::InputFile> file = base::InputFile::Open(nodesFile);
  if (!file.ok()) return Error::Wrap("failed to read nodes file: ", file.error());
  OpenedJson input(std::move(file).value());
  graph.Reserve(std::min(input.file.data().size() / kMinNodeBytes, kMaxReservedNodes), 0);
  if (Error err = ReadNodesJSON(input.reader, graph)) {
    return Error::Wrap("failed to parse nodes JSON: ", std::move(err));
  }
  return {};
}

Error loadEdges(Graph& graph, const std::string& edgesFile, std::ostream& out) {
  if (base::QueryPath(edgesFile) == base::PathStatus::kNotExist) {
    return Error::New("edges file does not exist: " + edgesFile);
  }
  base::Result<base::InputFile> file = base::InputFile::Open(edgesFile);
  if (!file.ok()) return Error::Wrap("failed to read edges file: ", file.error());
  OpenedJson input(std::move(file).value());
  graph.Reserve(0, std::min(input.file.data().size() / kMinEdgeBytes, kMaxReservedEdges));
  std::int64_t skipped = 0;
  if (Error err = ReadEdgesJSON(input.reader, graph, skipped)) {
    return Error::Wrap("failed to parse edges JSON: ", std::move(err));
  }
  if (skipped > 0) out << "Warning: skipped " << skipped << " edges with missing nodes\n";
  return {};
}

base::Result<GitFrequencyData> loadGitFrequencyData(const std::string& gitFile) {
  if (base::QueryPath(gitFile) == base::PathStatus::kNotExist) {
    return Error::New("git frequency file does not exist: " + gitFile);
  }
  base::Result<base::InputFile> file = base::InputFile::Open(gitFile);
  if (!file.ok()) return Error::Wrap("failed to read git frequency file: ", file.error());
  if (file->data().empty()) return Error::New("git frequency file is empty");
  OpenedJson input(std::move(file).value());
  base::Result<GitFrequencyData> data = ReadGitFrequencyJSON(input.reader);
  if (!data.ok()) return Error::Wrap("failed to parse git frequency JSON: ", data.error());
  return data;
}

}  // namespace

base::Result<Graph> LoadGraph(const std::string& nodesFile, const std::string& edgesFile,
                              std::ostream& out) {
  Graph graph;
  if (Error err = loadNodes(graph, nodesFile)) {
    return Error::Wrap("failed to load nodes from " + nodesFile + ": ", std::move(err));
  }
  if (Error err = loadEdges(graph, edgesFile, out)) {
    return Error::Wrap("failed to load edges from " + edgesFile + ": ", std::move(err));
  }
  graph.Finish();
  return graph;
}

base::Result<GraphWithGit> LoadGraphWithGit(const std::string& nodesFile,
                                            const std::string& edgesFile,
                                            const std::string& gitFile, std::ostream& out) {
  base::Result<Graph> graph = LoadGraph(nodesFile, edgesFile, out);
  if (!graph.ok()) return graph.error();
  GraphWithGit result{std::move(graph).value(), std::nullopt};
  if (gitFile.empty() || base::QueryPath(gitFile) != base::PathStatus::kExists) return result;
  base::Result<GitFrequencyData> data = loadGitFrequencyData(gitFile);
  if (!data.ok()) {
    out << "Warning: failed to load git frequency data from " << gitFile << ": "
        << data.error().Text() << "\n";
    return result;
  }
  result.git = std::move(data).value();
  return result;
}

}  // namespace corvane::graph
