#include "base/small_vector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane::base {
namespace {

struct Item {
  int a = -1;
  int b = -1;
  bool operator==(const Item&) const = default;
};

using Small = SmallVector<Item, 2>;

std::vector<Item> contents(const Small& v) { return std::vector<Item>(v.begin(), v.end()); }

std::vector<Item> firstItems(int n) {
  std::vector<Item> out;
  for (int i = 0; i < n; ++i) out.push_back({i, 10 * i});
  return out;
}

// Every size on both sides of the inline capacity: the elements survive growing, copying (into
// an empty vector, into a longer one, into a shorter one) and moving, and the vector moved from
// is empty and usable.
TEST(SmallVectorTest, KeepsElementsAcrossGrowthCopiesAndMoves) {
  for (int n = 0; n <= 9; ++n) {
    SCOPED_TRACE(n);
    Small v;
    for (const Item& item : firstItems(n)) v.push_back(item);
    ASSERT_EQ(contents(v), firstItems(n));
    EXPECT_EQ(v.empty(), n == 0);

    Small copy(v);
    EXPECT_EQ(contents(copy), firstItems(n));
    Small longer{{7, 7}, {8, 8}, {9, 9}, {6, 6}, {5, 5}};
    longer = v;
    EXPECT_EQ(contents(longer), firstItems(n));
    Small shorter{{7, 7}};
    shorter = v;
    EXPECT_EQ(contents(shorter), firstItems(n));
    EXPECT_TRUE(shorter == v);

    Small moved(std::move(copy));
    EXPECT_EQ(contents(moved), firstItems(n));
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from vector is empty
    copy.push_back({1, 2});
    EXPECT_EQ(contents(copy), (std::vector<Item>{{1, 2}}));
    Small target{{3, 3}, {4, 4}, {5, 5}};
    target = std::move(moved);
    EXPECT_EQ(contents(target), firstItems(n));
  }
}

// push_back of one of the vector's own elements while it grows from inline to heap storage.
TEST(SmallVectorTest, PushBackOfItsOwnElementWhileGrowing) {
  Small v{{1, 1}, {2, 2}};
  v.push_back(v[0]);
  v.push_back(v.back());
  EXPECT_EQ(contents(v), (std::vector<Item>{{1, 1}, {2, 2}, {1, 1}, {1, 1}}));
  EXPECT_EQ(v.emplace_back(5, 6), (Item{5, 6}));
  v.pop_back();
  v.clear();
  EXPECT_TRUE(v.empty());
}

}  // namespace
}  // namespace corvane::base
