// The algorithm name as the user types it, mapped to one of the five algorithm types.
#ifndef CORVANE_CLI_ALGORITHM_NAME_H_
#define CORVANE_CLI_ALGORITHM_NAME_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace corvane::cli {

// Lower-cases `algoStr` and looks it up among the five algorithm names and their aliases
// ("page_rank", "combined", ...), giving one of the five AlgorithmType values. An unknown name
// fails with "unknown algorithm: <name as typed> (available: ...)". Named as the front end's
// own step, though shared with the -info command.
base::Result<std::string> parseAlgorithm(std::string_view algoStr);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_ALGORITHM_NAME_H_
