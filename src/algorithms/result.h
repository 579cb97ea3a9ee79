// The result a scoring run reports, and its assembly from a score vector: the ranked top nodes
// with metadata, statistics over every valid score, and the common CalculateTopK steps that
// every scorer shares (each scorer adds only its name, its options map and, for PageRank, the
// number of iterations it ran).
#ifndef CORVANE_ALGORITHMS_RESULT_H_
#define CORVANE_ALGORITHMS_RESULT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "algorithms/algorithm.h"
#include "base/error.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"

namespace corvane::algorithms {

struct NodeMetadata {
  std::int64_t DegreeIn = 0;
  std::int64_t DegreeOut = 0;
  std::string FilePath;
  std::string NodeType;
  std::string NodeName;
  double GitFrequency = 0.0;
  double BaseScore = 0.0;
  double GitBonus = 0.0;
  double PageRankScore = 0.0;
  double DegreeScore = 0.0;
};

struct TopNode {
  std::string NodeID;
  double Score = 0.0;
  std::int64_t Rank = 0;
  NodeMetadata Metadata;
};

struct Statistics {
  double MaxScore = 0.0;
  double MinScore = 0.0;
  double MeanScore = 0.0;
  double MedianScore = 0.0;
  double StdDeviation = 0.0;
  std::int64_t NodesScored = 0;
  std::int64_t EdgesUsed = 0;
  std::int64_t GitFilesFound = 0;
  std::int64_t Convergence = 0;
};

using OptionValue = std::variant<std::string, bool, std::int64_t, double, std::vector<std::string>>;
// Ordered by key bytes, which is the order the document writes them in.
using OptionsMap = std::map<std::string, OptionValue>;

struct CriticalityResult {
  std::string Algorithm;
  std::int64_t ComputationTime = 0;  // whole milliseconds
  std::int64_t TotalNodes = 0;
  std::vector<TopNode> TopNodes;
  algorithms::Statistics Statistics;
  OptionsMap Options;
};

// Finite and within [-1e308, 1e308].
bool IsValidScore(double score);

// The k best-scored nodes (valid scores only), best first. Equal scores come out in any order.
// A negative k yields an empty list.
std::vector<TopNode> CreateTopNodes(const Scores& scores, const graph::Graph& g, std::int64_t k,
                                    const graph::GitFrequencyData* gitData);

Statistics CalculateStatistics(const Scores& scores, std::int64_t edgesUsed,
                               std::int64_t gitFilesFound);

// What a scorer's own computation yields: its scores and, for iterative scorers that report it,
// the number of iterations that ran (0 otherwise).
struct ScoreRun {
  Scores Values;
  std::int64_t Iterations = 0;
};

// The steps every scorer's CalculateTopK shares. `calculate` runs the scorer's own Calculate on
// the options in force; `optionsMap` builds the scorer's options map. When `reportIterations`
// is set, Statistics.Convergence is the iteration count of the run.
base::Result<CriticalityResult> AssembleTopK(
    const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts,
    const std::string& algorithmName,
    const std::function<base::Result<ScoreRun>(const AlgorithmOptions&)>& calculate,
    const std::function<OptionsMap(const AlgorithmOptions&)>& optionsMap,
    bool reportIterations = false);

// The assembly for scorers whose Calculate is their whole computation (no iteration count).
base::Result<CriticalityResult> AssembleTopK(
    const Algorithm& scorer, const graph::Graph* g, std::int64_t k, const AlgorithmOptions* opts,
    const std::string& algorithmName,
    const std::function<OptionsMap(const AlgorithmOptions&)>& optionsMap);

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_RESULT_H_
