// Checks shared by the scorer tests.
#ifndef CORVANE_TESTS_TESTING_SCORER_CHECKS_H_
#define CORVANE_TESTS_TESTING_SCORER_CHECKS_H_

#include <string>

#include "algorithms/algorithm.h"
#include "graph/graph.h"

namespace corvane::testing {

// ValidateInput, Calculate and CalculateTopK all fail on `g` with an INVALID_INPUT
// AlgorithmError whose message is `message` and whose details are empty.
void ExpectInvalidInput(const algorithms::Algorithm& scorer, const graph::Graph* g,
                        const std::string& message);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_TESTING_SCORER_CHECKS_H_
