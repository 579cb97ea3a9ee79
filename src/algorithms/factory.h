// The factory: turns an algorithm type name into a new scorer, and describes every scorer it
// knows. Names are matched byte for byte; folding and aliases belong to the front end.
#ifndef CORVANE_ALGORITHMS_FACTORY_H_
#define CORVANE_ALGORITHMS_FACTORY_H_

#include <map>
#include <memory>

#include "algorithms/algorithm.h"
#include "algorithms/result.h"  // complete CriticalityResult for callers of CalculateTopK
#include "base/error.h"

namespace corvane::algorithms {

class AlgorithmFactory {
 public:
  // A new scorer, or an "UNKNOWN_ALGORITHM" AlgorithmError ("unknown algorithm type: <name>").
  base::Result<std::unique_ptr<Algorithm>> CreateAlgorithm(
      const AlgorithmType& algorithmType) const;
  // GetInfo() of every known scorer, keyed by its type name.
  std::map<AlgorithmType, AlgorithmInfo> GetAvailableAlgorithms() const;
};

}  // namespace corvane::algorithms

#endif  // CORVANE_ALGORITHMS_FACTORY_H_
