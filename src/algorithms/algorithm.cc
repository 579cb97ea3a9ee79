// The pieces of the scoring contract that are more than declarations: the default options of a
// run, the typed error's text, the validation checks every scorer shares, and the descriptor
// entries of the change-frequency parameters.
#include "algorithms/algorithm.h"

#include <memory>
#include <utility>

namespace corvane::algorithms {

AlgorithmOptions DefaultOptions() { return AlgorithmOptions{}; }

std::string AlgorithmError::Error() const {
  if (Details.empty()) return Message;
  return Message + ": " + Details;
}

base::Error NewInvalidInput(std::string message) {
  return base::Error(std::make_shared<AlgorithmError>("INVALID_INPUT", std::move(message)));
}

base::Error ValidateGraph(const graph::Graph* g, std::int64_t maxNodes, std::string_view tooLarge,
                          std::string_view noCallsMessage) {
  if (g == nullptr) return NewInvalidInput("graph is nil");
  const std::int64_t n = g->GetNodeCount();
  if (n == 0) return NewInvalidInput("graph has no nodes");
  if (n > maxNodes) {
    return NewInvalidInput(std::string(tooLarge) + ": " + std::to_string(n) +
                           " nodes (max: " + std::to_string(maxNodes) + ")");
  }
  if (!noCallsMessage.empty() && g->GetEdgeCountByType("CALLS") == 0) {
    return NewInvalidInput(std::string(noCallsMessage));
  }
  return {};
}

std::vector<Parameter> WithGitParameters(std::vector<Parameter> own) {
  own.push_back(Parameter{
      "git_weight", "float", 0.3,
      "Weight for git frequency integration (0.0 = no git weighting, 1.0 = only git)", 0.0, 1.0});
  own.push_back(Parameter{"use_git_frequency", "boolean", false,
                          "Whether to incorporate git change frequency into scoring", std::nullopt,
                          std::nullopt});
  return own;
}

}  // namespace corvane::algorithms
