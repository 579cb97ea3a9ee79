#include "extract/shards.h"

#include <gtest/gtest.h>

namespace corvane::extract {
namespace {

TEST(ShardsTest, ParsesOnlyAPlaceWithinTheSplit) {
  std::int64_t k = 0, n = 0;
  EXPECT_TRUE(ParseShardSpec("2/3", k, n));
  EXPECT_EQ(k, 2);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(ParseShardSpec("1/1", k, n));
  for (const char* bad : {"0/3", "4/3", "3/0", "1/", "/3", "1", "-1/3", "+1/3", "1/3x", " 1/3",
                          "1/1000000000", "a/b", ""}) {
    EXPECT_FALSE(ParseShardSpec(bad, k, n)) << bad;
  }
}

TEST(ShardsTest, EveryUnitIsInExactlyOneShard) {
  for (std::size_t unit = 0; unit < 20; ++unit) {
    int in = 0;
    for (std::int64_t k = 1; k <= 7; ++k) in += InShard(unit, k, 7) ? 1 : 0;
    EXPECT_EQ(in, 1) << unit;
  }
}

TEST(ShardsTest, RoundTripsAndRefusesEveryTruncationAndFlippedByte) {
  Shard shard;
  shard.version = "v";
  shard.fingerprint = "f";
  shard.kinds = "calls";
  shard.index = 2;
  shard.count = 3;
  shard.totalUnits = 4;
  shard.units.push_back({"src/a.cc", UnitFacts{}});
  shard.units[0].facts.mainFile = "src/a.cc";
  std::string bytes = EncodeShard(shard);
  base::Result<Shard> back = DecodeShard(bytes);
  ASSERT_TRUE(back.ok()) << back.error().Text();
  EXPECT_EQ(EncodeShard(*back), bytes);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeShard(std::string_view(bytes).substr(0, cut)).ok()) << cut;
    std::string flipped = bytes;
    flipped[cut] = static_cast<char>(flipped[cut] ^ 1);
    EXPECT_FALSE(DecodeShard(flipped).ok()) << cut;
  }
}

}  // namespace
}  // namespace corvane::extract
