// Turning a commit history into per-file change frequency: which commits fall in the window,
// how often and how recently each file changed, and the normalised frequency that corvane blends
// into its scores.
#ifndef CORVANE_GITFREQ_FREQUENCY_H_
#define CORVANE_GITFREQ_FREQUENCY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gitfreq/git_log.h"
#include "graph/git_frequency.h"

namespace corvane::gitfreq {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// The analysed stretch of history, committer times in seconds since the Unix epoch, both ends
// included. `until` is the newest commit's time; ages are measured from it.
struct Window {
  std::int64_t since = 0;
  std::int64_t until = 0;
};

// One file of the result: its path (as the document keys it, before any prefix) and its numbers.
struct FileFrequency {
  std::string path;
  std::int64_t changeCount = 0;
  double normalizedFrequency = 0.0;
  std::int64_t lastModified = 0;  // committer time of the file's newest change
  std::int64_t linesAdded = 0;
  std::int64_t linesDeleted = 0;
};

struct FrequencyReport {
  Window window;
  std::int64_t commitCount = 0;      // commits counted (those without file changes too)
  std::vector<FileFrequency> files;  // sorted by path, byte order
  // Shallow boundary commits met inside the window (not counted), the newest one's time, and
  // the oldest counted commit's time (meaningful when commitCount > 0).
  std::int64_t boundaryCount = 0;
  std::int64_t newestBoundary = 0;
  std::int64_t oldestCounted = 0;
};

// Collects the changes reported by the log parser. Commits must arrive newest first (as git log
// lists them) for renames to be followed: a rename carries the file's older changes over to its
// new path. Commits outside the window are ignored together with their changes. A file counts at
// most one change per commit.
//
// In a shallow clone the boundary commits (those whose parents were not fetched) list every file
// they hold as added; that listing is not a change, so a boundary commit and its files are left
// out, and the report says how many boundaries fell inside the window.
class FrequencyBuilder final : public ChangeSink {
 public:
  // `recencyDecay` below 1 weighs each change by recencyDecay^(age in days / 7); 1 or more (or
  // NaN, which callers reject) weighs every change 1. `boundaries` holds the object names of a
  // shallow clone's boundary commits.
  FrequencyBuilder(Window window, double recencyDecay,
                   std::unordered_set<std::string> boundaries = {});

  // A merge commit is skipped: its changes already came with the commits it merges.
  void BeginCommit(std::int64_t committerTime, std::string_view hash, bool merge) override;
  void AddChange(std::string_view path, std::string_view renamedFrom, std::int64_t added,
                 std::int64_t deleted) override;

  // Files with at least `minChanges` changes, each normalised by the largest weight sum among
  // them (so the top file has 1).
  FrequencyReport Finish(std::int64_t minChanges) const;

 private:
  struct Entry {
    std::string path;
    std::int64_t changeCount = 0;
    double weight = 0.0;
    std::int64_t lastModified = 0;
    std::int64_t linesAdded = 0;
    std::int64_t linesDeleted = 0;
    std::int64_t lastCommit = -1;  // sequence number of the commit that last counted a change
  };
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::uint32_t entryFor(std::string_view path);

  Window window_;
  double recencyDecay_;
  std::unordered_set<std::string> boundaries_;
  bool inWindow_ = false;
  std::int64_t commitCount_ = 0;
  std::int64_t boundaryCount_ = 0;
  std::int64_t newestBoundary_ = 0;
  std::int64_t oldestCounted_ = 0;
  std::int64_t commitTime_ = 0;
  double commitWeight_ = 1.0;
  std::vector<Entry> entries_;
  // A path names the entry its changes count toward; after a rename the old path names the
  // renamed file's entry.
  std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> byPath_;
};

}  // namespace corvane::gitfreq

#endif  // CORVANE_GITFREQ_FREQUENCY_H_
