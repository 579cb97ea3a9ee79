// The Go front end's Link: modules from the go.mod files, packages by directory and package
// clause, their functions, types, methods and package variables, the method sets and the
// DISPATCHES edges.
#include "base/file_io.h"
#include "extract/go/go_modules.h"
#include "extract/go/go_resolver.h"
#include "extract/go/go_std_interfaces.h"

namespace corvane::extract::go_resolve {

void GoFrontEnd::computeMethodSet(TypeInfo& t, int depth) {
  if (!t.methodSet.empty() || depth > 8) return;
  for (const auto& [name, c] : t.methods) t.methodSet.emplace(name, c);
  if (t.isInterface) {
    for (const Ty& e : t.embeddedInterfaces) {
      if (e.info == nullptr) {
        for (const go::StdMethod& m : go::StdInterfaceMethods(e.name)) {
          auto it = stdMethods_.find(e.name + "." + std::string(m.name));
          if (it != stdMethods_.end()) t.methodSet.emplace(std::string(m.name), it->second);
        }
        continue;
      }
      if (e.info == &t) continue;
      auto* inner = const_cast<TypeInfo*>(e.info);
      computeMethodSet(*inner, depth + 1);
      for (const auto& [name, c] : inner->methodSet) t.methodSet.emplace(name, c);
    }
    return;
  }
  // Promoted methods: the type's own win, then each embedded field's (concrete ones only; a
  // struct that embeds an interface forwards to whatever value it holds).
  for (const FieldInfo& field : t.fields) {
    if (!field.embedded) continue;
    const Ty& ft = field.type.kind == Ty::kPointer && !field.type.elems.empty()
                       ? field.type.elems[0]
                       : field.type;
    if (ft.info == nullptr || ft.info == &t || ft.info->isInterface) continue;
    auto* inner = const_cast<TypeInfo*>(ft.info);
    computeMethodSet(*inner, depth + 1);
    for (const auto& [name, c] : inner->methodSet) t.methodSet.emplace(name, c);
  }
}

void GoFrontEnd::Link(const std::vector<const FileSummary*>& summaries,
                      const std::vector<std::string>& paths) {
  // Modules.
  std::map<std::string, std::string> modules;
  problems_.clear();
  for (const std::string& f : settings_.allFiles) {
    if (f != "go.mod" && !endsWith(f, "/go.mod")) continue;
    base::Result<std::string> text = base::ReadFile(settings_.root + "/" + f);
    if (!text.ok()) continue;
    // A go.mod naming no module still ends the module above it; its packages are named by
    // their directory (an empty module path), as under no go.mod.
    std::string module = go::ModulePathOf(*text);
    modules[f.size() > 6 ? f.substr(0, f.size() - 7) : ""] = module;
    if (module.empty()) {
      problems_.push_back(f + ": no module line; packages under it are named by their directory");
    }
  }

  // The standard library's interfaces: one callable per declared method, shared by the
  // interfaces that embed it.
  std::map<std::string, Callable*> owners;
  for (std::string_view iface : go::StdInterfaces()) {
    for (const go::StdMethod& m : go::StdInterfaceMethods(iface)) {
      std::string id = std::string(m.owner) + "." + std::string(m.name);
      Callable*& c = owners[id];
      if (c == nullptr) {
        c = &callables_.emplace_back();
        c->id = id;
        c->paramCount = m.params;
        c->results.resize(static_cast<std::size_t>(m.results));
        c->interfaceMethod = true;
        c->external = true;
      }
      stdMethods_[std::string(iface) + "." + std::string(m.name)] = c;
    }
  }

  // Packages by import path and package clause.
  std::map<std::pair<std::string, std::string>, Package*> byKey;
  files_.resize(summaries.size());
  for (std::size_t i = 0; i < summaries.size(); ++i) {
    const auto& file = static_cast<const GoFile&>(*summaries[i]);
    fileIndex_[summaries[i]] = i;
    FileInfo& info = files_[i];
    info.file = &file;
    info.path = paths[i];
    std::size_t slash = paths[i].rfind('/');
    std::string dir = slash == std::string::npos ? "" : paths[i].substr(0, slash);
    std::string importPath = go::ImportPathOf(modules, dir);
    if (importPath.empty()) importPath = file.packageName.empty() ? "main" : file.packageName;
    bool externalTest = endsWith(paths[i], "_test.go") && endsWith(file.packageName, "_test");
    std::string path = externalTest ? importPath + "_test" : importPath;
    Package*& pkg = byKey[{path, file.packageName}];
    if (pkg == nullptr) {
      pkg = &packages_.emplace_back();
      pkg->path = path;
      pkg->name = file.packageName;
    }
    pkg->files.push_back(i);
    info.pkg = pkg;
    if (!externalTest) {
      const Package*& current = byDirectory_[importPath];
      if (current == nullptr || (current->name == "main" && pkg->name != "main")) current = pkg;
    }
  }

  // Types, then imports (which need the packages' names), then functions and methods.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::vector<go::TypeDecl>& decls = files_[i].file->types;
    for (std::size_t k = 0; k < decls.size(); ++k) {
      const go::TypeDecl& d = decls[k];
      if (d.name == "_" || files_[i].pkg->types.count(d.name) != 0) continue;
      TypeInfo& t = types_.emplace_back();
      t.declIndex = k;
      t.isAlias = d.alias;
      t.isStruct =
          files_[i].file->nodes[static_cast<std::size_t>(d.type)].kind == NodeKind::kStructType;
      t.id = files_[i].pkg->path + "." + d.name;
      t.pkg = files_[i].pkg;
      t.file = i;
      t.decl = &d;
      t.isInterface =
          files_[i].file->nodes[static_cast<std::size_t>(d.type)].kind == NodeKind::kInterfaceType;
      files_[i].pkg->types[d.name] = &t;
    }
  }
  for (FileInfo& info : files_) {
    for (const go::Import& im : info.file->imports) {
      auto dir = byDirectory_.find(im.path);
      const Package* target = dir == byDirectory_.end() ? nullptr : dir->second;
      if (target != nullptr) info.importedPackages.emplace_back(target, im.line);
      if (im.alias == "_") continue;
      if (im.alias == ".") {
        if (target != nullptr) info.dotImports.push_back(target);
        continue;
      }
      std::string name = !im.alias.empty()   ? im.alias
                         : target != nullptr ? target->name
                                             : defaultName(im.path);
      info.imports[name] = ImportRef{target, im.path};
    }
  }
  std::unordered_map<const Package*, int> initCount;
  std::vector<std::pair<Callable*, std::pair<std::size_t, const go::Function*>>> toType;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    FileInfo& info = files_[i];
    Package& pkg = *info.pkg;
    for (const go::Function& fn : info.file->functions) {
      if (fn.name == "_" || fn.name.empty()) {
        info.functions.push_back(nullptr);
        continue;
      }
      Callable& c = callables_.emplace_back();
      c.paramCount = fn.paramCount;
      if (fn.receiverType.empty()) {
        if (fn.name == "init") {
          c.id = pkg.path + ".init." + std::to_string(initCount[&pkg]++);
        } else {
          c.id = pkg.path + "." + fn.name;
          pkg.funcs.emplace(fn.name, &c);
        }
      } else {
        c.id = fn.pointerReceiver ? pkg.path + ".(*" + fn.receiverType + ")." + fn.name
                                  : pkg.path + "." + fn.receiverType + "." + fn.name;
        if (auto t = pkg.types.find(fn.receiverType); t != pkg.types.end()) {
          t->second->methods.emplace(fn.name, &c);
        }
      }
      info.functions.push_back(&c);
      toType.push_back({&c, {i, &fn}});
    }
  }

  // What the declarations' types are.
  for (TypeInfo& t : types_) {
    const FileInfo& f = files_[t.file];
    std::unordered_map<std::string, Ty> params;
    for (const auto& [name, constraint] : t.decl->typeParams) {
      Ty c = resolveType(f, nullptr, constraint);
      params[name] = c;
      t.typeParams.push_back(std::move(c));
    }
    const go::Node& shape = f.file->nodes[static_cast<std::size_t>(t.decl->type)];
    if (shape.kind != NodeKind::kStructType && shape.kind != NodeKind::kInterfaceType &&
        !t.decl->alias) {
      t.underlying = resolveType(f, &params, t.decl->type);
    }
    for (const go::Field& field : t.decl->fields) {
      t.fields.push_back({field.name, resolveType(f, &params, field.type), field.embedded});
    }
    for (std::int32_t e : t.decl->embeddedInterfaces) {
      t.embeddedInterfaces.push_back(resolveType(f, &params, e));
    }
    for (const go::InterfaceMethod& m : t.decl->methods) {
      Callable& c = callables_.emplace_back();
      c.id = t.id + "." + m.name;
      c.paramCount = m.paramCount;
      c.interfaceMethod = true;
      for (std::int32_t r : m.results) c.results.push_back(resolveType(f, &params, r));
      t.methods.emplace(m.name, &c);
    }
  }
  for (auto& [c, where] : toType) {
    const FileInfo& f = files_[where.first];
    const go::Function& fn = *where.second;
    std::unordered_map<std::string, Ty> params;
    for (const auto& [name, constraint] : fn.typeParams) {
      params[name] = resolveType(f, nullptr, constraint);
    }
    for (std::int32_t r : fn.results) c->results.push_back(resolveType(f, &params, r));
  }

  for (TypeInfo& t : types_) {
    if (t.isAlias) t.aliasOf = resolveType(files_[t.file], nullptr, t.decl->type);
  }
  for (TypeInfo& t : types_) t.aliasDone = true;

  // Package variables, twice so that one initialised from another declared later gets a type.
  for (int pass = 0; pass < 2; ++pass) {
    for (FileInfo& f : files_) {
      Scope s{f, nullptr, {}};
      for (const go::Event& e : f.file->topLevel.events) {
        if (e.kind != EventKind::kBind) continue;
        bindEvent(s, e);
        for (const std::string& name : e.names) {
          if (name == "_") continue;
          Ty& slot = f.pkg->vars[name];
          if (slot.kind == Ty::kNone) slot = s.locals[name];
        }
      }
    }
  }

  // Method sets and the interfaces' implementations.
  for (TypeInfo& t : types_) computeMethodSet(t, 0);
  std::unordered_map<std::string, std::vector<const TypeInfo*>> byMethod;
  for (const TypeInfo& t : types_) {
    if (t.isInterface) continue;
    for (const auto& [name, c] : t.methodSet) {
      if (!c->interfaceMethod) byMethod[name].push_back(&t);
    }
  }
  for (const TypeInfo& iface : types_) {
    if (!iface.isInterface || iface.methods.empty()) continue;
    const std::vector<const TypeInfo*>* fewest = nullptr;
    for (const auto& [name, c] : iface.methodSet) {
      auto it = byMethod.find(name);
      if (it == byMethod.end()) {
        fewest = nullptr;
        break;
      }
      if (fewest == nullptr || it->second.size() < fewest->size()) fewest = &it->second;
    }
    if (fewest == nullptr) continue;
    for (const TypeInfo* t : *fewest) {
      bool satisfies = true;
      for (const auto& [name, want] : iface.methodSet) {
        auto have = t->methodSet.find(name);
        if (have == t->methodSet.end() || have->second->interfaceMethod ||
            have->second->paramCount != want->paramCount ||
            have->second->results.size() != want->results.size()) {
          satisfies = false;
          break;
        }
      }
      if (!satisfies) continue;
      for (const auto& [name, own] : iface.methods) {
        dispatches_[files_[iface.file].path].emplace_back(own->id, t->methodSet.at(name)->id);
      }
    }
  }

  // A standard-library interface dispatches only where the project imports its package (and
  // the package is not the project's own): a graph of code that never names io.Writer gets no
  // io.Writer node.
  std::unordered_set<std::string> importedOutside = {""};  // "" is the package of `error`
  for (const FileInfo& info : files_) {
    for (const auto& [name, ref] : info.imports) {
      if (ref.pkg == nullptr) importedOutside.insert(ref.path);
    }
  }
  for (std::string_view iface : go::StdInterfaces()) {
    std::size_t dot = iface.rfind('.');
    std::string package(dot == std::string_view::npos ? "" : iface.substr(0, dot));
    if (importedOutside.count(package) == 0) continue;
    std::span<const go::StdMethod> methods = go::StdInterfaceMethods(iface);
    auto first = byMethod.find(std::string(methods[0].name));
    if (first == byMethod.end()) continue;
    for (const TypeInfo* t : first->second) {
      bool satisfies = true;
      for (const go::StdMethod& m : methods) {
        auto have = t->methodSet.find(std::string(m.name));
        if (have == t->methodSet.end() || have->second->interfaceMethod ||
            have->second->paramCount != m.params ||
            have->second->results.size() != static_cast<std::size_t>(m.results)) {
          satisfies = false;
          break;
        }
      }
      if (!satisfies) continue;
      for (const go::StdMethod& m : methods) {
        if (m.owner != iface) continue;  // an embedding interface: its parts dispatch
        stdDispatches_.emplace_back(std::string(iface) + "." + std::string(m.name),
                                    t->methodSet.at(std::string(m.name))->id);
      }
    }
  }

  // The file an IMPORTS edge leads to: the one named after the package, else the first.
  for (const Package& pkg : packages_) {
    std::string chosen;
    for (std::size_t i : pkg.files) {
      const std::string& p = files_[i].path;
      std::string base = p.substr(p.rfind('/') + 1);
      if (chosen.empty() || base == pkg.name + ".go") chosen = p;
      if (base == pkg.name + ".go") break;
    }
    mainFile_[&pkg] = chosen;
  }

  // Resolve frees each summary when it is done with it: nothing past this point may reach a
  // file's summary but its own.
  for (TypeInfo& t : types_) t.decl = nullptr;
  for (FileInfo& info : files_) info.file = nullptr;
}

}  // namespace corvane::extract::go_resolve
