// The language registry: which front end reads which files. One row per language (its name, the
// file name endings it claims, its grammar, its generated-file test and its front end); adding a
// language is one row in languages.cc.
#ifndef CORVANE_EXTRACT_SOURCES_LANGUAGES_H_
#define CORVANE_EXTRACT_SOURCES_LANGUAGES_H_

#include <tree_sitter/api.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extract/sources/front_end.h"

namespace corvane::extract {

enum class FileRole {
  kSource,     // parsed, a node
  kGenerated,  // left out unless -keep-generated
  kTypesOnly,  // parsed for its declarations, not a node (TypeScript's .d.ts)
};

struct Language {
  std::string_view name;                  // the -lang word and the nodes' "language"
  std::vector<std::string_view> endings;  // ".py"; the longest matching ending wins
  const TSLanguage* (*grammar)(std::string_view path);
  // `head` is the start of the file (up to kGeneratedHeadBytes).
  FileRole (*classify)(std::string_view path, std::string_view head);
  std::unique_ptr<FrontEnd> (*create)(const FrontEndSettings& settings);
};

inline constexpr std::size_t kGeneratedHeadBytes = 1024;

// Every registered language, sorted by name.
std::span<const Language> Languages();

// The language whose ending `path` has (the longest match), or null.
const Language* LanguageForPath(std::string_view path);

// The language named `name`, or null.
const Language* LanguageNamed(std::string_view name);

// True when one of the first five lines of `head` carries an "@generated" marker, the
// convention many code generators follow.
bool HasGeneratedMarker(std::string_view head);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_LANGUAGES_H_
