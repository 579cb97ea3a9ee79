// How many processor cores this process may run on.
#ifndef CORVANE_BASE_CORES_H_
#define CORVANE_BASE_CORES_H_

#include <cstddef>

namespace corvane::base {

// The cores of the process's affinity mask (what `taskset` or a container's CPU set allows),
// which can be fewer than the machine has; at least 1.
std::size_t UsableCores();

}  // namespace corvane::base

#endif  // CORVANE_BASE_CORES_H_
