// Loading the run's inputs. Each file is opened once (mapped when possible) and read in one pass
// straight into the graph; pages the reader has passed are released as it goes, so the resident
// size stays near the size of the graph rather than of the input. An edge may name any node of
// the nodes file: edges read while the nodes file is still being read (on another thread) wait
// until it is complete.
//
// A failed nodes or edges file fails the load; a change-frequency file that exists but cannot be
// used only costs the run its change-frequency data (with a warning), and one whose status
// cannot be queried is passed over silently.
#include "graph/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "base/cores.h"
#include "base/file_io.h"
#include "base/json_reader.h"
#include "base/mapped_file.h"
#include "graph/edge_buffer.h"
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

std::size_t edgeRoom(std::size_t fileSize) {
  return std::min(fileSize / kMinEdgeBytes, kMaxReservedEdges);
}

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

// Reads the edges file into `graph`; with `deferred`, while the nodes are still being read (see
// ReadEdgesJSON). `skipped` counts the edges that named a missing node.
Error readEdges(Graph& graph, const std::string& edgesFile, std::int64_t& skipped,
                const DeferredEdges& deferred) {
  if (base::QueryPath(edgesFile) == base::PathStatus::kNotExist) {
    return Error::New("edges file does not exist: " + edgesFile);
  }
  base::Result<base::InputFile> file = base::InputFile::Open(edgesFile);
  if (!file.ok()) return Error::Wrap("failed to read edges file: ", file.error());
  OpenedJson input(std::move(file).value());
  if (deferred.Gate == nullptr) graph.Reserve(0, edgeRoom(input.file.data().size()));
  if (Error err = ReadEdgesJSON(input.reader, graph, skipped, deferred)) {
    return Error::Wrap("failed to parse edges JSON: ", std::move(err));
  }
  return {};
}

void warnSkipped(std::int64_t skipped, std::ostream& out) {
  if (skipped > 0) out << "Warning: skipped " << skipped << " edges with missing nodes\n";
}

Error wrapNodesError(const std::string& nodesFile, Error err) {
  return Error::Wrap("failed to load nodes from " + nodesFile + ": ", std::move(err));
}
Error wrapEdgesError(const std::string& edgesFile, Error err) {
  return Error::Wrap("failed to load edges from " + edgesFile + ": ", std::move(err));
}

// The nodes file, then the edges file.
base::Result<Graph> loadOneThenOther(const std::string& nodesFile, const std::string& edgesFile,
                                     std::ostream& out) {
  Graph graph;
  if (Error err = loadNodes(graph, nodesFile)) return wrapNodesError(nodesFile, std::move(err));
  std::int64_t skipped = 0;
  if (Error err = readEdges(graph, edgesFile, skipped, DeferredEdges{})) {
    return wrapEdgesError(edgesFile, std::move(err));
  }
  warnSkipped(skipped, out);
  return graph;
}

// The edges file on a second thread while this one reads the nodes file. The edges thread keeps
// its edges in an EdgeBuffer and leaves the graph alone; this thread moves them into the graph
// once both files are read. (Should the buffer fill up, the edges thread waits for the nodes,
// moves it in itself and reads the rest straight into the graph.) A nodes error stops the edges
// thread and is reported as if the edges file had never been opened.
base::Result<Graph> loadSideBySide(const std::string& nodesFile, const std::string& edgesFile,
                                   std::size_t edgesSize, const LoadOptions& options,
                                   std::ostream& out) {
  Graph graph;
  NodesGate gate;
  EdgeBuffer buffer;
  DeferredEdges deferred{&gate, &buffer, options.pendingLimit};
  std::int64_t skipped = 0;
  Error edgesError;
  std::thread edgesThread;
  try {
    edgesThread = std::thread([&] { edgesError = readEdges(graph, edgesFile, skipped, deferred); });
  } catch (const std::system_error&) {
    return loadOneThenOther(nodesFile, edgesFile, out);  // no thread to be had: in turn
  }
  Error nodesError = loadNodes(graph, nodesFile);
  if (nodesError) {
    gate.Cancel();
    edgesThread.join();
    return wrapNodesError(nodesFile, std::move(nodesError));
  }
  graph.Reserve(0, edgeRoom(edgesSize));
  gate.Open();
  edgesThread.join();
  if (edgesError) return wrapEdgesError(edgesFile, std::move(edgesError));
  buffer.MoveInto(graph, skipped);
  warnSkipped(skipped, out);
  return graph;
}

// The size of `path` when it is a regular file.
std::optional<std::size_t> regularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::size_t>(st.st_size);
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
                              std::ostream& out, const LoadOptions& options) {
  // Side by side only for regular files: a pipe or a terminal named twice must be read in turn.
  std::optional<std::size_t> edgesSize = regularFileSize(edgesFile);
  bool sideBySide = options.threads != LoadOptions::Threads::kOne && edgesSize &&
                    regularFileSize(nodesFile).has_value();
  if (sideBySide && options.threads == LoadOptions::Threads::kAuto) {
    sideBySide = *edgesSize >= LoadOptions::kParallelMinBytes && base::UsableCores() >= 2;
  }
  base::Result<Graph> graph = sideBySide
                                  ? loadSideBySide(nodesFile, edgesFile, *edgesSize, options, out)
                                  : loadOneThenOther(nodesFile, edgesFile, out);
  if (graph.ok()) graph->Finish();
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
