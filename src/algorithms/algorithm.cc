// The pieces of the scoring contract that are more than declarations: the default options of a
// run, the typed error's text, and the constructor of the validation error every scorer returns.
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

}  // namespace corvane::algorithms
