// The facts of each unit kept between runs, so that a re-run indexes only the units whose
// sources changed. An entry is found by the unit's identity (the extractor's version, the
// settings that shape facts, the unit's directory, file and arguments) and is used only while
// the content of its main file and of every file it included is what the parse read then.
#ifndef CORVANE_EXTRACT_UNIT_CACHE_H_
#define CORVANE_EXTRACT_UNIT_CACHE_H_

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "extract/facts.h"

namespace corvane::extract {

struct CacheLookup {
  enum class Outcome {
    kHit,         // `facts` hold the unit's facts
    kAbsent,      // no entry (a new unit, a changed command line, another version)
    kChanged,     // `changed` lists the inputs (absolute paths) whose content differs or is gone
    kMissedFile,  // an include was not found when the unit was indexed: it may exist now
    kBad,         // `note` says why the entry could not be used (truncated, corrupt, ...)
  };
  Outcome outcome = Outcome::kAbsent;
  UnitFacts facts;
  std::vector<std::string> changed;
  std::string note;
};

class UnitCache {
 public:
  // `dir` holds the entries; `version` names the extractor build and the settings, and is part
  // of every identity.
  UnitCache(std::string dir, std::string version);

  // The identity text of a unit: the version, then `unit` (directory, file and arguments, one
  // per line as the caller writes them).
  std::string Identity(const std::string& unit) const;

  CacheLookup Lookup(const std::string& identity);

  // Writes the entry (atomically: a temporary file renamed into place, so a concurrent run or a
  // crash never leaves a half-written entry under an entry's name). `facts.inputs` must be set.
  base::Error Store(const std::string& identity, const UnitFacts& facts);

  const std::string& dir() const { return dir_; }

 private:
  std::string pathOf(const std::string& identity) const;
  // The digest of the file's current content; empty when it cannot be read.
  const std::string& digestOf(const std::string& path);

  std::string dir_;
  std::string version_;
  bool dirMade_ = false;
  std::unordered_map<std::string, std::string> digests_;
};

// The entry's bytes and their check, exposed for tests: a magic line, the identity, the facts,
// and the SHA-256 of all that. Decode fails with the reason ("truncated", "corrupt", ...).
std::string EncodeCacheEntry(const std::string& identity, const UnitFacts& facts);
base::Result<UnitFacts> DecodeCacheEntry(std::string_view bytes, const std::string& identity);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_UNIT_CACHE_H_
