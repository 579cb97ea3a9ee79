// Shards: the units of one database split into N deterministic slices, each indexed on its own
// machine, and the files they leave merged into the graph a one-machine run writes. A shard file
// carries the extractor's version, a fingerprint of the database and settings, its place (K of
// N), and each of its units' facts; merging checks that the shards belong together and that
// none is missing or given twice.
#ifndef CORVANE_EXTRACT_SHARDS_H_
#define CORVANE_EXTRACT_SHARDS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "extract/facts.h"

namespace corvane::extract {

struct ShardUnit {
  std::string file;  // the unit's source as the summary shows it
  UnitFacts facts;
};

struct Shard {
  std::string version;          // the extractor and libclang that wrote it
  std::string fingerprint;      // of the database's units and the settings
  std::string kinds;            // the -kinds text of the shard runs, which the merge writes
  std::int64_t index = 0;       // K, from 1
  std::int64_t count = 0;       // N
  std::int64_t totalUnits = 0;  // units in all N shards together
  std::vector<ShardUnit> units;
};

// "K/N" with 1 <= K <= N; false otherwise.
bool ParseShardSpec(std::string_view text, std::int64_t& index, std::int64_t& count);

// Whether unit number `unit` (in the sorted unit list) belongs to shard K of N: every N-th unit
// from the K-th, so slices differ in size by one unit at most.
inline bool InShard(std::size_t unit, std::int64_t index, std::int64_t count) {
  return static_cast<std::int64_t>(unit % static_cast<std::size_t>(count)) == index - 1;
}

// "corvane-extract-shard-K-of-N.facts"
std::string ShardFileName(std::int64_t index, std::int64_t count);

std::string EncodeShard(const Shard& shard);
// Fails with "truncated" or "corrupt" (or "not a shard file").
base::Result<Shard> DecodeShard(std::string_view bytes);

// Reads the shard files named by `paths` (a directory stands for every shard file in it) and
// checks that they are one whole set: same version, database and N, each K once. `paths` of the
// shards read come back in `files` (in the order of K).
base::Result<std::vector<Shard>> ReadShardSet(const std::vector<std::string>& paths,
                                              std::vector<std::string>& files);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SHARDS_H_
