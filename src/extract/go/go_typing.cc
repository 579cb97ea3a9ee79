// Typing Go expressions: the type a type expression names, the members of a type (fields,
// methods, promoted ones), and the value of an expression as far as the project's declarations
// tell it; shared by Link (package variables) and Resolve (locals, receivers, callees).
#include "extract/go/go_resolver.h"
#include "extract/go/go_std_interfaces.h"

namespace corvane::extract::go_resolve {

const std::unordered_set<std::string>& builtinFunctions() {
  static const std::unordered_set<std::string> names = {
      "append", "cap", "clear", "close", "complex", "copy",  "delete",  "imag", "len",
      "make",   "max", "min",   "new",   "panic",   "print", "println", "real", "recover"};
  return names;
}

const std::unordered_set<std::string>& basicTypes() {
  static const std::unordered_set<std::string> names = {
      "bool",   "byte",   "complex64", "complex128", "error", "float32",   "float64", "int",
      "int8",   "int16",  "int32",     "int64",      "rune",  "string",    "uint",    "uint8",
      "uint16", "uint32", "uint64",    "uintptr",    "any",   "comparable"};
  return names;
}

Ty basic(const char* name) {
  Ty t;
  t.kind = Ty::kBasic;
  t.name = name;
  return t;
}
Ty named(const TypeInfo* info) {
  Ty t;
  t.kind = Ty::kNamed;
  t.info = info;
  t.name = info->id;
  return t;
}
Ty wrap(Ty::Kind kind, Ty elem) {
  Ty t;
  t.kind = kind;
  t.elems.push_back(std::move(elem));
  return t;
}

std::string defaultName(const std::string& path) {
  std::string last = path.substr(path.rfind('/') + 1);
  auto isVersion = [](const std::string& s) {
    return s.size() >= 2 && s[0] == 'v' &&
           s.find_first_not_of("0123456789", 1) == std::string::npos;
  };
  if (isVersion(last) && path.rfind('/') != std::string::npos) {
    std::string parent = path.substr(0, path.rfind('/'));
    last = parent.substr(parent.rfind('/') + 1);
  }
  if (std::size_t dot = last.rfind(".v");
      dot != std::string::npos && isVersion(last.substr(dot + 1))) {
    last.resize(dot);
  }
  return last;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

Ty GoFrontEnd::resolveType(const FileInfo& f, const std::unordered_map<std::string, Ty>* typeParams,
                           std::int32_t i, int depth) const {
  if (i < 0 || depth > 50) return {};
  const go::Node& n = node(f, i);
  switch (n.kind) {
    case NodeKind::kTypeName: {
      std::size_t dot = n.text.find('.');
      if (dot != std::string::npos) {
        auto it = f.imports.find(n.text.substr(0, dot));
        if (it == f.imports.end()) return {};
        std::string name = n.text.substr(dot + 1);
        Ty t;
        t.kind = Ty::kNamed;
        if (it->second.pkg != nullptr) {
          auto type = it->second.pkg->types.find(name);
          if (type == it->second.pkg->types.end()) return {};
          t.info = type->second;
          t.name = type->second->id;
        } else {
          t.name = it->second.path + "." + name;
        }
        return t;
      }
      if (typeParams != nullptr) {
        if (auto it = typeParams->find(n.text); it != typeParams->end()) return it->second;
      }
      auto lookup = [&](const Package* p) -> const TypeInfo* {
        auto it = p->types.find(n.text);
        return it == p->types.end() ? nullptr : it->second;
      };
      const TypeInfo* info = lookup(f.pkg);
      for (std::size_t k = 0; info == nullptr && k < f.dotImports.size(); ++k) {
        info = lookup(f.dotImports[k]);
      }
      if (info != nullptr) {
        if (info->isAlias) {
          if (info->aliasDone) return info->aliasOf;
          if (info->decl == nullptr || depth >= 8) return {};
          return resolveType(files_[info->file], nullptr, info->decl->type, depth + 1);
        }
        return named(info);
      }
      if (basicTypes().count(n.text) != 0) return basic(n.text.c_str());
      return {};
    }
    case NodeKind::kPointer:
      return wrap(Ty::kPointer, resolveType(f, typeParams, n.a, depth + 1));
    case NodeKind::kSlice:
      return wrap(Ty::kSlice, resolveType(f, typeParams, n.a, depth + 1));
    case NodeKind::kChan:
      return wrap(Ty::kChan, resolveType(f, typeParams, n.a, depth + 1));
    case NodeKind::kMap: {
      Ty t = wrap(Ty::kMap, resolveType(f, typeParams, n.a, depth + 1));
      t.elems.push_back(resolveType(f, typeParams, n.b, depth + 1));
      return t;
    }
    case NodeKind::kFuncType: {
      Ty t;
      t.kind = Ty::kFunc;
      for (std::int32_t r : n.list) t.elems.push_back(resolveType(f, typeParams, r, depth + 1));
      return t;
    }
    default:
      return {};
  }
}

Ty GoFrontEnd::underlying(Ty t) const {
  for (int k = 0;
       k < 8 && t.kind == Ty::kNamed && t.info != nullptr && t.info->underlying.kind != Ty::kNone;
       ++k) {
    Ty next = t.info->underlying;
    t = std::move(next);
  }
  return t;
}

// A field or method of a value of type `t` (a pointer is looked through): fields first, then
// the type's own methods, then what its embedded fields have, depth first.
Value GoFrontEnd::member(const Ty& type, const std::string& name, int depth) const {
  Value v;
  if (depth > 8) return v;
  const Ty& t = type.kind == Ty::kPointer && !type.elems.empty() ? type.elems[0] : type;
  // A method as a value: the callable, how it was found, and a function type of its results.
  auto method = [&v](const Callable* c, const char* via) {
    v.func = c;
    v.via = via;
    Ty ft;
    ft.kind = Ty::kFunc;
    ft.elems = c->results;
    v.types.push_back(std::move(ft));
  };
  if ((t.kind == Ty::kBasic && t.name == "error") || (t.kind == Ty::kNamed && t.info == nullptr)) {
    if (auto it = stdMethods_.find(t.name + "." + name); it != stdMethods_.end()) {
      for (const go::StdMethod& m : go::StdInterfaceMethods(t.name)) {
        if (m.name != name) continue;
        method(it->second, "interface");
        return v;
      }
    }
    if (t.kind == Ty::kNamed) v.external = t.name + "." + name;
    return v;
  }
  if (t.kind == Ty::kOutside) v.outside = true;
  if (t.kind != Ty::kNamed) return v;
  const TypeInfo& info = *t.info;
  if (info.isInterface) {
    if (auto it = info.methodSet.find(name); it != info.methodSet.end()) {
      method(it->second, "interface");
    }
    return v;
  }
  for (const FieldInfo& field : info.fields) {
    if (field.name == name) {
      v.types.push_back(field.type);
      return v;
    }
  }
  if (auto it = info.methods.find(name); it != info.methods.end()) {
    method(it->second, "inferred");
    return v;
  }
  for (const FieldInfo& field : info.fields) {
    if (!field.embedded) continue;
    Value inner = member(field.type, name, depth + 1);
    if (!inner.types.empty() || inner.func != nullptr || !inner.external.empty()) return inner;
  }
  if (info.underlying.kind == Ty::kNamed) return member(info.underlying, name, depth + 1);
  return v;
}

Value GoFrontEnd::eval(const Scope& s, std::int32_t i, int depth) const {
  Value v;
  if (i < 0 || depth > 200) return v;
  const FileInfo& f = s.file;
  const go::Node& n = node(f, i);
  auto funcValue = [&](const Callable* c, const char* via) {
    v.func = c;
    v.via = via;
    Ty t;
    t.kind = Ty::kFunc;
    t.callable = c;
    t.elems = c->results;
    v.types.push_back(std::move(t));
  };
  switch (n.kind) {
    case NodeKind::kIdent: {
      if (auto it = s.locals.find(n.text); it != s.locals.end()) {
        v.local = true;
        v.types.push_back(it->second);
        if (it->second.kind == Ty::kFunc && it->second.callable != nullptr) {
          v.func = it->second.callable;
          v.via = "value";
        }
        return v;
      }
      if (s.typeParams != nullptr) {
        if (auto it = s.typeParams->find(n.text); it != s.typeParams->end()) {
          v.isType = true;
          v.types.push_back(it->second);
          return v;
        }
      }
      auto inPackage = [&](const Package* p, const char* via) {
        if (auto fn = p->funcs.find(n.text); fn != p->funcs.end()) {
          funcValue(fn->second, via);
          return true;
        }
        if (auto var = p->vars.find(n.text); var != p->vars.end()) {
          v.types.push_back(var->second);
          return true;
        }
        if (auto type = p->types.find(n.text); type != p->types.end()) {
          v.isType = true;
          v.types.push_back(named(type->second));
          return true;
        }
        return false;
      };
      if (inPackage(f.pkg, "direct")) return v;
      for (const Package* p : f.dotImports) {
        if (inPackage(p, "import")) return v;
      }
      if (auto it = f.imports.find(n.text); it != f.imports.end()) {
        v.pkg = &it->second;
        return v;
      }
      if (basicTypes().count(n.text) != 0) {
        v.isType = true;
        v.types.push_back(basic(n.text.c_str()));
      }
      return v;
    }
    case NodeKind::kSelector: {
      Value x = eval(s, n.a, depth + 1);
      if (x.pkg != nullptr) {
        // cgo's `C` is no package: the C functions it names stay unresolved.
        if (x.pkg->path == "C") return v;
        if (x.pkg->pkg == nullptr) {
          v.external = x.pkg->path + "." + n.text;
          return v;
        }
        const Package* p = x.pkg->pkg;
        if (auto fn = p->funcs.find(n.text); fn != p->funcs.end()) {
          funcValue(fn->second, "import");
        } else if (auto var = p->vars.find(n.text); var != p->vars.end()) {
          v.types.push_back(var->second);
        } else if (auto type = p->types.find(n.text); type != p->types.end()) {
          v.isType = true;
          v.types.push_back(named(type->second));
        }
        return v;
      }
      if (x.types.empty()) {
        v.outside = x.outside || !x.external.empty();  // `os.Stdout.Write`, `req.URL.Query`
        return v;
      }
      Value m = member(x.types[0], n.text, 0);
      if (m.outside) return m;
      if (x.isType) {
        // A method expression, `T.M` or `(*T).M`: the method as a function value.
        if (m.func == nullptr) return v;
        funcValue(m.func, m.via);
        return v;
      }
      if (m.func != nullptr) {
        const char* via = m.via;
        funcValue(m.func, via);
        return v;
      }
      return m;
    }
    case NodeKind::kCall: {
      Value fn = eval(s, n.a, depth + 1);
      if (fn.isType) {
        if (!fn.types.empty()) v.types.push_back(fn.types[0]);
        return v;
      }
      const go::Node& callee = node(f, n.a);
      if (callee.kind == NodeKind::kIdent && fn.types.empty() && fn.pkg == nullptr &&
          builtinFunctions().count(callee.text) != 0) {
        if ((callee.text == "new" || callee.text == "make") && !n.list.empty()) {
          Ty t = resolveType(f, s.typeParams, n.list[0]);
          if (t.kind == Ty::kNone) t = first(eval(s, n.list[0], depth + 1));
          v.types.push_back(callee.text == "new" ? wrap(Ty::kPointer, t) : t);
        } else if (callee.text == "append" && !n.list.empty()) {
          v.types.push_back(first(eval(s, n.list[0], depth + 1)));
        } else if (callee.text == "len" || callee.text == "cap" || callee.text == "copy") {
          v.types.push_back(basic("int"));
        }
        return v;
      }
      if (!fn.types.empty() && fn.types[0].kind == Ty::kFunc) {
        v.types = fn.types[0].elems;
      } else if (fn.outside || !fn.external.empty()) {
        Ty t;
        t.kind = Ty::kOutside;
        v.types.push_back(std::move(t));
      }
      return v;
    }
    case NodeKind::kComposite:
      v.types.push_back(resolveType(f, s.typeParams, n.a));
      return v;
    case NodeKind::kAddressOf:
      v.types.push_back(wrap(Ty::kPointer, first(eval(s, n.a, depth + 1))));
      return v;
    case NodeKind::kDeref: {
      Value x = eval(s, n.a, depth + 1);
      Ty t = first(x);
      if (x.isType) {
        v.isType = true;
        v.types.push_back(wrap(Ty::kPointer, t));
      } else if (t.kind == Ty::kPointer && !t.elems.empty()) {
        v.types.push_back(t.elems[0]);
      } else if (t.kind == Ty::kOutside) {
        v.types.push_back(t);
      }
      return v;
    }
    case NodeKind::kIndex: {
      Value x = eval(s, n.a, depth + 1);
      if (x.func != nullptr || x.isType) return x;  // an instantiation: f[int], List[int]
      Ty t = underlying(first(x));
      if (t.kind == Ty::kPointer && !t.elems.empty()) t = underlying(t.elems[0]);
      if (t.kind == Ty::kOutside) {
        v.types.push_back(t);
      } else if (t.kind == Ty::kSlice && !t.elems.empty()) {
        v.types.push_back(t.elems[0]);
      } else if (t.kind == Ty::kMap && t.elems.size() == 2) {
        v.types = {t.elems[1], basic("bool")};
      } else if (t.kind == Ty::kBasic && t.name == "string") {
        v.types.push_back(basic("byte"));
      }
      return v;
    }
    case NodeKind::kSliceOf:
      v.types.push_back(first(eval(s, n.a, depth + 1)));
      return v;
    case NodeKind::kTypeAssert:
      v.types = {resolveType(f, s.typeParams, n.b), basic("bool")};
      return v;
    case NodeKind::kFuncLit: {
      Ty t;
      t.kind = Ty::kFunc;
      for (std::int32_t r : n.list) t.elems.push_back(resolveType(f, s.typeParams, r));
      v.types.push_back(std::move(t));
      return v;
    }
    case NodeKind::kTypeName:
    case NodeKind::kPointer:
    case NodeKind::kSlice:
    case NodeKind::kMap:
    case NodeKind::kChan:
    case NodeKind::kFuncType:
      v.isType = true;
      v.types.push_back(resolveType(f, s.typeParams, i));
      return v;
    default:
      return v;
  }
}

std::string GoFrontEnd::calleeText(const FileInfo& f, std::int32_t i, int depth) const {
  if (i < 0 || depth > 20) return "(...)";
  const go::Node& n = node(f, i);
  switch (n.kind) {
    case NodeKind::kIdent:
    case NodeKind::kTypeName:
      return n.text;
    case NodeKind::kSelector:
      return calleeText(f, n.a, depth + 1) + "." + n.text;
    case NodeKind::kCall:
      return calleeText(f, n.a, depth + 1) + "()";
    case NodeKind::kIndex:
      return calleeText(f, n.a, depth + 1) + "[...]";
    case NodeKind::kDeref:
      return "(*" + calleeText(f, n.a, depth + 1) + ")";
    case NodeKind::kTypeAssert:
      return calleeText(f, n.a, depth + 1) + ".(...)";
    default:
      return "(...)";
  }
}

void GoFrontEnd::bindEvent(Scope& s, const go::Event& e) const {
  auto set = [&](const std::string& name, Ty t) {
    if (name != "_") s.locals[name] = std::move(t);
  };
  switch (e.kind) {
    case EventKind::kBind: {
      if (e.type >= 0) {
        Ty t = resolveType(s.file, s.typeParams, e.type);
        for (const std::string& name : e.names) set(name, t);
      } else if (e.values.size() == e.names.size()) {
        // Evaluated before any is bound: `a, b := b, a`.
        std::vector<Ty> types;
        for (std::int32_t value : e.values) types.push_back(first(eval(s, value)));
        for (std::size_t k = 0; k < e.names.size(); ++k) set(e.names[k], std::move(types[k]));
      } else if (e.values.size() == 1) {
        Value v = eval(s, e.values[0]);
        bool outside = v.types.size() == 1 && v.types[0].kind == Ty::kOutside;
        for (std::size_t k = 0; k < e.names.size(); ++k) {
          set(e.names[k], outside ? v.types[0] : k < v.types.size() ? v.types[k] : Ty{});
        }
      } else {
        for (const std::string& name : e.names) set(name, {});
      }
      return;
    }
    case EventKind::kRangeBind: {
      Ty t = underlying(first(eval(s, e.expr)));
      if (t.kind == Ty::kPointer && !t.elems.empty()) t = underlying(t.elems[0]);
      Ty key, value;
      if (t.kind == Ty::kOutside) {
        key = value = t;
      } else if (t.kind == Ty::kSlice && !t.elems.empty()) {
        key = basic("int");
        value = t.elems[0];
      } else if (t.kind == Ty::kMap && t.elems.size() == 2) {
        key = t.elems[0];
        value = t.elems[1];
      } else if (t.kind == Ty::kChan && !t.elems.empty()) {
        key = t.elems[0];
      } else if (t.kind == Ty::kBasic && t.name == "string") {
        key = basic("int");
        value = basic("rune");
      }
      if (!e.names.empty()) set(e.names[0], key);
      if (e.names.size() > 1) set(e.names[1], value);
      return;
    }
    case EventKind::kSwitchBind: {
      Ty t = e.type >= 0 ? resolveType(s.file, s.typeParams, e.type) : first(eval(s, e.expr));
      for (const std::string& name : e.names) set(name, t);
      return;
    }
    default:
      return;
  }
}

}  // namespace corvane::extract::go_resolve
