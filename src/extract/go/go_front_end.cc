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

#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/file_io.h"
#include "extract/go/go_modules.h"
#include "extract/go/go_std_interfaces.h"
#include "extract/go/go_syntax.h"

namespace corvane::extract {
namespace {

using go::EventKind;
using go::GoFile;
using go::NodeKind;

struct TypeInfo;
struct Callable;

struct Ty {
  // kOutside: a value from outside the project whose type is not known (the result of a call
  // into another module); whatever is called on it lies outside the project too.
  enum Kind : std::uint8_t {
    kNone,
    kBasic,
    kNamed,
    kPointer,
    kSlice,
    kMap,
    kChan,
    kFunc,
    kOutside
  };
  Kind kind = kNone;
  std::string name;                    // kBasic: "int"; kNamed: "path.Name"
  const TypeInfo* info = nullptr;      // kNamed: the project's type
  const Callable* callable = nullptr;  // kFunc: the function a value names
  std::vector<Ty> elems;               // element; map: key, value; func: results
};

struct Callable {
  std::string id;
  std::int32_t paramCount = 0;
  std::vector<Ty> results;
  bool interfaceMethod = false;
  bool external = false;  // a standard-library interface's method: an external node
};

struct Package;

struct FieldInfo {
  std::string name;
  Ty type;
  bool embedded = false;
};

struct TypeInfo {
  std::string id;
  const Package* pkg = nullptr;
  std::size_t file = 0;                // index of the declaring file
  const go::TypeDecl* decl = nullptr;  // valid during Link only (summaries go after Resolve)
  std::size_t declIndex = 0;           // in its file's types
  bool isInterface = false;
  bool isStruct = false;
  bool isAlias = false;
  bool aliasDone = false;
  Ty aliasOf;
  Ty underlying;  // of a type that is neither a struct nor an interface
  std::vector<Ty> typeParams;
  std::vector<FieldInfo> fields;
  std::map<std::string, Callable*> methods;  // declared: concrete or the interface's own
  std::vector<Ty> embeddedInterfaces;
  std::map<std::string, const Callable*> methodSet;  // with embedded ones / promoted ones
};

struct Package {
  std::string path;  // the ids' prefix
  std::string name;  // the package clause
  std::vector<std::size_t> files;
  std::unordered_map<std::string, Callable*> funcs;
  std::unordered_map<std::string, TypeInfo*> types;
  std::unordered_map<std::string, Ty> vars;
};

struct ImportRef {
  const Package* pkg = nullptr;  // null outside the project
  std::string path;
};

struct FileInfo {
  const GoFile* file = nullptr;
  std::string path;
  Package* pkg = nullptr;
  std::unordered_map<std::string, ImportRef> imports;  // by the name the file uses
  std::vector<const Package*> dotImports;
  std::vector<std::pair<const Package*, std::int64_t>> importedPackages;  // with the line
  std::vector<const Callable*> functions;  // per GoFile::functions; null for `_`
};

struct Value {
  std::vector<Ty> types;
  const Callable* func = nullptr;
  bool isType = false;
  bool local = false;
  const ImportRef* pkg = nullptr;
  std::string external;
  bool outside = false;  // something outside the project, not known by name
  const char* via = "";
};

using Locals = std::unordered_map<std::string, Ty>;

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
Ty wrap(Ty::Kind kind, Ty elem) {
  Ty t;
  t.kind = kind;
  t.elems.push_back(std::move(elem));
  return t;
}

// A package's name as importers use it by default: the last element of its path, without a
// major-version element (`example.com/m/v2`) or a `.vN` suffix (`gopkg.in/yaml.v3`).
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

class GoFrontEnd final : public FrontEnd {
 public:
  explicit GoFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    return go::CollectGoFile(file);
  }

  void Link(const std::vector<const FileSummary*>& summaries,
            const std::vector<std::string>& paths) override;
  std::vector<std::string> LinkProblems() const override { return problems_; }

  void Resolve(const FileSummary& summary, const std::string& path,
               FileResult& result) const override;

 private:
  // Typing, shared by Link (package variables) and Resolve.
  struct Scope {
    const FileInfo& file;
    const std::unordered_map<std::string, Ty>* typeParams;
    Locals locals;
  };
  const go::Node& node(const FileInfo& f, std::int32_t i) const {
    return f.file->nodes[static_cast<std::size_t>(i)];
  }
  Ty resolveType(const FileInfo& f, const std::unordered_map<std::string, Ty>* typeParams,
                 std::int32_t i, int depth = 0) const;
  Value eval(const Scope& s, std::int32_t i, int depth = 0) const;
  Value member(const Ty& t, const std::string& name, int depth) const;
  Ty underlying(Ty t) const;
  Ty first(const Value& v) const { return v.types.empty() ? Ty{} : v.types[0]; }
  std::string calleeText(const FileInfo& f, std::int32_t i, int depth = 0) const;
  void bindEvent(Scope& s, const go::Event& e) const;
  void computeMethodSet(TypeInfo& t, int depth);

  FrontEndSettings settings_;
  std::deque<Package> packages_;
  std::deque<TypeInfo> types_;
  std::deque<Callable> callables_;
  std::vector<FileInfo> files_;
  std::unordered_map<const FileSummary*, std::size_t> fileIndex_;
  std::map<std::string, const Package*> byDirectory_;  // import path -> the package importers get
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> dispatches_;  // by file
  std::unordered_map<const Package*, std::string> mainFile_;  // the target of IMPORTS edges
  // "io.ReadWriter.Read" -> the callable of io.Reader.Read, for every interface of the table.
  std::unordered_map<std::string, const Callable*> stdMethods_;
  std::vector<std::pair<std::string, std::string>> stdDispatches_;  // written by the first file
  std::vector<std::string> problems_;                               // go.mod files naming no module
};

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
        Ty t;
        t.kind = Ty::kNamed;
        t.info = info;
        t.name = info->id;
        return t;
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
  if ((t.kind == Ty::kBasic && t.name == "error") || (t.kind == Ty::kNamed && t.info == nullptr)) {
    if (auto it = stdMethods_.find(t.name + "." + name); it != stdMethods_.end()) {
      for (const go::StdMethod& m : go::StdInterfaceMethods(t.name)) {
        if (m.name != name) continue;
        v.func = it->second;
        v.via = "interface";
        Ty ft;
        ft.kind = Ty::kFunc;
        ft.elems = it->second->results;
        v.types.push_back(std::move(ft));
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
      v.func = it->second;
      v.via = "interface";
      Ty ft;
      ft.kind = Ty::kFunc;
      ft.elems = it->second->results;
      v.types.push_back(std::move(ft));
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
    v.func = it->second;
    v.via = "inferred";
    Ty ft;
    ft.kind = Ty::kFunc;
    ft.elems = it->second->results;
    v.types.push_back(std::move(ft));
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
          Ty t;
          t.kind = Ty::kNamed;
          t.info = type->second;
          t.name = type->second->id;
          v.types.push_back(std::move(t));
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
          Ty t;
          t.kind = Ty::kNamed;
          t.info = type->second;
          t.name = type->second->id;
          v.types.push_back(std::move(t));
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

}  // namespace

std::unique_ptr<FrontEnd> NewGoFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<GoFrontEnd>(settings);
}

FileRole ClassifyGoFile(std::string_view path, std::string_view head) {
  if (endsWith(path, ".pb.go")) return FileRole::kGenerated;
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
