// Merging: declarations are grouped by entity key. An entity becomes one node whose place is its
// definition (the first by path and line when a header defines it for several units), else its
// first declaration; its id is the smallest id any unit computed for it, so the choice never
// depends on which worker saw what first.
//
// One database often builds several programs (a tool, its tests, examples), each with its own
// main() and sometimes its own same-named helper with external linkage. Their USRs are equal,
// but they are different functions, so an entity defined in more than one file becomes one node
// per defining file, with the file in front of the id as for internal linkage; a reference goes
// to the definition in the referring unit, else to the first one by path.
//
// Global variables become nodes only where they are the source of an edge (a table of function
// pointers), and external entities only where an edge leads to them. Two entities that end up
// with the same id (a function template and a plain function with the same parameters) both
// carry their USR in brackets after the id.
#include "extract/graph_merge.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace corvane::extract {
namespace {

struct Building {
  OutputNode node;
  std::string parentKey;
  std::string definedIn;  // the defining file that split this node off, else empty
  bool hasDefinition = false;
  bool onDemand = false;  // variables and externals: kept only when an edge uses them
  bool used = false;
};

}  // namespace

void GraphMerger::Add(UnitFacts facts) {
  for (std::string& f : facts.projectFiles) {
    if (!facts.language.empty()) fileLanguages_.emplace(f, facts.language);
    files_.insert(std::move(f));
  }
  std::unordered_map<std::string, std::string> definedHere;
  for (DeclFact& d : facts.decls) {
    if (d.isDefinition && d.nodeType != "external") definedHere.emplace(d.key, d.file);
    decls_.insert(DeclKey{d.key, d.file, d.id, d.name, d.nodeType, d.kind, d.usr, d.parentKey,
                          d.language, d.annotations, d.line, d.endLine, d.isDefinition, d.isVirtual,
                          d.isInternal, d.isTest});
  }
  for (RefFact& r : facts.refs) {
    if (!kinds_[static_cast<std::size_t>(r.kind)]) continue;
    std::string sourceIn, targetIn;
    if (r.kind != EdgeKind::kImports) {
      if (auto it = definedHere.find(r.sourceKey); it != definedHere.end()) sourceIn = it->second;
      if (auto it = definedHere.find(r.targetKey); it != definedHere.end()) targetIn = it->second;
    }
    refs_.insert(SiteKey{std::move(r.sourceKey), std::move(r.targetKey), std::move(sourceIn),
                         std::move(targetIn), std::move(r.siteFile), r.kind, r.dynamic, r.line,
                         r.column, r.spellingLine, r.spellingColumn, std::move(r.via)});
  }
}

ExtractedGraph GraphMerger::Finish() {
  std::vector<Building> nodes;
  std::unordered_map<std::string, std::size_t> fileNodes;
  for (const std::string& f : files_) {
    Building b;
    b.node.id = f;
    b.node.type = "file";
    std::size_t slash = f.rfind('/');
    b.node.name = slash == std::string::npos ? f : f.substr(slash + 1);
    b.node.filePath = f;
    b.node.kind = "file";
    if (auto lang = fileLanguages_.find(f); lang != fileLanguages_.end()) {
      b.node.language = lang->second;
    }
    b.hasDefinition = true;
    fileNodes.emplace(f, nodes.size());
    nodes.push_back(std::move(b));
  }

  // Entity key -> its nodes by defining file ("" for an entity that is one node).
  std::unordered_map<std::string, std::map<std::string, std::size_t>> entities;
  for (auto group = decls_.begin(); group != decls_.end();) {
    auto end = group;
    std::vector<const DeclKey*> project, all;
    std::set<std::string> definingFiles;
    bool internal = false;
    for (; end != decls_.end() && end->key == group->key; ++end) {
      all.push_back(&*end);
      if (end->nodeType == "external") continue;
      project.push_back(&*end);
      internal = internal || end->isInternal;
      if (end->isDefinition) definingFiles.insert(end->file);
    }
    const std::vector<const DeclKey*>& decls = project.empty() ? all : project;
    bool split = !internal && definingFiles.size() > 1;
    std::vector<std::string> parts =
        split ? std::vector<std::string>(definingFiles.begin(), definingFiles.end())
              : std::vector<std::string>{""};
    for (const std::string& part : parts) {
      const DeclKey* place = nullptr;
      Building b;
      for (const DeclKey* d : decls) {
        if (!part.empty() && !(d->isDefinition && d->file == part)) continue;
        if (place == nullptr || (d->isDefinition && !place->isDefinition) ||
            (d->isDefinition == place->isDefinition &&
             std::tie(d->file, d->line) < std::tie(place->file, place->line))) {
          place = d;
        }
        if (b.node.id.empty() || d->id < b.node.id) b.node.id = d->id;
        b.node.isVirtual = b.node.isVirtual || d->isVirtual;
        b.node.isInternal = b.node.isInternal || d->isInternal;
        b.node.isTest = b.node.isTest || d->isTest;
        if (!d->parentKey.empty() && (b.parentKey.empty() || d->parentKey < b.parentKey)) {
          b.parentKey = d->parentKey;
        }
      }
      b.node.type = place->nodeType;
      b.node.name = place->name;
      b.node.filePath = place->file;
      b.node.kind = place->kind;
      b.node.usr = place->usr;
      b.node.language = place->language;
      b.node.annotations = place->annotations;
      b.node.line = place->line;
      b.node.endLine = place->endLine;
      b.hasDefinition = place->isDefinition;
      b.onDemand = place->nodeType == "variable" || place->nodeType == "external";
      if (!part.empty()) {
        b.node.id = part + ":" + b.node.id;
        b.definedIn = part;
      }
      entities[group->key].emplace(part, nodes.size());
      nodes.push_back(std::move(b));
    }
    group = end;
  }

  // Ids shared by two entities get each one's USR.
  {
    std::unordered_map<std::string, std::vector<std::size_t>> byId;
    for (std::size_t i = 0; i < nodes.size(); ++i) byId[nodes[i].node.id].push_back(i);
    for (auto& [id, list] : byId) {
      if (list.size() < 2) continue;
      for (std::size_t i : list) {
        if (nodes[i].node.type != "file") nodes[i].node.id += " [" + nodes[i].node.usr + "]";
      }
    }
  }

  // Each node's place in id order, equal ids sharing one, so that the sorts below compare
  // numbers where they would compare ids (and order alike).
  std::vector<std::size_t> rank(nodes.size());
  {
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return nodes[a].node.id < nodes[b].node.id; });
    for (std::size_t k = 0; k < order.size(); ++k) {
      bool same = k > 0 && nodes[order[k]].node.id == nodes[order[k - 1]].node.id;
      rank[order[k]] = same ? rank[order[k - 1]] : k;
    }
  }

  auto resolve = [&](const std::string& key, const std::string& definedIn) -> std::int64_t {
    auto it = entities.find(key);
    if (it == entities.end()) {
      // Code that runs when a module is loaded (a Python module's top level) has the file
      // itself as its source.
      auto file = fileNodes.find(key);
      return file == fileNodes.end() ? -1 : static_cast<std::int64_t>(file->second);
    }
    const std::map<std::string, std::size_t>& parts = it->second;
    if (auto exact = parts.find(definedIn); exact != parts.end()) {
      return static_cast<std::int64_t>(exact->second);
    }
    return static_cast<std::int64_t>(parts.begin()->second);
  };
  auto fileNode = [&](const std::string& path) -> std::int64_t {
    auto it = fileNodes.find(path);
    return it == fileNodes.end() ? -1 : static_cast<std::int64_t>(it->second);
  };

  struct Pending {
    std::size_t source, target;
    EdgeKind kind;
    std::string_view siteFile;  // into refs_ or a node, both left alone until the edges are made
    std::int64_t line, column, spellingLine, spellingColumn;
    bool dynamic;
    std::string_view via;
  };
  std::vector<Pending> pending;
  for (const SiteKey& r : refs_) {
    std::int64_t s = -1, t = -1;
    if (r.kind == EdgeKind::kImports) {
      s = fileNode(r.source);
      t = fileNode(r.target);
    } else {
      s = resolve(r.source, r.sourceDefinedIn);
      t = resolve(r.target, r.targetDefinedIn);
    }
    if (s < 0 || t < 0) continue;
    pending.push_back({static_cast<std::size_t>(s), static_cast<std::size_t>(t), r.kind, r.siteFile,
                       r.line, r.column, r.spellingLine, r.spellingColumn, r.dynamic, r.via});
  }
  if (kinds_[static_cast<std::size_t>(EdgeKind::kContains)]) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Building& b = nodes[i];
      if (b.node.type == "file" || b.onDemand) continue;
      std::int64_t file = fileNode(b.node.filePath);
      if (b.hasDefinition && file >= 0) {
        pending.push_back({static_cast<std::size_t>(file), i, EdgeKind::kContains, b.node.filePath,
                           b.node.line, 0, 0, 0, false, ""});
      }
      if (!b.parentKey.empty()) {
        std::int64_t owner = resolve(b.parentKey, b.definedIn);
        if (owner >= 0) {
          pending.push_back({static_cast<std::size_t>(owner), i, EdgeKind::kContains,
                             b.node.filePath, b.node.line, 0, 0, 0, false, ""});
        }
      }
    }
  }

  // The same site can arrive through two units under different defining-file hints that resolve
  // alike; the sort below brings such copies together.
  ExtractedGraph graph;
  auto order = [&](const Pending& a, const Pending& b) {
    return std::tie(rank[a.source], rank[a.target], a.kind, a.siteFile, a.line, a.column,
                    a.spellingLine, a.spellingColumn, a.dynamic,
                    a.via) < std::tie(rank[b.source], rank[b.target], b.kind, b.siteFile, b.line,
                                      b.column, b.spellingLine, b.spellingColumn, b.dynamic, b.via);
  };
  std::sort(pending.begin(), pending.end(), order);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const Pending& p = pending[i];
    if (i > 0 && !order(pending[i - 1], p)) continue;
    if (!kinds_[static_cast<std::size_t>(p.kind)]) continue;
    nodes[p.source].used = true;
    nodes[p.target].used = true;
    graph.edges.push_back({nodes[p.source].node.id, nodes[p.target].node.id, p.kind, p.line,
                           p.column, p.dynamic, std::string(p.via)});
  }
  // The nodes in id order: the same sort over their numbers, then moved into place once.
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].onDemand || nodes[i].used) kept.push_back(i);
  }
  std::sort(kept.begin(), kept.end(),
            [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
  graph.nodes.reserve(kept.size());
  for (std::size_t i : kept) graph.nodes.push_back(std::move(nodes[i].node));
  return graph;
}

}  // namespace corvane::extract
