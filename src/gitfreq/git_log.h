// Reading history from git: the parser of the change listing that
// `git log -z --numstat --format='%x01%ct %H %P'` writes (git itself runs through
// base/git_process.h).
#ifndef CORVANE_GITFREQ_GIT_LOG_H_
#define CORVANE_GITFREQ_GIT_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvane::gitfreq {

// What the parser reports: one call per commit, then one per changed file of that commit.
class ChangeSink {
 public:
  virtual ~ChangeSink() = default;
  // `hash` is the commit's object name (empty when the listing does not show it); `merge` is
  // true for a commit with two or more parents.
  virtual void BeginCommit(std::int64_t committerTime, std::string_view hash, bool merge) = 0;
  // `renamedFrom` is empty unless the change is a rename; binary files come with 0 and 0 lines.
  virtual void AddChange(std::string_view path, std::string_view renamedFrom, std::int64_t added,
                         std::int64_t deleted) = 0;
};

// The change listing of `git log -z --numstat --format='%x01%ct %H %P'`: each commit is
// "\x01<time> <hash> <parent hashes>\0" (hash and parents may be left out of the format),
// then (after a newline) one record per file: "<added>\t<deleted>\t<path>\0", or for a rename
// "<added>\t<deleted>\t\0<old path>\0<new path>\0"; binary files show "-" for both counts. Paths
// are raw bytes (no quoting under -z). Feed the output in chunks of any size, then call Finish.
class NumstatParser {
 public:
  explicit NumstatParser(ChangeSink& sink) : sink_(sink) {}
  void Feed(std::string_view chunk);
  // The first malformed token, or output that ended in the middle of a record, as an error.
  base::Error Finish();

 private:
  enum class State { kRecord, kOldPath, kNewPath };
  void token(std::string_view text);
  void fail(std::string_view what);

  ChangeSink& sink_;
  std::string pending_;  // a token not yet terminated by its NUL
  State state_ = State::kRecord;
  bool inCommit_ = false;
  std::int64_t added_ = 0;
  std::int64_t deleted_ = 0;
  std::string oldPath_;
  base::Error error_;
};

}  // namespace corvane::gitfreq

#endif  // CORVANE_GITFREQ_GIT_LOG_H_
