// Where an import specifier leads, as Node and the bundlers resolve it: relative paths with the
// extension left out or a directory's index file, TypeScript's `./a.js` naming `a.ts`,
// tsconfig.json `baseUrl` and `paths` (with `extends`), and the packages of a monorepo's
// workspaces through their package.json `exports`, `main` or a src/index file. Anything else is
// a package outside the project.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_MODULE_RESOLVER_H_
#define CORVANE_EXTRACT_TYPESCRIPT_MODULE_RESOLVER_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::extract {

// Comments and trailing commas removed from tsconfig-style JSON (strings kept as written), so a
// strict JSON reader accepts what TypeScript accepts.
std::string StripJsonComments(std::string_view text);

// Root-relative path helpers shared with the AMD loader's resolution. "a/b/../c/./d" -> "a/c/d";
// `outside` tells that the path climbed above the root (the ".." steps there are dropped).
std::string NormalizePath(const std::string& path, bool& outside);
std::string ParentDir(const std::string& path);  // "" for a file at the root
std::string JoinPath(const std::string& dir, std::string_view rel);

struct ModuleTarget {
  std::string file;      // the project file, when the specifier reaches one
  std::string external;  // else the package name ("react", "node:fs", "lodash/fp")
};

class ModuleResolver {
 public:
  // `allFiles` are root-relative and sorted; tsconfig.json and package.json files among them are
  // read from `root`. Problems with them go to `problems` ("tsconfig.json: ...").
  ModuleResolver(const std::string& root, const std::vector<std::string>& allFiles,
                 std::vector<std::string>& problems);

  // The module `spec` names when imported from `fromFile`.
  ModuleTarget Resolve(const std::string& fromFile, std::string_view spec) const;

 private:
  struct PathsConfig {
    std::string dir;      // the tsconfig's directory ("" at the root)
    std::string baseUrl;  // root-relative, or unset when hasBaseUrl is false
    bool hasBaseUrl = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> paths;  // pattern -> targets
    std::string pathsBase;  // the directory `paths` targets are relative to
  };
  void readTsconfig(const std::string& path, PathsConfig& config, int depth,
                    std::set<std::string>& seen);
  void readPackage(const std::string& path);
  std::string resolveFile(const std::string& base) const;
  const PathsConfig* configFor(const std::string& file) const;

  std::string root_;
  std::set<std::string> files_;
  std::vector<std::string>& problems_;
  std::map<std::string, PathsConfig> configs_;      // by directory
  std::map<std::string, std::string> packages_;     // name -> entry file or directory
  std::map<std::string, std::string> packageDirs_;  // name -> directory
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_MODULE_RESOLVER_H_
