// Kernel timings of the input and output paths, beside the scorer kernels in scorers_bench:
// the JSON tokenizer walking every event of a generated nodes and edges file and of a text of
// strings and white space, with each of its two scans (throughput in bytes per second), and the
// result document encoder on a 1000-node result.
//
// The tokenizer reads the files that bench/gen_graph.py wrote into the directory named by
// CORVANE_BENCH_DATA (bench/compare --kernels sets it); without it that benchmark is skipped.
// The files are read into memory first, so the figure is the tokenizer's alone, not the disk's
// or the page cache's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "algorithms/result.h"
#include "algorithms/result_json.h"
#include "base/json_reader.h"

namespace corvane {
namespace {

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Walks every event of `text`, as a record reader would; false after a syntax error.
bool walkEvents(benchmark::State& state, const std::string& text, base::JsonScan scan,
                std::int64_t& events) {
  base::JsonReader reader(text, scan);
  base::JsonEvent event;
  while ((event = reader.Next()) != base::JsonEvent::kEnd) {
    if (event == base::JsonEvent::kError) {
      state.SkipWithError(reader.error().Text().c_str());
      return false;
    }
    benchmark::DoNotOptimize(reader.Text().data());
    ++events;
  }
  return true;
}

void tokenizeText(benchmark::State& state, const std::string& text, base::JsonScan scan) {
  std::int64_t events = 0;
  for (auto _ : state) {
    if (!walkEvents(state, text, scan, events)) return;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["events"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}

// The tokenizer on a generated file, with either scan of strings and white space.
void BM_Tokenize(benchmark::State& state, const char* file, base::JsonScan scan) {
  const char* dir = std::getenv("CORVANE_BENCH_DATA");
  if (dir == nullptr) {
    state.SkipWithError("CORVANE_BENCH_DATA is not set (a bench/gen_graph.py output directory)");
    return;
  }
  const std::string text = readWhole(std::string(dir) + "/" + file);
  if (text.empty()) {
    state.SkipWithError("input file missing or empty");
    return;
  }
  tokenizeText(state, text, scan);
}
BENCHMARK_CAPTURE(BM_Tokenize, nodes_plain, "nodes.json", base::JsonScan::kPlain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, nodes_vector, "nodes.json", base::JsonScan::kVector)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, edges_plain, "edges.json", base::JsonScan::kPlain)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tokenize, edges_vector, "edges.json", base::JsonScan::kVector)
    ->Unit(benchmark::kMillisecond);

// The two scans alone, on text built here: an indented array of 64-byte strings (about 85 % of
// the bytes are string content, 10 % white space) with a newline and eight blanks between
// elements.
std::string stringsAndSpace() {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) {
    if (i > 0) text += ",";
    text += "\n        \"";
    std::string body = "pkg" + std::to_string(i % 40) + "/mod" + std::to_string(i % 25) + "/file" +
                       std::to_string(i) + ".go::HandleRequest";
    body.resize(64, 'x');
    text += body + "\"";
  }
  return text + "\n]";
}

void BM_ScanStringsAndSpace(benchmark::State& state, base::JsonScan scan) {
  static const std::string text = stringsAndSpace();
  tokenizeText(state, text, scan);
}
BENCHMARK_CAPTURE(BM_ScanStringsAndSpace, plain, base::JsonScan::kPlain)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanStringsAndSpace, vector, base::JsonScan::kVector)
    ->Unit(benchmark::kMicrosecond);

// A result of 1000 ranked nodes with metadata like a real run's: paths, names, scores with
// full-precision fractions.
algorithms::CriticalityResult thousandNodeResult() {
  algorithms::CriticalityResult result;
  result.Algorithm = "pagerank";
  result.ComputationTime = 42;
  result.TotalNodes = 50000;
  for (int i = 0; i < 1000; ++i) {
    algorithms::TopNode node;
    const std::string path = "pkg" + std::to_string(i % 40) + "/mod" + std::to_string(i % 25) +
                             "/file" + std::to_string(i) + ".go";
    node.NodeID = path + "::HandleRequest" + std::to_string(i);
    node.Score = 1.0 / (3.0 + i);
    node.Rank = i + 1;
    node.Metadata.DegreeIn = 1000 - i;
    node.Metadata.DegreeOut = i % 17;
    node.Metadata.FilePath = path;
    node.Metadata.NodeType = "function";
    node.Metadata.NodeName = "HandleRequest" + std::to_string(i);
    result.TopNodes.push_back(std::move(node));
  }
  result.Statistics = {0.33, 1e-5, 2e-5, 1.5e-5, 3.1e-3, 50000, 250000, 0, 50};
  result.Options = {{"damping_factor", 0.85},     {"max_iterations", std::int64_t{100}},
                    {"tolerance", 1e-6},          {"edge_types", std::vector<std::string>{"CALLS"}},
                    {"use_git_frequency", false}, {"git_weight", 0.3}};
  return result;
}

void BM_EncodeResult1000(benchmark::State& state) {
  const algorithms::CriticalityResult result = thousandNodeResult();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    base::Result<std::string> doc = algorithms::EncodeResultJSON(result);
    if (!doc.ok()) {
      state.SkipWithError(doc.error().Text().c_str());
      return;
    }
    bytes += static_cast<std::int64_t>(doc->size());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EncodeResult1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
