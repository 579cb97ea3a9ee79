// Which files of a checkout the tree-sitter front ends read. In a git work tree: the files git
// tracks plus the untracked files it does not ignore (`git ls-files -co --exclude-standard -z`),
// so .gitignore is honoured as users expect. Elsewhere: a directory walk that follows no
// symbolic link to a directory and skips hidden directories. Of the files a selected language
// claims, some are left out and counted by reason: those in dependency and build trees, those
// matching an -exclude glob, and those over 5 MB. (Generated files are recognised later, from
// their first bytes, by the worker that reads them.)
#ifndef CORVANE_EXTRACT_SOURCES_SOURCE_FILES_H_
#define CORVANE_EXTRACT_SOURCES_SOURCE_FILES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "extract/sources/languages.h"

namespace corvane::extract {

inline constexpr std::int64_t kMaxSourceBytes = 5 * 1024 * 1024;

// Reasons a file is left out, as the summary prints them.
inline constexpr std::string_view kLeftOutDependency = "dependency or build tree";
inline constexpr std::string_view kLeftOutExcluded = "excluded";
inline constexpr std::string_view kLeftOutTooLarge = "over 5 MB";
inline constexpr std::string_view kLeftOutGenerated = "generated";

struct SourceFile {
  std::string path;  // relative to the root
  const Language* language = nullptr;
};

struct SourceListing {
  std::vector<std::string> allFiles;           // every file found (any kind, not left out), sorted
  std::vector<SourceFile> sources;             // the files to parse, sorted by path
  std::map<std::string, std::size_t> leftOut;  // reason -> number of source files
};

struct SourceOptions {
  std::string root;                        // absolute
  std::vector<std::string> excludes;       // globs over root-relative paths ("*" matches "/")
  std::vector<const Language*> languages;  // the languages to read
};

// Fails only when git is there but its listing fails.
base::Result<SourceListing> FindSourceFiles(const SourceOptions& options);

// True when a directory on `path` is a dependency or build tree (node_modules, site-packages,
// .venv, venv, dist, build, target, out; vendor for Go files). `isVirtualEnv` tells whether a
// directory named venv or .venv (its root-relative path) is a virtual environment: a package of
// that name (the standard library's own venv) is source.
bool InDependencyTree(std::string_view path, std::string_view language,
                      const std::function<bool(std::string_view dir)>& isVirtualEnv);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_SOURCE_FILES_H_
