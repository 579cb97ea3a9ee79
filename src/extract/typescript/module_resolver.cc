// Module resolution for the TypeScript/JavaScript front end. The JSON of tsconfig.json and
// package.json is read with the project's pull reader into a small tree (a few hundred bytes
// each); tsconfig.json allows comments and trailing commas, which are removed first.
//
// Order of attempts for a specifier, as TypeScript's "bundler" resolution and Node do:
//   relative ("./a", "../b"): the path itself, with each source ending, TypeScript's own file
//   for a ".js"/".mjs"/".cjs" ending, then the directory's index file;
//   bare: the nearest tsconfig's `paths` (longest matching prefix first), then `baseUrl`, then a
//   workspace package by name; otherwise external.
#include "extract/typescript/module_resolver.h"

#include <memory>

#include "base/file_io.h"
#include "base/json_reader.h"

namespace corvane::extract {
namespace {

constexpr std::string_view kEndings[] = {".ts", ".tsx", ".d.ts", ".mts", ".cts",
                                         ".js", ".jsx", ".mjs",  ".cjs", ".json"};
constexpr int kMaxExtends = 16;
constexpr int kMaxJsonDepth = 32;

struct JsonValue {
  base::JsonEvent kind = base::JsonEvent::kNull;
  std::string text;
  std::vector<std::pair<std::string, std::unique_ptr<JsonValue>>> members;  // objects
  std::vector<std::unique_ptr<JsonValue>> items;                            // arrays
  const JsonValue* Get(std::string_view key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return v.get();
    }
    return nullptr;
  }
  bool IsString() const { return kind == base::JsonEvent::kString; }
};

bool readValue(base::JsonReader& reader, base::JsonEvent event, JsonValue& out, int depth) {
  out.kind = event;
  if (event == base::JsonEvent::kString || event == base::JsonEvent::kNumber) {
    out.text = std::string(reader.Text());
    return true;
  }
  if (event == base::JsonEvent::kBeginObject) {
    if (depth > kMaxJsonDepth) return false;
    for (base::JsonEvent e = reader.Next(); e != base::JsonEvent::kEndObject; e = reader.Next()) {
      if (e != base::JsonEvent::kKey) return false;
      std::string key(reader.Text());
      auto value = std::make_unique<JsonValue>();
      if (!readValue(reader, reader.Next(), *value, depth + 1)) return false;
      out.members.emplace_back(std::move(key), std::move(value));
    }
    return true;
  }
  if (event == base::JsonEvent::kBeginArray) {
    if (depth > kMaxJsonDepth) return false;
    for (base::JsonEvent e = reader.Next(); e != base::JsonEvent::kEndArray; e = reader.Next()) {
      auto value = std::make_unique<JsonValue>();
      if (!readValue(reader, e, *value, depth + 1)) return false;
      out.items.push_back(std::move(value));
    }
    return true;
  }
  return event == base::JsonEvent::kTrue || event == base::JsonEvent::kFalse ||
         event == base::JsonEvent::kNull;
}

// Empty string on success, else the reason.
std::string parseJson(std::string_view text, JsonValue& out) {
  base::JsonReader reader(text);
  if (!readValue(reader, reader.Next(), out, 0) || reader.Next() != base::JsonEvent::kEnd) {
    return reader.error().Text().empty() ? "not valid JSON" : reader.error().Text();
  }
  return "";
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The package name of a bare specifier: "@scope/name/sub" -> "@scope/name", "a/b" -> "a".
std::string packageName(std::string_view spec) {
  std::size_t slash = spec.find('/');
  if (!spec.empty() && spec[0] == '@' && slash != std::string_view::npos) {
    slash = spec.find('/', slash + 1);
  }
  return std::string(spec.substr(0, slash));
}

// The string an `exports` value leads to for ".": a string, or the first of the conditions
// "types"-less "import", "require", "default" (nested conditions followed).
const JsonValue* exportTarget(const JsonValue* value, int depth) {
  if (value == nullptr || depth > 8) return nullptr;
  if (value->IsString()) return value;
  if (value->kind != base::JsonEvent::kBeginObject) return nullptr;
  if (const JsonValue* dot = value->Get(".")) return exportTarget(dot, depth + 1);
  for (const char* condition : {"source", "import", "require", "node", "default"}) {
    if (const JsonValue* v = value->Get(condition)) {
      if (const JsonValue* t = exportTarget(v, depth + 1)) return t;
    }
  }
  return nullptr;
}

}  // namespace

std::string ParentDir(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string NormalizePath(const std::string& path, bool& outside) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  outside = false;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) outside = true;
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string JoinPath(const std::string& dir, std::string_view rel) {
  return dir.empty() ? std::string(rel) : dir + "/" + std::string(rel);
}

std::string StripJsonComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '"') {
      std::size_t start = i++;
      while (i < n && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, n);
      out.append(text.substr(start, i - start));
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      out.push_back(' ');
    } else if (c == ',') {
      // A comma followed (after white space and comments) by a closing bracket is dropped.
      std::size_t j = i + 1;
      while (true) {
        while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r'))
          ++j;
        if (j + 1 < n && text[j] == '/' && text[j + 1] == '/') {
          while (j < n && text[j] != '\n') ++j;
        } else if (j + 1 < n && text[j] == '/' && text[j + 1] == '*') {
          std::size_t end = text.find("*/", j + 2);
          j = end == std::string_view::npos ? n : end + 2;
        } else {
          break;
        }
      }
      if (j >= n || (text[j] != '}' && text[j] != ']')) out.push_back(',');
      ++i;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

ModuleResolver::ModuleResolver(const std::string& root, const std::vector<std::string>& allFiles,
                               std::vector<std::string>& problems)
    : root_(root), files_(allFiles.begin(), allFiles.end()), problems_(problems) {
  for (const std::string& f : allFiles) {
    if (f == "tsconfig.json" || endsWith(f, "/tsconfig.json") || f == "jsconfig.json" ||
        endsWith(f, "/jsconfig.json")) {
      std::string dir = ParentDir(f);
      if (configs_.count(dir) != 0) continue;  // tsconfig.json wins over jsconfig.json
      PathsConfig config;
      config.dir = dir;
      std::set<std::string> seen;
      readTsconfig(f, config, 0, seen);
      configs_[dir] = std::move(config);
    } else if (f == "package.json" || endsWith(f, "/package.json")) {
      readPackage(f);
    }
  }
}

void ModuleResolver::readTsconfig(const std::string& path, PathsConfig& config, int depth,
                                  std::set<std::string>& seen) {
  seen.insert(path);
  base::Result<std::string> text = base::ReadFile(root_ + "/" + path);
  if (!text.ok()) {
    problems_.push_back(path + ": cannot be read, ignored");
    return;
  }
  JsonValue json;
  if (std::string error = parseJson(StripJsonComments(*text), json); !error.empty()) {
    problems_.push_back(path + ": " + error + ", ignored");
    return;
  }
  // The base config is read first; this file's own settings override it.
  if (const JsonValue* extends = json.Get("extends"); extends != nullptr && extends->IsString()) {
    std::string target = extends->text;
    if (!target.empty() && target[0] == '.') {
      bool outside = false;
      std::string base = NormalizePath(JoinPath(ParentDir(path), target), outside);
      if (!endsWith(base, ".json")) base += files_.count(base + ".json") ? ".json" : "";
      if (files_.count(base) == 0 && files_.count(base + "/tsconfig.json") != 0) {
        base += "/tsconfig.json";
      }
      if (outside || files_.count(base) == 0) {
        problems_.push_back(path + ": \"extends\" names " + target + ", which is not there");
      } else if (seen.count(base) != 0 || depth >= kMaxExtends) {
        problems_.push_back(path + ": \"extends\" leads back to " + base + ", not followed");
      } else {
        readTsconfig(base, config, depth + 1, seen);
      }
    }
  }
  const JsonValue* options = json.Get("compilerOptions");
  if (options == nullptr) return;
  bool outside = false;
  if (const JsonValue* baseUrl = options->Get("baseUrl"); baseUrl && baseUrl->IsString()) {
    config.baseUrl = NormalizePath(JoinPath(ParentDir(path), baseUrl->text), outside);
    config.hasBaseUrl = true;
  }
  if (const JsonValue* paths = options->Get("paths")) {
    config.paths.clear();
    config.pathsBase = config.hasBaseUrl ? config.baseUrl : ParentDir(path);
    for (const auto& [pattern, targets] : paths->members) {
      std::vector<std::string> list;
      for (const auto& t : targets->items) {
        if (t->IsString()) list.push_back(t->text);
      }
      config.paths.emplace_back(pattern, std::move(list));
    }
  } else if (config.hasBaseUrl && config.pathsBase.empty()) {
    config.pathsBase = config.baseUrl;
  }
}

void ModuleResolver::readPackage(const std::string& path) {
  base::Result<std::string> text = base::ReadFile(root_ + "/" + path);
  if (!text.ok()) return;
  JsonValue json;
  if (!parseJson(*text, json).empty()) {
    problems_.push_back(path + ": not valid JSON, ignored");
    return;
  }
  const JsonValue* name = json.Get("name");
  if (name == nullptr || !name->IsString() || name->text.empty()) return;
  std::string dir = ParentDir(path);
  if (packageDirs_.count(name->text) != 0) {
    problems_.push_back(path + ": package name " + name->text + " is also used by " +
                        JoinPath(packageDirs_[name->text], "package.json") + ", ignored");
    return;
  }
  packageDirs_[name->text] = dir;
  const JsonValue* entry = exportTarget(json.Get("exports"), 0);
  if (entry == nullptr) entry = json.Get("source");
  if (entry == nullptr || !entry->IsString()) entry = json.Get("module");
  if (entry == nullptr || !entry->IsString()) entry = json.Get("main");
  bool outside = false;
  std::string target;
  if (entry != nullptr && entry->IsString()) {
    target = resolveFile(NormalizePath(JoinPath(dir, entry->text), outside));
    // A build output (dist/index.js) is not in the listing: its source usually is.
    if (target.empty()) {
      std::string stem = entry->text;
      for (std::string_view prefix : {"./dist/", "dist/", "./lib/", "lib/", "./build/", "build/"}) {
        if (stem.rfind(prefix, 0) == 0) {
          stem = "src/" + stem.substr(prefix.size());
          break;
        }
      }
      for (std::string_view ext : {".js", ".mjs", ".cjs", ".d.ts"}) {
        if (endsWith(stem, ext)) {
          stem.resize(stem.size() - ext.size());
          break;
        }
      }
      target = resolveFile(NormalizePath(JoinPath(dir, stem), outside));
    }
  }
  if (target.empty()) target = resolveFile(JoinPath(dir, "src/index"));
  if (target.empty()) target = resolveFile(JoinPath(dir, "index"));
  packages_[name->text] = target;
}

std::string ModuleResolver::resolveFile(const std::string& base) const {
  if (files_.count(base) != 0 && !endsWith(base, ".json")) {
    return base;
  }
  for (std::string_view ext : kEndings) {
    std::string candidate = base + std::string(ext);
    if (files_.count(candidate) != 0) return candidate;
  }
  // TypeScript sources import each other by the name of the JavaScript they compile to.
  for (auto [js, ts] : {std::pair<std::string_view, std::string_view>{".js", ".ts"},
                        {".js", ".tsx"},
                        {".jsx", ".tsx"},
                        {".mjs", ".mts"},
                        {".cjs", ".cts"}}) {
    if (endsWith(base, js)) {
      std::string candidate = base.substr(0, base.size() - js.size()) + std::string(ts);
      if (files_.count(candidate) != 0) return candidate;
    }
  }
  if (files_.count(base) != 0) return base;  // a .json file
  for (std::string_view ext : kEndings) {
    std::string candidate = JoinPath(base, "index") + std::string(ext);
    if (files_.count(candidate) != 0) return candidate;
  }
  return "";
}

const ModuleResolver::PathsConfig* ModuleResolver::configFor(const std::string& file) const {
  std::string dir = ParentDir(file);
  while (true) {
    auto it = configs_.find(dir);
    if (it != configs_.end()) return &it->second;
    if (dir.empty()) return nullptr;
    dir = ParentDir(dir);
  }
}

ModuleTarget ModuleResolver::Resolve(const std::string& fromFile, std::string_view spec) const {
  ModuleTarget target;
  if (spec.empty()) return target;
  bool outside = false;
  if (spec[0] == '.' || spec[0] == '/') {
    std::string base = spec[0] == '/' ? std::string(spec.substr(1))
                                      : NormalizePath(JoinPath(ParentDir(fromFile), spec), outside);
    if (!outside) target.file = resolveFile(base);
    if (target.file.empty()) target.external = std::string(spec);
    return target;
  }
  if (const PathsConfig* config = configFor(fromFile)) {
    // The longest matching pattern prefix wins, as TypeScript chooses.
    const std::vector<std::string>* best = nullptr;
    std::string star;
    std::size_t bestPrefix = 0;
    for (const auto& [pattern, targets] : config->paths) {
      std::size_t at = pattern.find('*');
      if (at == std::string::npos) {
        if (pattern == spec && (best == nullptr || pattern.size() >= bestPrefix)) {
          best = &targets;
          star.clear();
          bestPrefix = pattern.size();
        }
        continue;
      }
      std::string_view prefix = std::string_view(pattern).substr(0, at);
      std::string_view suffix = std::string_view(pattern).substr(at + 1);
      if (spec.size() >= prefix.size() + suffix.size() && spec.substr(0, prefix.size()) == prefix &&
          endsWith(spec, suffix) && (best == nullptr || prefix.size() > bestPrefix)) {
        best = &targets;
        star = std::string(spec.substr(prefix.size(), spec.size() - prefix.size() - suffix.size()));
        bestPrefix = prefix.size();
      }
    }
    if (best != nullptr) {
      for (const std::string& t : *best) {
        std::string replaced = t;
        if (std::size_t at = replaced.find('*'); at != std::string::npos) {
          replaced.replace(at, 1, star);
        }
        std::string file =
            resolveFile(NormalizePath(JoinPath(config->pathsBase, replaced), outside));
        if (!file.empty() && !outside) {
          target.file = file;
          return target;
        }
      }
    }
    if (config->hasBaseUrl) {
      std::string file = resolveFile(NormalizePath(JoinPath(config->baseUrl, spec), outside));
      if (!file.empty() && !outside) {
        target.file = file;
        return target;
      }
    }
  }
  std::string name = packageName(spec);
  if (auto it = packageDirs_.find(name); it != packageDirs_.end()) {
    if (spec.size() == name.size()) {
      target.file = packages_.at(name);
    } else {
      std::string rest(spec.substr(name.size() + 1));
      target.file = resolveFile(JoinPath(it->second, rest));
      if (target.file.empty()) target.file = resolveFile(JoinPath(it->second, "src/" + rest));
    }
    if (!target.file.empty()) return target;
  }
  target.external = std::string(spec);
  return target;
}

}  // namespace corvane::extract
