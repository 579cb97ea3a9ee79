// Test helpers for corvane-extract's end-to-end cases: a fixture project from
// tests/testdata/extract/ copied into a fresh git work tree and configured with CMake (so its
// database is exactly what a user's build writes), running corvane-extract in it, and the forms
// the expected files use.
#ifndef CORVANE_TESTS_TESTING_EXTRACT_PROJECT_H_
#define CORVANE_TESTS_TESTING_EXTRACT_PROJECT_H_

#include <string>
#include <vector>

#include "testing/run_binary.h"

namespace corvane::testing {

// The path of a program found on PATH (/usr/bin/NAME when none is).
std::string FindTool(const std::string& name);

// Writes `text` as the whole content of `path`.
void WriteFileText(const std::string& path, const std::string& text);

// Runs a program found on PATH in `cwd` and expects exit status 0.
void RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& cwd);

// A fixture project copied to a fresh git work tree (one commit at a fixed date) and configured
// with CMake into build/, with `compilerVariable` (CMAKE_CXX_COMPILER, ...) set to `compiler`.
class Project {
 public:
  Project(const std::string& name, const std::string& compilerVariable,
          const std::string& compiler);
  const std::string& path() const { return dir_.path(); }
  std::string database() const { return path() + "/build/compile_commands.json"; }

 private:
  TempDir dir_;
};

// Runs corvane-extract with `args` in `cwd`.
RunOutput Extract(const std::vector<std::string>& args, const std::string& cwd);

// One node or edge per line, as the expected files hold them.
std::string Listing(const std::string& document);

// The edges of an edges.json other than CONTAINS, one per line in output order:
// "source -> target TYPE via [dynamic]".
std::string EdgeLines(const std::string& json);

// The summary with its measured time replaced by "T".
std::string WithoutTime(const std::string& summary);

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_TESTING_EXTRACT_PROJECT_H_
