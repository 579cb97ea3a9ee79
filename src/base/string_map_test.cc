#include "base/string_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace corvane::base {
namespace {

std::map<std::string, int> contents(const StringMap<int>& m) {
  std::map<std::string, int> out;
  for (const auto& [key, value] : m) EXPECT_TRUE(out.emplace(key, value).second) << key;
  return out;
}

// A long run of inserts, updates, lookups and erases (keys from a small set, so that probe runs
// collide, wrap around the table and get holes), checked against std::map after every step, with
// copies and moves taken along the way.
TEST(StringMapTest, AgreesWithStdMapOverRandomOperations) {
  std::mt19937 random(7);
  StringMap<int> m;
  std::map<std::string, int> expected;
  auto key = [&] {
    int k = static_cast<int>(random() % 300);
    // Short and long keys, some sharing a long prefix.
    return k % 3 == 0 ? "k" + std::to_string(k)
                      : "a_rather_long_common_prefix_" + std::to_string(k);
  };
  for (int step = 0; step < 20000; ++step) {
    std::string k = key();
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
      StringMap<int> copy = m;
      copy["only in the copy"] = 1;
      EXPECT_EQ(m.count("only in the copy"), 0u);
      StringMap<int> moved = std::move(copy);
      EXPECT_EQ(moved.size(), m.size() + 1);
      m = moved;
      m.erase("only in the copy");
    }
  }
  EXPECT_EQ(contents(m), expected);
  // An empty key is a key like any other; a default-constructed value is made by operator[].
  EXPECT_EQ(m[""], 0);
  EXPECT_EQ(m.count(""), 1u);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find("k3"), m.end());
}

// The same map filed by integer ids: a tag that is the key itself must still find, move and
// erase every entry (ids that share a home slot, runs that wrap around the table).
TEST(StringMapTest, IdKeysAgreeWithStdMapOverRandomOperations) {
  std::mt19937 random(11);
  FlatMap<IdKeys, int> m;
  std::map<std::int32_t, int> expected;
  for (int step = 0; step < 20000; ++step) {
    auto k = static_cast<std::int32_t>(random() % 300);
    switch (random() % 3) {
      case 0:
        m[k] = step;
        expected[k] = step;
        break;
      case 1:
        EXPECT_EQ(m.erase(k), expected.erase(k));
        break;
      default: {
        auto it = m.find(k);
        auto want = expected.find(k);
        ASSERT_EQ(it == m.end(), want == expected.end()) << k;
        if (it != m.end()) {
          EXPECT_EQ(it->second, want->second);
        }
      }
    }
    ASSERT_EQ(m.size(), expected.size());
  }
  std::map<std::int32_t, int> got;
  for (const auto& [key, value] : m) EXPECT_TRUE(got.emplace(key, value).second) << key;
  EXPECT_EQ(got, expected);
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
