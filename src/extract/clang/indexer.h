// Indexing one translation unit with libclang: the declarations of project functions, classes
// and globals, and the calls, address-takings, overrides, bases and includes between them. One
// UnitIndexer holds one libclang index for its whole life and gives each unit an index action of
// its own, so what a unit reports depends on that unit alone, never on the units indexed before
// it in the same worker.
#ifndef CORVANE_EXTRACT_CLANG_INDEXER_H_
#define CORVANE_EXTRACT_CLANG_INDEXER_H_

#include <string>
#include <vector>

#include "extract/clang/compile_db.h"
#include "extract/facts.h"

namespace corvane::extract {

struct IndexSettings {
  std::string root;                   // absolute, symbolic links resolved
  std::vector<std::string> excludes;  // glob patterns over root-relative paths
  bool external = false;              // keep referenced entities outside the project
  bool recordInputs = false;          // fill UnitFacts::inputs (for the cache)
};

// True when `relative` (a root-relative path) matches one of the patterns ("*" and "?" also
// match "/").
bool IsExcluded(const std::string& relative, const std::vector<std::string>& patterns);

class UnitIndexer {
 public:
  explicit UnitIndexer(IndexSettings settings);
  ~UnitIndexer();
  UnitIndexer(const UnitIndexer&) = delete;
  UnitIndexer& operator=(const UnitIndexer&) = delete;

  UnitFacts Index(const CompileCommand& command);

 private:
  IndexSettings settings_;
  void* index_;  // CXIndex
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_CLANG_INDEXER_H_
