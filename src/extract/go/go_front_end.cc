// Go resolution. Link builds the project's tables: modules from the go.mod files, packages by
// directory and package clause (an external test package `x_test` is its own package, with
// `_test` after the import path), their functions, types, methods and package variables, each
// interface's method set with its embedded interfaces, each type's method set with the methods
// promoted from its embedded fields, and the DISPATCHES edges. Resolve then walks each function's
// events in source order, typing variables from their declarations and initialisers
// (`x := T{}`, `x := &T{}`, `x := pkg.NewT()`, several results, fields, parameters, range
// variables, type switches and assertions), and resolves each call:
//
//   via "direct"     a function of the same package
//   via "import"     a function of an imported package (also through a dot import)
//   via "inferred"   a method of the value's type (declared or inferred), promoted ones included
//   via "interface"  an interface method, dynamic: its DISPATCHES edges lead on
//   via "value"      a local variable holding a function named before (`f := helper; f()`)
//   via "init"       a package's init functions, called by the file that declares them
//
// A type satisfies an interface when its pointer's method set has every method of the interface
// with the same numbers of parameters and results (names and counts, not full signatures: a
// class-hierarchy analysis that errs on the side of an edge). Conversions and the built-in
// functions are not call sites. A call into a package outside the project, or to a method of a
// type from one, counts as resolved (its target is known); with -external it becomes an edge to
// an external node named by the import path (`fmt.Println`, `bytes.Buffer.WriteString`).
#include "extract/go/go_front_end.h"

#include "extract/go/go_resolver.h"

namespace corvane::extract {
namespace go_resolve {

void GoFrontEnd::Resolve(const FileSummary& summary, const std::string& path,
                         FileResult& result) const {
  std::size_t index = fileIndex_.at(&summary);
  const auto& file = static_cast<const GoFile&>(summary);
  FileInfo f = files_[index];
  f.file = &file;
  const Package& pkg = *f.pkg;
  auto decl = [&](std::string id, std::string name, const char* nodeType, const char* kind,
                  std::string parent, std::int64_t line, std::int64_t endLine) {
    DeclFact d;
    d.key = d.id = std::move(id);
    d.name = std::move(name);
    d.nodeType = nodeType;
    d.kind = kind;
    d.file = path;
    d.parentKey = std::move(parent);
    d.line = line;
    d.endLine = endLine;
    d.isDefinition = true;
    d.isTest = path.ends_with("_test.go");
    result.facts.decls.push_back(std::move(d));
  };
  auto edge = [&](const std::string& from, const std::string& to, EdgeKind kind, std::int64_t line,
                  std::int64_t column, const char* via, bool dynamic) {
    RefFact r;
    r.sourceKey = from;
    r.targetKey = to;
    r.siteFile = path;
    r.kind = kind;
    r.dynamic = dynamic;
    r.line = r.spellingLine = line;
    r.column = r.spellingColumn = column;
    r.via = via;
    result.facts.refs.push_back(std::move(r));
  };

  for (std::size_t k = 0; k < file.types.size(); ++k) {
    const go::TypeDecl& d = file.types[k];
    auto it = pkg.types.find(d.name);
    if (it == pkg.types.end() || it->second->file != index || it->second->declIndex != k) continue;
    const TypeInfo& t = *it->second;
    decl(t.id, d.name, "class",
         t.isInterface ? "interface"
         : t.isStruct  ? "struct"
                       : "type",
         "", d.line, d.endLine);
    for (const go::InterfaceMethod& m : d.methods) {
      decl(t.id + "." + m.name, m.name, "method", "interface_method", t.id, m.line, m.endLine);
    }
  }
  auto externalDecl = [&](const std::string& id) {
    DeclFact d;
    d.key = d.id = id;
    d.name = id.substr(id.rfind('.') + 1);
    d.nodeType = "external";
    d.kind = "interface_method";
    result.facts.decls.push_back(std::move(d));
  };
  if (index == 0) {
    for (const auto& [from, to] : stdDispatches_) {
      externalDecl(from);
      edge(from, to, EdgeKind::kDispatches, 0, 0, "", true);
    }
  }
  if (auto it = dispatches_.find(path); it != dispatches_.end()) {
    for (const auto& [from, to] : it->second) {
      edge(from, to, EdgeKind::kDispatches, 0, 0, "", true);
    }
  }
  for (const auto& [target, line] : f.importedPackages) {
    auto it = mainFile_.find(target);
    if (it != mainFile_.end() && it->second != path) {
      edge(path, it->second, EdgeKind::kImports, line, 0, "", false);
    }
  }

  auto run = [&](const go::Function& fn, const std::string& source,
                 const std::unordered_map<std::string, Ty>* typeParams) {
    Scope s{f, typeParams, {}};
    for (const go::Event& e : fn.events) {
      if (e.kind != EventKind::kCall && e.kind != EventKind::kRef) {
        bindEvent(s, e);
        continue;
      }
      const go::Node& n = node(f, e.expr);
      if (e.kind == EventKind::kRef) {
        Value v = eval(s, e.expr);
        if (v.func != nullptr && !v.local) {
          edge(source, v.func->id, EdgeKind::kReferences, e.line, e.column, "", false);
        }
        continue;
      }
      const go::Node& callee = node(f, n.a);
      if (callee.kind == NodeKind::kFuncLit) continue;
      Value target = eval(s, n.a);
      if (target.isType) continue;  // a conversion
      if (callee.kind == NodeKind::kIdent && target.types.empty() && target.pkg == nullptr &&
          builtinFunctions().count(callee.text) != 0) {
        continue;
      }
      ++result.callSites;
      if (target.func != nullptr) {
        ++result.resolvedCalls;
        bool dynamic = target.func->interfaceMethod;
        if (target.func->external) externalDecl(target.func->id);
        edge(source, target.func->id, EdgeKind::kCalls, e.line, e.column, target.via, dynamic);
      } else if (target.outside || (!target.external.empty() &&
                                    (target.types.empty() || target.types[0].kind == Ty::kFunc))) {
        ++result.resolvedCalls;
        if (settings_.external && !target.external.empty()) {
          DeclFact d;
          d.key = d.id = target.external;
          d.name = target.external.substr(target.external.rfind('.') + 1);
          d.nodeType = "external";
          d.kind = "function";
          result.facts.decls.push_back(std::move(d));
          edge(source, target.external, EdgeKind::kCalls, e.line, e.column, "import", false);
        }
      } else {
        result.unresolved.push_back({e.line, e.column, calleeText(f, n.a)});
      }
    }
  };

  run(file.topLevel, path, nullptr);
  for (std::size_t k = 0; k < file.functions.size(); ++k) {
    const go::Function& fn = file.functions[k];
    const Callable* c = f.functions[k];
    std::unordered_map<std::string, Ty> typeParams;
    for (const auto& [name, constraint] : fn.typeParams) {
      typeParams[name] = resolveType(f, nullptr, constraint);
    }
    std::string parent;
    if (!fn.receiverType.empty()) {
      if (auto t = pkg.types.find(fn.receiverType); t != pkg.types.end()) {
        parent = t->second->id;
        const TypeInfo& info = *t->second;
        for (std::size_t a = 0; a < fn.receiverTypeArgs.size() && a < info.typeParams.size(); ++a) {
          typeParams[fn.receiverTypeArgs[a]] = info.typeParams[a];
        }
      }
    }
    if (c == nullptr) {
      run(fn, path, &typeParams);
      continue;
    }
    decl(c->id, fn.name, fn.receiverType.empty() ? "function" : "method",
         fn.receiverType.empty() ? "function" : "method", parent, fn.line, fn.endLine);
    if (fn.receiverType.empty() && fn.name == "init") {
      edge(path, c->id, EdgeKind::kCalls, fn.line, 1, "init", false);
    }
    run(fn, c->id, &typeParams);
  }
}

}  // namespace go_resolve

std::unique_ptr<FrontEnd> NewGoFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<go_resolve::GoFrontEnd>(settings);
}

FileRole ClassifyGoFile(std::string_view path, std::string_view head) {
  if (go_resolve::endsWith(path, ".pb.go")) return FileRole::kGenerated;
  // Go's convention: a line `// Code generated ... DO NOT EDIT.` before the package clause.
  std::size_t at = 0;
  while (at < head.size()) {
    std::size_t end = head.find('\n', at);
    std::string_view line = head.substr(at, end == std::string_view::npos ? end : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("// Code generated ") && line.ends_with(" DO NOT EDIT.")) {
      return FileRole::kGenerated;
    }
    if (line.substr(0, 8) == "package ") break;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return HasGeneratedMarker(head) ? FileRole::kGenerated : FileRole::kSource;
}

}  // namespace corvane::extract
