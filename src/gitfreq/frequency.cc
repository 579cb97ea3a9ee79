// Per-file change frequency from a stream of commits.
//
// Each change of a file in the window adds a weight to the file: 1 when the recency decay r is
// 1 or more, else r^(age/7) with age = (window end - commit time) / 86400 days, so a change a
// week older counts r times as much. The normalised frequency is a file's weight sum divided by
// the largest sum among the files written; with r >= 1 that is change_count / largest
// change_count. Commits dated after the window end (clock skew) have age 0.
//
// Renames are followed backwards: the log lists the newest commit first, so when a rename
// old -> new is met, every older change of "old" belongs to the file now called "new". The path
// table maps "old" to the renamed file's entry from then on, which keeps the work linear and
// cannot loop. A path that is reused later (a new file created under an old name) keeps its own
// entry for the changes made after the rename, because those are met first.
#include "gitfreq/frequency.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::gitfreq {

FrequencyBuilder::FrequencyBuilder(Window window, double recencyDecay,
                                   std::unordered_set<std::string> boundaries)
    : window_(window), recencyDecay_(recencyDecay), boundaries_(std::move(boundaries)) {}

void FrequencyBuilder::BeginCommit(std::int64_t committerTime, std::string_view hash, bool merge) {
  inWindow_ = committerTime >= window_.since;
  if (!inWindow_) return;
  if (!boundaries_.empty() && boundaries_.contains(std::string(hash))) {
    newestBoundary_ =
        boundaryCount_++ == 0 ? committerTime : std::max(newestBoundary_, committerTime);
    inWindow_ = false;
    return;
  }
  if (merge) {
    inWindow_ = false;
    return;
  }
  oldestCounted_ = commitCount_++ == 0 ? committerTime : std::min(oldestCounted_, committerTime);
  commitTime_ = committerTime;
  commitWeight_ = 1.0;
  if (recencyDecay_ < 1.0) {
    std::int64_t ageSeconds = std::max<std::int64_t>(0, window_.until - committerTime);
    double ageDays = static_cast<double>(ageSeconds) / static_cast<double>(kSecondsPerDay);
    commitWeight_ = std::pow(recencyDecay_, ageDays / 7.0);
  }
}

std::uint32_t FrequencyBuilder::entryFor(std::string_view path) {
  auto it = byPath_.find(path);
  if (it != byPath_.end()) return it->second;
  auto index = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(Entry{.path = std::string(path)});
  byPath_.emplace(std::string(path), index);
  return index;
}

void FrequencyBuilder::AddChange(std::string_view path, std::string_view renamedFrom,
                                 std::int64_t added, std::int64_t deleted) {
  if (!inWindow_) return;
  std::uint32_t index = entryFor(path);
  if (!renamedFrom.empty() && renamedFrom != path) {
    auto it = byPath_.find(renamedFrom);
    if (it != byPath_.end()) {
      it->second = index;
    } else {
      byPath_.emplace(std::string(renamedFrom), index);
    }
  }
  Entry& entry = entries_[index];
  entry.linesAdded += added;
  entry.linesDeleted += deleted;
  if (entry.lastCommit == commitCount_) return;
  entry.lastCommit = commitCount_;
  ++entry.changeCount;
  entry.weight += commitWeight_;
  if (entry.changeCount == 1 || commitTime_ > entry.lastModified) entry.lastModified = commitTime_;
}

FrequencyReport FrequencyBuilder::Finish(std::int64_t minChanges) const {
  FrequencyReport report;
  report.window = window_;
  report.commitCount = commitCount_;
  report.boundaryCount = boundaryCount_;
  report.newestBoundary = newestBoundary_;
  report.oldestCounted = oldestCounted_;
  double largest = 0.0;
  for (const Entry& entry : entries_) {
    if (entry.changeCount < minChanges) continue;
    largest = std::max(largest, entry.weight);
    report.files.push_back(FileFrequency{.path = entry.path,
                                         .changeCount = entry.changeCount,
                                         .normalizedFrequency = entry.weight,
                                         .lastModified = entry.lastModified,
                                         .linesAdded = entry.linesAdded,
                                         .linesDeleted = entry.linesDeleted});
  }
  for (FileFrequency& file : report.files) {
    file.normalizedFrequency = largest > 0.0 ? file.normalizedFrequency / largest : 0.0;
  }
  std::sort(report.files.begin(), report.files.end(),
            [](const FileFrequency& a, const FileFrequency& b) { return a.path < b.path; });
  return report;
}

}  // namespace corvane::gitfreq
