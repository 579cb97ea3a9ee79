// The exact JSON form of a result document.
#ifndef CORVANE_ALGORITHMS_RESULT_JSON_H_
#define CORVANE_ALGORITHMS_RESULT_JSON_H_

#include <string>

#include "algorithms/result.h"
#include "base/error.h"

namespace corvane::algorithms {

// The whole compact document followed by one "\n", or the error "json: unsupported value: NaN"
// (or +Inf, -Inf) when any float in it is not finite; then no document is produced.
base::Result<std::string> EncodeResultJSON(const CriticalityResult& result);

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_RESULT_JSON_H_
