// Where Python modules come from: the import roots of a project and each file's dotted module
// name. The roots are those Python would search for the project's own code: the project root,
// src/ when it holds packages (the "src layout"), every directory holding a pyproject.toml,
// setup.py or setup.cfg (each project of a monorepo) and its src/ likewise, and the directories
// given with -python-path. A file's canonical name comes from the deepest root holding it
// (src/acme/io.py is acme.io); the names it has under shallower roots are aliases an import can
// also use. Directories without __init__.py are namespace packages, as in Python 3.
#ifndef CORVANE_EXTRACT_PYTHON_PYTHON_MODULES_H_
#define CORVANE_EXTRACT_PYTHON_PYTHON_MODULES_H_

#include <map>
#include <string>
#include <vector>

namespace corvane::extract::python {

struct ModuleTable {
  std::vector<std::string> names;     // per file (index as given): the canonical dotted name
  std::vector<bool> isPackage;        // per file: an __init__.py
  std::map<std::string, int> byName;  // every dotted name (aliases too) -> file index
};

// `pythonFiles`: the Python files (root-relative); `allFiles`: every file of the project;
// `pythonPath`: -python-path directories, root-relative.
ModuleTable BuildModuleTable(const std::vector<std::string>& pythonFiles,
                             const std::vector<std::string>& allFiles,
                             const std::vector<std::string>& pythonPath);

}  // namespace corvane::extract::python

#endif  // CORVANE_EXTRACT_PYTHON_PYTHON_MODULES_H_
