// Memory for large tables that are read at random (hash slots, interned texts): blocks of 2 MB
// and more are mapped on their own, aligned to 2 MB, and the kernel is asked to back them with
// huge pages. A random read then rarely misses the address-translation cache, which on a
// virtual machine costs about as much as the read itself. Where transparent huge pages are off
// the advice is ignored and the memory behaves like any other.
#ifndef CORVANE_BASE_HUGE_PAGES_H_
#define CORVANE_BASE_HUGE_PAGES_H_

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace corvane::base {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A mapping of at least `bytes` (a multiple of kHugePageBytes), aligned to kHugePageBytes and
// advised for huge pages; nullptr when the system has no memory to give.
void* MapHugePages(std::size_t bytes);
void UnmapHugePages(void* block, std::size_t bytes);

// std::allocator for blocks under kHugePageBytes, MapHugePages for larger ones.
template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n * sizeof(T) < kHugePageBytes) return std::allocator<T>().allocate(n);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* block = MapHugePages(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) < kHugePageBytes) {
      std::allocator<T>().deallocate(p, n);
    } else {
      UnmapHugePages(p, n * sizeof(T));
    }
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector whose large buffers get huge pages.
template <class T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace corvane::base

#endif  // CORVANE_BASE_HUGE_PAGES_H_
