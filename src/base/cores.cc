/*
 * Counts the CPUs in the affinity mask, falling back to the hardware's count and, if that is
 * unknown, to 1.
 */
#include "base/cores.h"

#include <sched.h>

#include <thread>

namespace corvane::base {

std::size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

}  // namespace corvane::base
