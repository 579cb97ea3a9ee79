// Module names. When two files claim one dotted name, a package (__init__.py) wins over a plain
// module, as in Python's own finder (a directory package is found before a module of the same
// name in one directory); then the file under the deeper root, then the first path.
#include "extract/python/python_modules.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace corvane::extract::python {
namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string dirOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// "acme/io.py" -> "acme.io"; "acme/__init__.py" -> "acme"; "" for an __init__.py at the root.
std::string dotted(const std::string& relative) {
  std::string name = relative.substr(0, relative.size() - 3);
  if (name == "__init__") return "";
  if (endsWith(name, "/__init__")) name.resize(name.size() - 9);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

}  // namespace

ModuleTable BuildModuleTable(const std::vector<std::string>& pythonFiles,
                             const std::vector<std::string>& allFiles,
                             const std::vector<std::string>& pythonPath) {
  std::set<std::string> roots{""};
  std::set<std::string> pythonDirs;
  for (const std::string& f : pythonFiles) pythonDirs.insert(dirOf(f));
  auto addSrc = [&](const std::string& base) {
    std::string src = base.empty() ? "src" : base + "/src";
    // src/ holds packages when some Python file lies under it and src itself is no package.
    bool holds = false;
    for (auto it = pythonDirs.lower_bound(src); it != pythonDirs.end(); ++it) {
      if (it->compare(0, src.size(), src) != 0) break;
      if (it->size() == src.size() || (*it)[src.size()] == '/') holds = true;
      if (holds) break;
    }
    if (holds &&
        !std::binary_search(pythonFiles.begin(), pythonFiles.end(), src + "/__init__.py")) {
      roots.insert(src);
    }
  };
  addSrc("");
  for (const std::string& f : allFiles) {
    std::size_t slash = f.rfind('/');
    std::string base = slash == std::string::npos ? f : f.substr(slash + 1);
    if (base == "pyproject.toml" || base == "setup.py" || base == "setup.cfg") {
      roots.insert(dirOf(f));
      addSrc(dirOf(f));
    }
  }
  for (std::string p : pythonPath) {
    while (!p.empty() && p.back() == '/') p.pop_back();
    if (p == ".") p.clear();
    roots.insert(p);
  }

  ModuleTable table;
  table.names.resize(pythonFiles.size());
  table.isPackage.resize(pythonFiles.size());
  // name -> (is package, root depth, -file index) of the best claim so far
  std::map<std::string, std::tuple<bool, std::size_t, int>> best;
  for (std::size_t i = 0; i < pythonFiles.size(); ++i) {
    const std::string& f = pythonFiles[i];
    bool package = f == "__init__.py" || endsWith(f, "/__init__.py");
    table.isPackage[i] = package;
    std::size_t deepest = 0;
    bool first = true;
    for (const std::string& root : roots) {
      if (!root.empty() && !(f.size() > root.size() && f.compare(0, root.size(), root) == 0 &&
                             f[root.size()] == '/')) {
        continue;
      }
      std::string name = dotted(root.empty() ? f : f.substr(root.size() + 1));
      // Names that are no identifiers (a directory "my-scripts") cannot be imported.
      bool valid = !name.empty() || package;
      std::size_t depth =
          root.empty() ? 0
                       : static_cast<std::size_t>(std::count(root.begin(), root.end(), '/') + 1);
      if (first || depth >= deepest) {
        table.names[i] = name;
        deepest = depth;
        first = false;
      }
      if (!valid) continue;
      auto claim = std::make_tuple(package, depth, -static_cast<int>(i));
      auto it = best.find(name);
      if (it == best.end() || claim > it->second) {
        best[name] = claim;
        table.byName[name] = static_cast<int>(i);
      }
    }
  }
  return table;
}

}  // namespace corvane::extract::python
