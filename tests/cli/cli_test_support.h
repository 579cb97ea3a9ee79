// Shared pieces of the end-to-end front-end tests: fixture paths and texts, the usage text for
// a given invocation name, and the result document with its measured time zeroed.
#ifndef CORVANE_TESTS_CLI_CLI_TEST_SUPPORT_H_
#define CORVANE_TESTS_CLI_CLI_TEST_SUPPORT_H_

#include <string>

namespace corvane::testing {

// Path of a file under tests/testdata/cli/.
std::string CliFixture(const std::string& name);

// The whole content of a file under tests/testdata/cli/.
std::string ReadCliFixture(const std::string& name);

// The reference usage text with `argv0` in its four places.
std::string ExpectedUsage(const std::string& argv0);

// `document` with the value of "computation_time_ms" replaced by 0.
std::string ZeroComputationTime(const std::string& document);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_CLI_CLI_TEST_SUPPORT_H_
