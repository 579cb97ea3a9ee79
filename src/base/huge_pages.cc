/*
 * Maps anonymous private memory in whole huge-page units, aligned to that size. mmap promises only
 * ordinary page alignment, so MapHugePages asks for extra and trims it. UnmapHugePages repeats the
 * rounding and therefore needs the byte count given when mapping.
 */
#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace corvane::base {
namespace {

std::size_t roundUp(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

void* MapHugePages(std::size_t bytes) {
  const std::size_t size = roundUp(bytes);
  if (size < bytes) return nullptr;  // the rounding overflowed
  // Map one huge page more than needed, then trim both ends to the aligned block.
  const std::size_t span = size + kHugePageBytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // With 2 MB wanted and start at 3 MB, aligned is 4 MB; 3 to 4 MB and 6 to 7 MB are unmapped.
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void UnmapHugePages(void* block, std::size_t bytes) { ::munmap(block, roundUp(bytes)); }

}  // namespace corvane::base
