// Go modules and the import paths of their packages. A module is a directory with a go.mod; a
// package is a directory, and its import path is the path of the nearest module above it joined
// with the directory's path inside that module (the standard library's own `std` and `cmd`
// modules name their packages without the module's name, as Go does). Directories under no
// go.mod are named by their path under the root.
#ifndef CORVANE_EXTRACT_GO_GO_MODULES_H_
#define CORVANE_EXTRACT_GO_GO_MODULES_H_

#include <map>
#include <string>
#include <string_view>

namespace corvane::extract::go {

// The path the `module` directive of a go.mod names, unquoted; empty when it names none.
std::string ModulePathOf(std::string_view goMod);

// `modules` maps a module's directory (root-relative, "" for the root) to its module path.
// `dir` is a package's directory, root-relative ("" for the root). A module path left empty (a
// go.mod naming no module) names the directory by its path under the root.
std::string ImportPathOf(const std::map<std::string, std::string>& modules, const std::string& dir);

}  // namespace corvane::extract::go

#endif  // CORVANE_EXTRACT_GO_GO_MODULES_H_
