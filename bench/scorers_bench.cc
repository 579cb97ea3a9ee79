// Kernel timings of the iterative scorers on random graphs (scoring only, loading excluded):
// PageRank at 50000 nodes / 250000 edges and eigenvector at 20000 / 100000, each with 100
// iterations forced by a zero tolerance, and betweenness at 10000 / 50000 with 1000 sources.
// The item rates are per iteration (PageRank, eigenvector) and per source walk (betweenness):
// the inverse of items_per_second is the time of one iteration or one walk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "algorithms/algorithm.h"
#include "algorithms/betweenness.h"
#include "algorithms/eigenvector.h"
#include "algorithms/pagerank.h"
#include "graph/graph.h"

namespace corvane {
namespace {

// n nodes and m uniformly random CALLS edges (self-loops and parallel edges allowed), from a
// fixed seed so every run times the same graph.
graph::Graph randomGraph(std::int64_t n, std::int64_t m) {
  graph::Graph g;
  g.Reserve(static_cast<std::size_t>(n), static_cast<std::size_t>(m));
  for (std::int64_t i = 0; i < n; ++i) {
    std::string id = "n" + std::to_string(i);
    g.AddNode(graph::Node{id, "function", id, "src/" + id});
  }
  const graph::TypeIndex calls = g.InternEdgeType("CALLS");
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<graph::NodeIndex> pick(0, static_cast<graph::NodeIndex>(n - 1));
  for (std::int64_t e = 0; e < m; ++e) g.AddEdge(pick(rng), pick(rng), calls);
  g.Finish();
  return g;
}

void runScorer(benchmark::State& state, const algorithms::Algorithm& scorer,
               const algorithms::AlgorithmOptions& opts, std::int64_t itemsPerCall) {
  graph::Graph g = randomGraph(state.range(0), state.range(1));
  for (auto _ : state) {
    base::Result<algorithms::Scores> scores = scorer.Calculate(&g, &opts);
    if (!scores.ok()) state.SkipWithError(scores.error().Text().c_str());
    benchmark::DoNotOptimize(scores);
  }
  state.SetItemsProcessed(state.iterations() * itemsPerCall);
}

algorithms::AlgorithmOptions hundredIterations() {
  algorithms::AlgorithmOptions opts = algorithms::DefaultOptions();
  opts.MaxIterations = 100;
  opts.Tolerance = 0.0;
  return opts;
}

void BM_PageRank(benchmark::State& state) {
  runScorer(state, algorithms::PageRankScorer(), hundredIterations(), 100);
}
BENCHMARK(BM_PageRank)->Args({50000, 250000})->Unit(benchmark::kMillisecond);

void BM_Eigenvector(benchmark::State& state) {
  runScorer(state, algorithms::EigenvectorScorer(), hundredIterations(), 100);
}
BENCHMARK(BM_Eigenvector)->Args({20000, 100000})->Unit(benchmark::kMillisecond);

void BM_Betweenness(benchmark::State& state) {
  runScorer(state, algorithms::BetweennessScorer(), algorithms::DefaultOptions(), 1000);
}
BENCHMARK(BM_Betweenness)
    ->Args({10000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
