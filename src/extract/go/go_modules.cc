// go.mod is read for its `module` line only: the other directives (require, replace, go) say
// nothing about where the project's own packages are. Comments (`//`) and a quoted path are
// handled as the go command reads them.
#include "extract/go/go_modules.h"

namespace corvane::extract::go {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::string ModulePathOf(std::string_view goMod) {
  while (!goMod.empty()) {
    std::size_t end = goMod.find('\n');
    std::string_view line = goMod.substr(0, end);
    goMod = end == std::string_view::npos ? std::string_view() : goMod.substr(end + 1);
    if (std::size_t comment = line.find("//"); comment != std::string_view::npos) {
      line = line.substr(0, comment);
    }
    line = trim(line);
    if (line.substr(0, 6) != "module" || line.size() < 7 || (line[6] != ' ' && line[6] != '\t')) {
      continue;
    }
    std::string_view path = trim(line.substr(7));
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '`') &&
        path.back() == path.front()) {
      path = path.substr(1, path.size() - 2);
    }
    return std::string(path);
  }
  return "";
}

std::string ImportPathOf(const std::map<std::string, std::string>& modules,
                         const std::string& dir) {
  // The nearest module directory above `dir`: try `dir`, then each parent.
  std::string at = dir;
  while (true) {
    if (auto it = modules.find(at); it != modules.end()) {
      std::string inside = dir.substr(at.size());
      if (!inside.empty() && inside.front() == '/') inside.erase(0, 1);
      const std::string& module = it->second;
      if (module.empty()) return dir;  // a go.mod naming no module
      if (module == "std") return inside.empty() ? module : inside;
      return inside.empty() ? module : module + "/" + inside;
    }
    if (at.empty()) break;
    std::size_t slash = at.rfind('/');
    at = slash == std::string::npos ? "" : at.substr(0, slash);
  }
  return dir;
}

}  // namespace corvane::extract::go
