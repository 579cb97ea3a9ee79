// A hash map from strings (or integer ids) to values in two flat arrays: the entries, densely, and
// an open-addressing table of entry numbers (linear probing). Copying one is two array copies
// rather than a node allocation per entry, and a lookup touches one table slot and one entry,
// which is what a resolver that copies and joins its name bindings at every branch needs.
//
// The subset of std::unordered_map it offers behaves the same, except that iteration order is
// the order of insertion (an erase moves the last entry into the hole) and that any insertion may
// move the entries: hold no reference or iterator into the map across an insertion into it.
//
// Kept by hand after measuring tsl::ordered_map 1.0.0 (Debian libtsl-ordered-map-dev, a vector of
// entries, unordered_erase) in its place: same output, but 2.3% more instructions for a whole
// NetworkX extraction (callgrind), spent in its robin-hood insertion.
#ifndef CORVANE_BASE_STRING_MAP_H_
#define CORVANE_BASE_STRING_MAP_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::base {

// A fast hash for short keys (identifiers): 8 bytes at a time, multiplied and folded.
inline std::uint64_t HashShortString(std::string_view s) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = s.size() * kMul;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (i < s.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  return h ^ (h >> 32);
}

// How a FlatMap files its keys. A slot of the table keeps a 32-bit tag of its entry's key, so
// probing and growing need no key: for strings their hash (equal tags are then checked against
// the entry's key), for integer ids the id itself (equal tags are equal keys).
struct StringKeys {
  using Key = std::string;
  using View = std::string_view;
  static constexpr bool kTagIsKey = false;
  static std::uint32_t Tag(View key) { return static_cast<std::uint32_t>(HashShortString(key)); }
  static std::size_t Home(std::uint32_t tag) { return tag; }
};
struct IdKeys {
  using Key = std::int32_t;
  using View = std::int32_t;
  static constexpr bool kTagIsKey = true;
  static std::uint32_t Tag(View key) { return static_cast<std::uint32_t>(key); }
  static std::size_t Home(std::uint32_t tag) {
    std::uint32_t h = tag * 0x9E3779B1u;
    return h ^ (h >> 15);
  }
};

template <typename Keys, typename V>
class FlatMap {
 public:
  using Key = typename Keys::Key;
  using View = typename Keys::View;
  struct Entry {
    Key first;
    V second;
  };
  using iterator = Entry*;
  using const_iterator = const Entry*;

  FlatMap() = default;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  Entry* begin() { return entries_.data(); }
  Entry* end() { return entries_.data() + entries_.size(); }
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + entries_.size(); }

  // The hash a key is filed under, for a caller that looks the same key up many times.
  static std::uint32_t Hash(View key) { return Keys::Tag(key); }

  Entry* find(View key) { return find(key, Hash(key)); }
  const Entry* find(View key) const { return find(key, Hash(key)); }
  // With the key's Hash, computed beforehand.
  Entry* find(View key, std::uint32_t hash) {
    std::int32_t at = lookup(key, hash).entry;
    return at < 0 ? end() : &entries_[static_cast<std::size_t>(at)];
  }
  const Entry* find(View key, std::uint32_t hash) const {
    std::int32_t at = lookup(key, hash).entry;
    return at < 0 ? end() : &entries_[static_cast<std::size_t>(at)];
  }
  std::size_t count(View key) const { return find(key) == end() ? 0 : 1; }

  // The value under `key`, default-constructed when the key is new.
  V& operator[](View key) {
    std::uint32_t hash = Hash(key);
    Probe p = lookup(key, hash);
    if (p.entry >= 0) return entries_[static_cast<std::size_t>(p.entry)].second;
    if ((entries_.size() + 1) * 4 > table_.size() * 3) {
      grow();
      p = lookup(key, hash);
    }
    table_[p.slot] = {static_cast<std::int32_t>(entries_.size()), hash};
    if (entries_.empty()) entries_.reserve(4);
    entries_.push_back(Entry{Key(key), V{}});
    return entries_.back().second;
  }

  // Calls `merge(mine, theirs)` for each of other's entries with this map's value under the
  // same key (made when absent), as `for (auto& [k, v] : other) merge((*this)[k], v)` does.
  // Two maps copied from one another mostly keep their keys at the same places, so a key is
  // first compared with the entry at its own place before it is looked up.
  template <typename Merge>
  void MergeFrom(const FlatMap& other, const Merge& merge) {
    for (std::size_t i = 0; i < other.entries_.size(); ++i) {
      const Entry& theirs = other.entries_[i];
      if (i < entries_.size() && entries_[i].first == theirs.first) {
        merge(entries_[i].second, theirs.second);
      } else {
        merge((*this)[theirs.first], theirs.second);
      }
    }
  }

  std::size_t erase(View key) {
    Probe p = lookup(key, Hash(key));
    if (p.entry < 0) return 0;
    removeSlot(p.slot);
    // Move the last entry into the hole and point its slot there.
    auto last = static_cast<std::int32_t>(entries_.size() - 1);
    if (p.entry != last) {
      table_[slotOf(last)].entry = p.entry;
      entries_[static_cast<std::size_t>(p.entry)] = std::move(entries_.back());
    }
    entries_.pop_back();
    return 1;
  }

  void clear() {
    entries_.clear();
    table_.clear();
  }

 private:
  struct Slot {
    std::int32_t entry = -1;  // -1: empty
    std::uint32_t tag = 0;    // Keys::Tag of the entry's key
  };
  struct Probe {
    std::size_t slot;    // the key's slot, or the empty slot where it would go
    std::int32_t entry;  // the entry number, -1 when absent
  };

  std::size_t mask() const { return table_.size() - 1; }

  Probe lookup(View key, std::uint32_t hash) const {
    if (table_.empty()) return {0, -1};
    for (std::size_t slot = Keys::Home(hash) & mask();; slot = (slot + 1) & mask()) {
      const Slot& at = table_[slot];
      if (at.entry < 0) return {slot, -1};
      if (at.tag == hash &&
          (Keys::kTagIsKey || entries_[static_cast<std::size_t>(at.entry)].first == key)) {
        return {slot, at.entry};
      }
    }
  }

  // The table slot holding entry `entry`.
  std::size_t slotOf(std::int32_t entry) const {
    std::uint32_t hash = Hash(entries_[static_cast<std::size_t>(entry)].first);
    for (std::size_t slot = Keys::Home(hash) & mask();; slot = (slot + 1) & mask()) {
      if (table_[slot].entry == entry) return slot;
    }
  }

  // Empties `slot`, moving later members of its probe run back so that every key stays
  // reachable from its home slot without tombstones.
  void removeSlot(std::size_t slot) {
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask();; next = (next + 1) & mask()) {
      const Slot at = table_[next];
      if (at.entry < 0) break;
      std::size_t home = Keys::Home(at.tag) & mask();
      // The entry at `next` stays when its home lies in (hole, next], cyclically.
      bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (!stays) {
        table_[hole] = at;
        hole = next;
      }
    }
    table_[hole] = Slot{};
  }

  void grow() {
    std::vector<Slot> old = std::move(table_);
    table_.assign(old.empty() ? 8 : old.size() * 2, Slot{});
    for (const Slot& at : old) {
      if (at.entry < 0) continue;
      std::size_t slot = Keys::Home(at.tag) & mask();
      while (table_[slot].entry >= 0) slot = (slot + 1) & mask();
      table_[slot] = at;
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> table_;  // a power of two in size, at most three quarters full
};

template <typename V>
using StringMap = FlatMap<StringKeys, V>;

}  // namespace corvane::base

#endif  // CORVANE_BASE_STRING_MAP_H_
