#include "base/string_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace corvane::base {
namespace {

template <typename Keys>
std::map<typename Keys::Key, int> contents(const FlatMap<Keys, int>& m) {
  std::map<typename Keys::Key, int> out;
  for (const auto& [key, value] : m) EXPECT_TRUE(out.emplace(key, value).second) << key;
  return out;
}

// A long run of inserts, updates, lookups and erases (keys from a small set, so that probe runs
// collide, wrap around the table and get holes), checked against std::map after every step, with
// copies and moves taken along the way; `key(k)` makes the key numbered k, `extra` is a key the
// run never makes.
template <typename Keys, typename MakeKey>
void agreesWithStdMap(const MakeKey& key, const typename Keys::Key& extra) {
  std::mt19937 random(7);
  FlatMap<Keys, int> m;
  std::map<typename Keys::Key, int> expected;
  for (int step = 0; step < 20000; ++step) {
    typename Keys::Key k = key(static_cast<int>(random() % 300));
    switch (random() % 4) {
      case 0:
      case 1:
        m[k] = step;
        expected[k] = step;
        break;
      case 2:
        EXPECT_EQ(m.erase(k), expected.erase(k));
        break;
      default: {
        auto it = m.find(k);
        auto want = expected.find(k);
        ASSERT_EQ(it == m.end(), want == expected.end()) << k;
        if (it != m.end()) {
          EXPECT_EQ(it->second, want->second);
        }
        EXPECT_EQ(m.count(k), expected.count(k));
      }
    }
    ASSERT_EQ(m.size(), expected.size());
    if (step % 1000 == 0) {
      ASSERT_EQ(contents(m), expected);
      FlatMap<Keys, int> copy = m;
      copy[extra] = 1;
      EXPECT_EQ(m.count(extra), 0u);
      FlatMap<Keys, int> moved = std::move(copy);
      EXPECT_EQ(moved.size(), m.size() + 1);
      m = moved;
      m.erase(extra);
    }
  }
  EXPECT_EQ(contents(m), expected);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(key(3)), m.end());
}

TEST(StringMapTest, AgreesWithStdMapOverRandomOperations) {
  // Short and long keys, some sharing a long prefix.
  agreesWithStdMap<StringKeys>(
      [](int k) {
        return k % 3 == 0 ? "k" + std::to_string(k)
                          : "a_rather_long_common_prefix_" + std::to_string(k);
      },
      std::string("only in the copy"));
  // An empty key is a key like any other; a default-constructed value is made by operator[].
  StringMap<int> m;
  EXPECT_EQ(m[""], 0);
  EXPECT_EQ(m.count(""), 1u);
}

// Filed by integer ids, the tag is the key itself: ids that share a home slot must still be
// found, moved and erased.
TEST(StringMapTest, IdKeysAgreeWithStdMapOverRandomOperations) {
  agreesWithStdMap<IdKeys>([](int k) { return static_cast<std::int32_t>(k); }, 1000);
}

// MergeFrom against the plain loop it stands for, on a copy whose keys have moved (an erase
// puts the last entry in the hole) and with keys only the other map holds.
TEST(StringMapTest, MergeFromMatchesALookupPerKey) {
  StringMap<int> base;
  for (int i = 0; i < 40; ++i) base["k" + std::to_string(i)] = i;
  StringMap<int> other = base;
  other.erase("k3");
  other.erase("k17");
  other["new1"] = 100;
  other["k5"] = 500;
  StringMap<int> merged = base;
  merged.erase("k30");
  StringMap<int> expected = merged;
  for (const auto& [key, value] : other) expected[key] += value;
  merged.MergeFrom(other, [](int& mine, const int& theirs) { mine += theirs; });
  EXPECT_EQ(contents(merged), contents(expected));
  EXPECT_EQ(merged.size(), 41u);  // k0..k39 but k30 come back with k30 from `other`, and new1
}

}  // namespace
}  // namespace corvane::base
