// The change-frequency join. Paths are compared byte for byte, as the scorers compare them; the
// causes are found by trying each correction on the node paths that found no entry (and, for a
// leading directory, on the entries as well) and counting the paths that would then match. A
// leading directory is tried one path component at a time, at most four deep, so the work stays
// linear in the number of distinct paths.
#include "report/path_join.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace corvane::report {
namespace {

constexpr std::size_t kExamples = 3;
constexpr std::size_t kListed = 5;
constexpr int kPrefixDepth = 4;

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The path without its first `depth` components, and the removed prefix (with its '/').
bool dropComponents(const std::string& path, int depth, std::string& rest, std::string& prefix) {
  std::size_t at = 0;
  for (int i = 0; i < depth; ++i) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) return false;
    at = slash + 1;
  }
  if (at >= path.size()) return false;
  prefix = path.substr(0, at);
  rest = path.substr(at);
  return true;
}

struct CauseTally {
  std::int64_t paths = 0;
  std::vector<JoinExample> examples;
  void add(const std::string& nodePath, const std::string& gitPath) {
    ++paths;
    if (examples.size() < kExamples) examples.push_back(JoinExample{nodePath, gitPath});
  }
};

}  // namespace

JoinFacts JoinPaths(const graph::Graph& g, const graph::GitFrequencyData* git, bool given) {
  JoinFacts facts;
  facts.given = given;
  facts.loaded = git != nullptr;
  if (git == nullptr) return facts;
  facts.entries = static_cast<std::int64_t>(git->FileFrequencies.size());

  // Distinct node paths, in first-seen order, and whether each has an entry.
  std::unordered_set<std::string> usedEntries;
  std::vector<std::string> unmatched;
  std::unordered_set<std::string> seenUnmatched;
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& path = g.NodeAt(static_cast<NodeIndex>(i)).FilePath;
    if (path.empty()) {
      ++facts.nodesWithoutPath;
    } else if (git->FileFrequencies.count(path) != 0) {
      ++facts.nodesMatched;
      usedEntries.insert(path);
    } else {
      ++facts.nodesUnmatched;
      if (seenUnmatched.insert(path).second) unmatched.push_back(path);
    }
  }
  std::sort(unmatched.begin(), unmatched.end());
  for (std::size_t i = 0; i < unmatched.size() && i < kListed; ++i) {
    facts.unmatchedExamples.push_back(unmatched[i]);
  }
  std::vector<std::string> unused;
  for (const auto& entry : git->FileFrequencies) {
    if (usedEntries.count(entry.first) == 0) unused.push_back(entry.first);
  }
  std::sort(unused.begin(), unused.end());
  facts.entriesUnused = static_cast<std::int64_t>(unused.size());
  for (std::size_t i = 0; i < unused.size() && i < kListed; ++i) {
    facts.unusedExamples.push_back(unused[i]);
  }
  if (unmatched.empty() || unused.empty()) return facts;

  // Lookups over the unused entries under each correction.
  std::unordered_map<std::string, std::string> byLower, byStripped, byNodeSideSlash;
  // An entry without its first components -> (the removed prefix, the entry).
  std::unordered_map<std::string, std::pair<std::string, std::string>> byRest;
  for (const std::string& e : unused) {
    byLower.try_emplace(lower(e), e);
    std::string s = e;
    std::replace(s.begin(), s.end(), '\\', '/');
    byNodeSideSlash.try_emplace(s, e);
    std::string t = e;
    while (t.rfind("./", 0) == 0) t.erase(0, 2);
    byStripped.try_emplace(t, e);
    for (int depth = 1; depth <= kPrefixDepth; ++depth) {
      std::string rest, prefix;
      if (!dropComponents(e, depth, rest, prefix)) break;
      byRest.try_emplace(rest, prefix, e);
    }
  }
  std::unordered_set<std::string> unusedSet(unused.begin(), unused.end());

  CauseTally dotSlash, letterCase, backslash;
  std::map<std::string, CauseTally> gitPrefix;   // entries carry an extra leading directory
  std::map<std::string, CauseTally> nodePrefix;  // node paths carry an extra leading directory
  for (const std::string& p : unmatched) {
    std::string t = p;
    while (t.rfind("./", 0) == 0) t.erase(0, 2);
    if (t != p) {
      if (unusedSet.count(t)) {
        dotSlash.add(p, t);
        continue;
      }
    }
    if (auto it = byStripped.find(p); it != byStripped.end() && it->second != p) {
      dotSlash.add(p, it->second);
      continue;
    }
    std::string s = p;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (auto it = byNodeSideSlash.find(s); it != byNodeSideSlash.end()) {
      backslash.add(p, it->second);
      continue;
    }
    if (auto it = byLower.find(lower(p)); it != byLower.end()) {
      letterCase.add(p, it->second);
      continue;
    }
    if (auto it = byRest.find(p); it != byRest.end()) {
      gitPrefix[it->second.first].add(p, it->second.second);
      continue;
    }
    for (int depth = 1; depth <= kPrefixDepth; ++depth) {
      std::string rest, prefix;
      if (!dropComponents(p, depth, rest, prefix)) break;
      if (unusedSet.count(rest)) {
        nodePrefix[prefix].add(p, rest);
        break;
      }
    }
  }

  auto addCause = [&facts](const char* cause, const std::string& detail, CauseTally& tally) {
    if (tally.paths == 0) return;
    facts.causes.push_back(JoinCause{cause, detail, tally.paths, std::move(tally.examples)});
  };
  // The most common prefix on each side (ties by prefix bytes).
  auto best =
      [](std::map<std::string, CauseTally>& tallies) -> std::pair<std::string, CauseTally*> {
    std::pair<std::string, CauseTally*> top{"", nullptr};
    for (auto& [prefix, tally] : tallies) {
      if (top.second == nullptr || tally.paths > top.second->paths) top = {prefix, &tally};
    }
    return top;
  };
  if (auto [prefix, tally] = best(gitPrefix); tally != nullptr) {
    addCause("prefix", "the change-frequency paths start with \"" + prefix + "\"", *tally);
  }
  if (auto [prefix, tally] = best(nodePrefix); tally != nullptr) {
    addCause("prefix", "the node paths start with \"" + prefix + "\"", *tally);
  }
  addCause("dot_slash", "a leading \"./\" on one side", dotSlash);
  addCause("letter_case", "the paths differ in letter case", letterCase);
  addCause("backslash", "the node paths use '\\' separators", backslash);
  std::stable_sort(facts.causes.begin(), facts.causes.end(),
                   [](const JoinCause& a, const JoinCause& b) { return a.paths > b.paths; });
  return facts;
}

}  // namespace corvane::report
