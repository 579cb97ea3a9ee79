// An open-addressing hash index from text to dense 32-bit values, for tables whose keys are held
// elsewhere (node identifiers in the node records, interned texts in one buffer): the index
// stores only values and hashes, and asks the owner for a value's key when it must compare.
#ifndef CORVANE_GRAPH_STRING_INDEX_H_
#define CORVANE_GRAPH_STRING_INDEX_H_

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace corvane::graph {

// Open addressing with linear probing over indices into a string list owned elsewhere. Each
// slot holds the value in its low 32 bits and the low 32 bits of the key's hash in its high 32
// bits (a slot of all ones is empty: no value reaches 0xFFFFFFFF). The stored hash picks the
// bucket and filters probes, so a probe reads the key itself (a cache miss into the node
// records) only when the hashes agree, and growing never hashes a key again.
struct StringIndex {
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  base::LargeVector<std::uint64_t> slots;
  std::size_t used = 0;

  // A multiply-and-shift hash over eight bytes at a time, inline and without a loop for the
  // last bytes (an overlapping read of the final eight), with a closing avalanche so that the
  // low bits that choose a bucket depend on every byte.
  static std::uint32_t hash(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t h = n * kMul;
    auto add = [&h](std::uint64_t word) {
      h = (h ^ word) * kMul;
      h ^= h >> 29;
    };
    if (n >= 8) {
      for (; n > 8; p += 8, n -= 8) add(load64(p));
      add(load64(s.data() + s.size() - 8));
    } else if (n >= 4) {
      add((std::uint64_t{load32(p)} << 32) | load32(p + n - 4));
    } else if (n > 0) {
      add((std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
          (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
          static_cast<unsigned char>(p[n - 1]));
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
  }
  static std::uint64_t load64(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static std::uint32_t load32(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }
  static std::uint64_t slotOf(std::uint32_t value, std::uint32_t h) {
    return (std::uint64_t{h} << 32) | value;
  }

  template <class KeyOf>
  std::optional<std::uint32_t> find(std::string_view key, const KeyOf& keyOf) const {
    return find(key, hash(key), keyOf);
  }

  // The first slot a key with hash h is looked for in, so that a caller can fetch it early.
  const std::uint64_t* home(std::uint32_t h) const {
    return slots.empty() ? nullptr : &slots[h & (slots.size() - 1)];
  }

  // The first value whose stored hash is h, without reading any key: what a lookup of a key
  // with hash h will most likely compare with, so that a caller can fetch that key early.
  std::optional<std::uint32_t> firstWithHash(std::uint32_t h) const {
    if (slots.empty()) return std::nullopt;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      std::uint64_t slot = slots[i];
      if (slot == kEmpty) return std::nullopt;
      if (static_cast<std::uint32_t>(slot >> 32) == h) return static_cast<std::uint32_t>(slot);
    }
  }

  template <class KeyOf>
  std::optional<std::uint32_t> find(std::string_view key, std::uint32_t h,
                                    const KeyOf& keyOf) const {
    if (slots.empty()) return std::nullopt;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      std::uint64_t slot = slots[i];
      if (slot == kEmpty) return std::nullopt;
      auto v = static_cast<std::uint32_t>(slot);
      if (static_cast<std::uint32_t>(slot >> 32) == h && keyOf(v) == key) return v;
    }
  }

  // Inserts value (whose key is keyOf(value)); the key must not be present.
  template <class KeyOf>
  void insert(std::uint32_t value, const KeyOf& keyOf) {
    if ((used + 1) * 4 > slots.size() * 3) rehash(slots.empty() ? 16 : slots.size() * 2);
    place(slotOf(value, hash(keyOf(value))));
    ++used;
  }

  void reserve(std::size_t n) {
    std::size_t want = 16;
    while (want * 3 < n * 4 + 4) want *= 2;
    if (want > slots.size()) rehash(want);
  }

 private:
  void place(std::uint64_t slot) {
    std::size_t mask = slots.size() - 1;
    std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
    while (slots[i] != kEmpty) i = (i + 1) & mask;
    slots[i] = slot;
  }
  void rehash(std::size_t size) {
    base::LargeVector<std::uint64_t> old = std::move(slots);
    slots.assign(size, kEmpty);
    for (std::uint64_t slot : old) {
      if (slot != kEmpty) place(slot);
    }
  }
};

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_STRING_INDEX_H_
