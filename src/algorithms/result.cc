// Ranking, statistics and the CalculateTopK steps every scorer shares.
//
// The ranking selects only what the top k needs: the k best entries are moved to the front with
// nth_element and only those are sorted, so a run costs O(n + k log k) rather than a full sort.
// Equal scores may come out in any order. The statistics sort the valid scores once; the mean is
// summed in node order and the population variance over the ascending scores. The standard
// deviation is the exact square root of that variance.
#include "algorithms/result.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace corvane::algorithms {
namespace {

constexpr double kScoreBound = 1e308;

struct RankEntry {
  double score;
  graph::NodeIndex node;
};

bool higherScore(const RankEntry& a, const RankEntry& b) { return a.score > b.score; }

Statistics emptyStatistics(std::int64_t nodesScored, std::int64_t edgesUsed,
                           std::int64_t gitFilesFound) {
  Statistics stats;
  stats.NodesScored = nodesScored;
  stats.EdgesUsed = edgesUsed;
  stats.GitFilesFound = gitFilesFound;
  return stats;
}

}  // namespace

bool IsValidScore(double score) {
  // NaN fails both comparisons.
  return score >= -kScoreBound && score <= kScoreBound;
}

std::vector<TopNode> CreateTopNodes(const Scores& scores, const graph::Graph& g, std::int64_t k,
                                    const graph::GitFrequencyData* gitData) {
  std::vector<TopNode> top;
  if (k <= 0) return top;

  // Only entries that belong to a node of the graph are ranked.
  const std::size_t nodeCount = std::min(scores.size(), static_cast<std::size_t>(g.GetNodeCount()));
  std::vector<RankEntry> entries;
  entries.reserve(nodeCount);
  for (std::size_t i = 0; i < nodeCount; ++i) {
    if (IsValidScore(scores[i])) {
      entries.push_back({scores[i], static_cast<graph::NodeIndex>(i)});
    }
  }

  const std::size_t count = std::min(static_cast<std::size_t>(k), entries.size());
  const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(count);
  if (count < entries.size()) std::nth_element(entries.begin(), middle, entries.end(), higherScore);
  std::sort(entries.begin(), middle, higherScore);

  top.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const graph::NodeIndex index = entries[i].node;
    const graph::Node& node = g.NodeAt(index);
    TopNode t;
    t.NodeID = node.ID;
    t.Score = entries[i].score;
    t.Rank = static_cast<std::int64_t>(i) + 1;
    t.Metadata.DegreeIn = g.InDegree(index);
    t.Metadata.DegreeOut = g.OutDegree(index);
    t.Metadata.FilePath = node.FilePath;
    t.Metadata.NodeType = node.Type;
    t.Metadata.NodeName = node.Name;
    if (gitData != nullptr) t.Metadata.GitFrequency = gitData->GetFileFrequency(node.FilePath);
    top.push_back(std::move(t));
  }
  return top;
}

Statistics CalculateStatistics(const Scores& scores, std::int64_t edgesUsed,
                               std::int64_t gitFilesFound) {
  if (scores.empty()) return emptyStatistics(0, edgesUsed, gitFilesFound);

  std::vector<double> valid;
  valid.reserve(scores.size());
  double sum = 0.0;
  for (double s : scores) {
    if (!IsValidScore(s)) continue;
    valid.push_back(s);
    sum += s;
  }
  // When nothing is valid, the count still reports how many scores there were.
  if (valid.empty()) {
    return emptyStatistics(static_cast<std::int64_t>(scores.size()), edgesUsed, gitFilesFound);
  }

  std::sort(valid.begin(), valid.end());
  const std::size_t n = valid.size();
  const double count = static_cast<double>(n);
  const double mean = sum / count;
  double squares = 0.0;
  for (double v : valid) {
    const double d = v - mean;
    squares += d * d;
  }
  const double variance = squares / count;

  Statistics stats;
  stats.MaxScore = valid.back();
  stats.MinScore = valid.front();
  stats.MeanScore = mean;
  stats.MedianScore = n % 2 == 1 ? valid[n / 2] : (valid[n / 2 - 1] + valid[n / 2]) * 0.5;
  stats.StdDeviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
  stats.NodesScored = static_cast<std::int64_t>(n);
  stats.EdgesUsed = edgesUsed;
  stats.GitFilesFound = gitFilesFound;
  return stats;
}

base::Result<CriticalityResult> AssembleTopK(
    const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts,
    const std::string& algorithmName,
    const std::function<base::Result<ScoreRun>(const AlgorithmOptions&)>& calculate,
    const std::function<OptionsMap(const AlgorithmOptions&)>& optionsMap, bool reportIterations) {
  const auto start = std::chrono::steady_clock::now();

  AlgorithmOptions defaults;
  if (opts == nullptr) {
    defaults = DefaultOptions();
    opts = &defaults;
  }

  base::Result<ScoreRun> run = calculate(*opts);
  if (!run.ok()) return run.error();
  // Every scorer validates the graph first; this only guards a scorer that does not.
  if (g == nullptr) return NewInvalidInput("graph is nil");

  CriticalityResult result;
  result.TopNodes = CreateTopNodes(run->Values, *g, k, opts->GitData);
  const std::int64_t edgesUsed = g->GetEdgeCountByType("CALLS");
  const std::int64_t gitFilesFound =
      graph::HasFrequencyData(opts->GitData)
          ? static_cast<std::int64_t>(opts->GitData->FileFrequencies.size())
          : 0;
  result.Statistics = CalculateStatistics(run->Values, edgesUsed, gitFilesFound);
  if (reportIterations) result.Statistics.Convergence = run->Iterations;

  const auto elapsed = std::chrono::steady_clock::now() - start;
  result.ComputationTime = static_cast<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  result.TotalNodes = g->GetNodeCount();
  result.Options = optionsMap(*opts);
  result.Algorithm = algorithmName;
  return result;
}

base::Result<CriticalityResult> AssembleTopK(
    const Algorithm& scorer, const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts,
    const std::string& algorithmName,
    const std::function<OptionsMap(const AlgorithmOptions&)>& optionsMap) {
  return AssembleTopK(
      g, k, opts, algorithmName,
      [&scorer, g](const AlgorithmOptions& o) -> base::Result<ScoreRun> {
        base::Result<Scores> scores = scorer.Calculate(g, &o);
        if (!scores.ok()) return scores.error();
        return ScoreRun{.Values = std::move(scores).value()};
      },
      optionsMap);
}

}  // namespace corvane::algorithms
