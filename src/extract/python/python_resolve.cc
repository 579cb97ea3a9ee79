// Python name resolution: an abstract interpretation of every scope's statements in source
// order, over small sets of values (a module, a function, a bound method, a class, an instance
// of a class, super(), a name outside the project). Bindings are flow-sensitive inside a scope:
// an assignment replaces what a name held, and after an if, try or loop the name holds what any
// arm left in it. Functions see their module's final namespace, as they run after it is loaded.
//
// Three passes over the project, serial and in path order (so the output never depends on
// threads):
//   1. namespaces: each module's top level and class bodies, on demand when another module
//      imports it (an import cycle sees the part of the namespace built so far);
//   2. gathering: every function body too, recording what calls pass to each parameter and what
//      methods store on self (run twice, so a value passed through two calls arrives);
//   3. emission: every body again, now writing the edges and counting the call sites.
// What a function returns is inferred on demand from its return statements (and its return
// annotation), memoized per pass.
//
// Precision comes first: a call whose callee is not known is counted as unresolved, never
// guessed; a name the function binds itself never falls back to a global of the same name.
#include "extract/python/python_resolve.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "extract/python/python_modules.h"

namespace corvane::extract::python {
namespace {

enum class Via : std::uint8_t {
  kDirect,
  kImport,
  kSelf,
  kSuper,
  kAnnotation,
  kInferred,
  kArgument,
  kDecorator,
  kWith,
  kFor,
};

const char* viaName(Via via) {
  switch (via) {
    case Via::kDirect:
      return "direct";
    case Via::kImport:
      return "import";
    case Via::kSelf:
      return "self";
    case Via::kSuper:
      return "super";
    case Via::kAnnotation:
      return "annotation";
    case Via::kInferred:
      return "inferred";
    case Via::kArgument:
      return "argument";
    case Via::kDecorator:
      return "decorator";
    case Via::kWith:
      return "with";
    case Via::kFor:
      return "for";
  }
  return "";
}

enum class VK : std::uint8_t {
  kModule,    // a: interned dotted name
  kFunction,  // a: def
  kBound,     // a: def, b: the receiver's class def
  kClass,     // a: def
  kInstance,  // a: class def
  kSuper,     // a: the class def after which to look, b: 1 for an instance receiver
  kExternal,  // a: interned dotted name outside the project
  kElements,  // a: class def; a container whose elements are instances of it
};

struct Value {
  VK kind;
  Via via;
  std::int32_t a = -1;
  std::int32_t b = -1;
  bool same(const Value& o) const { return kind == o.kind && a == o.a && b == o.b; }
};

using Values = std::vector<Value>;
constexpr std::size_t kMaxValues = 16;

void addValue(Values& vs, const Value& v) {
  for (const Value& x : vs) {
    if (x.same(v)) return;
  }
  if (vs.size() < kMaxValues) vs.push_back(v);
}
void addValues(Values& vs, const Values& more) {
  for (const Value& v : more) addValue(vs, v);
}
Values withVia(Values vs, Via via) {
  for (Value& v : vs) v.via = via;
  return vs;
}

using Env = std::unordered_map<std::string, Values>;
using Actuals = std::vector<std::optional<Values>>;  // per parameter: what one call passes

const std::unordered_set<std::string>& builtinNames() {
  static const std::unordered_set<std::string> names = {"abs",
                                                        "aiter",
                                                        "all",
                                                        "anext",
                                                        "any",
                                                        "ascii",
                                                        "bin",
                                                        "bool",
                                                        "breakpoint",
                                                        "bytearray",
                                                        "bytes",
                                                        "callable",
                                                        "chr",
                                                        "classmethod",
                                                        "compile",
                                                        "complex",
                                                        "delattr",
                                                        "dict",
                                                        "dir",
                                                        "divmod",
                                                        "enumerate",
                                                        "eval",
                                                        "exec",
                                                        "filter",
                                                        "float",
                                                        "format",
                                                        "frozenset",
                                                        "getattr",
                                                        "globals",
                                                        "hasattr",
                                                        "hash",
                                                        "help",
                                                        "hex",
                                                        "id",
                                                        "input",
                                                        "int",
                                                        "isinstance",
                                                        "issubclass",
                                                        "iter",
                                                        "len",
                                                        "list",
                                                        "locals",
                                                        "map",
                                                        "max",
                                                        "memoryview",
                                                        "min",
                                                        "next",
                                                        "object",
                                                        "oct",
                                                        "open",
                                                        "ord",
                                                        "pow",
                                                        "print",
                                                        "property",
                                                        "range",
                                                        "repr",
                                                        "reversed",
                                                        "round",
                                                        "set",
                                                        "setattr",
                                                        "slice",
                                                        "sorted",
                                                        "staticmethod",
                                                        "str",
                                                        "sum",
                                                        "super",
                                                        "tuple",
                                                        "type",
                                                        "vars",
                                                        "zip",
                                                        "__import__",
                                                        "NotImplemented",
                                                        "Ellipsis",
                                                        "BaseException",
                                                        "Exception",
                                                        "ArithmeticError",
                                                        "AssertionError",
                                                        "AttributeError",
                                                        "BlockingIOError",
                                                        "BrokenPipeError",
                                                        "BufferError",
                                                        "ChildProcessError",
                                                        "ConnectionAbortedError",
                                                        "ConnectionError",
                                                        "ConnectionRefusedError",
                                                        "ConnectionResetError",
                                                        "EOFError",
                                                        "EnvironmentError",
                                                        "FileExistsError",
                                                        "FileNotFoundError",
                                                        "FloatingPointError",
                                                        "GeneratorExit",
                                                        "IOError",
                                                        "ImportError",
                                                        "IndentationError",
                                                        "IndexError",
                                                        "InterruptedError",
                                                        "IsADirectoryError",
                                                        "KeyError",
                                                        "KeyboardInterrupt",
                                                        "LookupError",
                                                        "MemoryError",
                                                        "ModuleNotFoundError",
                                                        "NameError",
                                                        "NotADirectoryError",
                                                        "NotImplementedError",
                                                        "OSError",
                                                        "OverflowError",
                                                        "PermissionError",
                                                        "ProcessLookupError",
                                                        "RecursionError",
                                                        "ReferenceError",
                                                        "RuntimeError",
                                                        "StopAsyncIteration",
                                                        "StopIteration",
                                                        "SyntaxError",
                                                        "SystemError",
                                                        "SystemExit",
                                                        "TabError",
                                                        "TimeoutError",
                                                        "TypeError",
                                                        "UnboundLocalError",
                                                        "UnicodeDecodeError",
                                                        "UnicodeEncodeError",
                                                        "UnicodeError",
                                                        "UnicodeTranslateError",
                                                        "ValueError",
                                                        "ZeroDivisionError",
                                                        "Warning",
                                                        "UserWarning",
                                                        "DeprecationWarning",
                                                        "PendingDeprecationWarning",
                                                        "SyntaxWarning",
                                                        "RuntimeWarning",
                                                        "FutureWarning",
                                                        "ImportWarning",
                                                        "UnicodeWarning",
                                                        "BytesWarning",
                                                        "ResourceWarning",
                                                        "EncodingWarning",
                                                        "ExceptionGroup",
                                                        "BaseExceptionGroup",
                                                        "__build_class__",
                                                        "copyright",
                                                        "credits",
                                                        "license",
                                                        "exit",
                                                        "quit"};
  return names;
}

// A function, class, lambda or module scope of some file, numbered across the project.
struct Def {
  int file = 0;
  Index scope = 0;
  std::string id;  // node id (the file path for a module)
  ScopeKind kind = ScopeKind::kModule;
  std::int32_t parent = -1;    // the enclosing scope's def
  std::int32_t classDef = -1;  // a method's class
  bool isStatic = false, isClassMethod = false, isProperty = false, isAccessor = false;
};

struct ClassInfo {
  Env ns;                           // own namespace: the class body, then assignments to C.x
  std::vector<std::int32_t> bases;  // project classes
  bool unknownBase = false;         // a base outside the project or not understood
  bool basesDone = false;
  bool nsDone = false;
  std::vector<std::int32_t> mro;
  int mroState = 0;   // 0 not computed, 1 computing, 2 done
  Env instanceAttrs;  // self.x = ... in its methods
  std::vector<std::pair<std::string, std::int32_t>> ownMethods;  // in source order
};

enum class Mode { kNamespaces, kGather, kEmit, kReturns };

struct Frame {
  int file = 0;
  std::int32_t def = -1;
  Env env;
  Frame* enclosing = nullptr;  // a function frame whose locals this one can see (closures)
  std::unordered_set<std::string> globals;
  Values returns;
  std::string sourceKey;  // the node the calls made here come from
  bool isModule = false;
};

class Project {
 public:
  Project(const std::vector<const PythonFile*>& files, const std::vector<std::string>& paths,
          const FrontEndSettings& settings)
      : files_(files), paths_(paths), settings_(settings), results_(files.size()) {
    modules_ = BuildModuleTable(paths, settings.allFiles, settings.pythonPath);
    moduleState_.resize(files.size());
    counted_.resize(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
      counted_[f].assign(files[f]->exprs.size(), false);
      moduleName_.push_back(intern(modules_.names[f]));
    }
    buildDefs();
  }

  std::vector<FileResult> Run() {
    mode_ = Mode::kNamespaces;
    for (std::size_t f = 0; f < files_.size(); ++f) moduleNamespace(static_cast<int>(f));
    for (int round = 0; round < 2; ++round) {
      returnsMemo_.clear();
      mode_ = Mode::kGather;
      for (std::size_t f = 0; f < files_.size(); ++f) runModule(static_cast<int>(f));
    }
    returnsMemo_.clear();
    mode_ = Mode::kEmit;
    for (std::size_t f = 0; f < files_.size(); ++f) runModule(static_cast<int>(f));
    emitDeclarations();
    emitDispatches();
    return std::move(results_);
  }

 private:
  // ---- setup ----

  std::int32_t intern(const std::string& s) {
    auto [it, added] = internIds_.emplace(s, static_cast<std::int32_t>(interned_.size()));
    if (added) interned_.push_back(s);
    return it->second;
  }

  const PythonFile& file(int f) const { return *files_[static_cast<std::size_t>(f)]; }
  const Scope& scopeOf(std::int32_t def) const {
    const Def& d = defs_[static_cast<std::size_t>(def)];
    return file(d.file).scopes[static_cast<std::size_t>(d.scope)];
  }
  std::int32_t defOf(int f, Index scope) const {
    return defBase_[static_cast<std::size_t>(f)] + scope;
  }
  const Expr* exprAt(int f, Index e) const {
    if (e == kNone) return nullptr;
    return &file(f).exprs[static_cast<std::size_t>(e)];
  }

  void buildDefs() {
    for (std::size_t f = 0; f < files_.size(); ++f) {
      defBase_.push_back(static_cast<std::int32_t>(defs_.size()));
      const PythonFile& pf = *files_[f];
      const std::string& module = modules_.names[f];
      for (std::size_t s = 0; s < pf.scopes.size(); ++s) {
        const Scope& sc = pf.scopes[s];
        Def d;
        d.file = static_cast<int>(f);
        d.scope = static_cast<Index>(s);
        d.kind = sc.kind;
        if (sc.kind == ScopeKind::kModule) {
          d.id = paths_[f];
        } else {
          d.id = module.empty() ? sc.qualName : module + "." + sc.qualName;
        }
        if (sc.parent != kNone) {
          d.parent = defBase_.back() + sc.parent;
          const Scope& parent = pf.scopes[static_cast<std::size_t>(sc.parent)];
          if (parent.kind == ScopeKind::kClass && sc.kind == ScopeKind::kFunction) {
            d.classDef = d.parent;
          }
        }
        for (Index dec : sc.decorators) {
          const Expr& e = pf.exprs[static_cast<std::size_t>(dec)];
          std::string name =
              e.kind == ExprKind::kName || e.kind == ExprKind::kAttribute ? e.name : "";
          if (name == "staticmethod") d.isStatic = true;
          if (name == "classmethod") d.isClassMethod = true;
          if (name == "property" || name == "cached_property") d.isProperty = true;
          if (e.kind == ExprKind::kAttribute && (name == "setter" || name == "deleter")) {
            d.isAccessor = true;
          }
        }
        defs_.push_back(std::move(d));
      }
      for (std::size_t s = 0; s < pf.scopes.size(); ++s) {
        const Scope& sc = pf.scopes[s];
        if (sc.kind != ScopeKind::kFunction || sc.parent == kNone) continue;
        if (pf.scopes[static_cast<std::size_t>(sc.parent)].kind != ScopeKind::kClass) continue;
        classInfo(defBase_.back() + sc.parent)
            .ownMethods.emplace_back(sc.name, defBase_.back() + static_cast<Index>(s));
      }
    }
  }

  ClassInfo& classInfo(std::int32_t def) { return classes_[def]; }

  // ---- modules ----

  int moduleFile(std::int32_t name) const {
    auto it = modules_.byName.find(interned_[static_cast<std::size_t>(name)]);
    return it == modules_.byName.end() ? -1 : it->second;
  }
  // True when `name` is a project module or a package holding some (a namespace package).
  bool isProjectModule(const std::string& name) const {
    auto it = modules_.byName.lower_bound(name);
    if (it == modules_.byName.end()) return false;
    return it->first == name ||
           (it->first.size() > name.size() && it->first.compare(0, name.size(), name) == 0 &&
            it->first[name.size()] == '.');
  }

  const Env* moduleNamespace(int f) {
    ModuleState& st = moduleState_[static_cast<std::size_t>(f)];
    if (st.state == 2) return &st.ns;
    if (st.state == 1) return st.live;
    if (moduleDepth_ > 150) return nullptr;
    ++moduleDepth_;
    Mode saved = mode_;
    mode_ = Mode::kNamespaces;
    st.state = 1;
    Frame frame;
    frame.file = f;
    frame.def = defOf(f, 0);
    frame.isModule = true;
    frame.sourceKey = paths_[static_cast<std::size_t>(f)];
    st.live = &frame.env;
    runBlock(frame, file(f).scopes[0].body);
    ModuleState& done = moduleState_[static_cast<std::size_t>(f)];
    done.ns = std::move(frame.env);
    done.live = nullptr;
    done.state = 2;
    mode_ = saved;
    --moduleDepth_;
    return &done.ns;
  }

  void runModule(int f) {
    Frame frame;
    frame.file = f;
    frame.def = defOf(f, 0);
    frame.isModule = true;
    frame.sourceKey = paths_[static_cast<std::size_t>(f)];
    runBlock(frame, file(f).scopes[0].body);
  }

  // The attribute `name` of module `module` (interned dotted name).
  Values moduleAttribute(std::int32_t module, const std::string& name) {
    Values out;
    int f = moduleFile(module);
    if (f >= 0) {
      if (const Env* ns = moduleNamespace(f)) {
        auto it = ns->find(name);
        if (it != ns->end()) return withVia(it->second, Via::kImport);
      }
    }
    std::string sub = interned_[static_cast<std::size_t>(module)];
    sub = sub.empty() ? name : sub + "." + name;
    if (isProjectModule(sub)) out.push_back({VK::kModule, Via::kImport, intern(sub)});
    return out;
  }

  // The package a relative import of `level` dots starts from.
  std::string relativeBase(int f, std::int32_t level) const {
    std::string name = modules_.names[static_cast<std::size_t>(f)];
    int up = level - (modules_.isPackage[static_cast<std::size_t>(f)] ? 1 : 0);
    for (int i = 0; i < up; ++i) {
      std::size_t dot = name.rfind('.');
      name = dot == std::string::npos ? "" : name.substr(0, dot);
    }
    return name;
  }

  void importEdge(Frame& frame, const std::string& module, std::int32_t line) {
    auto it = modules_.byName.find(module);
    if (it == modules_.byName.end() || mode_ != Mode::kEmit) return;
    RefFact r;
    r.sourceKey = paths_[static_cast<std::size_t>(frame.file)];
    r.targetKey = paths_[static_cast<std::size_t>(it->second)];
    if (r.sourceKey == r.targetKey) return;
    r.siteFile = r.sourceKey;
    r.kind = EdgeKind::kImports;
    r.line = r.spellingLine = line;
    results_[static_cast<std::size_t>(frame.file)].facts.refs.push_back(std::move(r));
  }

  void runImport(Frame& frame, const Stmt& s) {
    if (s.kind == StmtKind::kImport) {
      const std::string& module = s.module;
      importEdge(frame, module, s.line);
      if (!s.alias.empty()) {
        bind(frame, s.alias, moduleValue(module));
        return;
      }
      std::string top = module.substr(0, module.find('.'));
      bind(frame, top, moduleValue(top));
      return;
    }
    std::string base = s.level > 0 ? relativeBase(frame.file, s.level) : "";
    std::string full = s.module.empty() ? base : (base.empty() ? s.module : base + "." + s.module);
    if (s.level > 0 && s.module.empty() && base.empty() && !isProjectModule(full)) full = "";
    bool project = isProjectModule(full) || (s.level > 0);
    if (s.name == "*") {
      importEdge(frame, full, s.line);
      int f = project ? modules_.byName.count(full) ? modules_.byName.at(full) : -1 : -1;
      if (f < 0) return;
      const Env* ns = moduleNamespace(f);
      if (ns == nullptr) return;
      std::vector<std::string> names;
      if (file(f).hasAll) {
        names = file(f).all;
      } else {
        for (const auto& [name, values] : *ns) {
          if (!name.empty() && name[0] != '_') names.push_back(name);
        }
        std::sort(names.begin(), names.end());
      }
      Env copy;
      for (const std::string& n : names) {
        auto it = ns->find(n);
        if (it != ns->end()) {
          copy[n] = withVia(it->second, Via::kImport);
        } else {
          copy[n] = moduleAttribute(intern(full), n);
        }
      }
      for (auto& [n, v] : copy) bind(frame, n, std::move(v));
      return;
    }
    std::string bound = s.alias.empty() ? s.name : s.alias;
    if (!project) {
      std::string path = full.empty() ? s.name : full + "." + s.name;
      bind(frame, bound, {{VK::kExternal, Via::kImport, intern(path)}});
      return;
    }
    std::string sub = full.empty() ? s.name : full + "." + s.name;
    importEdge(frame, modules_.byName.count(sub) ? sub : full, s.line);
    bind(frame, bound, moduleAttribute(intern(full), s.name));
  }

  Values moduleValue(const std::string& name) {
    if (isProjectModule(name)) return {{VK::kModule, Via::kImport, intern(name)}};
    return {{VK::kExternal, Via::kImport, intern(name)}};
  }

  // ---- classes ----

  const std::vector<std::int32_t>& mro(std::int32_t cls) {
    ClassInfo& info = classInfo(cls);
    if (info.mroState == 2 || info.mroState == 1) return info.mro;
    info.mroState = 1;
    // C3 linearization; an inconsistent hierarchy (which Python rejects) falls back to the
    // depth-first order without repeats.
    std::vector<std::vector<std::int32_t>> seqs;
    std::vector<std::int32_t> bases = info.bases;
    for (std::int32_t b : bases) seqs.push_back(mro(b));
    seqs.push_back(bases);
    std::vector<std::int32_t> out{cls};
    bool ok = true;
    while (true) {
      bool allEmpty = true;
      for (const auto& s : seqs) allEmpty = allEmpty && s.empty();
      if (allEmpty) break;
      std::int32_t pick = -1;
      for (const auto& s : seqs) {
        if (s.empty()) continue;
        std::int32_t head = s[0];
        bool inTail = false;
        for (const auto& t : seqs) {
          if (std::find(t.begin() + (t.empty() ? 0 : 1), t.end(), head) != t.end() && !t.empty()) {
            inTail = true;
            break;
          }
        }
        if (!inTail) {
          pick = head;
          break;
        }
      }
      if (pick < 0) {
        ok = false;
        break;
      }
      out.push_back(pick);
      for (auto& s : seqs) {
        if (!s.empty() && s[0] == pick) s.erase(s.begin());
      }
    }
    if (!ok) {
      out = {cls};
      for (std::int32_t b : bases) {
        for (std::int32_t c : mro(b)) {
          if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        }
      }
    }
    ClassInfo& again = classInfo(cls);
    again.mro = std::move(out);
    again.mroState = 2;
    return again.mro;
  }

  // Looks `name` up along the MRO of `cls`, starting after `after` (or at cls itself).
  // Returns the values and the class that holds them.
  std::pair<Values, std::int32_t> lookupClass(std::int32_t cls, const std::string& name,
                                              std::int32_t after = -1) {
    std::vector<std::int32_t> order = mro(cls);
    bool started = after < 0;
    for (std::int32_t c : order) {
      if (!started) {
        started = c == after;
        continue;
      }
      ClassInfo& info = classInfo(c);
      auto it = info.ns.find(name);
      if (it != info.ns.end() && !it->second.empty()) return {it->second, c};
    }
    return {{}, -1};
  }

  bool hierarchyKnown(std::int32_t cls) {
    for (std::int32_t c : mro(cls)) {
      if (classInfo(c).unknownBase) return false;
    }
    return true;
  }

  // Attribute `name` of an instance (or class, or super() object) whose class is `cls`.
  Values memberOf(std::int32_t cls, const std::string& name, bool instance, Via via,
                  std::int32_t after = -1) {
    Values out;
    auto [found, owner] = lookupClass(cls, name, after);
    for (const Value& v : found) {
      if (v.kind == VK::kFunction) {
        const Def& d = defs_[static_cast<std::size_t>(v.a)];
        if (d.isProperty && instance) {
          addValues(out, withVia(returnsOf(v.a, cls), via));
        } else if (d.isStatic || (!instance && !d.isClassMethod)) {
          addValue(out, {VK::kFunction, via, v.a});
        } else {
          addValue(out, {VK::kBound, via, v.a, cls});
        }
      } else {
        Value copy = v;
        copy.via = via;
        addValue(out, copy);
      }
    }
    if (out.empty() && instance) {
      for (std::int32_t c : mro(cls)) {
        auto it = classInfo(c).instanceAttrs.find(name);
        if (it != classInfo(c).instanceAttrs.end()) addValues(out, withVia(it->second, via));
      }
    }
    (void)owner;
    return out;
  }

  // ---- returns ----

  // What calling `def` returns. With `actuals` (what one call passes to each parameter) the
  // parameters hold those values only, so a factory returns what this call asked for rather
  // than what any call anywhere passed (`complete_graph(5, create_using=DiGraph())`).
  Values returnsOf(std::int32_t def, std::int32_t selfClass = -1,
                   const Actuals* actuals = nullptr) {
    const Def& d = defs_[static_cast<std::size_t>(def)];
    if (d.kind == ScopeKind::kClass) return {{VK::kInstance, Via::kInferred, def}};
    // Context for the first levels only, and within a budget: each level multiplies the
    // contexts, and a chain of factories rarely passes a type through more than two.
    if (actuals != nullptr && (returnsDepth_ >= 2 || contextBudget_ <= 0)) actuals = nullptr;
    std::string signature = "*";
    if (actuals != nullptr) {
      signature.clear();
      for (const std::optional<Values>& a : *actuals) {
        if (!a) {
          signature += '-';
          continue;
        }
        for (const Value& v : *a) {
          signature += std::to_string(static_cast<int>(v.kind)) + "." + std::to_string(v.a) + "." +
                       std::to_string(v.b) + " ";
        }
        signature += ';';
      }
    }
    auto key = std::make_tuple(def, selfClass, std::move(signature));
    if (auto it = returnsMemo_.find(key); it != returnsMemo_.end()) return it->second;
    if (returnsDepth_ > 40) return {};
    if (actuals != nullptr) --contextBudget_;
    returnsMemo_[key] = {};  // recursion sees nothing
    ++returnsDepth_;
    Mode saved = mode_;
    mode_ = Mode::kReturns;
    Frame frame;
    frame.file = d.file;
    frame.def = def;
    frame.sourceKey = d.id;
    bindParameters(frame, def, selfClass, actuals);
    const Scope& sc = scopeOf(def);
    Values out;
    if (sc.kind == ScopeKind::kLambda) {
      out = eval(frame, sc.lambdaBody);
    } else {
      runBlock(frame, sc.body);
      out = frame.returns;
      if (sc.returns != kNone) addValues(out, annotationValues(frame, sc.returns));
    }
    mode_ = saved;
    --returnsDepth_;
    out = withVia(out, Via::kInferred);
    returnsMemo_[key] = out;
    return out;
  }

  // ---- annotations ----

  Values annotationValues(Frame& frame, Index e, int depth = 0) {
    const Expr* x = exprAt(frame.file, e);
    Values out;
    if (x == nullptr || depth > 8) return out;
    switch (x->kind) {
      case ExprKind::kName:
      case ExprKind::kAttribute: {
        Values vs = x->kind == ExprKind::kName && x->name.find('.') != std::string::npos
                        ? dottedName(frame, x->name)
                        : silentEval(frame, e);
        for (const Value& v : vs) {
          if (v.kind == VK::kClass) addValue(out, {VK::kInstance, Via::kAnnotation, v.a});
        }
        break;
      }
      case ExprKind::kString:
        for (const Value& v : dottedName(frame, x->name)) {
          if (v.kind == VK::kClass) addValue(out, {VK::kInstance, Via::kAnnotation, v.a});
        }
        break;
      case ExprKind::kEither:
        for (Index i : x->items) addValues(out, annotationValues(frame, i, depth + 1));
        break;
      case ExprKind::kSubscript: {
        const Expr* head = exprAt(frame.file, x->object);
        std::string name = head == nullptr ? "" : head->name;
        if (name == "Optional" || name == "Union" || name == "Annotated" || name == "Final" ||
            name == "ClassVar") {
          for (Index i : x->items) {
            const Expr* item = exprAt(frame.file, i);
            if (item != nullptr && item->kind == ExprKind::kTuple && name == "Union") {
              for (Index j : item->items) addValues(out, annotationValues(frame, j, depth + 1));
            } else {
              addValues(out, annotationValues(frame, i, depth + 1));
            }
            if (name == "Annotated") break;
          }
        } else if (name == "list" || name == "List" || name == "Sequence" || name == "Iterable" ||
                   name == "Iterator" || name == "set" || name == "Set" || name == "frozenset" ||
                   name == "FrozenSet" || name == "Collection" || name == "MutableSequence" ||
                   name == "AbstractSet" || name == "Generator" || name == "deque" ||
                   name == "tuple" || name == "Tuple") {
          if (!x->items.empty()) {
            const Expr* item = exprAt(frame.file, x->items[0]);
            Index first = x->items[0];
            if (item != nullptr && item->kind == ExprKind::kTuple && !item->items.empty()) {
              first = item->items[0];
            }
            for (const Value& v : annotationValues(frame, first, depth + 1)) {
              if (v.kind == VK::kInstance) addValue(out, {VK::kElements, Via::kAnnotation, v.a});
            }
          }
        } else if (name == "Type" || name == "type") {
          for (Index i : x->items) {
            for (const Value& v : annotationValues(frame, i, depth + 1)) {
              if (v.kind == VK::kInstance) addValue(out, {VK::kClass, Via::kAnnotation, v.a});
            }
          }
        }
        break;
      }
      default:
        break;
    }
    return out;
  }

  // "pkg.mod.Class" from a string annotation or a dotted annotation node.
  Values dottedName(Frame& frame, const std::string& text) {
    std::size_t start = 0;
    Values current;
    bool first = true;
    while (start <= text.size()) {
      std::size_t dot = text.find('.', start);
      if (dot == std::string::npos) dot = text.size();
      std::string part = text.substr(start, dot - start);
      // Strip whitespace a string annotation may carry.
      while (!part.empty() && part.front() == ' ') part.erase(part.begin());
      while (!part.empty() && part.back() == ' ') part.pop_back();
      if (part.empty()) return {};
      current = first ? lookupName(frame, part) : attribute(current, part);
      first = false;
      start = dot + 1;
    }
    return current;
  }

  // ---- parameters ----

  // Binds the parameters: self and cls, annotations, and what calls pass: `actuals` for one
  // call, else everything any call passed.
  void bindParameters(Frame& frame, std::int32_t def, std::int32_t selfClass,
                      const Actuals* actuals = nullptr) {
    const Scope& sc = scopeOf(def);
    const Def& d = defs_[static_cast<std::size_t>(def)];
    auto pv = paramValues_.find(def);
    for (std::size_t i = 0; i < sc.params.size(); ++i) {
      const Param& p = sc.params[i];
      Values vs;
      if (i == 0 && d.classDef >= 0 && !d.isStatic) {
        std::int32_t cls = selfClass >= 0 ? selfClass : d.classDef;
        vs.push_back({d.isClassMethod ? VK::kClass : VK::kInstance, Via::kSelf, cls});
      } else {
        if (p.annotation != kNone) vs = annotationValues(frame, p.annotation);
        if (actuals != nullptr) {
          if (i < actuals->size() && (*actuals)[i]) {
            addValues(vs, withVia(*(*actuals)[i], Via::kArgument));
          }
        } else if (pv != paramValues_.end() && i < pv->second.size()) {
          addValues(vs, withVia(pv->second[i], Via::kArgument));
        }
      }
      frame.env[p.name] = std::move(vs);
    }
  }

  // What one call passes to each parameter of `def` (nothing for those it leaves to their
  // defaults; an unknown value for those a *args or **kwargs argument may fill).
  Actuals actualsFor(Frame& frame, std::int32_t def, const Expr& call, std::size_t offset,
                     const std::vector<Values>& args, const std::vector<Values>& keywordValues) {
    const Scope& sc = scopeOf(def);
    Actuals out(sc.params.size());
    auto fillRest = [&] {
      for (std::size_t p = offset; p < out.size(); ++p) {
        if (!out[p]) out[p] = Values{};
      }
    };
    for (std::size_t i = 0; i < call.items.size(); ++i) {
      const Expr* a = exprAt(frame.file, call.items[i]);
      std::size_t slot = i + offset;
      if ((a != nullptr && a->kind == ExprKind::kStarred) || slot >= out.size() ||
          sc.params[slot].star != 0) {
        fillRest();
        break;
      }
      out[slot] = args[i];
    }
    for (std::size_t k = 0; k < call.keywords.size(); ++k) {
      if (call.keywords[k].first == "**") {
        fillRest();
        continue;
      }
      for (std::size_t p = 0; p < sc.params.size(); ++p) {
        if (sc.params[p].name == call.keywords[k].first) out[p] = keywordValues[k];
      }
    }
    return out;
  }

  void recordArguments(Frame& frame, std::int32_t def, const Expr& call, std::size_t offset,
                       const std::vector<Values>& args, const std::vector<Values>& keywordValues) {
    if (mode_ != Mode::kGather) return;
    const Scope& sc = scopeOf(def);
    std::vector<Values>& slots = paramValues_[def];
    if (slots.size() < sc.params.size()) slots.resize(sc.params.size());
    for (std::size_t i = 0; i < call.items.size(); ++i) {
      const Expr* a = exprAt(frame.file, call.items[i]);
      if (a != nullptr && a->kind == ExprKind::kStarred) break;
      std::size_t slot = i + offset;
      if (slot >= sc.params.size() || sc.params[slot].star != 0) break;
      addValues(slots[slot], args[i]);
    }
    for (std::size_t k = 0; k < call.keywords.size(); ++k) {
      for (std::size_t p = 0; p < sc.params.size(); ++p) {
        if (sc.params[p].name == call.keywords[k].first && sc.params[p].star == 0) {
          addValues(slots[p], keywordValues[k]);
        }
      }
    }
  }

  // ---- names ----

  Values lookupName(Frame& frame, const std::string& name) {
    if (!frame.globals.count(name)) {
      if (auto it = frame.env.find(name); it != frame.env.end()) return it->second;
      for (Frame* f = frame.enclosing; f != nullptr; f = f->enclosing) {
        if (auto it = f->env.find(name); it != f->env.end()) return it->second;
      }
    }
    if (!frame.isModule) {
      if (const Env* ns = moduleNamespace(frame.file)) {
        if (auto it = ns->find(name); it != ns->end()) return it->second;
      }
    }
    if (builtinNames().count(name)) {
      return {{VK::kExternal, Via::kDirect, intern("builtins." + name)}};
    }
    return {};
  }

  void bind(Frame& frame, const std::string& name, Values values) {
    frame.env[name] = std::move(values);
  }

  void bindTarget(Frame& frame, Index target, const Values& values, Index valueExpr) {
    const Expr* t = exprAt(frame.file, target);
    if (t == nullptr) return;
    switch (t->kind) {
      case ExprKind::kName:
        bind(frame, t->name, withVia(values, Via::kInferred));
        break;
      case ExprKind::kAttribute: {
        Values objects = silentEval(frame, t->object);
        for (const Value& o : objects) {
          if (o.kind == VK::kInstance && o.via == Via::kSelf &&
              (mode_ == Mode::kGather || mode_ == Mode::kNamespaces)) {
            addValues(classInfo(o.a).instanceAttrs[t->name], values);
          } else if (o.kind == VK::kClass && mode_ == Mode::kNamespaces) {
            addValues(classInfo(o.a).ns[t->name], values);
          }
        }
        referenceStored(frame, values, t->line, t->column);
        break;
      }
      case ExprKind::kSubscript:
        referenceStored(frame, values, t->line, t->column);
        break;
      case ExprKind::kTuple: {
        // a, b = f, g binds element by element; a, *rest, z = ... too, around the starred one.
        const Expr* v = exprAt(frame.file, valueExpr);
        std::size_t star = t->items.size();
        for (std::size_t i = 0; i < t->items.size(); ++i) {
          const Expr* item = exprAt(frame.file, t->items[i]);
          if (item != nullptr && item->kind == ExprKind::kStarred) star = i;
        }
        bool elementwise = v != nullptr && v->kind == ExprKind::kTuple &&
                           (star == t->items.size() ? v->items.size() == t->items.size()
                                                    : v->items.size() + 1 >= t->items.size());
        for (std::size_t i = 0; i < t->items.size(); ++i) {
          Values element;
          if (elementwise && i < star) {
            element = silentEval(frame, v->items[i]);
          } else if (elementwise && i > star) {
            element = silentEval(frame, v->items[v->items.size() - (t->items.size() - i)]);
          }
          bindTarget(frame, t->items[i], element, kNone);
        }
        break;
      }
      case ExprKind::kStarred: {
        const Expr* inner = exprAt(frame.file, t->object);
        if (inner != nullptr && inner->kind == ExprKind::kName) bind(frame, inner->name, {});
        break;
      }
      default:
        break;
    }
  }

  // ---- statements ----

  void runBlock(Frame& frame, const std::vector<Index>& block) {
    for (Index s : block) runStmt(frame, file(frame.file).stmts[static_cast<std::size_t>(s)]);
  }

  static void joinInto(Env& into, const Env& other) {
    for (const auto& [name, values] : other) addValues(into[name], values);
  }

  // Runs each block from `before` and leaves the frame with what any of them left.
  void runArms(Frame& frame, const std::vector<const std::vector<Index>*>& arms) {
    Env before = frame.env;
    Env joined;
    bool firstArm = true;
    for (const std::vector<Index>* arm : arms) {
      frame.env = before;
      runBlock(frame, *arm);
      if (firstArm) {
        joined = std::move(frame.env);
        firstArm = false;
      } else {
        joinInto(joined, frame.env);
      }
    }
    frame.env = std::move(joined);
  }

  void runStmt(Frame& frame, const Stmt& s) {
    switch (s.kind) {
      case StmtKind::kExpr:
        eval(frame, s.value);
        break;
      case StmtKind::kAssign: {
        Values values;
        const Expr* v = exprAt(frame.file, s.value);
        bool tupleValue = v != nullptr && v->kind == ExprKind::kTuple;
        if (tupleValue) {
          for (Index i : v->items) eval(frame, i);
        } else {
          values = eval(frame, s.value);
        }
        if (s.annotation != kNone) addValues(values, annotationValues(frame, s.annotation));
        if (s.value != kNone || s.annotation != kNone) {
          for (Index t : s.targets) {
            const Expr* te = exprAt(frame.file, t);
            if (tupleValue && te != nullptr && te->kind != ExprKind::kTuple) {
              bindTarget(frame, t, {}, kNone);
            } else {
              bindTarget(frame, t, values, s.value);
            }
          }
        }
        break;
      }
      case StmtKind::kAugAssign:
        for (Index t : s.targets) eval(frame, t);
        eval(frame, s.value);
        break;
      case StmtKind::kReturn:
        addValues(frame.returns, eval(frame, s.value));
        break;
      case StmtKind::kImport:
      case StmtKind::kFromImport:
        runImport(frame, s);
        break;
      case StmtKind::kDef:
        runDef(frame, s);
        break;
      case StmtKind::kIf: {
        eval(frame, s.value);
        std::vector<const std::vector<Index>*> arms;
        for (const auto& b : s.blocks) arms.push_back(&b);
        runArms(frame, arms);
        break;
      }
      case StmtKind::kLoop: {
        Values iterable = eval(frame, s.value);
        Values elements = s.targets.empty() ? Values{} : elementsOf(frame, s.value, iterable);
        Env before = frame.env;
        if (!s.targets.empty()) bindTarget(frame, s.targets[0], elements, kNone);
        runBlock(frame, s.blocks[0]);
        joinInto(frame.env, before);
        if (s.blocks.size() > 1) runBlock(frame, s.blocks[1]);
        break;
      }
      case StmtKind::kWith:
        for (const auto& [context, target] : s.withItems) {
          Values ctx = eval(frame, context);
          Values entered;
          for (const Value& v : ctx) {
            if (v.kind != VK::kInstance) continue;
            Values enter = memberOf(v.a, "__enter__", true, Via::kWith);
            Values exit = memberOf(v.a, "__exit__", true, Via::kWith);
            const Expr* c = exprAt(frame.file, context);
            for (const Value& e : enter) {
              if (e.kind != VK::kBound) continue;
              emitCall(frame, *c, e.a, Via::kWith, false);
              addValues(entered, returnsOf(e.a, v.a));
            }
            for (const Value& e : exit) {
              if (e.kind == VK::kBound) emitCall(frame, *c, e.a, Via::kWith, false);
            }
            if (enter.empty()) addValue(entered, v);
          }
          if (target != kNone) bindTarget(frame, target, entered, kNone);
        }
        runBlock(frame, s.blocks[0]);
        break;
      case StmtKind::kTry: {
        // blocks: body, handlers..., finally. A handler may start anywhere in the body.
        Env before = frame.env;
        runBlock(frame, s.blocks[0]);
        Env afterBody = frame.env;
        Env joined = afterBody;
        for (std::size_t h = 1; h + 1 < s.blocks.size(); ++h) {
          frame.env = before;
          joinInto(frame.env, afterBody);
          runBlock(frame, s.blocks[h]);
          joinInto(joined, frame.env);
        }
        frame.env = std::move(joined);
        runBlock(frame, s.blocks.back());
        break;
      }
      case StmtKind::kGlobal:
        for (const std::string& n : s.names) frame.globals.insert(n);
        break;
      case StmtKind::kDelete:
        for (const std::string& n : s.names) frame.env[n] = {};
        break;
    }
  }

  Values elementsOf(Frame& frame, Index iterExpr, const Values& iterable) {
    Values out;
    const Expr* x = exprAt(frame.file, iterExpr);
    if (x != nullptr && x->kind == ExprKind::kTuple) {
      for (Index i : x->items) addValues(out, silentEval(frame, i));
      return out;
    }
    for (const Value& v : iterable) {
      if (v.kind == VK::kElements) {
        addValue(out, {VK::kInstance, v.via, v.a});
      } else if (v.kind == VK::kInstance) {
        Values iter = memberOf(v.a, "__iter__", true, Via::kFor);
        for (const Value& it : iter) {
          if (it.kind != VK::kBound) continue;
          if (x != nullptr) emitCall(frame, *x, it.a, Via::kFor, false);
          for (const Value& r : returnsOf(it.a, v.a)) {
            if (r.kind == VK::kElements) addValue(out, {VK::kInstance, Via::kFor, r.a});
            if (r.kind != VK::kInstance) continue;
            for (const Value& n : memberOf(r.a, "__next__", true, Via::kFor)) {
              if (n.kind != VK::kBound) continue;
              if (x != nullptr) emitCall(frame, *x, n.a, Via::kFor, false);
              addValues(out, returnsOf(n.a, r.a));
            }
          }
        }
      }
    }
    return out;
  }

  void runDef(Frame& frame, const Stmt& s) {
    std::int32_t def = defOf(frame.file, s.scope);
    const Scope& sc = scopeOf(def);
    const Def& d = defs_[static_cast<std::size_t>(def)];
    // Decorator expressions, defaults and bases run in the defining scope.
    std::vector<Values> decorators;
    for (Index dec : sc.decorators) decorators.push_back(eval(frame, dec));
    for (const Param& p : sc.params) {
      if (p.defaultValue != kNone) eval(frame, p.defaultValue);
      if (p.annotation != kNone && mode_ == Mode::kEmit) eval(frame, p.annotation);
    }
    Values value;
    if (sc.kind == ScopeKind::kClass) {
      Values bases;
      ClassInfo& info = classInfo(def);
      bool first = !info.basesDone;
      for (Index b : sc.bases) {
        Values vs = eval(frame, b);
        bool known = false;
        for (const Value& v : vs) {
          if (v.kind == VK::kClass) {
            known = true;
            if (first && std::find(info.bases.begin(), info.bases.end(), v.a) == info.bases.end()) {
              classInfo(def).bases.push_back(v.a);
            }
            emitEdge(frame, d.id, defs_[static_cast<std::size_t>(v.a)].id, EdgeKind::kInherits,
                     sc.line, 0);
          } else if (v.kind == VK::kExternal && settings_.external) {
            emitExternalEdge(frame, d.id, v.a, EdgeKind::kInherits, sc.line, 0);
          }
        }
        const Expr* be = exprAt(frame.file, b);
        bool isObject = be != nullptr && be->kind == ExprKind::kName && be->name == "object";
        if (!known && !isObject && first) classInfo(def).unknownBase = true;
      }
      for (const auto& [k, v] : sc.classKeywords) eval(frame, v);
      classInfo(def).basesDone = true;
      // The class body: its own frame; its names become the class namespace.
      Frame body;
      body.file = frame.file;
      body.def = def;
      body.sourceKey = d.id;
      body.enclosing = closureOf(frame);
      runBlock(body, sc.body);
      if (!classInfo(def).nsDone) {
        // The first evaluation of the body: at load time for a module's classes, at the first
        // pass over its function for a class defined in one.
        ClassInfo& info2 = classInfo(def);
        info2.nsDone = true;
        for (auto& [name, values] : body.env) {
          Values& slot = info2.ns[name];
          Values merged = std::move(values);
          addValues(merged, slot);
          slot = std::move(merged);
        }
      }
      value.push_back({VK::kClass, Via::kDirect, def});
    } else {
      value.push_back({VK::kFunction, Via::kDirect, def});
      if (mode_ == Mode::kGather || mode_ == Mode::kEmit) {
        Frame body;
        body.file = frame.file;
        body.def = def;
        body.sourceKey = d.id;
        body.enclosing = closureOf(frame);
        bindParameters(body, def, -1);
        runBlock(body, sc.body);
      }
    }
    // Decorators apply innermost first; one that returns a function or class of the project
    // replaces the definition under its name (a wrapper), others leave it as it is.
    for (std::size_t i = decorators.size(); i-- > 0;) {
      const Expr* de = exprAt(frame.file, sc.decorators[i]);
      Values replaced;
      for (const Value& v : decorators[i]) {
        if (v.kind == VK::kFunction || v.kind == VK::kBound) {
          if (de != nullptr) emitCall(frame, *de, v.a, Via::kDecorator, false);
          if (mode_ == Mode::kGather) recordDecorated(v.a, value, v.kind == VK::kBound ? 1 : 0);
          for (const Value& r : returnsOf(v.a, v.kind == VK::kBound ? v.b : -1)) {
            if (r.kind == VK::kFunction || r.kind == VK::kClass || r.kind == VK::kInstance ||
                r.kind == VK::kBound) {
              Value copy = r;
              copy.via = Via::kDirect;
              addValue(replaced, copy);
            }
          }
        } else if (v.kind == VK::kClass) {
          if (de != nullptr) constructorCalls(frame, *de, v.a, Via::kDecorator);
          addValue(replaced, {VK::kInstance, Via::kDirect, v.a});
        }
      }
      if (!replaced.empty()) value = std::move(replaced);
    }
    if (d.isAccessor) return;  // @x.setter keeps the getter under the name
    bind(frame, sc.name, std::move(value));
  }

  // The frame whose locals a scope defined in `frame` sees: class bodies are skipped, as in
  // Python.
  Frame* closureOf(Frame& frame) const {
    if (frame.isModule) return nullptr;
    return isClassFrame(frame) ? frame.enclosing : &frame;
  }

  bool isClassFrame(const Frame& frame) const {
    return frame.def >= 0 && defs_[static_cast<std::size_t>(frame.def)].kind == ScopeKind::kClass;
  }

  void recordDecorated(std::int32_t decorator, const Values& decorated, std::size_t offset) {
    const Scope& sc = scopeOf(decorator);
    if (offset >= sc.params.size() || sc.params[offset].star != 0) return;
    std::vector<Values>& slots = paramValues_[decorator];
    if (slots.size() < sc.params.size()) slots.resize(sc.params.size());
    addValues(slots[offset], decorated);
  }

  // ---- expressions ----

  Values silentEval(Frame& frame, Index e) {
    Mode saved = mode_;
    if (mode_ == Mode::kEmit || mode_ == Mode::kGather) mode_ = Mode::kReturns;
    Values out = eval(frame, e);
    mode_ = saved;
    return out;
  }

  Values attribute(const Values& objects, const std::string& name) {
    Values out;
    for (const Value& o : objects) {
      switch (o.kind) {
        case VK::kModule:
          addValues(out, moduleAttribute(o.a, name));
          break;
        case VK::kExternal:
          addValue(out, {VK::kExternal, o.via,
                         intern(interned_[static_cast<std::size_t>(o.a)] + "." + name)});
          break;
        case VK::kClass:
          addValues(out, memberOf(o.a, name, false, o.via));
          break;
        case VK::kInstance:
          addValues(out, memberOf(o.a, name, true, o.via));
          break;
        case VK::kSuper:
          addValues(out, memberOf(o.a, name, o.b == 1, Via::kSuper, o.a));
          break;
        default:
          break;
      }
    }
    return out;
  }

  Values eval(Frame& frame, Index e) {
    const Expr* x = exprAt(frame.file, e);
    if (x == nullptr) return {};
    switch (x->kind) {
      case ExprKind::kName:
        if (x->name.find('.') != std::string::npos) return dottedName(frame, x->name);
        return lookupName(frame, x->name);
      case ExprKind::kAttribute:
        return attribute(eval(frame, x->object), x->name);
      case ExprKind::kCall:
        return evalCall(frame, e, *x);
      case ExprKind::kSubscript: {
        Values objects = eval(frame, x->object);
        for (Index i : x->items) eval(frame, i);
        Values out;
        for (const Value& o : objects) {
          if (o.kind == VK::kElements) addValue(out, {VK::kInstance, o.via, o.a});
          if (o.kind == VK::kInstance) {
            for (const Value& g : memberOf(o.a, "__getitem__", true, Via::kInferred)) {
              if (g.kind == VK::kBound) addValues(out, returnsOf(g.a, o.a));
            }
          }
        }
        return out;
      }
      case ExprKind::kEither: {
        eval(frame, x->object);
        Values out;
        for (Index i : x->items) addValues(out, eval(frame, i));
        return out;
      }
      case ExprKind::kTuple: {
        Values stored;
        for (Index i : x->items) {
          Values vs = eval(frame, i);
          addValues(stored, vs);
        }
        const Expr* first = x->items.empty() ? nullptr : exprAt(frame.file, x->items[0]);
        if (first != nullptr) referenceStored(frame, stored, x->line, x->column);
        return {};
      }
      case ExprKind::kStarred:
      case ExprKind::kAwait:
        return eval(frame, x->object);
      case ExprKind::kString:
        return {};
      case ExprKind::kLambda: {
        std::int32_t def = defOf(frame.file, x->scope);
        const Scope& sc = scopeOf(def);
        for (const Param& p : sc.params) {
          if (p.defaultValue != kNone) eval(frame, p.defaultValue);
        }
        if (mode_ == Mode::kGather || mode_ == Mode::kEmit) {
          Frame body;
          body.file = frame.file;
          body.def = def;
          body.sourceKey = frame.sourceKey;  // a lambda's calls belong to the enclosing scope
          body.enclosing = closureOf(frame);
          bindParameters(body, def, -1);
          if (frame.isModule) {
            // At module level the lambda sees the module as it is now.
            for (const auto& [n, v] : frame.env) {
              if (!body.env.count(n)) body.env[n] = v;
            }
          }
          eval(body, sc.lambdaBody);
        }
        return {{VK::kFunction, Via::kDirect, def}};
      }
      case ExprKind::kComprehension: {
        std::vector<std::pair<std::string, std::optional<Values>>> saved;
        for (const auto& [target, iterable] : x->loops) {
          Values it = eval(frame, iterable);
          Values elements = elementsOf(frame, iterable, it);
          const Expr* t = exprAt(frame.file, target);
          if (t != nullptr && t->kind == ExprKind::kName) {
            auto old = frame.env.find(t->name);
            saved.emplace_back(t->name, old == frame.env.end()
                                            ? std::nullopt
                                            : std::optional<Values>(old->second));
          }
          bindTarget(frame, target, elements, kNone);
        }
        for (Index i : x->items) eval(frame, i);
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
          if (it->second) {
            frame.env[it->first] = *it->second;
          } else {
            frame.env.erase(it->first);
          }
        }
        return {};
      }
      case ExprKind::kOther:
        for (Index i : x->items) eval(frame, i);
        return {};
    }
    return {};
  }

  // Functions stored into a data structure or an attribute, or passed as an argument.
  void referenceStored(Frame& frame, const Values& values, std::int32_t line, std::int32_t column) {
    if (mode_ != Mode::kEmit) return;
    for (const Value& v : values) {
      if (v.kind != VK::kFunction && v.kind != VK::kBound) continue;
      // A callback that arrived through a parameter is the caller's reference, not this one's.
      if (v.via == Via::kArgument) continue;
      const Def& d = defs_[static_cast<std::size_t>(v.a)];
      if (d.kind == ScopeKind::kLambda) continue;
      emitEdge(frame, frame.sourceKey, d.id, EdgeKind::kReferences, line, column);
    }
  }

  void constructorCalls(Frame& frame, const Expr& site, std::int32_t cls, Via via) {
    bool any = false;
    for (const char* name : {"__new__", "__init__"}) {
      auto [found, owner] = lookupClass(cls, name);
      for (const Value& f : found) {
        if (f.kind != VK::kFunction) continue;
        emitCall(frame, site, f.a, via, false);
        any = true;
      }
    }
    if (!any) emitCall(frame, site, cls, via, false);
  }

  Values evalCall(Frame& frame, Index index, const Expr& call) {
    Values callees = eval(frame, call.object);
    std::vector<Values> args;
    for (Index a : call.items) args.push_back(eval(frame, a));
    std::vector<Values> keywordValues;
    for (const auto& [name, value] : call.keywords) keywordValues.push_back(eval(frame, value));
    for (const Values& a : args) referenceStored(frame, a, call.line, call.column);
    for (const Values& a : keywordValues) referenceStored(frame, a, call.line, call.column);

    Values result;
    bool resolved = false;
    for (const Value& c : callees) {
      switch (c.kind) {
        case VK::kFunction: {
          const Def& d = defs_[static_cast<std::size_t>(c.a)];
          resolved = true;
          if (d.kind != ScopeKind::kLambda) emitCall(frame, call, c.a, c.via, false);
          recordArguments(frame, c.a, call, 0, args, keywordValues);
          Actuals actuals = actualsFor(frame, c.a, call, 0, args, keywordValues);
          addValues(result, returnsOf(c.a, -1, &actuals));
          break;
        }
        case VK::kBound: {
          resolved = true;
          emitCall(frame, call, c.a, c.via, isOverridden(c.b, c.a));
          recordArguments(frame, c.a, call, 1, args, keywordValues);
          Actuals actuals = actualsFor(frame, c.a, call, 1, args, keywordValues);
          addValues(result, returnsOf(c.a, c.b, &actuals));
          break;
        }
        case VK::kClass: {
          resolved = true;
          constructorCalls(frame, call, c.a, c.via);
          auto [init, owner] = lookupClass(c.a, "__init__");
          for (const Value& f : init) {
            if (f.kind == VK::kFunction) recordArguments(frame, f.a, call, 1, args, keywordValues);
          }
          addValue(result, {VK::kInstance, Via::kInferred, c.a});
          break;
        }
        case VK::kInstance: {
          for (const Value& m : memberOf(c.a, "__call__", true, c.via)) {
            if (m.kind != VK::kBound) continue;
            resolved = true;
            emitCall(frame, call, m.a, c.via, false);
            recordArguments(frame, m.a, call, 1, args, keywordValues);
            addValues(result, returnsOf(m.a, c.a));
          }
          break;
        }
        case VK::kExternal: {
          const std::string& name = interned_[static_cast<std::size_t>(c.a)];
          const Expr* first = call.items.empty() ? nullptr : exprAt(frame.file, call.items[0]);
          bool constantName = first != nullptr && first->kind == ExprKind::kString;
          if (name == "builtins.eval" || name == "builtins.exec" ||
              ((name == "importlib.import_module" || name == "builtins.__import__") &&
               !constantName)) {
            break;  // code chosen at run time: unresolved, whatever the callee
          }
          resolved = true;
          if (name == "importlib.import_module" && constantName && first->name[0] != '.') {
            addValues(result, moduleValue(first->name));
          }
          emitExternalCall(frame, call, c.a, c.via);
          if (name == "builtins.super") {
            addValues(result, superValue(frame, call, args));
          } else if (name == "builtins.getattr" && call.items.size() >= 2) {
            const Expr* attr = exprAt(frame.file, call.items[1]);
            if (attr != nullptr && attr->kind == ExprKind::kString) {
              addValues(result, attribute(args[0], attr->name));
            }
          } else if ((name == "functools.partial" || name == "functools.wraps") && !args.empty()) {
            if (name == "functools.partial") addValues(result, args[0]);
          } else if (name == "builtins.staticmethod" || name == "builtins.classmethod" ||
                     name == "builtins.property") {
            if (!args.empty()) addValues(result, args[0]);
          }
          break;
        }
        default:
          break;
      }
    }
    countSite(frame, index, call, resolved);
    return result;
  }

  Values superValue(Frame& frame, const Expr& call, const std::vector<Values>& args) {
    if (call.items.size() >= 1) {
      Values out;
      for (const Value& c : args[0]) {
        if (c.kind == VK::kClass) addValue(out, {VK::kSuper, Via::kSuper, c.a, 1});
      }
      return out;
    }
    // super() in a method: the class the method is defined in.
    std::int32_t def = frame.def;
    while (def >= 0 && defs_[static_cast<std::size_t>(def)].kind == ScopeKind::kLambda) {
      def = defs_[static_cast<std::size_t>(def)].parent;
    }
    if (def < 0) return {};
    const Def& d = defs_[static_cast<std::size_t>(def)];
    if (d.classDef < 0) return {};
    return {{VK::kSuper, Via::kSuper, d.classDef, d.isClassMethod ? 0 : 1}};
  }

  bool isOverridden(std::int32_t cls, std::int32_t method) {
    if (cls < 0) return false;
    const Def& d = defs_[static_cast<std::size_t>(method)];
    const std::string& name = scopeOf(method).name;
    (void)d;
    ensureOverrides();
    auto it = overriddenBelow_.find(cls);
    return it != overriddenBelow_.end() && it->second.count(name) > 0;
  }

  void ensureOverrides() {
    if (overridesDone_) return;
    overridesDone_ = true;
    std::vector<std::int32_t> ids;
    for (const auto& [id, info] : classes_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (std::int32_t c : ids) {
      const std::vector<std::int32_t> order = mro(c);
      for (const auto& [name, method] : classInfo(c).ownMethods) {
        for (std::size_t i = 1; i < order.size(); ++i) overriddenBelow_[order[i]].insert(name);
      }
    }
  }

  // ---- output ----

  void countSite(Frame& frame, Index index, const Expr& call, bool resolved) {
    if (mode_ != Mode::kEmit) return;
    std::vector<bool>& counted = counted_[static_cast<std::size_t>(frame.file)];
    if (counted[static_cast<std::size_t>(index)]) return;
    counted[static_cast<std::size_t>(index)] = true;
    FileResult& r = results_[static_cast<std::size_t>(frame.file)];
    ++r.callSites;
    if (resolved) {
      ++r.resolvedCalls;
    } else {
      r.unresolved.push_back({call.line, call.column, call.text});
    }
  }

  void emitEdge(Frame& frame, const std::string& source, const std::string& target, EdgeKind kind,
                std::int32_t line, std::int32_t column, const char* via = nullptr,
                bool dynamic = false) {
    if (mode_ != Mode::kEmit) return;
    RefFact r;
    r.sourceKey = source;
    r.targetKey = target;
    r.siteFile = paths_[static_cast<std::size_t>(frame.file)];
    r.kind = kind;
    r.line = r.spellingLine = line;
    r.column = r.spellingColumn = column;
    r.dynamic = dynamic;
    if (via != nullptr) r.via = via;
    results_[static_cast<std::size_t>(frame.file)].facts.refs.push_back(std::move(r));
  }

  void emitCall(Frame& frame, const Expr& site, std::int32_t target, Via via, bool dynamic) {
    const Def& d = defs_[static_cast<std::size_t>(target)];
    if (d.kind == ScopeKind::kLambda || d.kind == ScopeKind::kModule) return;
    emitEdge(frame, frame.sourceKey, d.id, EdgeKind::kCalls, site.line, site.column, viaName(via),
             dynamic);
  }

  void emitExternalEdge(Frame& frame, const std::string& source, std::int32_t name, EdgeKind kind,
                        std::int32_t line, std::int32_t column, const char* via = nullptr) {
    if (mode_ != Mode::kEmit || !settings_.external) return;
    const std::string& path = interned_[static_cast<std::size_t>(name)];
    emitEdge(frame, source, "external:" + path, kind, line, column, via);
    FileResult& r = results_[static_cast<std::size_t>(frame.file)];
    DeclFact decl;
    decl.key = "external:" + path;
    decl.id = path;
    decl.name = path.substr(path.rfind('.') + 1);
    decl.nodeType = "external";
    decl.kind = "external";
    decl.language = "python";
    r.facts.decls.push_back(std::move(decl));
  }

  void emitExternalCall(Frame& frame, const Expr& call, std::int32_t name, Via via) {
    emitExternalEdge(frame, frame.sourceKey, name, EdgeKind::kCalls, call.line, call.column,
                     viaName(via));
  }

  void emitDeclarations() {
    for (std::size_t i = 0; i < defs_.size(); ++i) {
      const Def& d = defs_[i];
      if (d.kind == ScopeKind::kModule || d.kind == ScopeKind::kLambda) continue;
      const Scope& sc = file(d.file).scopes[static_cast<std::size_t>(d.scope)];
      DeclFact decl;
      decl.key = decl.id = d.id;
      decl.name = sc.name;
      if (d.kind == ScopeKind::kClass) {
        decl.nodeType = decl.kind = "class";
      } else if (d.classDef >= 0) {
        decl.nodeType = "method";
        decl.kind = d.isStatic                       ? "static_method"
                    : d.isClassMethod                ? "class_method"
                    : (d.isProperty || d.isAccessor) ? "property"
                                                     : "method";
      } else {
        decl.nodeType = decl.kind = "function";
      }
      decl.file = paths_[static_cast<std::size_t>(d.file)];
      if (d.parent >= 0 && defs_[static_cast<std::size_t>(d.parent)].kind != ScopeKind::kModule) {
        // The enclosing function or class; a lambda between them is skipped.
        std::int32_t p = d.parent;
        while (p >= 0 && defs_[static_cast<std::size_t>(p)].kind == ScopeKind::kLambda) {
          p = defs_[static_cast<std::size_t>(p)].parent;
        }
        if (p >= 0 && defs_[static_cast<std::size_t>(p)].kind != ScopeKind::kModule) {
          decl.parentKey = defs_[static_cast<std::size_t>(p)].id;
        }
      }
      decl.line = sc.line;
      decl.endLine = sc.endLine;
      decl.isDefinition = true;
      results_[static_cast<std::size_t>(d.file)].facts.decls.push_back(std::move(decl));
    }
  }

  void emitDispatches() {
    mode_ = Mode::kEmit;
    std::vector<std::int32_t> ids;
    for (const auto& [id, info] : classes_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (std::int32_t c : ids) {
      const std::vector<std::int32_t> order = mro(c);
      for (const auto& [name, method] : classInfo(c).ownMethods) {
        if (defs_[static_cast<std::size_t>(method)].isAccessor) continue;
        for (std::size_t i = 1; i < order.size(); ++i) {
          std::int32_t base = -1;
          for (const auto& [n, m] : classInfo(order[i]).ownMethods) {
            if (n == name && !defs_[static_cast<std::size_t>(m)].isAccessor) {
              base = m;
              break;
            }
          }
          if (base < 0) continue;
          Frame frame;
          frame.file = defs_[static_cast<std::size_t>(method)].file;
          emitEdge(frame, defs_[static_cast<std::size_t>(base)].id,
                   defs_[static_cast<std::size_t>(method)].id, EdgeKind::kDispatches,
                   scopeOf(method).line, 0);
          break;
        }
      }
    }
  }

  struct ModuleState {
    Env ns;
    Env* live = nullptr;
    int state = 0;
  };

  const std::vector<const PythonFile*>& files_;
  const std::vector<std::string>& paths_;
  const FrontEndSettings& settings_;
  std::vector<FileResult> results_;
  ModuleTable modules_;
  std::vector<std::int32_t> moduleName_;
  std::vector<ModuleState> moduleState_;
  std::vector<std::vector<bool>> counted_;
  std::vector<Def> defs_;
  std::vector<std::int32_t> defBase_;
  std::unordered_map<std::int32_t, ClassInfo> classes_;
  std::unordered_map<std::string, std::int32_t> internIds_;
  std::vector<std::string> interned_;
  std::map<std::tuple<std::int32_t, std::int32_t, std::string>, Values> returnsMemo_;
  std::unordered_map<std::int32_t, std::vector<Values>> paramValues_;
  std::unordered_map<std::int32_t, std::unordered_set<std::string>> overriddenBelow_;
  bool overridesDone_ = false;
  Mode mode_ = Mode::kNamespaces;
  int moduleDepth_ = 0;
  int returnsDepth_ = 0;
  std::int64_t contextBudget_ = 200000;  // evaluations with one call's arguments, per run
};

}  // namespace

std::vector<FileResult> ResolvePythonProject(const std::vector<const PythonFile*>& files,
                                             const std::vector<std::string>& paths,
                                             const FrontEndSettings& settings) {
  Project project(files, paths, settings);
  return project.Run();
}

}  // namespace corvane::extract::python
