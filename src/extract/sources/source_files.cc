// Listing a checkout's files. git's own listing is used in a work tree (it knows .gitignore,
// .git/info/exclude and the global excludes exactly), read with -z so any file name comes
// through unquoted. Without git the walk uses lstat and descends only into real directories, so a
// symbolic link loop cannot make it run forever; a symbolic link to a file is listed (git would
// list it too). Sizes are taken with stat (following a link to a file), so a file deleted
// between the listing and the size check is simply not listed.
#include "extract/sources/source_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "base/git_process.h"

namespace corvane::extract {
namespace {

bool excluded(const std::string& relative, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (::fnmatch(pattern.c_str(), relative.c_str(), 0) == 0) return true;
  }
  return false;
}

bool isWorkTree(const std::string& root) {
  return base::QueryPath(root + "/.git") == base::PathStatus::kExists;
}

base::Result<std::vector<std::string>> gitListing(const std::string& root) {
  std::string output;
  base::Result<base::GitExit> exit =
      base::RunGit({"-C", root, "ls-files", "-co", "--exclude-standard", "-z"},
                   [&](std::string_view chunk) { output.append(chunk); });
  if (!exit.ok()) return exit.error();
  if (exit->status != 0) {
    return base::Error::New("git ls-files failed in " + root + ": " +
                            base::GitComplaint(exit->stderrText));
  }
  std::vector<std::string> files;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\0', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) files.emplace_back(output, start, end - start);
    start = end + 1;
  }
  return files;
}

// An iterative walk (no recursion, so no depth limit matters).
std::vector<std::string> walk(const std::string& root) {
  std::vector<std::string> files;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    std::string dir = std::move(pending.back());
    pending.pop_back();
    std::string absolute = dir.empty() ? root : root + "/" + dir;
    DIR* handle = ::opendir(absolute.c_str());
    if (handle == nullptr) continue;
    while (const dirent* entry = ::readdir(handle)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string relative = dir.empty() ? name : dir + "/" + name;
      struct stat st {};
      if (::lstat((root + "/" + relative).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (name[0] != '.') pending.push_back(relative);
      } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        files.push_back(relative);
      }
    }
    ::closedir(handle);
  }
  return files;
}

}  // namespace

bool InDependencyTree(std::string_view path, std::string_view language,
                      const std::function<bool(std::string_view dir)>& isVirtualEnv) {
  static constexpr std::string_view kTrees[] = {"node_modules", "site-packages", "dist",
                                                "build",        "target",        "out"};
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) return false;  // the last part is the file's own name
    std::string_view part = path.substr(start, slash - start);
    if (language == "go") {
      // Go's tools read no package under vendor/ (the module's copies of its dependencies) or
      // testdata/; a directory named build or out is an ordinary package there (go/build).
      if (part == "vendor" || part == "testdata" || part == "node_modules") return true;
    } else {
      for (std::string_view tree : kTrees) {
        if (part == tree) return true;
      }
    }
    if ((part == "venv" || part == ".venv") && language != "go" &&
        isVirtualEnv(path.substr(0, slash))) {
      return true;
    }
    start = slash + 1;
  }
}

base::Result<SourceListing> FindSourceFiles(const SourceOptions& options) {
  std::vector<std::string> files;
  if (isWorkTree(options.root)) {
    base::Result<std::vector<std::string>> listed = gitListing(options.root);
    if (!listed.ok()) return listed.error();
    files = std::move(listed).value();
  } else {
    files = walk(options.root);
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  // A virtual environment holds pyvenv.cfg at its top (python -m venv and virtualenv write it).
  std::map<std::string, bool, std::less<>> virtualEnvs;
  auto isVirtualEnv = [&](std::string_view dir) {
    auto it = virtualEnvs.find(dir);
    if (it != virtualEnvs.end()) return it->second;
    std::string cfg = options.root + "/" + std::string(dir) + "/pyvenv.cfg";
    bool found = base::QueryPath(cfg) == base::PathStatus::kExists;
    virtualEnvs.emplace(std::string(dir), found);
    return found;
  };
  SourceListing listing;
  for (std::string& path : files) {
    const Language* language = LanguageForPath(path);
    bool selected = language != nullptr &&
                    std::find(options.languages.begin(), options.languages.end(), language) !=
                        options.languages.end();
    if (!selected) {
      if (!InDependencyTree(path, "", isVirtualEnv)) listing.allFiles.push_back(std::move(path));
      continue;
    }
    if (InDependencyTree(path, language->name, isVirtualEnv)) {
      ++listing.leftOut[std::string(kLeftOutDependency)];
      continue;
    }
    if (excluded(path, options.excludes)) {
      ++listing.leftOut[std::string(kLeftOutExcluded)];
      continue;
    }
    struct stat st {};
    // A tracked file deleted from the work tree, a dangling link or a directory: nothing to read.
    if (::stat((options.root + "/" + path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_size > kMaxSourceBytes) {
      ++listing.leftOut[std::string(kLeftOutTooLarge)];
      continue;
    }
    listing.allFiles.push_back(path);
    listing.sources.push_back({std::move(path), language});
  }
  return listing;
}

}  // namespace corvane::extract
