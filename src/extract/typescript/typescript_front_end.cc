// Name resolution for TypeScript and JavaScript. Link indexes every file (its definitions,
// classes, imports with the module each names, exports) and the class hierarchy across files;
// Resolve then follows each call as written:
//   f()            a definition in an enclosing scope, else an import followed through the
//                  exporting module (re-exports, `export *` and barrels included);
//   a.b.m()        the first name as a variable whose type is written or inferred (`new C()`,
//                  the written return type of a resolved function), else as an import or a
//                  local object; each further name as a member (namespace export, object
//                  literal member, static or instance method, field of known type);
//   this.m()       the enclosing class, then its bases; super.m() starts at the base;
//   new C()        C's constructor, found through the class chain, else the class itself;
//   <C />          a call of the component C.
// A method reached through a base class or an interface is marked dynamic; DISPATCHES edges go
// from every method to the overrides below it. Nothing else is guessed: a call whose receiver
// is unknown is counted as unresolved, never matched by its name alone, because a name shared
// by many classes is exactly what makes such guesses wrong.
#include "extract/typescript/typescript_front_end.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "extract/typescript/amd_modules.h"
#include "extract/typescript/classic_scripts.h"
#include "extract/typescript/module_resolver.h"
#include "extract/typescript/ts_returns.h"
#include "extract/typescript/ts_summary.h"

extern "C" const TSLanguage* tree_sitter_javascript(void);
extern "C" const TSLanguage* tree_sitter_typescript(void);
extern "C" const TSLanguage* tree_sitter_tsx(void);

namespace corvane::extract {
namespace {

constexpr int kMaxHops = 24;  // re-export chains, class chains: deeper means a cycle
constexpr std::size_t kMaxElementClasses = 16;  // xs[i].m() of elements of more: unresolved

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string parentScope(const std::string& scope) {
  std::size_t dot = scope.rfind('.');
  return dot == std::string::npos ? "" : scope.substr(0, dot);
}

struct Entity {
  // kReturned: the object literal the function (file, qual) returns.
  enum Kind : std::uint8_t {
    kNone,
    kFunction,
    kClass,
    kInstance,
    kNamespace,
    kObject,
    kExternal,
    kReturned
  };
  Kind kind = kNone;
  std::size_t file = 0;  // the defining file (kFunction, kClass, kInstance, kNamespace, kObject)
  std::string qual;      // the qualified name in that file; the package path for kExternal
  bool imported = false;
  bool dynamic = false;  // reached through a base class or an interface
};

// What Link keeps per file for lookups.
struct FileIndex {
  std::map<std::string, std::size_t> defs;     // qual -> definition
  std::map<std::string, std::size_t> classes;  // qual -> class
  std::set<std::string> objects;
  std::map<std::string, std::size_t> imports;  // local name -> import
  std::vector<ModuleTarget> importTargets;     // per import
  std::vector<ModuleTarget> exportTargets;     // per export (from-clauses)
  std::vector<ModuleTarget> starTargets;
  std::map<std::pair<std::string, std::string>, std::size_t> variables;  // (scope, name)
  std::set<std::pair<std::string, std::string>> locals;                  // (scope, name)
  std::set<std::string> reassigned;
};

class TypeScriptFrontEnd final : public FrontEnd {
 public:
  explicit TypeScriptFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    return CollectTsFile(file);
  }

  void Link(const std::vector<const FileSummary*>& files,
            const std::vector<std::string>& paths) override {
    problems_.clear();
    resolver_ = std::make_unique<ModuleResolver>(settings_.root, settings_.allFiles, problems_);
    paths_ = paths;
    // The shared layer frees each file's summary once that file is resolved, while other files
    // are still being resolved: what they look up is copied here (all but the call sites).
    copies_.clear();
    copies_.reserve(files.size());
    for (const FileSummary* summary : files) {
      copies_.push_back(std::make_unique<TsFile>());
      TsFile& copy = *copies_.back();
      const auto& original = static_cast<const TsFile&>(*summary);
      copy.definitions = original.definitions;
      copy.classes = original.classes;
      copy.objects = original.objects;
      copy.aliases = original.aliases;
      copy.imports = original.imports;
      copy.exports = original.exports;
      copy.starExports = original.starExports;
      copy.variables = original.variables;
      copy.locals = original.locals;
      copy.reassigned = original.reassigned;
      copy.script = original.script;  // what a file binds decides which globals it sees
    }
    linkScripts(files, paths);
    accessors_.clear();
    accessorNames_.clear();
    for (std::size_t i = 0; i < files.size(); ++i) {
      for (const std::string& q : static_cast<const TsFile&>(*files[i]).accessors) {
        accessors_.emplace(i, q);
        accessorNames_.insert(q.substr(q.rfind('.') + 1));
      }
    }
    files_.clear();
    index_.assign(files.size(), FileIndex());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const TsFile* f = copies_[i].get();
      files_.push_back(f);
      byPath_[paths[i]] = i;
      FileIndex& x = index_[i];
      for (std::size_t k = 0; k < f->definitions.size(); ++k)
        x.defs.emplace(f->definitions[k].qual, k);
      for (std::size_t k = 0; k < f->classes.size(); ++k) x.classes.emplace(f->classes[k].qual, k);
      x.objects.insert(f->objects.begin(), f->objects.end());
      for (std::size_t k = 0; k < f->imports.size(); ++k) {
        const TsImport& imp = f->imports[k];
        if (!imp.local.empty()) x.imports.emplace(imp.local, k);
        x.importTargets.push_back(imp.amd ? amd_->Resolve(paths[i], imp.spec)
                                          : resolver_->Resolve(paths[i], imp.spec));
      }
      for (const TsExport& e : f->exports) {
        x.exportTargets.push_back(e.fromSpec.empty() ? ModuleTarget{}
                                                     : resolver_->Resolve(paths[i], e.fromSpec));
      }
      for (const std::string& s : f->starExports)
        x.starTargets.push_back(resolver_->Resolve(paths[i], s));
      for (std::size_t k = 0; k < f->variables.size(); ++k) {
        x.variables.emplace(std::make_pair(f->variables[k].scope, f->variables[k].name), k);
      }
      x.locals.insert(f->locals.begin(), f->locals.end());
      x.reassigned.insert(f->reassigned.begin(), f->reassigned.end());
    }
    // What scripts add to every function: Function.implement({...}) (MooTools) and
    // Function.prototype.m = ..., save the members engines define themselves.
    functionMembers_.clear();
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (index_[i].objects.count("Function") == 0 || index_[i].defs.count("Function") != 0) {
        continue;
      }
      for (const TsDefinition& d : files_[i]->definitions) {
        if (d.qual.rfind("Function.", 0) != 0 || d.qual.find('.', 9) != std::string::npos) continue;
        std::string name = d.qual.substr(9);
        if (name == "apply" || name == "bind" || name == "call" || name == "toString") continue;
        auto& at = functionMembers_[name];
        if (std::find(at.begin(), at.end(), std::make_pair(i, d.qual)) == at.end()) {
          at.emplace_back(i, d.qual);
        }
      }
    }
    elements_.clear();
    // The class hierarchy: each class's resolved bases (extends, then implements).
    bases_.clear();
    for (std::size_t i = 0; i < files_.size(); ++i) {
      for (const TsClass& c : files_[i]->classes) {
        std::vector<std::pair<std::size_t, std::string>>& out = bases_[{i, c.qual}];
        std::set<std::pair<std::size_t, std::string>> have;  // each base once, never itself
        auto add = [&](const std::string& written) {
          Entity e = resolveChain(i, parentScope(c.qual), written, 0);
          // A base another classic script defines (MooTools' Implements: [Options]).
          if (e.kind == Entity::kNone) e = pageGlobal(i, parentScope(c.qual), written);
          if (e.kind == Entity::kClass && (e.file != i || e.qual != c.qual) &&
              have.emplace(e.file, e.qual).second) {
            out.emplace_back(e.file, e.qual);
          }
        };
        for (const std::string& b : c.bases) add(b);
        for (const std::string& b : c.implements) add(b);
      }
    }
    // What elements of arrays and maps hold: each class written, or nothing known.
    for (std::size_t i = 0; i < files.size(); ++i) {
      for (const TsElement& el : static_cast<const TsFile&>(*files[i]).elements) {
        auto [it, fresh] = elements_.try_emplace({i, el.key});
        if (!fresh && it->second.size() == 1 && it->second.front().kind == Entity::kNone) {
          continue;  // already known to hold anything
        }
        Entity made;
        if (!el.type.empty()) {
          made = resolveChain(i, el.scope, el.type, 0);
          if (made.kind == Entity::kNone) made = pageGlobal(i, el.scope, el.type);
          if (made.kind == Entity::kFunction && index_[made.file].objects.count(made.qual) != 0) {
            made = {Entity::kObject, made.file, made.qual};
          } else {
            made = instanceOf(made);
          }
        }
        if (made.kind == Entity::kNone || made.kind == Entity::kExternal) {
          it->second.assign(1, Entity{});  // anything: no element's type is known
          continue;
        }
        it->second.push_back(made);
      }
    }
    for (auto& [key, types] : elements_) {
      auto less = [](const Entity& a, const Entity& b) {
        return std::tie(a.file, a.qual) < std::tie(b.file, b.qual);
      };
      auto same = [](const Entity& a, const Entity& b) {
        return a.file == b.file && a.qual == b.qual;
      };
      std::sort(types.begin(), types.end(), less);
      types.erase(std::unique(types.begin(), types.end(), same), types.end());
      // Elements of more classes than a call could sensibly be said to reach: unknown.
      if (types.size() > kMaxElementClasses) types.assign(1, Entity{});
    }
    // Functions passed to a parameter: `run(handler)` makes `p()` inside `run(p)` a call of
    // handler.
    flows_.clear();
    keyFlows_.clear();
    patternFlows_.clear();
    objectArgs_.clear();
    auto flow = [&](std::size_t i, const TsCall& c, const Entity& callee) {
      const std::vector<std::string>& params =
          files_[callee.file]->definitions[index_[callee.file].defs.at(callee.qual)].params;
      for (std::size_t k = 0; k < c.args.size() && k < params.size(); ++k) {
        if (c.args[k].empty() || params[k].empty()) continue;
        if (c.args[k][0] == '\'') {  // a string: a key the parameter may give
          keyFlows_[{callee.file, callee.qual, k}].insert(c.args[k].substr(1));
          continue;
        }
        // A closure passed in place runs as part of the function around the call.
        if (c.args[k] == kReturnedClosure) {
          if (!c.scope.empty() && index_[i].defs.count(c.scope) != 0) {
            flows_[{callee.file, callee.qual, k}].emplace(i, c.scope);
          }
          continue;
        }
        Entity passed = resolveChain(i, c.scope, c.args[k], 0);
        // setup(config) with an object literal's name: config.m() inside is its member.
        if (passed.kind == Entity::kObject) {
          objectArgs_[{callee.file, callee.qual, k}].emplace(passed.file, passed.qual);
        }
        if (passed.kind != Entity::kFunction) continue;
        flows_[{callee.file, callee.qual, k}].emplace(passed.file, passed.qual);
      }
      // setup({ onReady: handler }) into setup(options): options.onReady() is handler.
      for (const auto& [at, chain] : c.argPaths) {
        std::size_t dot = at.find('.');
        if (dot == std::string::npos || at.find('.', dot + 1) != std::string::npos) continue;
        std::size_t k = static_cast<std::size_t>(std::stoul(at.substr(0, dot)));
        if (k >= params.size() || params[k].empty()) continue;
        std::string member = params[k] + at.substr(dot);
        if (chain == kReturnedClosure) {
          if (!c.scope.empty() && index_[i].defs.count(c.scope) != 0) {
            patternFlows_[{callee.file, callee.qual, member}].emplace(i, c.scope);
          }
          continue;
        }
        Entity passed = resolveChain(i, c.scope, chain, 0);
        if (passed.kind == Entity::kFunction) {
          patternFlows_[{callee.file, callee.qual, member}].emplace(passed.file, passed.qual);
        }
      }
      // f([a, b], { c }) into f([x, y], { c }): by the place in the arguments.
      const std::vector<std::pair<std::string, std::string>>& patterns =
          files_[callee.file]->definitions[index_[callee.file].defs.at(callee.qual)].paramPaths;
      if (patterns.empty() || c.argPaths.empty()) return;
      std::multimap<std::string_view, std::string_view> written;  // place -> what is there
      for (const auto& [at, chain] : c.argPaths) written.emplace(at, chain);
      for (const auto& [name, where] : patterns) {
        auto [from, to] = written.equal_range(where);
        for (auto it = from; it != to; ++it) {
          if (it->second == kReturnedClosure) {
            if (!c.scope.empty() && index_[i].defs.count(c.scope) != 0) {
              patternFlows_[{callee.file, callee.qual, name}].emplace(i, c.scope);
            }
            continue;
          }
          Entity passed = resolveChain(i, c.scope, std::string(it->second), 0);
          if (passed.kind == Entity::kFunction) {
            patternFlows_[{callee.file, callee.qual, name}].emplace(passed.file, passed.qual);
          }
        }
      }
    };
    // o.m(f) of a parameter o: m of what the calls pass there, once those are known.
    std::vector<std::pair<std::size_t, const TsCall*>> later;
    for (std::size_t i = 0; i < files.size(); ++i) {
      for (const TsCall& c : static_cast<const TsFile&>(*files[i]).calls) {
        if ((c.args.empty() && c.argPaths.empty()) ||
            (c.kind != TsCallKind::kName && c.kind != TsCallKind::kMember)) {
          continue;
        }
        Entity callee = resolveChain(i, c.scope, c.target, 0);
        if (callee.kind == Entity::kFunction) {
          flow(i, c, callee);
        } else if (std::count(c.target.begin(), c.target.end(), '.') == 1) {
          later.emplace_back(i, &c);
        }
      }
    }
    for (const auto& [i, c] : later) {
      std::string head = c->target.substr(0, c->target.find('.'));
      auto o = objectArgs_.find(parameterOf(i, c->scope, head));
      if (o == objectArgs_.end()) continue;
      for (const auto& [of, oq] : std::set<std::pair<std::size_t, std::string>>(o->second)) {
        Entity m = memberOf({Entity::kObject, of, oq}, c->target.substr(head.size() + 1), 0);
        if (m.kind == Entity::kFunction) flow(i, *c, m);
      }
    }
  }

  std::vector<std::string> LinkProblems() const override { return problems_; }

  void Resolve(const FileSummary& summary, const std::string& path,
               FileResult& result) const override {
    const auto& file = static_cast<const TsFile&>(summary);
    if (file.typesOnly) return;
    std::size_t self = byPath_.at(path);
    const FileIndex& x = index_[self];
    std::string language = file.javascript ? "javascript" : "typescript";
    std::set<std::string> externals;

    for (const TsDefinition& d : file.definitions) {
      DeclFact decl;
      decl.key = decl.id = path + ":" + d.qual;
      std::size_t dot = d.qual.rfind('.');
      decl.name = dot == std::string::npos ? d.qual : d.qual.substr(dot + 1);
      decl.nodeType = d.kind == "class" || d.kind == "interface"      ? "class"
                      : d.kind == "method" || d.kind == "constructor" ? "method"
                                                                      : "function";
      decl.kind = d.kind;
      decl.file = path;
      decl.parentKey = d.parent.empty() ? "" : path + ":" + d.parent;
      decl.language = language;
      decl.line = d.line;
      decl.endLine = d.endLine;
      decl.isDefinition = true;
      result.facts.decls.push_back(std::move(decl));
    }

    auto edge = [&](const std::string& source, const std::string& target, EdgeKind kind,
                    std::int64_t line, std::int64_t column, bool dynamic, std::string via) {
      RefFact ref;
      ref.sourceKey = source;
      ref.targetKey = target;
      ref.siteFile = path;
      ref.kind = kind;
      ref.dynamic = dynamic;
      ref.line = ref.spellingLine = line;
      ref.column = ref.spellingColumn = column;
      ref.via = std::move(via);
      result.facts.refs.push_back(std::move(ref));
    };

    // Imports of project files.
    std::set<std::string> imported;
    for (std::size_t k = 0; k < file.imports.size(); ++k) {
      const ModuleTarget& t = x.importTargets[k];
      if (!t.file.empty() && t.file != path && byPath_.count(t.file) != 0 &&
          imported.insert(t.file).second) {
        edge(path, t.file, EdgeKind::kImports, file.imports[k].line, file.imports[k].column, false,
             "");
      }
    }

    // Inheritance and overrides; each class's methods found through one map of them.
    std::multimap<std::string_view, const TsDefinition*> methodsOf;
    if (!file.classes.empty()) {
      for (const TsDefinition& d : file.definitions) {
        if (!d.parent.empty() && d.kind == "method") methodsOf.emplace(d.parent, &d);
      }
    }
    for (const TsClass& c : file.classes) {
      std::string key = path + ":" + c.qual;
      const TsDefinition& cd = file.definitions[x.defs.at(c.qual)];
      auto bit = bases_.find({self, c.qual});
      if (bit == bases_.end()) continue;
      for (const auto& [bf, bq] : bit->second) {
        edge(key, paths_[bf] + ":" + bq, EdgeKind::kInherits, cd.line, 1, false, "");
      }
      auto [mfrom, mto] = methodsOf.equal_range(c.qual);
      for (auto m = mfrom; m != mto; ++m) {
        const TsDefinition& d = *m->second;
        std::string name = d.qual.substr(c.qual.size() + 1);
        std::set<std::pair<std::size_t, std::string>> seen = {{self, c.qual}};  // no self-override
        std::vector<std::pair<std::size_t, std::string>> todo = bit->second;
        while (!todo.empty() && seen.size() < 256) {
          auto [f, q] = todo.back();
          todo.pop_back();
          if (!seen.insert({f, q}).second) continue;
          if (index_[f].defs.count(q + "." + name) != 0) {
            edge(paths_[f] + ":" + q + "." + name, path + ":" + d.qual, EdgeKind::kDispatches,
                 d.line, 1, true, "");
          }
          auto more = bases_.find({f, q});
          if (more != bases_.end())
            todo.insert(todo.end(), more->second.begin(), more->second.end());
        }
      }
    }

    // A callback's parameters, by name.
    std::multimap<std::string_view, const TsHidden*> hidden;
    for (const TsHidden& h : file.hidden) hidden.emplace(h.name, &h);
    auto isHidden = [&](const TsCall& c) {
      auto [from, to] =
          hidden.equal_range(std::string_view(c.target).substr(0, c.target.find('.')));
      for (auto it = from; it != to; ++it) {
        const TsHidden& h = *it->second;
        if (std::make_pair(h.line, h.column) <= std::make_pair(c.line, c.column) &&
            std::make_pair(c.line, c.column) <= std::make_pair(h.endLine, h.endColumn)) {
          return true;
        }
      }
      return false;
    };

    for (const TsCall& c : file.calls) {
      // A read or write of a getter or a setter: a call of it; any other member is no call.
      if (c.kind == TsCallKind::kAccess) {
        if (accessorNames_.count(std::string_view(c.target).substr(c.target.rfind('.') + 1)) == 0 ||
            (!hidden.empty() && isHidden(c))) {
          continue;
        }
        std::string via;
        Entity e = resolveCall(self, c.scope, c.target, via);
        if (e.kind != Entity::kFunction || accessors_.count({e.file, e.qual}) == 0) continue;
        ++result.callSites;
        ++result.resolvedCalls;
        edge(c.scope.empty() ? path : path + ":" + c.scope, paths_[e.file] + ":" + e.qual,
             EdgeKind::kCalls, c.line, c.column, e.dynamic, "accessor");
        continue;
      }
      std::string source = c.scope.empty() ? path : path + ":" + c.scope;
      if (!hidden.empty() && c.kind != TsCallKind::kOther && isHidden(c)) {
        if (c.kind != TsCallKind::kReference) {
          ++result.callSites;
          result.unresolved.push_back({c.line, c.column, c.text});
        }
        continue;
      }
      // A call inside a class body outside any method (a field initialiser) belongs to the class.
      if (c.kind == TsCallKind::kReference) {
        std::string via;
        Entity e = resolveCall(self, c.scope, c.target, via);
        if (e.kind == Entity::kFunction) {
          edge(source, paths_[e.file] + ":" + e.qual, EdgeKind::kReferences, c.line, c.column,
               false, "");
        } else if (e.kind == Entity::kNone) {
          bool ambiguous = false;
          for (const Entity& g : globalTargets(self, file, c.scope, c.target, c.kind, ambiguous)) {
            edge(source, paths_[g.file] + ":" + g.qual, EdgeKind::kReferences, c.line, c.column,
                 false, "");
          }
        }
        continue;
      }
      ++result.callSites;
      // xs[i].m(): m of each class the elements of xs are made from.
      if (!c.elements.empty()) {
        std::vector<Entity> targets;
        if (auto it = elements_.find({self, c.elements}); it != elements_.end()) {
          for (const Entity& type : it->second) {
            if (type.kind == Entity::kNone) {
              targets.clear();
              break;
            }
            Entity m = memberOf(type, c.target, 0);
            if (m.kind == Entity::kFunction) targets.push_back(m);
          }
        }
        if (targets.empty()) {
          result.unresolved.push_back({c.line, c.column, c.text});
          continue;
        }
        ++result.resolvedCalls;
        for (const Entity& t : targets) {
          edge(source, paths_[t.file] + ":" + t.qual, EdgeKind::kCalls, c.line, c.column,
               t.dynamic || targets.size() > 1, "element");
        }
        continue;
      }
      std::string via;
      Entity e;
      // handlers[i](): each function member of the object literal handlers, as it may be any;
      // qoute[0]() of what a function returns: each of its members that is a function.
      if (c.kind == TsCallKind::kComputed) {
        Entity o = resolveCall(self, c.scope, c.target, via);
        std::vector<std::pair<std::string, Entity>> members;  // key -> function
        if (o.kind == Entity::kObject) {
          for (std::string& m : functionMembers(o.file, o.qual)) {
            std::string key = m.substr(m.rfind('.') + 1);
            members.emplace_back(std::move(key), Entity{Entity::kFunction, o.file, std::move(m)});
          }
        } else if (o.kind == Entity::kReturned) {
          const TsDefinition& d = files_[o.file]->definitions[index_[o.file].defs.at(o.qual)];
          for (const auto& member : d.returnMembers) {
            Entity m = memberOf(o, member.first, 0);
            if (m.kind == Entity::kFunction) members.emplace_back(member.first, std::move(m));
          }
        }
        // Only the members the key may name, where every key it may be is known.
        std::set<std::string> keys, prefixes;
        for (const std::string& k : c.args) {
          if (k[0] == '\'') {
            keys.insert(k.substr(1));
            continue;
          }
          if (k[0] == '*') {
            prefixes.insert(k.substr(1));
            continue;
          }
          auto f = keyFlows_.find(parameterOf(self, c.scope, k));
          if (f == keyFlows_.end()) {
            keys.clear();
            prefixes.clear();
            break;
          }
          keys.insert(f->second.begin(), f->second.end());
        }
        if (!keys.empty() || !prefixes.empty()) {
          std::vector<std::pair<std::string, Entity>> named;
          for (const auto& m : members) {
            bool prefixed = std::any_of(prefixes.begin(), prefixes.end(), [&](const auto& p) {
              return m.first.compare(0, p.size(), p) == 0;
            });
            if (keys.count(m.first) != 0 || prefixed) named.push_back(m);
          }
          if (!named.empty()) members = std::move(named);
        }
        if (members.empty()) {
          result.unresolved.push_back({c.line, c.column, c.text});
          continue;
        }
        ++result.resolvedCalls;
        bool dynamic = members.size() > 1 || keys.empty() || !prefixes.empty();
        std::set<std::pair<std::size_t, std::string>> reached;
        for (const auto& [key, m] : members) {
          if (!reached.emplace(m.file, m.qual).second) continue;
          edge(source, paths_[m.file] + ":" + m.qual, EdgeKind::kCalls, c.line, c.column, dynamic,
               "computed");
        }
        continue;
      }
      if (c.kind == TsCallKind::kName || c.kind == TsCallKind::kMember) {
        e = resolveCall(self, c.scope, c.target, via);
        // f.call(this, x), f.apply(this, args): a call of f.
        std::string called = c.target;
        if (e.kind != Entity::kFunction &&
            (endsWith(called, ".call") || endsWith(called, ".apply"))) {
          called = called.substr(0, called.rfind('.'));
          Entity f = resolveCall(self, c.scope, called, via);
          if (f.kind == Entity::kFunction) e = f;
          // Function.prototype.apply.call(f, this, args): a call of f.
          if ((called == "Function.prototype.call" || called == "Function.prototype.apply") &&
              !c.args.empty() && !c.args[0].empty() && c.args[0][0] != '\'') {
            f = resolveCall(self, c.scope, c.args[0], via);
            if (f.kind == Entity::kFunction) e = f;
          }
        }
        if (e.kind == Entity::kNone && called.find('.') == std::string::npos) {
          const std::set<std::pair<std::size_t, std::string>>* passed = nullptr;
          if (auto f = flows_.find(parameterOf(self, c.scope, called)); f != flows_.end()) {
            passed = &f->second;
          } else if (auto p = patternFlows_.find(patternParameterOf(self, c.scope, called));
                     p != patternFlows_.end()) {
            passed = &p->second;
          }
          if (passed != nullptr) {
            ++result.resolvedCalls;
            for (const auto& [gf, gq] : *passed) {
              edge(source, paths_[gf] + ":" + gq, EdgeKind::kCalls, c.line, c.column, false,
                   "argument");
            }
            continue;
          }
        }
        // options.onReady() of a parameter: the members of what the calls pass there.
        if (e.kind == Entity::kNone && std::count(called.begin(), called.end(), '.') == 1) {
          std::string head = called.substr(0, called.find('.'));
          auto [pf, pdef, pk] = parameterOf(self, c.scope, head);
          std::set<std::pair<std::size_t, std::string>> targets;
          if (!pdef.empty()) {
            if (auto f = patternFlows_.find({pf, pdef, called}); f != patternFlows_.end()) {
              targets = f->second;
            }
            if (auto o = objectArgs_.find({pf, pdef, pk}); o != objectArgs_.end()) {
              for (const auto& [of, oq] : o->second) {
                Entity m = memberOf({Entity::kObject, of, oq}, called.substr(head.size() + 1), 0);
                if (m.kind == Entity::kFunction) targets.emplace(m.file, m.qual);
              }
            }
          }
          if (!targets.empty()) {
            ++result.resolvedCalls;
            for (const auto& [gf, gq] : targets) {
              edge(source, paths_[gf] + ":" + gq, EdgeKind::kCalls, c.line, c.column, false,
                   "argument");
            }
            continue;
          }
        }
      } else if (c.kind == TsCallKind::kResult) {
        e = resolveCall(self, c.scope, c.target, via);
        e = e.kind == Entity::kFunction ? returnedValue(e, 0) : Entity{};
        if (e.kind != Entity::kFunction) e = {};
        via = "returned";
      } else if (c.kind == TsCallKind::kNew || c.kind == TsCallKind::kJsx) {
        e = resolveCall(self, c.scope, c.target, via);
        via = c.kind == TsCallKind::kNew ? "new" : "jsx";
        if (e.kind == Entity::kClass && c.kind == TsCallKind::kNew) e = constructorOf(e);
      } else if (c.kind == TsCallKind::kSuperCall) {
        std::string cls = enclosingClass(self, c.scope);
        auto bit = bases_.find({self, cls});
        if (!cls.empty() && bit != bases_.end() && !bit->second.empty()) {
          Entity base{Entity::kClass, bit->second.front().first, bit->second.front().second};
          e = constructorOf(base);
          via = "super";
        }
      }
      if (e.kind == Entity::kNone) {
        bool ambiguous = false;
        std::vector<Entity> g = globalTargets(self, file, c.scope, c.target, c.kind, ambiguous);
        if (!g.empty()) {
          ++result.resolvedCalls;
          for (const Entity& t : g) {
            edge(source, paths_[t.file] + ":" + t.qual, EdgeKind::kCalls, c.line, c.column,
                 ambiguous, "global");
          }
          continue;
        }
      }
      if (e.kind == Entity::kFunction ||
          (e.kind == Entity::kClass && c.kind != TsCallKind::kName)) {
        ++result.resolvedCalls;
        edge(source, paths_[e.file] + ":" + e.qual, EdgeKind::kCalls, c.line, c.column, e.dynamic,
             via);
      } else if (e.kind == Entity::kExternal && settings_.external) {
        ++result.resolvedCalls;
        std::string id = e.qual;
        if (externals.insert(id).second) {
          DeclFact decl;
          decl.key = decl.id = id;
          std::size_t dot = id.rfind('.');
          decl.name = dot == std::string::npos ? id : id.substr(dot + 1);
          decl.nodeType = decl.kind = "external";
          decl.language = language;
          result.facts.decls.push_back(std::move(decl));
        }
        edge(source, id, EdgeKind::kCalls, c.line, c.column, false, "external");
      } else {
        result.unresolved.push_back({c.line, c.column, c.text});
      }
    }
  }

 private:
  void linkScripts(const std::vector<const FileSummary*>& files,
                   const std::vector<std::string>& paths) {
    std::vector<const TsScriptFacts*> scripts;
    std::vector<const TsAmdFacts*> amd;
    for (const FileSummary* summary : files) {
      const auto& f = static_cast<const TsFile&>(*summary);
      scripts.push_back(&f.script);
      amd.push_back(&f.amd);
    }
    globals_.Build(scripts);
    amd_ = std::make_unique<AmdResolver>(settings_.allFiles, paths, amd);
  }

  // Whether `name` is bound where `scope` of the file sees it, so that no global is meant: an
  // import, a parameter or variable, a nested definition, or a module's own top-level name.
  bool hidesGlobal(std::size_t self, const TsFile& file, std::string scope,
                   const std::string& name) const {
    const FileIndex& x = index_[self];
    if (x.imports.count(name) != 0) return true;
    while (true) {
      if (file.script.locals.count({scope, name}) != 0 || x.variables.count({scope, name}) != 0) {
        return true;
      }
      if ((!scope.empty() && x.classes.count(scope) == 0) ||
          (scope.empty() && !file.script.classic)) {
        std::string q = scope.empty() ? name : scope + "." + name;
        if (x.defs.count(q) != 0 || x.objects.count(q) != 0 || file.aliases.count(q) != 0) {
          return true;
        }
      }
      if (scope.empty()) return false;
      scope = outerScope(self, scope);
    }
  }

  // The scope whose names a function defined at `scope` sees: the qual's prefix, past objects
  // that are no function (`g.start = function () {}` for `var g = {}` is no closure inside g,
  // so a sibling `g.g` is not a name it sees).
  std::string outerScope(std::size_t file, const std::string& scope) const {
    const FileIndex& x = index_[file];
    std::string outer = parentScope(scope);
    while (!outer.empty() && x.objects.count(outer) != 0 && x.defs.count(outer) == 0) {
      outer = parentScope(outer);
    }
    return outer;
  }

  // The functions (or, for `new`, classes) a call of a page global reaches: for the longest
  // prefix of the chain that scripts define, each definer's value, then the rest of the chain
  // as its members. `ambiguous` when several scripts define what the call names.
  std::vector<Entity> globalTargets(std::size_t self, const TsFile& file, const std::string& scope,
                                    const std::string& chain, TsCallKind kind,
                                    bool& ambiguous) const {
    ambiguous = false;
    if (globals_.empty() || chain.empty() || (file.script.commonJs && !file.script.amd)) return {};
    std::vector<std::string> names;
    for (std::size_t from = 0;;) {
      std::size_t dot = chain.find('.', from);
      names.push_back(chain.substr(from, dot == std::string::npos ? dot : dot - from));
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    if (names[0] == "this" || names[0] == "super" || hidesGlobal(self, file, scope, names[0])) {
      return {};
    }
    // window.f(), self.f(), globalThis.f(): the global f.
    std::string_view global = chain;
    if (names.size() > 1 &&
        (names[0] == "window" || names[0] == "self" || names[0] == "globalThis")) {
      global.remove_prefix(names[0].size() + 1);
      names.erase(names.begin());
    }
    for (const auto& [covered, entries] : globals_.Prefixes(std::string(global))) {
      std::vector<Entity> out;
      std::set<std::pair<std::size_t, std::string>> seen;
      bool ownUnknown = false;
      std::vector<Entity> own;
      for (const ScriptGlobals::Entry& entry : *entries) {
        Entity e = resolveName(entry.file, entry.scope, entry.name, 0, false);
        for (std::size_t k = covered; k < names.size() && e.kind != Entity::kNone; ++k) {
          e = memberOf(e, names[k], 1);
        }
        if (kind == TsCallKind::kNew && e.kind == Entity::kClass) e = constructorOf(e);
        bool callable =
            e.kind == Entity::kFunction || (e.kind == Entity::kClass && kind != TsCallKind::kName &&
                                            kind != TsCallKind::kReference);
        if (!callable && entry.file == self && covered == names.size()) ownUnknown = true;
        if (callable && seen.insert({e.file, e.qual}).second) out.push_back(e);
        if (callable && entry.file == self) own.push_back(e);
      }
      // The calling script's own global of a value it does not show: its own, not another's.
      if (ownUnknown) return {};
      // A global the calling script defines itself is its own, as a top-level function of it is.
      if (own.size() == 1) return own;
      if (!out.empty()) {
        ambiguous = out.size() > 1 || (covered == names.size() && entries->size() > 1);
        return out;
      }
    }
    return {};
  }

  // The one function or class a page global names where `scope` of the file sees it; none
  // when several scripts define it.
  Entity pageGlobal(std::size_t file, const std::string& scope, const std::string& chain) const {
    bool ambiguous = false;
    std::vector<Entity> g =
        globalTargets(file, *files_[file], scope, chain, TsCallKind::kMember, ambiguous);
    return g.size() == 1 && !ambiguous ? g.front() : Entity{};
  }

  // this.parent() in method m of a MooTools class: m of the class it Extends.
  Entity parentMethod(std::size_t file, const std::string& scope, const std::string& cls) const {
    auto it = index_[file].classes.find(cls);
    if (it == index_[file].classes.end()) return {};
    const TsClass& c = files_[file]->classes[it->second];
    if (c.factory != "Class" || c.bases.empty() || scope.size() <= cls.size() + 1 ||
        scope.find('.', cls.size() + 1) != std::string::npos) {
      return {};
    }
    Entity base = resolveChain(file, parentScope(cls), c.bases.front(), 0);
    if (base.kind == Entity::kNone) base = pageGlobal(file, parentScope(cls), c.bases.front());
    if (base.kind != Entity::kClass) return {};
    Entity m = findMember(base.file, base.qual, scope.substr(cls.size() + 1), 0);
    m.dynamic = false;
    return m.kind == Entity::kFunction ? m : Entity{};
  }

  // Whether a plain function (no method, no arrow: those fold into their scope) lies between
  // `scope` and the class `cls` around it.
  bool plainFunctionIn(std::size_t file, std::string scope, const std::string& cls) const {
    const FileIndex& x = index_[file];
    while (!scope.empty() && scope != cls) {
      auto it = x.defs.find(scope);
      if (it != x.defs.end() && files_[file]->definitions[it->second].kind == "function") {
        return true;
      }
      scope = parentScope(scope);
    }
    return false;
  }

  // The class whose `this` a scope sees: the longest class qual that prefixes it.
  std::string enclosingClass(std::size_t file, std::string scope) const {
    const FileIndex& x = index_[file];
    while (!scope.empty()) {
      if (x.classes.count(scope) != 0) return scope;
      scope = parentScope(scope);
    }
    return "";
  }

  // What `new` of a class runs: its constructor; for a class a library's factory made, the
  // member the library runs, or the function the factory's own constructor returns when the
  // project shows it (MooTools' `new Class()` gives a function that runs initialize).
  Entity constructorOf(const Entity& cls, int depth = 0) const {
    std::string name = "constructor";
    if (auto it = index_[cls.file].classes.find(cls.qual); it != index_[cls.file].classes.end()) {
      const TsClass& c = files_[cls.file]->classes[it->second];
      if (!c.constructorName.empty()) name = c.constructorName;
      if (!c.factory.empty() && depth < 4) {
        Entity f = resolveChain(cls.file, parentScope(cls.qual), c.factory, 0);
        if (f.kind == Entity::kNone) f = pageGlobal(cls.file, parentScope(cls.qual), c.factory);
        if (f.kind == Entity::kClass && (f.file != cls.file || f.qual != cls.qual)) {
          Entity made = constructorOf(f, depth + 1);
          if (made.kind == Entity::kFunction) {
            Entity returned = returnedValue(made, 0);
            if (returned.kind == Entity::kFunction) return returned;
          }
        }
      }
    }
    Entity found = findMember(cls.file, cls.qual, name, 0);
    if (found.kind == Entity::kFunction) {
      found.dynamic = false;
      return found;
    }
    return cls;  // no constructor written: the class itself
  }

  // Member `name` every function has because a script added it to Function's prototype; none
  // when several scripts add one.
  Entity functionMember(const std::string& name) const {
    auto it = functionMembers_.find(name);
    if (it == functionMembers_.end() || it->second.size() != 1) return {};
    return {Entity::kFunction, it->second.front().first, it->second.front().second};
  }

  // A method or nested object/class named `name` of class (file, qual) or its bases, each class
  // looked at once (bases may form a cycle, and MooTools' Implements lists several).
  Entity findMember(std::size_t file, const std::string& qual, const std::string& name, int depth,
                    std::set<std::pair<std::size_t, std::string>>* seen = nullptr) const {
    if (depth > kMaxHops) return {};
    std::set<std::pair<std::size_t, std::string>> own;
    if (seen == nullptr) seen = &own;
    if (!seen->emplace(file, qual).second) return {};
    const FileIndex& x = index_[file];
    std::string q = qual + "." + name;
    if (auto it = x.defs.find(q); it != x.defs.end()) {
      const TsDefinition& d = files_[file]->definitions[it->second];
      Entity e{Entity::kFunction, file, q};
      e.dynamic = depth > 0;
      if (d.kind == "class" || d.kind == "interface") e.kind = Entity::kClass;
      return e;
    }
    if (auto c = x.classes.find(qual); c != x.classes.end()) {
      const auto& borrowed = files_[file]->classes[c->second].borrowed;
      if (auto b = borrowed.find(name); b != borrowed.end() && x.defs.count(b->second) != 0) {
        return {Entity::kFunction, file, b->second, false, depth > 0};
      }
    }
    auto bit = bases_.find({file, qual});
    if (bit == bases_.end()) return {};
    for (const auto& [bf, bq] : bit->second) {
      Entity e = findMember(bf, bq, name, depth + 1, seen);
      if (e.kind != Entity::kNone) {
        e.dynamic = true;
        return e;
      }
    }
    return {};
  }

  // The type of field `name` of class (file, qual) or its bases, as an instance.
  Entity fieldOf(std::size_t file, const std::string& qual, const std::string& name, int depth,
                 std::set<std::pair<std::size_t, std::string>>* seen = nullptr) const {
    if (depth > kMaxHops) return {};
    std::set<std::pair<std::size_t, std::string>> own;
    if (seen == nullptr) seen = &own;
    if (!seen->emplace(file, qual).second) return {};
    if (auto it = index_[file].classes.find(qual); it != index_[file].classes.end()) {
      const TsClass& c = files_[file]->classes[it->second];
      if (auto f = c.fieldTypes.find(name); f != c.fieldTypes.end()) {
        Entity type = resolveChain(file, parentScope(qual), f->second, depth + 1);
        if (type.kind == Entity::kNone) type = pageGlobal(file, parentScope(qual), f->second);
        return instanceOf(type);
      }
    }
    auto bit = bases_.find({file, qual});
    if (bit == bases_.end()) return {};
    for (const auto& [bf, bq] : bit->second) {
      Entity e = fieldOf(bf, bq, name, depth + 1, seen);
      if (e.kind != Entity::kNone) return e;
    }
    return {};
  }

  static Entity instanceOf(Entity e) {
    if (e.kind == Entity::kClass) e.kind = Entity::kInstance;
    if (e.kind != Entity::kInstance && e.kind != Entity::kExternal) return {};
    return e;
  }

  // What `name` means at module level of `file` when another module imports it.
  Entity resolveExport(std::size_t file, const std::string& name, int depth) const {
    if (depth > kMaxHops) return {};
    const TsFile& f = *files_[file];
    const FileIndex& x = index_[file];
    for (std::size_t k = 0; k < f.exports.size(); ++k) {
      const TsExport& e = f.exports[k];
      if (e.exported != name) continue;
      if (e.fromSpec.empty()) return resolveName(file, "", e.local, depth + 1, false);
      const ModuleTarget& t = x.exportTargets[k];
      auto it = byPath_.find(t.file);
      if (t.file.empty() || it == byPath_.end()) {
        return {Entity::kExternal, 0, t.external + (e.local == "*" ? "" : "." + e.local)};
      }
      if (e.local == "*") return {Entity::kNamespace, it->second, ""};
      return resolveExport(it->second, e.local, depth + 1);
    }
    if (name == "=") return {};
    if (name != "default") {
      for (const ModuleTarget& t : x.starTargets) {
        auto it = byPath_.find(t.file);
        if (it == byPath_.end()) continue;
        Entity e = resolveExport(it->second, name, depth + 1);
        if (e.kind != Entity::kNone) return e;
      }
    }
    // module.exports = SomeClass / someObject: its members are the module's names.
    Entity whole = resolveExport(file, "=", depth + 1);
    if (whole.kind != Entity::kNone) {
      return name == "default" ? whole : memberOf(whole, name, depth + 1);
    }
    return {};
  }

  // The module an import names, or the name it imports from it.
  Entity resolveImport(std::size_t file, std::size_t k, int depth) const {
    const TsImport& imp = files_[file]->imports[k];
    const ModuleTarget& t = index_[file].importTargets[k];
    auto it = byPath_.find(t.file);
    Entity e;
    if (t.file.empty() || it == byPath_.end()) {
      if (t.external.empty()) return {};
      bool whole = imp.imported == "*" || imp.imported == "=" || imp.imported == "default";
      e = {Entity::kExternal, 0, whole ? t.external : t.external + "." + imp.imported};
    } else if (imp.imported == "*") {
      e = {Entity::kNamespace, it->second, ""};
    } else if (imp.imported == "=" || imp.imported == "default") {
      e = resolveExport(it->second, imp.imported, depth + 1);
      if (e.kind == Entity::kNone) {
        e = resolveExport(it->second, imp.imported == "=" ? "default" : "=", depth + 1);
      }
      if (e.kind == Entity::kNone) e = {Entity::kNamespace, it->second, ""};
    } else {
      e = resolveExport(it->second, imp.imported, depth + 1);
    }
    e.imported = true;
    return e;
  }

  // A plain name seen from `scope`: nested definitions outward (class bodies are not scopes for
  // plain names), then the file's imports.
  Entity resolveName(std::size_t file, std::string scope, const std::string& name, int depth,
                     bool variables) const {
    if (depth > kMaxHops) return {};
    const FileIndex& x = index_[file];
    while (true) {
      if (scope.empty() || x.classes.count(scope) == 0 ||
          files_[file]->classes[x.classes.at(scope)].isInterface) {
        if (variables) {
          auto v = x.variables.find({scope, name});
          if (v != x.variables.end()) return variableType(file, v->second, depth + 1);
        }
        std::string q = scope.empty() ? name : scope + "." + name;
        if (auto it = x.defs.find(q); it != x.defs.end()) {
          const std::string& kind = files_[file]->definitions[it->second].kind;
          if (kind == "class" || kind == "interface") return {Entity::kClass, file, q};
          // `a = other` somewhere: a call of a may not reach a's first function.
          if (x.reassigned.count(name) != 0) return {};
          return {Entity::kFunction, file, q};
        }
        if (x.objects.count(q) != 0) return {Entity::kObject, file, q};
        if (auto a = files_[file]->aliases.find(q); a != files_[file]->aliases.end()) {
          if (x.reassigned.count(name) != 0) return {};
          if (std::size_t call = a->second.find("()."); call != std::string::npos) {
            return returnedMember(file, scope, a->second.substr(0, call),
                                  a->second.substr(call + 3), depth + 1);
          }
          if (a->second.find('.') != std::string::npos) {
            return resolveChain(file, scope, a->second, depth + 1);
          }
          return resolveName(file, scope, a->second, depth + 1, variables);
        }
        if (auto m = files_[file]->script.members.find(q);
            m != files_[file]->script.members.end()) {
          return resolveName(file, m->second.first, m->second.second, depth + 1, false);
        }
        // A parameter or a local of this scope hides the names around it.
        if (x.locals.count({scope, name}) != 0) return {};
      }
      if (scope.empty()) break;
      scope = outerScope(file, scope);
    }
    if (auto it = x.imports.find(name); it != x.imports.end()) {
      return resolveImport(file, it->second, depth + 1);
    }
    return {};
  }

  // (definition, position) of the parameter `name` seen from `scope`, if it is one.
  std::tuple<std::size_t, std::string, std::size_t> parameterOf(std::size_t file, std::string scope,
                                                                const std::string& name) const {
    const FileIndex& x = index_[file];
    while (!scope.empty()) {
      if (auto it = x.defs.find(scope); it != x.defs.end()) {
        const std::vector<std::string>& params = files_[file]->definitions[it->second].params;
        for (std::size_t k = 0; k < params.size(); ++k) {
          if (params[k] == name) return {file, scope, k};
        }
      }
      if (x.locals.count({scope, name}) != 0) break;
      scope = parentScope(scope);
    }
    return {file, "", 0};
  }

  // (definition, name) of the destructured parameter `name` seen from `scope`, if it is one.
  std::tuple<std::size_t, std::string, std::string> patternParameterOf(
      std::size_t file, std::string scope, const std::string& name) const {
    const FileIndex& x = index_[file];
    while (!scope.empty()) {
      if (auto it = x.defs.find(scope); it != x.defs.end()) {
        const TsDefinition& d = files_[file]->definitions[it->second];
        if (std::find(d.params.begin(), d.params.end(), name) != d.params.end()) break;
        for (const auto& [n, where] : d.paramPaths) {
          if (n == name) return {file, scope, name};
        }
      }
      if (x.locals.count({scope, name}) != 0) break;
      scope = parentScope(scope);
    }
    return {file, "", ""};
  }

  // An instance of the class or constructor function `chain` names in `scope` (a written type,
  // or what `new` is applied to). Of a constructor function (`@param {Clock} c`, `new F()`), it
  // is the object holding the members F.prototype was given.
  Entity instanceNamed(std::size_t file, const std::string& scope, const std::string& chain,
                       int depth) const {
    Entity named = resolveChain(file, scope, chain, depth + 1);
    if (named.kind == Entity::kNone) named = pageGlobal(file, scope, chain);
    if (named.kind == Entity::kFunction && index_[named.file].objects.count(named.qual) != 0) {
      return {Entity::kObject, named.file, named.qual};
    }
    return instanceOf(named);
  }

  // The instance a variable holds, from its written type, `new C()` or a call's return type.
  Entity variableType(std::size_t file, std::size_t k, int depth) const {
    const TsVariable& v = files_[file]->variables[k];
    if (!v.type.empty()) return instanceNamed(file, v.scope, v.type, depth);
    if (!v.newClass.empty()) return instanceNamed(file, v.scope, v.newClass, depth);
    Entity callee = resolveChain(file, v.scope, v.callee, depth + 1);
    // f.call(this, a), f.apply(this, [a]): a call of f with a.
    bool call = endsWith(v.callee, ".call"), apply = endsWith(v.callee, ".apply");
    if (callee.kind != Entity::kFunction && (call || apply)) {
      callee = resolveChain(file, v.scope, v.callee.substr(0, v.callee.rfind('.')), depth + 1);
    } else {
      call = apply = false;
    }
    if (callee.kind != Entity::kFunction) return {};
    const TsDefinition& d =
        files_[callee.file]->definitions[index_[callee.file].defs.at(callee.qual)];
    // return p of a parameter p: what this call passes there.
    if (!d.returnFunction.empty() && d.returnFunction.find_first_of(".()") == std::string::npos) {
      for (std::size_t p = 0; p < d.params.size(); ++p) {
        if (d.params[p] != d.returnFunction) continue;
        std::string arg;
        if (apply) {
          for (const auto& [at, chain] : v.argPaths) {
            if (at == "1." + std::to_string(p)) arg = chain;
          }
        } else if (p + (call ? 1 : 0) < v.args.size()) {
          arg = v.args[p + (call ? 1 : 0)];
        }
        if (arg.empty() || arg[0] == '\'' || arg == kReturnedClosure) return {};
        Entity a = resolveChain(file, v.scope, arg, depth + 1);
        return a.kind == Entity::kFunction ? a : Entity{};
      }
    }
    if (!d.returnType.empty()) {
      return instanceOf(
          resolveChain(callee.file, parentScope(callee.qual), d.returnType, depth + 1));
    }
    if (!d.returnNew.empty()) {
      return instanceOf(resolveChain(callee.file, callee.qual, d.returnNew, depth + 1));
    }
    // `g = other` somewhere: g may hold anything.
    if (index_[file].reassigned.count(v.name) != 0) return {};
    return returnedValue(callee, depth + 1);
  }

  // The function or object literal a call of function f gives: the function it returns (f
  // itself for a closure written in place), or kReturned for an object literal of names.
  Entity returnedValue(const Entity& f, int depth) const {
    if (depth > kMaxHops) return {};
    const TsDefinition& d = files_[f.file]->definitions[index_[f.file].defs.at(f.qual)];
    if (!d.returnType.empty() || !d.returnNew.empty()) return {};
    if (d.returnFunction == kReturnedClosure) return {Entity::kFunction, f.file, f.qual};
    if (!d.returnFunction.empty()) {
      // return g() (g().k): what a call of g gives (its member k).
      if (std::size_t call = d.returnFunction.find("()"); call != std::string::npos) {
        // g by its name (a variable may hold a closure another function returned, which is
        // no g of its own).
        std::string callee = d.returnFunction.substr(0, call);
        if (callee.find('.') != std::string::npos) return {};
        Entity g = resolveName(f.file, f.qual, callee, depth + 1, false);
        if (g.kind != Entity::kFunction || (g.file == f.file && g.qual == f.qual)) return {};
        Entity r = returnedValue(g, depth + 1);
        if (call + 2 == d.returnFunction.size()) return r;
        if (r.kind != Entity::kReturned) return {};
        Entity e = memberOf(r, d.returnFunction.substr(call + 3), depth + 1);
        return e.kind == Entity::kFunction ? e : Entity{};
      }
      Entity e = resolveChain(f.file, f.qual, d.returnFunction, depth + 1);
      return e.kind == Entity::kFunction ? e : Entity{};
    }
    if (!d.returnMembers.empty()) return {Entity::kReturned, f.file, f.qual};
    return {};
  }

  // Member `key` of the object literal function `callee` returns, as seen inside it.
  Entity returnedMember(std::size_t file, const std::string& scope, const std::string& callee,
                        const std::string& key, int depth) const {
    if (depth > kMaxHops) return {};
    Entity f = resolveChain(file, scope, callee, depth + 1);
    if (f.kind != Entity::kFunction) return {};
    const TsDefinition& d = files_[f.file]->definitions[index_[f.file].defs.at(f.qual)];
    for (const auto& [k, chain] : d.returnMembers) {
      if (k == key) {
        if (chain == kReturnedClosure) return {Entity::kFunction, f.file, f.qual};
        return resolveChain(f.file, f.qual, chain, depth + 1);
      }
    }
    return {};
  }

  Entity memberOf(const Entity& e, const std::string& name, int depth) const {
    if (depth > kMaxHops) return {};
    switch (e.kind) {
      case Entity::kNamespace:
        return resolveExport(e.file, name, depth + 1);
      case Entity::kObject: {
        std::string q = e.qual + "." + name;
        if (auto it = index_[e.file].defs.find(q); it != index_[e.file].defs.end()) {
          return {Entity::kFunction, e.file, q};
        }
        if (index_[e.file].objects.count(q) != 0) return {Entity::kObject, e.file, q};
        const auto& members = files_[e.file]->script.members;
        if (auto m = members.find(q); m != members.end()) {
          return resolveName(e.file, m->second.first, m->second.second, depth + 1, false);
        }
        // o[k] = f with a key the code computes: o.name may be f.
        if (auto m = members.find(e.qual + "." + kComputedMember); m != members.end()) {
          Entity f = resolveName(e.file, m->second.first, m->second.second, depth + 1, false);
          f.dynamic = true;
          return f.kind == Entity::kFunction ? f : Entity{};
        }
        return {};
      }
      case Entity::kClass:
      case Entity::kInstance: {
        Entity m = findMember(e.file, e.qual, name, 0);
        if (m.kind != Entity::kNone) {
          if (files_[e.file]->classes[index_[e.file].classes.at(e.qual)].isInterface) {
            m.dynamic = true;
          }
          return m;
        }
        if (e.kind == Entity::kInstance) return fieldOf(e.file, e.qual, name, depth + 1);
        return {};
      }
      case Entity::kFunction: {
        // Foo.bar = function () {} beside function Foo: a property of the function. A function
        // declared inside Foo's body is no property of it.
        const FileIndex& x = index_[e.file];
        auto own = x.defs.find(e.qual);
        auto it = x.defs.find(e.qual + "." + name);
        if (own != x.defs.end() && it == x.defs.end()) return functionMember(name);
        if (own == x.defs.end() || it == x.defs.end()) return {};
        const TsDefinition& f = files_[e.file]->definitions[own->second];
        const TsDefinition& m = files_[e.file]->definitions[it->second];
        if (m.kind != "function" || (f.line <= m.line && m.endLine <= f.endLine)) return {};
        return {Entity::kFunction, e.file, it->first};
      }
      case Entity::kExternal:
        return {Entity::kExternal, 0, e.qual + "." + name};
      case Entity::kReturned: {
        const TsDefinition& d = files_[e.file]->definitions[index_[e.file].defs.at(e.qual)];
        for (const auto& [k, chain] : d.returnMembers) {
          if (k != name) continue;
          // A closure written in place is part of the function that returns it.
          if (chain == kReturnedClosure) return {Entity::kFunction, e.file, e.qual};
          return resolveChain(e.file, e.qual, chain, depth + 1);
        }
        return {};
      }
      default:
        return {};
    }
  }

  // The functions defined as members of object `qual` of a file, by qual.
  std::vector<std::string> functionMembers(std::size_t file, const std::string& qual) const {
    std::vector<std::string> out;
    const FileIndex& x = index_[file];
    std::string prefix = qual + ".";
    for (auto it = x.defs.lower_bound(prefix);
         it != x.defs.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      const TsDefinition& d = files_[file]->definitions[it->second];
      if (it->first.find('.', prefix.size()) == std::string::npos &&
          (d.kind == "function" || d.kind == "method") &&
          accessors_.count({file, it->first}) == 0) {
        out.push_back(it->first);
      }
    }
    return out;
  }

  // "a.b.c" as seen from `scope`: the first name, then each member.
  Entity resolveChain(std::size_t file, const std::string& scope, const std::string& chain,
                      int depth) const {
    if (depth > kMaxHops || chain.empty()) return {};
    if (chain[0] == '#') {  // a definition of this file by its qual
      auto it = index_[file].defs.find(chain.substr(1));
      if (it == index_[file].defs.end()) return {};
      const std::string& kind = files_[file]->definitions[it->second].kind;
      return {kind == "class" || kind == "interface" ? Entity::kClass : Entity::kFunction, file,
              it->first};
    }
    std::size_t dot = chain.find('.');
    std::string first = chain.substr(0, dot);
    Entity e;
    bool superCall = false;
    if (first == "this" || first == "super") {
      std::string cls = enclosingClass(file, scope);
      if (cls.empty()) {
        // Foo.prototype.m = function () { this.n() }: the methods of Foo.
        // A constructor function's own body sees the methods its prototype was given.
        std::string owner = index_[file].objects.count(scope) != 0 ? scope : parentScope(scope);
        if (owner.empty() || first == "super") return {};
        e = {Entity::kObject, file, owner};
      } else if (plainFunctionIn(file, scope, cls)) {
        return {};  // a function nested in a method has a `this` of its own
      } else if (chain == "this.parent") {
        return parentMethod(file, scope, cls);
      } else if (first == "super") {
        auto bit = bases_.find({file, cls});
        if (bit == bases_.end() || bit->second.empty()) return {};
        e = {Entity::kInstance, bit->second.front().first, bit->second.front().second};
        superCall = true;
      } else {
        e = {Entity::kInstance, file, cls};
      }
    } else {
      e = resolveName(file, scope, first, depth + 1, true);
    }
    while (dot != std::string::npos && e.kind != Entity::kNone) {
      std::size_t next = chain.find('.', dot + 1);
      std::string name = chain.substr(dot + 1, next == std::string::npos ? next : next - dot - 1);
      bool imported = e.imported;
      e = memberOf(e, name, depth + 1);
      e.imported = e.imported || imported;
      dot = next;
    }
    if (superCall && e.kind == Entity::kFunction) e.dynamic = false;
    return e;
  }

  // Resolves a call's callee and says how ("direct", "import", "this", "super", "annotation",
  // "inferred").
  Entity resolveCall(std::size_t file, const std::string& scope, const std::string& chain,
                     std::string& via) const {
    Entity e = resolveChain(file, scope, chain, 0);
    std::string first = chain.substr(0, chain.find('.'));
    if (first == "this" || first == "super") {
      via = first;
    } else if (chain.find('.') != std::string::npos && isVariable(file, scope, first)) {
      via = variableVia(file, scope, first);
    } else {
      via = e.imported ? "import" : "direct";
    }
    return e;
  }

  bool isVariable(std::size_t file, std::string scope, const std::string& name) const {
    return !variableVia(file, std::move(scope), name).empty();
  }
  std::string variableVia(std::size_t file, std::string scope, const std::string& name) const {
    const FileIndex& x = index_[file];
    while (true) {
      auto v = x.variables.find({scope, name});
      if (v != x.variables.end()) {
        return files_[file]->variables[v->second].type.empty() ? "inferred" : "annotation";
      }
      if (scope.empty()) return "";
      scope = parentScope(scope);
    }
  }

  FrontEndSettings settings_;
  std::unique_ptr<ModuleResolver> resolver_;
  std::unique_ptr<AmdResolver> amd_;
  ScriptGlobals globals_;
  std::vector<std::string> problems_;
  std::set<std::pair<std::size_t, std::string>> accessors_;  // getters and setters (file, qual)
  std::set<std::string, std::less<>> accessorNames_;         // their last names
  std::vector<std::string> paths_;
  std::vector<std::unique_ptr<TsFile>> copies_;
  std::vector<const TsFile*> files_;
  std::vector<FileIndex> index_;
  std::map<std::string, std::size_t> byPath_;
  std::map<std::pair<std::size_t, std::string>, std::vector<std::pair<std::size_t, std::string>>>
      bases_;
  // (file, element key) -> the instances its elements may be; one kNone entry: anything.
  std::map<std::pair<std::size_t, std::string>, std::vector<Entity>> elements_;
  // Members scripts add to every function: name -> definitions (file, qual).
  std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> functionMembers_;
  // (file, definition, parameter position) -> the functions passed there.
  std::map<std::tuple<std::size_t, std::string, std::size_t>,
           std::set<std::pair<std::size_t, std::string>>>
      flows_;
  // (file, definition, parameter position) -> the strings passed there.
  std::map<std::tuple<std::size_t, std::string, std::size_t>, std::set<std::string>> keyFlows_;
  // (file, definition, parameter position) -> the object literals passed there.
  std::map<std::tuple<std::size_t, std::string, std::size_t>,
           std::set<std::pair<std::size_t, std::string>>>
      objectArgs_;
  // (file, definition, name a destructured parameter binds, or "param.key" for a member of an
  // object literal passed to a plain parameter) -> the functions passed there.
  std::map<std::tuple<std::size_t, std::string, std::string>,
           std::set<std::pair<std::size_t, std::string>>>
      patternFlows_;
};

}  // namespace

std::unique_ptr<FrontEnd> NewTypeScriptFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<TypeScriptFrontEnd>(settings);
}

const TSLanguage* TypeScriptGrammar(std::string_view path) {
  if (endsWith(path, ".tsx")) return tree_sitter_tsx();
  if (endsWith(path, ".ts") || endsWith(path, ".mts") || endsWith(path, ".cts")) {
    return tree_sitter_typescript();
  }
  return tree_sitter_javascript();
}

FileRole ClassifyTypeScript(std::string_view path, std::string_view head) {
  if (endsWith(path, ".d.ts") || endsWith(path, ".d.mts") || endsWith(path, ".d.cts")) {
    return FileRole::kTypesOnly;
  }
  if (endsWith(path, ".min.js") || endsWith(path, ".min.mjs") || HasGeneratedMarker(head)) {
    return FileRole::kGenerated;
  }
  return FileRole::kSource;
}

}  // namespace corvane::extract
