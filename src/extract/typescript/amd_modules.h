// Modules as RequireJS and other AMD loaders load them: `define([deps], factory)`,
// `define("name", [deps], factory)` and `require([deps], callback)`. The collector binds the
// factory's parameters as imports of the dependencies (marked `amd`) and its return value as
// the module's export; AmdResolver finds the file a dependency names, as RequireJS does: a
// module named by a `define("name", ...)` first, "./x" and "../x" against the requiring file's
// directory, any other id through the `paths` and against the `baseUrl` of a `require.config`
// or `requirejs.config` call (the project's top, then the configuring file's directory), then
// against the requiring file's directory; ".js" is added to an id. Loader plugins ("text!a.html")
// and ids no file matches are outside the project.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_AMD_MODULES_H_
#define CORVANE_EXTRACT_TYPESCRIPT_AMD_MODULES_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/typescript/module_resolver.h"

namespace corvane::extract {

// `require.config({ baseUrl: "js", paths: { jquery: "lib/jquery" } })` as written.
struct TsAmdConfig {
  bool hasBaseUrl = false;
  std::string baseUrl;
  std::vector<std::pair<std::string, std::string>> paths;  // module id prefix -> path
};

struct TsAmdFacts {
  std::vector<TsAmdConfig> configs;
  std::vector<std::string> names;  // ids given by define("name", ...)
};

class AmdResolver {
 public:
  // `files` are root-relative and sorted; `perFile[i]` belongs to `paths[i]`.
  AmdResolver(const std::vector<std::string>& files, const std::vector<std::string>& paths,
              const std::vector<const TsAmdFacts*>& perFile);

  ModuleTarget Resolve(const std::string& fromFile, std::string_view id) const;

 private:
  std::string fileAt(const std::string& path) const;

  std::set<std::string, std::less<>> files_;
  std::map<std::string, std::string, std::less<>> named_;   // define("name") -> file
  std::vector<std::string> bases_;                          // baseUrl directories, in order
  std::vector<std::pair<std::string, std::string>> paths_;  // longest prefix first
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_AMD_MODULES_H_
