// The contract every scorer fulfils, the options that carry a run's settings into a scorer, the
// typed error scorers and the factory return, and the descriptors scorers give of themselves.
//
// Scores are dense: a Scores vector holds one 64-bit float per node, indexed by the graph's
// node index (graph::NodeIndex). It is the score map "node identifier -> score" with exactly one
// entry per node.
#ifndef CORVANE_ALGORITHMS_ALGORITHM_H_
#define CORVANE_ALGORITHMS_ALGORITHM_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"

namespace corvane::algorithms {

// A string, not an enum: the factory accepts and echoes any text.
using AlgorithmType = std::string;
inline constexpr std::string_view kDegree = "degree";
inline constexpr std::string_view kPageRank = "pagerank";
inline constexpr std::string_view kComposite = "composite";
inline constexpr std::string_view kBetweenness = "betweenness";
inline constexpr std::string_view kEigenvector = "eigenvector";

using Scores = std::vector<double>;

struct AlgorithmOptions {
  double DampingFactor = 0.85;
  std::int64_t MaxIterations = 100;
  double Tolerance = 1e-6;
  const graph::GitFrequencyData* GitData = nullptr;  // absent when null
  double GitWeight = 0.3;
  bool UseGitFrequency = false;
  std::vector<std::string> EdgeTypes{"CALLS"};
  bool Verbose = false;
  // Where scorers write their verbose progress lines (the front end passes standard output);
  // nothing is written when null.
  std::ostream* Progress = nullptr;
};

AlgorithmOptions DefaultOptions();

// The typed error of scorers ("INVALID_INPUT") and the factory ("UNKNOWN_ALGORITHM").
class AlgorithmError final : public base::ErrorDetail {
 public:
  AlgorithmError(std::string type, std::string message, std::string details = {})
      : Type(std::move(type)), Message(std::move(message)), Details(std::move(details)) {}
  // The error text: the message, then ": " and the details when there are any.
  std::string Error() const;
  std::string Text() const override { return Error(); }

  std::string Type;
  std::string Message;
  std::string Details;
};

base::Error NewInvalidInput(std::string message);

// The checks every scorer's ValidateInput makes, in order: an absent graph ("graph is nil"), a
// graph without nodes ("graph has no nodes"), more than maxNodes nodes ("<tooLarge>: %d nodes
// (max: %d)"), and, when noCallsMessage is not empty, a graph without "CALLS" edges.
base::Error ValidateGraph(const graph::Graph* g, std::int64_t maxNodes, std::string_view tooLarge,
                          std::string_view noCallsMessage);

using ParameterValue = std::variant<double, std::int64_t, bool>;

struct Parameter {
  std::string Name;
  std::string Type;  // "float", "integer" or "boolean"
  ParameterValue Default;
  std::string Description;
  std::optional<double> MinValue;
  std::optional<double> MaxValue;

  bool operator==(const Parameter&) const = default;
};

// A scorer's own parameters followed by the two change-frequency parameters every scorer
// describes last: git_weight and use_git_frequency.
std::vector<Parameter> WithGitParameters(std::vector<Parameter> own = {});

struct AlgorithmInfo {
  std::string Name;
  std::string Description;
  std::string Complexity;
  std::vector<std::string> InputEdges;
  std::array<double, 2> OutputRange{};
  std::string Normalization;
  std::vector<Parameter> Parameters;
  std::string Version;

  bool operator==(const AlgorithmInfo&) const = default;
};

struct CriticalityResult;  // result.h

class Algorithm {
 public:
  virtual ~Algorithm() = default;
  // One score per node, or the validation error. Null options mean DefaultOptions().
  virtual base::Result<Scores> Calculate(const graph::Graph* g,
                                         const AlgorithmOptions* opts) const = 0;
  virtual base::Result<CriticalityResult> CalculateTopK(const graph::Graph* g, std::int64_t k,
                                                        const AlgorithmOptions* opts) const = 0;
  virtual AlgorithmInfo GetInfo() const = 0;
  // Empty when the graph is acceptable, else an AlgorithmError.
  virtual base::Error ValidateInput(const graph::Graph* g) const = 0;
};

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_ALGORITHM_H_
