// A vector of trivially copyable elements that keeps its first N elements inside the object and
// takes memory from the heap only past that. For the many short lists made and dropped in a hot
// loop (the handful of values a name may hold while a resolver runs), where std::vector would
// allocate for every one of them.
#ifndef CORVANE_BASE_SMALL_VECTOR_H_
#define CORVANE_BASE_SMALL_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace corvane::base {

template <typename T, std::uint32_t N>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "SmallVector copies its elements as bytes");
  static_assert(N > 0);

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  SmallVector() = default;
  SmallVector(std::initializer_list<T> items) { assignRange(items.begin(), items.size()); }
  SmallVector(const SmallVector& other) { assignRange(other.data(), other.size_); }
  SmallVector(SmallVector&& other) noexcept { steal(other); }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) {
      size_ = 0;
      assignRange(other.data(), other.size_);
    }
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> items) {
    size_ = 0;
    assignRange(items.begin(), items.size());
    return *this;
  }
  ~SmallVector() { release(); }

  T* data() { return onHeap() ? heap_ : std::launder(reinterpret_cast<T*>(inline_)); }
  const T* data() const {
    return onHeap() ? heap_ : std::launder(reinterpret_cast<const T*>(inline_));
  }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }

  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }
  void push_back(const T& item) {
    if (size_ == capacity_) {
      T copy = item;  // `item` may live in this vector
      grow(static_cast<std::size_t>(capacity_) * 2);
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = item;
  }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    push_back(T{std::forward<Args>(args)...});
    return back();
  }
  void pop_back() { --size_; }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  bool onHeap() const { return capacity_ > N; }

  void assignRange(const T* items, std::size_t n) {
    reserve(n);
    if (n > 0) std::memcpy(static_cast<void*>(data()), items, n * sizeof(T));
    size_ = static_cast<std::uint32_t>(n);
  }

  void grow(std::size_t n) {
    n = std::max<std::size_t>(n, N * 2);
    T* fresh = static_cast<T*>(std::malloc(n * sizeof(T)));
    if (fresh == nullptr) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(static_cast<void*>(fresh), data(), size_ * sizeof(T));
    release();
    heap_ = fresh;
    capacity_ = static_cast<std::uint32_t>(n);
  }

  void release() {
    if (onHeap()) std::free(heap_);
    capacity_ = N;
  }

  // Takes other's elements, leaving it empty; this one holds nothing on the heap.
  void steal(SmallVector& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (other.onHeap()) {
      heap_ = other.heap_;
    } else if (size_ > 0) {
      std::memcpy(static_cast<void*>(inline_), other.inline_, size_ * sizeof(T));
    }
    other.size_ = 0;
    other.capacity_ = N;
  }

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  union {
    alignas(T) unsigned char inline_[N * sizeof(T)];
    T* heap_;
  };
};

}  // namespace corvane::base

#endif  // CORVANE_BASE_SMALL_VECTOR_H_
