// Fuzz target for corvane-extract's tree-sitter front ends. The first byte picks the language
// (Python, TypeScript/JavaScript, Go, Java); the rest is split at "\n#####\n" into the files of
// a small project, written under a scratch directory, then listed, parsed, collected, resolved
// and merged as corvane-extract does. Any input must end in a graph: no crash, no hang, no
// sanitizer report, every edge joins two nodes of the graph, and two workers give the same graph
// as one.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "extract/graph_merge.h"
#include "extract/progress.h"
#include "extract/sources/languages.h"
#include "extract/sources/source_files.h"
#include "extract/sources/source_run.h"
#include "fuzz_support.h"

namespace corvane::fuzz {
namespace {

struct Layout {
  const char* language;
  std::vector<const char*> files;  // the project's files, in the order the input fills them
};

const std::array<Layout, 4> kLayouts = {{
    {"python", {"pkg/__init__.py", "pkg/mod.py", "main.py", "pyproject.toml"}},
    {"typescript", {"src/a.ts", "src/b.js", "src/c.tsx", "tsconfig.json", "package.json"}},
    {"go", {"go.mod", "a.go", "sub/b.go"}},
    {"java", {"A.java", "p/B.java", "p/C.java"}},
}};

// Made once and removed at exit; the name lives on the heap so that it outlasts the statics
// destroyed before the exit handler runs.
const std::string& scratch() {
  static const std::string* dir = [] {
    auto* made =
        new std::string(std::filesystem::temp_directory_path().string() + "/sources-fuzz-XXXXXX");
    if (mkdtemp(made->data()) == nullptr) Fail("mkdtemp");
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return made;
  }();
  return *dir;
}

extract::ExtractedGraph extractGraph(const extract::SourceListing& listing,
                                     extract::SourceRunOptions options, int jobs) {
  options.jobs = jobs;
  std::array<bool, extract::kEdgeKindCount> kinds{};
  kinds.fill(true);
  extract::GraphMerger merger(kinds);
  std::ostringstream err;
  extract::Progress progress(err, listing.sources.size(), false, false);
  extract::RunSourceFrontEnds(listing, options, merger, progress);
  return merger.Finish();
}

bool sameGraph(const extract::ExtractedGraph& a, const extract::ExtractedGraph& b) {
  auto node = [](const extract::OutputNode& n) {
    return std::tie(n.id, n.type, n.name, n.filePath, n.kind, n.usr, n.language, n.annotations,
                    n.line, n.endLine, n.isVirtual, n.isInternal, n.isTest);
  };
  auto edge = [](const extract::OutputEdge& e) {
    return std::tie(e.sourceId, e.targetId, e.kind, e.line, e.column, e.dynamic, e.via);
  };
  return std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(), b.nodes.end(),
                    [&](const auto& x, const auto& y) { return node(x) == node(y); }) &&
         std::equal(a.edges.begin(), a.edges.end(), b.edges.begin(), b.edges.end(),
                    [&](const auto& x, const auto& y) { return edge(x) == edge(y); });
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  using namespace corvane::fuzz;
  if (size == 0 || size > 64 * 1024) return 0;
  const Layout& layout = kLayouts[data[0] % kLayouts.size()];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string root = scratch() + "/project";
  std::filesystem::remove_all(root);
  extract::SourceListing listing;
  const extract::Language* language = extract::LanguageNamed(layout.language);
  for (const char* name : layout.files) {
    if (rest.empty()) break;
    std::size_t cut = rest.find("\n#####\n");
    std::string_view text = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 7);
    std::filesystem::path path = std::filesystem::path(root) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    listing.allFiles.emplace_back(name);
    std::string_view n(name);
    if (n.ends_with(".json") || n.ends_with(".toml") || n.ends_with(".mod")) continue;
    listing.sources.push_back({name, language});
  }
  std::sort(listing.allFiles.begin(), listing.allFiles.end());
  std::sort(listing.sources.begin(), listing.sources.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });

  extract::SourceRunOptions options;
  options.settings.root = root;
  options.settings.allFiles = listing.allFiles;
  const extract::ExtractedGraph graph = extractGraph(listing, options, 1);

  std::set<std::string> ids;
  for (const auto& node : graph.nodes) ids.insert(node.id);
  for (const auto& edge : graph.edges) {
    FUZZ_CHECK(ids.count(edge.sourceId) != 0,
               "an edge from a node not in the graph: " + edge.sourceId);
    FUZZ_CHECK(ids.count(edge.targetId) != 0,
               "an edge to a node not in the graph: " + edge.targetId);
  }
  // One input in four runs again on two workers: the graph must not depend on threads.
  if ((data[0] & 0x30) == 0) {
    const extract::ExtractedGraph again = extractGraph(listing, options, 2);
    FUZZ_CHECK(sameGraph(graph, again), "the graph differs between -j 1 and -j 2");
  }
  return 0;
}
