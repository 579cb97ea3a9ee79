// Merging the facts of every unit into one graph: one node per entity (its declarations and
// definition merged), one node per project file, the edges deduplicated by (source, site,
// target) so that a header read by many units counts once, and both lists sorted so that the
// result does not depend on the order the units were indexed in.
#ifndef CORVANE_EXTRACT_GRAPH_MERGE_H_
#define CORVANE_EXTRACT_GRAPH_MERGE_H_

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "extract/facts.h"

namespace corvane::extract {

struct OutputNode {
  std::string id;
  std::string type;  // "file", "function", "method", "class", "variable", "external"
  std::string name;
  std::string filePath;
  std::string kind;
  std::string usr;
  std::string language;  // empty for C/C++
  std::vector<std::string> annotations;
  std::int64_t line = 0;
  std::int64_t endLine = 0;
  bool isVirtual = false;
  bool isInternal = false;
  bool isTest = false;
};

struct OutputEdge {
  std::string sourceId;
  std::string targetId;
  EdgeKind kind = EdgeKind::kCalls;
  std::int64_t line = 0;
  std::int64_t column = 0;
  bool dynamic = false;
  std::string via;  // empty for C/C++
};

struct ExtractedGraph {
  std::vector<OutputNode> nodes;  // sorted by id
  std::vector<OutputEdge> edges;  // sorted by source, target, kind, site
};

class GraphMerger {
 public:
  // `kinds[k]` tells whether edges of kind k are written.
  explicit GraphMerger(std::array<bool, kEdgeKindCount> kinds) : kinds_(kinds) {}

  // Adds one unit's facts (any order of units gives the same graph).
  void Add(UnitFacts facts);
  ExtractedGraph Finish();

 private:
  struct SiteKey {
    std::string source, target, sourceDefinedIn, targetDefinedIn, siteFile;
    EdgeKind kind;
    bool dynamic;
    std::int64_t line, column, spellingLine, spellingColumn;
    std::string via;
    auto operator<=>(const SiteKey&) const = default;
  };
  struct DeclKey {
    std::string key, file, id, name, nodeType, kind, usr, parentKey, language;
    std::vector<std::string> annotations;
    std::int64_t line, endLine;
    bool isDefinition, isVirtual, isInternal, isTest;
    auto operator<=>(const DeclKey&) const = default;
  };

  std::array<bool, kEdgeKindCount> kinds_;
  std::set<std::string> files_;
  std::map<std::string, std::string> fileLanguages_;
  std::set<DeclKey> decls_;
  std::set<SiteKey> refs_;
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_GRAPH_MERGE_H_
