#include "base/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvane::base {
namespace {

// A vector grown by doubling through small and huge blocks keeps its contents, and its huge
// blocks start on a huge-page boundary.
TEST(HugePagesTest, LargeVectorGrowsThroughBothKindsOfBlock) {
  LargeVector<std::uint64_t> v;
  for (std::uint64_t i = 0; i < 3'000'000; ++i) {
    v.push_back(i * 7);
    if (v.capacity() * sizeof(std::uint64_t) >= kHugePageBytes) {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % kHugePageBytes, 0u) << i;
    }
  }
  for (std::uint64_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * 7);
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v[9], 63u);
  LargeVector<std::uint64_t> moved = std::move(v);
  EXPECT_EQ(moved.size(), 10u);
}

}  // namespace
}  // namespace corvane::base
