// A run of the tree-sitter front ends over the listed files: workers are threads, each with its
// own parser per language (tree-sitter has no global state); every file is read, classified,
// parsed and collected, then each language links its whole project once, then every file is
// resolved and its facts merged. The result holds what the summary prints.
#ifndef CORVANE_EXTRACT_SOURCES_SOURCE_RUN_H_
#define CORVANE_EXTRACT_SOURCES_SOURCE_RUN_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "extract/graph_merge.h"
#include "extract/progress.h"
#include "extract/sources/front_end.h"
#include "extract/sources/source_files.h"

namespace corvane::extract {

struct SourceRunOptions {
  FrontEndSettings settings;
  int jobs = 1;
  bool keepGenerated = false;
};

struct LanguageStats {
  std::size_t files = 0;
  std::int64_t callSites = 0;
  std::int64_t resolvedCalls = 0;
};

struct FileProblem {
  std::string path;
  std::string text;  // "a.py:3:5: syntax error", "Python 2 file", "read a.py: ..."
  bool notParsed = false;
};

struct SourceRunResult {
  std::map<std::string, LanguageStats> languages;  // by name, languages with files only
  std::map<std::string, std::size_t> leftOut;      // generated files counted here
  std::vector<FileProblem> problems;               // in path order
  std::vector<std::string> configProblems;         // from the front ends' Link, sorted
  std::vector<std::string> unresolved;  // "path:line:column: callee", in path and site order
  std::size_t filesIndexed = 0;
};

// Adds every file's facts to `merger`; `progress` counts files collected.
SourceRunResult RunSourceFrontEnds(const SourceListing& listing, const SourceRunOptions& options,
                                   GraphMerger& merger, Progress& progress);

// "a.py:3:5: syntax error" for the first ERROR or MISSING node under `root` (in document order),
// found without recursion; empty when the tree has none.
std::string FirstSyntaxError(const std::string& path, TSNode root);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_SOURCE_RUN_H_
