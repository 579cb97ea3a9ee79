#include "extract/typescript/amd_modules.h"

#include <algorithm>

namespace corvane::extract {
namespace {

// "a/./b/../c" -> "a/c"; empty when the path climbs above the project's top.
std::string normalize(std::string_view dir, std::string_view rel) {
  bool outside = false;
  std::string path = NormalizePath(JoinPath(std::string(dir), rel), outside);
  return outside ? std::string() : path;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

AmdResolver::AmdResolver(const std::vector<std::string>& files,
                         const std::vector<std::string>& paths,
                         const std::vector<const TsAmdFacts*>& perFile)
    : files_(files.begin(), files.end()) {
  std::set<std::string> seenBases;
  auto addBase = [&](const std::string& dir) {
    if (seenBases.insert(dir).second) bases_.push_back(dir);
  };
  for (std::size_t i = 0; i < perFile.size(); ++i) {
    for (const std::string& name : perFile[i]->names) named_.emplace(name, paths[i]);
    for (const TsAmdConfig& config : perFile[i]->configs) {
      if (config.hasBaseUrl) {
        std::string url = config.baseUrl;
        while (!url.empty() && url.front() == '/') url.erase(0, 1);
        // baseUrl is relative to the page; the page is most often at the top or next to the
        // configuring script.
        addBase(normalize("", url));
        addBase(normalize(ParentDir(paths[i]), url));
      } else {
        addBase(ParentDir(paths[i]));
      }
      for (const auto& entry : config.paths) paths_.push_back(entry);
    }
  }
  std::stable_sort(paths_.begin(), paths_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string AmdResolver::fileAt(const std::string& path) const {
  if (path.empty()) return "";
  if (!endsWith(path, ".js") && files_.count(path + ".js") != 0) return path + ".js";
  if (files_.count(path) != 0 && endsWith(path, ".js")) return path;
  return "";
}

ModuleTarget AmdResolver::Resolve(const std::string& fromFile, std::string_view id) const {
  if (id.empty() || id.find('!') != std::string_view::npos ||
      id.find("://") != std::string_view::npos) {
    return {"", std::string(id)};
  }
  if (auto it = named_.find(id); it != named_.end()) return {it->second, ""};
  std::string from = ParentDir(fromFile);
  if (id.substr(0, 2) == "./" || id.substr(0, 3) == "../") {
    std::string file = fileAt(normalize(from, id));
    return file.empty() ? ModuleTarget{"", std::string(id)} : ModuleTarget{file, ""};
  }
  std::string mapped(id);
  for (const auto& [prefix, target] : paths_) {
    if (id == prefix || (id.size() > prefix.size() && id.substr(0, prefix.size()) == prefix &&
                         id[prefix.size()] == '/')) {
      mapped = target + std::string(id.substr(prefix.size()));
      break;
    }
  }
  while (!mapped.empty() && mapped.front() == '/') mapped.erase(0, 1);
  for (const std::string& base : bases_) {
    std::string file = fileAt(normalize(base, mapped));
    if (!file.empty()) return {file, ""};
  }
  for (const std::string& base : {from, std::string()}) {
    std::string file = fileAt(normalize(base, mapped));
    if (!file.empty()) return {file, ""};
  }
  return {"", std::string(id)};
}

}  // namespace corvane::extract
