#include "testing/extract_project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace corvane::testing {

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "/usr/bin/" + name;
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void RunTool(const std::string& tool, const std::vector<std::string>& args,
             const std::string& cwd) {
  RunOptions options;
  options.binary = FindTool(tool);
  options.cwd = cwd;
  RunOutput r = RunCorvane(args, options);
  ASSERT_EQ(r.status, 0) << tool << " " << args[0] << ": " << r.err;
}

Project::Project(const std::string& name, const std::string& compilerVariable,
                 const std::string& compiler) {
  std::filesystem::copy(SourcePath("tests/testdata/extract/" + name), dir_.path(),
                        std::filesystem::copy_options::recursive);
  ::setenv("GIT_AUTHOR_DATE", "@1700000000 +0000", 1);
  ::setenv("GIT_COMMITTER_DATE", "@1700000000 +0000", 1);
  ::setenv("GIT_AUTHOR_NAME", "Ann", 1);
  ::setenv("GIT_AUTHOR_EMAIL", "ann@example.com", 1);
  ::setenv("GIT_COMMITTER_NAME", "Ann", 1);
  ::setenv("GIT_COMMITTER_EMAIL", "ann@example.com", 1);
  ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  RunTool("git", {"init", "-q", "-b", "main"}, dir_.path());
  RunTool("git", {"add", "-A"}, dir_.path());
  RunTool("git", {"commit", "-q", "-m", "fixture"}, dir_.path());
  RunTool("cmake",
          {"-S", ".", "-B", "build", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
           "-D" + compilerVariable + "=" + FindTool(compiler)},
          dir_.path());
}

RunOutput Extract(const std::vector<std::string>& args, const std::string& cwd) {
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = cwd;
  return RunCorvane(args, options);
}

std::string Listing(const std::string& document) {
  return std::regex_replace(document, std::regex(R"re(\},\{"(id|source_id)":)re"), "},\n{\"$1\":");
}

std::string WithoutTime(const std::string& summary) {
  return std::regex_replace(summary, std::regex(R"([0-9]+\.[0-9] s\b)"), "T s");
}

std::string EdgeLines(const std::string& json) {
  static const std::regex edge(
      "\\{\"source_id\":\"([^\"]*)\",\"target_id\":\"([^\"]*)\",\"type\":\"([A-Z]+)\","
      "\"properties\":\\{([^}]*)\\}\\}");
  static const std::regex via("\"via\":\"([^\"]*)\"");
  std::string out;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), edge); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[3] == "CONTAINS") continue;
    std::string props = m[4];
    out += m[1].str() + " -> " + m[2].str() + " " + m[3].str();
    std::smatch v;
    if (std::regex_search(props, v, via)) out += " " + v[1].str();
    if (props.find("\"dynamic\":true") != std::string::npos) out += " dynamic";
    out += "\n";
  }
  return out;
}

}  // namespace corvane::testing
