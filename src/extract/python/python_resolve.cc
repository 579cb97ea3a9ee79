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
//      methods store on self; repeated while a round records something new (a value handed on
//      through two calls, or stored on self before the call that passes it is seen), up to three
//      rounds;
//   3. emission: every body again, now writing the edges and counting the call sites.
// What a function returns is inferred on demand from its return statements (and its return
// annotation), memoized per pass.
//
// Precision comes first: a call whose callee is not known is counted as unresolved, never
// guessed; a name the function binds itself never falls back to a global of the same name.
#include "extract/python/python_resolve.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

// GCC 12 reports -Wmaybe-uninitialized inside InlinedVector's copies and moves of a vector that
// holds nothing on the heap, a false alarm known to abseil's maintainers: silenced here only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <absl/container/inlined_vector.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "base/string_map.h"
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
  kModule,            // a: interned dotted name
  kFunction,          // a: def
  kBound,             // a: def, b: the receiver's class def
  kClass,             // a: def
  kInstance,          // a: class def
  kSuper,             // a: the class def after which to look, b: 1 for an instance receiver
  kExternal,          // a: interned dotted name outside the project
  kElements,          // a: class def; a container whose elements are instances of it
  kConst,             // a: interned key a string or integer literal stands for ("s:text", "i:3")
  kContainer,         // a: container id (its contents are in the project's container table),
                      // b: ContainerKind
  kExternalInstance,  // a: interned dotted name of a class outside the project
};

enum ContainerKind : std::int32_t { kTupleKind, kListKind, kSetKind, kDictKind, kGeneratorKind };

const char* containerTypeName(std::int32_t kind) {
  switch (kind) {
    case kListKind:
      return "builtins.list";
    case kSetKind:
      return "builtins.set";
    case kDictKind:
      return "builtins.dict";
    case kGeneratorKind:
      return "";
    default:
      return "builtins.tuple";
  }
}

struct Value {
  VK kind;
  Via via;
  std::int32_t a = -1;
  std::int32_t b = -1;
  bool same(const Value& o) const { return kind == o.kind && a == o.a && b == o.b; }
};

using Values = absl::InlinedVector<Value, 3>;
constexpr std::size_t kMaxValues = 16;

// Both return whether `vs` grew.
bool addValue(Values& vs, const Value& v) {
  if (vs.size() >= kMaxValues) return false;  // full: whether it holds v or not, nothing to add
  for (const Value& x : vs) {
    if (x.same(v)) return false;
  }
  vs.push_back(v);
  return true;
}
bool addValues(Values& vs, const Values& more) {
  // Values mostly meet copies of themselves (the arms of a branch join what both inherited):
  // the leading values both hold at the same places are in `vs` already.
  if (vs.size() >= kMaxValues) return false;
  std::size_t i = 0;
  const std::size_t common = std::min(vs.size(), more.size());
  while (i < common && vs[i].same(more[i])) ++i;
  bool grew = false;
  for (; i < more.size(); ++i) grew = addValue(vs, more[i]) || grew;
  return grew;
}
Values withVia(Values vs, Via via) {
  for (Value& v : vs) v.via = via;
  return vs;
}

// What a list, tuple, set, dictionary or generator holds: values by constant key (an index or a
// dictionary key), values stored under keys not known, and the length when the literal fixes it.
struct Container {
  std::vector<std::pair<std::int32_t, Values>> slots;  // (interned key, values)
  Values anyKey;
  std::int32_t length = -1;
};

// A map from name ids (see Project::nameId) to values, the flat map base::StringMap is, filed by
// the id itself: a name is hashed once, when it is given its id; a lookup compares integers, and
// a copy copies no string.
template <typename V>
using NameMap = base::FlatMap<base::IdKeys, V>;

using Env = NameMap<Values>;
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
  std::int32_t name = -1;            // the id of the name it binds (Project::nameId)
  std::vector<std::int32_t> params;  // the ids of its parameters' names
};

struct ClassInfo {
  Env ns;                           // own namespace: the class body, then assignments to C.x
  std::vector<std::int32_t> bases;  // project classes
  bool unknownBase = false;         // a base outside the project or not understood
  std::vector<std::int32_t> externalBases;  // interned names of bases outside the project
  bool basesDone = false;
  bool nsDone = false;
  std::vector<std::int32_t> mro;
  int mroState = 0;   // 0 not computed, 1 computing, 2 done
  Env instanceAttrs;  // self.x = ... in its methods
  std::vector<std::pair<std::string, std::int32_t>> ownMethods;  // in source order
};

enum class Mode { kNamespaces, kGather, kEmit, kReturns };

const std::string kNoKey;

struct Frame {
  int file = 0;
  std::int32_t def = -1;
  Env env;
  Frame* enclosing = nullptr;         // a function frame whose locals this one can see (closures)
  std::vector<std::int32_t> globals;  // names declared global or nonlocal
  Values returns;
  Values yields;
  const std::string* sourceKey = &kNoKey;  // the node the calls made here come from (stable)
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
    literalIds_.assign(static_cast<std::size_t>(totalExprs_), -1);
    exprName_.assign(static_cast<std::size_t>(totalExprs_), -1);
    nameDotted_.assign(static_cast<std::size_t>(totalExprs_), 0);
    for (std::size_t f = 0; f < files.size(); ++f) {
      const std::vector<Expr>& exprs = files[f]->exprs;
      for (std::size_t e = 0; e < exprs.size(); ++e) {
        if (exprs[e].kind != ExprKind::kName && exprs[e].kind != ExprKind::kAttribute) continue;
        auto id = static_cast<std::size_t>(exprId(static_cast<int>(f), static_cast<Index>(e)));
        exprName_[id] = nameId(exprs[e].name);
        if (exprs[e].kind == ExprKind::kName) {
          nameDotted_[id] = exprs[e].name.find('.') != std::string::npos ? 1 : 0;
        }
      }
    }
    kNew_ = nameId("__new__");
    kInit_ = nameId("__init__");
  }

  std::vector<FileResult> Run(const FrontEnd::Finished* done) {
    mode_ = Mode::kNamespaces;
    for (std::size_t f = 0; f < files_.size(); ++f) moduleNamespace(static_cast<int>(f));
    // Overrides looked up while modules were loading saw only the classes defined by then.
    overriddenBelow_.clear();
    overridesDone_ = false;
    findSubclasses();
    mode_ = Mode::kGather;
    for (int round = 0; round < kGatherRounds; ++round) {
      std::int64_t before = gathered_;
      returnsMemo_.clear();
      contextBudget_ = kContextBudget;
      for (std::size_t f = 0; f < files_.size(); ++f) runModule(static_cast<int>(f));
      if (gathered_ == before) break;
    }
    returnsMemo_.clear();
    contextBudget_ = kContextBudget;
    mode_ = Mode::kEmit;
    emitDeclarations();
    for (std::size_t f = 0; f < files_.size(); ++f) {
      runModule(static_cast<int>(f));
      // Only a file's own code writes its calls and references, and in this pass it runs in
      // the file's runModule: they are final now (anything written later would reach the
      // merger with the rest).
      if (done != nullptr) {
        (*done)(f, std::move(results_[f]));
        results_[f] = FileResult{};
      }
    }
    // The dispatches follow; they are merged with the definitions of their file.
    if (done != nullptr) emitDeclarations();
    emitDispatches();
    return std::move(results_);
  }

 private:
  // ---- setup ----

  // The id of `s` in a table of strings numbered in the order first asked for.
  static std::int32_t idIn(base::StringMap<std::int32_t>& ids, std::deque<std::string>& texts,
                           std::string_view s) {
    std::uint32_t hash = base::StringMap<std::int32_t>::Hash(s);
    if (auto it = ids.find(s, hash); it != ids.end()) return it->second;
    auto id = static_cast<std::int32_t>(texts.size());
    ids[s] = id;
    texts.emplace_back(s);
    return id;
  }
  std::int32_t intern(std::string_view s) { return idIn(internIds_, interned_, s); }
  // The id of a name bound or looked up in a namespace (Env keys), given when first asked for.
  std::int32_t nameId(std::string_view s) { return idIn(nameIds_, nameText_, s); }
  // The id of the name expression or attribute `e` of file `f`.
  std::int32_t nameOf(int f, Index e) const {
    return exprName_[static_cast<std::size_t>(exprId(f, e))];
  }

  // intern(owner + "." + member), joined in a buffer kept for it: a name met before costs no
  // allocation.
  std::int32_t internMember(std::string_view owner, std::string_view member) {
    joined_.assign(owner);
    joined_ += '.';
    joined_ += member;
    return intern(joined_);
  }

  // The interned key of a number or string literal ("i:3", "s:text"), interned when the literal
  // is first evaluated and remembered by its expression.
  std::int32_t literalId(int f, Index e, const char* prefix) {
    std::int32_t& id = literalIds_[static_cast<std::size_t>(exprId(f, e))];
    if (id < 0) id = intern(prefix + exprAt(f, e)->name);
    return id;
  }

  // The interned "builtins.<name>" of a builtin name, else -1; interned when first asked for.
  // `id`: the name's id (nameId).
  std::int32_t builtinId(const std::string& name, std::int32_t id) {
    if (id >= 0) {
      auto i = static_cast<std::size_t>(id);
      if (i >= builtinByName_.size()) builtinByName_.resize(nameText_.size(), -3);
      std::int32_t& known = builtinByName_[i];
      if (known == -3) known = builtinByText(name);
      return known;
    }
    return builtinByText(name);
  }
  std::int32_t builtinByText(const std::string& name) {
    const std::uint32_t hash = base::StringMap<std::int32_t>::Hash(name);
    auto it = builtinIds_.find(name, hash);
    if (it == builtinIds_.end()) {
      builtinIds_[name] = builtinNames().count(name) ? -2 : -1;
      it = builtinIds_.find(name, hash);
    }
    if (it->second == -2) it->second = internMember("builtins", name);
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
    std::size_t scopes = 0;
    for (const PythonFile* pf : files_) scopes += pf->scopes.size();
    classes_.resize(scopes);
    classMade_.assign(scopes, 0);
    for (std::size_t f = 0; f < files_.size(); ++f) {
      defBase_.push_back(static_cast<std::int32_t>(defs_.size()));
      exprBase_.push_back(totalExprs_);
      totalExprs_ += static_cast<std::int32_t>(files_[f]->exprs.size());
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
        d.name = nameId(sc.name);
        for (const Param& p : sc.params) d.params.push_back(nameId(p.name));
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

  // A def's class information, made when first asked for. The table has a row for every scope
  // of the project from the start, so a reference to one stays valid.
  ClassInfo& classInfo(std::int32_t def) {
    auto i = static_cast<std::size_t>(def);
    if (def < 0 || i >= classes_.size()) return otherClasses_[def];  // not a def: kept apart
    classMade_[i] = 1;
    return classes_[i];
  }
  // The ids whose class information was asked for, in order.
  std::vector<std::int32_t> classIds() const {
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < classMade_.size(); ++i) {
      if (classMade_[i] != 0) ids.push_back(static_cast<std::int32_t>(i));
    }
    for (const auto& [id, info] : otherClasses_) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // ---- modules ----

  // The file of the module with interned dotted name `name`, else -1; remembered by name.
  int moduleFile(std::int32_t name) {
    auto i = static_cast<std::size_t>(name);
    if (i >= moduleFileOf_.size()) moduleFileOf_.resize(interned_.size(), -2);
    int& f = moduleFileOf_[i];
    if (f == -2) {
      auto it = modules_.byName.find(interned_[i]);
      f = it == modules_.byName.end() ? -1 : it->second;
    }
    return f;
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
    frame.sourceKey = &paths_[static_cast<std::size_t>(f)];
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
    frame.sourceKey = &paths_[static_cast<std::size_t>(f)];
    runBlock(frame, file(f).scopes[0].body);
  }

  // The attribute `name` of module `module` (interned dotted name).
  Values moduleAttribute(std::int32_t module, const std::string& name) {
    return moduleAttribute(module, name, nameId(name));
  }
  // With the name's id (nameId).
  Values moduleAttribute(std::int32_t module, const std::string& name, std::int32_t id) {
    Values out;
    int f = moduleFile(module);
    if (f >= 0) {
      if (const Env* ns = moduleNamespace(f)) {
        auto it = ns->find(id);
        if (it != ns->end()) return withVia(it->second, Via::kImport);
      }
    }
    std::string sub = interned_[static_cast<std::size_t>(module)];
    sub = sub.empty() ? name : sub + "." + name;
    if (isProjectModule(sub)) {
      out.push_back({VK::kModule, Via::kImport, intern(sub)});
    } else if (f >= 0 && moduleState_[static_cast<std::size_t>(f)].state == 2) {
      out = fromExternalStar(f, name, Via::kImport);
    }
    return out;
  }

  // An attribute module `f` does not bind, once it is loaded, where its top level imports *
  // from exactly one module outside the project: that module's (with two, which one binds it
  // is not known).
  Values fromExternalStar(int f, const std::string& name, Via via) {
    const std::vector<std::int32_t>& stars =
        moduleState_[static_cast<std::size_t>(f)].externalStars;
    if (stars.size() != 1) return {};
    return {
        {VK::kExternal, via, internMember(interned_[static_cast<std::size_t>(stars[0])], name)}};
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
        bind(frame, nameId(s.alias), moduleValue(module));
        return;
      }
      std::string top = module.substr(0, module.find('.'));
      bind(frame, nameId(top), moduleValue(top));
      return;
    }
    std::string base = s.level > 0 ? relativeBase(frame.file, s.level) : "";
    std::string full = s.module.empty() ? base : (base.empty() ? s.module : base + "." + s.module);
    if (s.level > 0 && s.module.empty() && base.empty() && !isProjectModule(full)) full = "";
    bool project = isProjectModule(full) || (s.level > 0);
    if (s.name == "*") {
      importEdge(frame, full, s.line);
      int f = project ? modules_.byName.count(full) ? modules_.byName.at(full) : -1 : -1;
      if (!project && frame.isModule && !full.empty()) {
        std::vector<std::int32_t>& stars =
            moduleState_[static_cast<std::size_t>(frame.file)].externalStars;
        std::int32_t name = intern(full);
        if (std::find(stars.begin(), stars.end(), name) == stars.end()) stars.push_back(name);
      }
      if (f < 0) return;
      const Env* ns = moduleNamespace(f);
      if (ns == nullptr) return;
      std::vector<std::string> names;
      if (file(f).hasAll) {
        names = file(f).all;
      } else {
        for (const auto& [id, values] : *ns) {
          const std::string& name = nameText_[static_cast<std::size_t>(id)];
          if (!name.empty() && name[0] != '_') names.push_back(name);
        }
        std::sort(names.begin(), names.end());
      }
      Env copy;
      for (const std::string& n : names) {
        std::int32_t id = nameId(n);
        auto it = ns->find(id);
        if (it != ns->end()) {
          copy[id] = withVia(it->second, Via::kImport);
        } else {
          copy[id] = moduleAttribute(intern(full), n, id);
        }
      }
      for (auto& [n, v] : copy) bind(frame, n, std::move(v));
      return;
    }
    std::string bound = s.alias.empty() ? s.name : s.alias;
    if (!project) {
      std::string path = full.empty() ? s.name : full + "." + s.name;
      bind(frame, nameId(bound), {{VK::kExternal, Via::kImport, intern(path)}});
      return;
    }
    std::string sub = full.empty() ? s.name : full + "." + s.name;
    importEdge(frame, modules_.byName.count(sub) ? sub : full, s.line);
    bind(frame, nameId(bound), moduleAttribute(intern(full), s.name));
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
    // Kept once the class and all its bases are defined: a class whose body has not run yet
    // (it is being imported in a cycle, or defined in a function) has its bases still to come.
    bool final = classInfo(cls).basesDone;
    for (std::int32_t b : bases) final = final && classInfo(b).mroState == 2;
    ClassInfo& again = classInfo(cls);
    again.mro = std::move(out);
    again.mroState = final ? 2 : 0;
    return again.mro;
  }

  // Looks the name with id `name` up along the MRO of `cls`, starting after `after` (or at cls
  // itself). Returns the values and the class that holds them.
  std::pair<Values, std::int32_t> lookupClass(std::int32_t cls, std::int32_t name,
                                              std::int32_t after = -1) {
    const std::vector<std::int32_t>& order = mro(cls);  // the loop computes no MRO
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
    return memberOfId(cls, name, nameId(name), instance, via, after);
  }
  // With the name's id (nameId).
  Values memberOfId(std::int32_t cls, const std::string& name, std::int32_t id, bool instance,
                    Via via, std::int32_t after = -1) {
    Values out = projectMemberOf(cls, id, instance, via, after);
    if (out.empty() && via == Via::kSelf && after < 0 && subclassesDone_ && hierarchyKnown(cls)) {
      // self.x in a method of a class none of whose classes has x: self is an instance of a
      // subclass that has it (a hook or an attribute the subclasses provide).
      for (std::int32_t sub : subclassesOf(cls)) {
        addValues(out, projectMemberOf(sub, id, instance, via, -1));
      }
    }
    if (out.empty()) {
      // Not in the project's classes: inherited from the one base outside the project, when
      // there is exactly one (with two, which one holds it is not known).
      std::int32_t base = soleExternalBase(cls);
      if (base >= 0) {
        out.push_back(
            {VK::kExternal, via, internMember(interned_[static_cast<std::size_t>(base)], name)});
      }
    }
    return out;
  }

  // What the project's classes give `name` on `cls` (from `after` on in its MRO): the class
  // namespaces, then what methods stored on self when those hold no more than constants.
  Values projectMemberOf(std::int32_t cls, std::int32_t name, bool instance, Via via,
                         std::int32_t after) {
    Values out;
    auto [found, owner] = lookupClass(cls, name, after);
    (void)owner;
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
    if (instance && (out.empty() || allConstant(out))) {
      for (std::int32_t c : mro(cls)) {
        auto it = classInfo(c).instanceAttrs.find(name);
        if (it != classInfo(c).instanceAttrs.end()) addValues(out, withVia(it->second, via));
      }
    }
    return out;
  }

  // Which of the project's classes have each class among their bases, directly or not, in
  // project order: taken once the module namespaces are known.
  void findSubclasses() {
    std::vector<std::int32_t> ids;
    ids = classIds();
    std::sort(ids.begin(), ids.end());
    for (std::int32_t c : ids) {
      const std::vector<std::int32_t> order = mro(c);
      for (std::size_t i = 1; i < order.size(); ++i) subclasses_[order[i]].push_back(c);
    }
    subclassesDone_ = true;
  }

  const std::vector<std::int32_t>& subclassesOf(std::int32_t cls) const {
    static const std::vector<std::int32_t> none;
    auto it = subclasses_.find(cls);
    return it == subclasses_.end() ? none : it->second;
  }

  std::int32_t soleExternalBase(std::int32_t cls) {
    std::int32_t found = -1;
    for (std::int32_t c : mro(cls)) {
      for (std::int32_t b : classInfo(c).externalBases) {
        if (interned_[static_cast<std::size_t>(b)] == "builtins.object") continue;
        if (found >= 0 && found != b) return -1;
        found = b;
      }
    }
    return found;
  }

  // ---- containers ----

  std::int32_t exprId(int f, Index e) const { return exprBase_[static_cast<std::size_t>(f)] + e; }
  std::int32_t generatorId(std::int32_t def) const { return totalExprs_ + def; }

  std::int32_t indexKey(std::size_t i) {
    while (indexKeys_.size() <= i)
      indexKeys_.push_back(intern("i:" + std::to_string(indexKeys_.size())));
    return indexKeys_[i];
  }

  static Values* slotOf(Container& c, std::int32_t key) {
    for (auto& [k, v] : c.slots) {
      if (k == key) return &v;
    }
    return nullptr;
  }

  // Stores `vs` under `key` (-1: a key not known). A strong store replaces what the slot held.
  void storeInto(std::int32_t id, std::int32_t key, const Values& vs, bool strong) {
    Container& c = containers_[id];
    if (key < 0) {
      addValues(c.anyKey, vs);
      return;
    }
    if (Values* slot = slotOf(c, key)) {
      if (strong) {
        *slot = vs;
      } else {
        addValues(*slot, vs);
      }
    } else if (c.slots.size() < 64) {
      c.slots.emplace_back(key, vs);
    } else {
      addValues(c.anyKey, vs);
    }
  }

  static bool allConstant(const Values& keys) {
    if (keys.empty()) return false;
    for (const Value& k : keys) {
      if (k.kind != VK::kConst) return false;
    }
    return true;
  }

  // What container `id` holds under `keys`: every element when a key is not a constant.
  Values readContainer(std::int32_t id, const Values* keys) {
    Values out;
    auto it = containers_.find(id);
    if (it == containers_.end()) return out;
    Container& c = it->second;
    if (keys != nullptr && allConstant(*keys)) {
      for (const Value& k : *keys) {
        if (Values* slot = slotOf(c, k.a)) addValues(out, *slot);
      }
    } else {
      for (const auto& [k, v] : c.slots) addValues(out, v);
    }
    addValues(out, c.anyKey);
    return withVia(std::move(out), Via::kInferred);
  }

  // xs[start:stop:step] of a list or tuple: a new container of the same kind. With integer
  // literals for bounds and a length the literal fixed, each element keeps its index (shifted);
  // otherwise every element may be anywhere in it.
  Value sliceOf(Frame& frame, Index e, const Value& of, const std::string& bounds) {
    std::int32_t id = exprId(frame.file, e);
    Container fresh;
    auto found = containers_.find(of.a);
    if (found == containers_.end()) return of;
    Container& source = found->second;
    std::optional<std::int64_t> parts[3];
    bool literal = true;
    std::size_t part = 0;
    std::string digits;
    auto finish = [&] {
      std::string t;
      for (char c : digits) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
      }
      if (t.empty()) return;
      std::size_t start = t[0] == '-' ? 1 : 0;
      if (start == t.size() || t.size() > 10) {
        literal = false;
        return;
      }
      std::int64_t v = 0;
      for (std::size_t i = start; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') {
          literal = false;
          return;
        }
        v = v * 10 + (t[i] - '0');
      }
      parts[part] = start == 1 ? -v : v;
    };
    for (char c : bounds) {
      if (c != ':') {
        digits += c;
        continue;
      }
      finish();
      digits.clear();
      if (++part > 2) literal = false;
      if (!literal) break;
    }
    if (literal) finish();
    std::int64_t step = parts[2].value_or(1);
    if (literal && step != 0 && source.length >= 0 && source.anyKey.empty()) {
      // Python's own slice.indices().
      std::int64_t length = source.length;
      auto clamp = [&](std::optional<std::int64_t> v, std::int64_t absent) {
        if (!v) return absent;
        std::int64_t i = *v < 0 ? *v + length : *v;
        if (step > 0) return std::clamp<std::int64_t>(i, 0, length);
        return std::clamp<std::int64_t>(i, -1, length - 1);
      };
      std::int64_t from = clamp(parts[0], step > 0 ? 0 : length - 1);
      std::int64_t to = clamp(parts[1], step > 0 ? length : -1);
      std::int32_t n = 0;
      for (std::int64_t i = from; step > 0 ? i < to : i > to; i += step) {
        const Values* slot = slotOf(source, indexKey(static_cast<std::size_t>(i)));
        fresh.slots.emplace_back(indexKey(static_cast<std::size_t>(n++)),
                                 slot != nullptr ? *slot : Values{});
      }
      fresh.length = n;
    } else {
      fresh.anyKey = readContainer(of.a, nullptr);
    }
    containers_[id] = std::move(fresh);
    return {VK::kContainer, Via::kInferred, id, of.b};
  }

  // The constant keys dictionary `id` holds (a key not known adds nothing).
  Values dictKeys(std::int32_t id) {
    Values out;
    auto it = containers_.find(id);
    if (it == containers_.end()) return out;
    for (const auto& [k, v] : it->second.slots) addValue(out, {VK::kConst, Via::kInferred, k});
    return out;
  }

  Values containerLiteral(Frame& frame, Index e, const Expr& x) {
    // The right side of `a, b = f, g` only hands its elements on: no reference is stored.
    bool unpacked = unpacking_;
    unpacking_ = false;
    std::int32_t id = exprId(frame.file, e);
    Container fresh;
    Values stored;
    bool indexed = true;
    for (std::size_t i = 0; i < x.items.size(); ++i) {
      const Expr* item = exprAt(frame.file, x.items[i]);
      unpacking_ = unpacked && item != nullptr && item->kind == ExprKind::kTuple;
      Values vs = eval(frame, x.items[i]);
      unpacking_ = false;
      addValues(stored, vs);
      if (item != nullptr && item->kind == ExprKind::kStarred) {
        indexed = false;
        for (const Value& v : vs) {
          if (v.kind == VK::kContainer) addValues(fresh.anyKey, readContainer(v.a, nullptr));
        }
      } else if (indexed) {
        fresh.slots.emplace_back(indexKey(i), std::move(vs));
      } else {
        addValues(fresh.anyKey, vs);
      }
    }
    if (indexed) fresh.length = static_cast<std::int32_t>(x.items.size());
    containers_[id] = std::move(fresh);
    if (!x.items.empty() && !unpacked) referenceStored(frame, stored, x.line, x.column);
    std::int32_t kind = x.name == "list" ? kListKind : x.name == "set" ? kSetKind : kTupleKind;
    return {{VK::kContainer, Via::kInferred, id, kind}};
  }

  Values dictLiteral(Frame& frame, Index e, const Expr& x) {
    for (Index i : x.items) eval(frame, i);  // keys that are not constants
    std::int32_t id = exprId(frame.file, e);
    Container fresh;
    Values stored;
    for (const auto& [key, value] : x.keywords) {
      Values vs = eval(frame, value);
      if (key == "**") {
        for (const Value& v : vs) {
          if (v.kind != VK::kContainer) continue;
          auto it = containers_.find(v.a);
          if (it == containers_.end()) continue;
          Container copy = it->second;
          for (auto& [k, slot] : copy.slots) {
            if (Values* mine = slotOf(fresh, k)) {
              *mine = std::move(slot);
            } else {
              fresh.slots.emplace_back(k, std::move(slot));
            }
          }
          addValues(fresh.anyKey, copy.anyKey);
        }
        continue;
      }
      addValues(stored, vs);
      if (key.empty()) {
        addValues(fresh.anyKey, vs);
      } else if (Values* slot = slotOf(fresh, intern(key))) {
        *slot = std::move(vs);  // a repeated key: the last one wins
      } else {
        fresh.slots.emplace_back(intern(key), std::move(vs));
      }
    }
    containers_[id] = std::move(fresh);
    referenceStored(frame, stored, x.line, x.column);
    return {{VK::kContainer, Via::kInferred, id, kDictKind}};
  }

  // The methods that put values into a list, set or dictionary.
  void containerMethod(const Values& receivers, const std::string& method, const Expr& call,
                       const std::vector<Values>& args, const std::vector<Values>& keywordValues) {
    for (const Value& r : receivers) {
      if (r.kind != VK::kContainer || r.b == kGeneratorKind) continue;
      if ((method == "append" || method == "add") && !args.empty()) {
        storeInto(r.a, -1, args[0], false);
      } else if (method == "insert" && args.size() >= 2) {
        storeInto(r.a, -1, args[1], false);
      } else if (method == "extend" && !args.empty()) {
        for (const Value& v : args[0]) {
          if (v.kind == VK::kContainer) storeInto(r.a, -1, readContainer(v.a, nullptr), false);
        }
      } else if (method == "setdefault" && args.size() >= 2) {
        storeInto(r.a, allConstant(args[0]) ? args[0][0].a : -1, args[1], false);
      } else if (method == "update") {
        for (std::size_t k = 0; k < call.keywords.size(); ++k) {
          if (call.keywords[k].first == "**") continue;
          storeInto(r.a, intern("s:" + call.keywords[k].first), keywordValues[k], true);
        }
        if (args.empty()) continue;
        for (const Value& v : args[0]) {
          if (v.kind != VK::kContainer || v.b != kDictKind) continue;
          auto it = containers_.find(v.a);
          if (it == containers_.end()) continue;
          Container copy = it->second;
          bool strong = args[0].size() == 1;
          for (const auto& [k, slot] : copy.slots) storeInto(r.a, k, slot, strong);
          storeInto(r.a, -1, copy.anyKey, false);
        }
      }
    }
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
    // The memo key: def, selfClass, then "*" without a context, else per parameter '-' when
    // the call leaves it, or its values (kind byte, a, b) and ';'. No kind byte is '-' or ';'.
    static_assert(static_cast<int>(VK::kExternalInstance) < '*', "kind bytes below the marks");
    // Built in place (most keys fit the inline buffer): a memo lookup allocates nothing.
    absl::InlinedVector<char, 120> bytes;
    auto append = [&bytes](std::int32_t n) {
      char b[sizeof n];
      std::memcpy(b, &n, sizeof n);
      for (char c : b) bytes.push_back(c);
    };
    append(def);
    append(selfClass);
    if (actuals == nullptr) {
      bytes.push_back('*');
    } else {
      for (const std::optional<Values>& a : *actuals) {
        if (!a) {
          bytes.push_back('-');
          continue;
        }
        for (const Value& v : *a) {
          bytes.push_back(static_cast<char>(v.kind));
          append(v.a);
          append(v.b);
        }
        bytes.push_back(';');
      }
    }
    const std::string_view key(bytes.data(), bytes.size());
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
    frame.sourceKey = &d.id;
    bindParameters(frame, def, selfClass, actuals);
    const Scope& sc = scopeOf(def);
    Values out;
    if (sc.kind == ScopeKind::kLambda) {
      out = eval(frame, sc.lambdaBody);
    } else {
      runBlock(frame, sc.body);
      if (sc.isGenerator) {
        // Calling a generator function gives a generator: what it yields are its elements.
        std::int32_t id = generatorId(def);
        storeInto(id, -1, frame.yields, false);
        out = {{VK::kContainer, Via::kInferred, id, kGeneratorKind}};
      } else {
        out = frame.returns;
        if (sc.returns != kNone) addValues(out, annotationValues(frame, sc.returns));
      }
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
        // The default, where a call leaves the parameter to it (or no call is known).
        bool defaulted = actuals != nullptr ? i >= actuals->size() || !(*actuals)[i]
                                            : pv == paramValues_.end() || defaultUsed(def, i);
        if (p.defaultValue != kNone && p.star == 0 && defaulted) {
          addValues(vs, withVia(silentEval(frame, p.defaultValue), Via::kArgument));
        }
        if (actuals != nullptr) {
          if (i < actuals->size() && (*actuals)[i]) {
            addValues(vs, withVia(*(*actuals)[i], Via::kArgument));
          }
        } else if (pv != paramValues_.end() && i < pv->second.size()) {
          addValues(vs, withVia(pv->second[i], Via::kArgument));
        }
      }
      frame.env[d.params[i]] = std::move(vs);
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
      out[slot] = withoutConstants(args[i]);
    }
    for (std::size_t k = 0; k < call.keywords.size(); ++k) {
      if (call.keywords[k].first == "**") {
        fillRest();
        continue;
      }
      for (std::size_t p = 0; p < sc.params.size(); ++p) {
        if (sc.params[p].name == call.keywords[k].first)
          out[p] = withoutConstants(keywordValues[k]);
      }
    }
    return out;
  }

  // Constants are left out of one call's arguments: a factory's result seldom depends on them,
  // and each distinct string would be a context of its own.
  static Values withoutConstants(const Values& vs) {
    Values out;
    for (const Value& v : vs) {
      if (v.kind != VK::kConst) out.push_back(v);
    }
    return out;
  }

  bool defaultUsed(std::int32_t def, std::size_t param) const {
    auto it = defaultUsed_.find(def);
    return it != defaultUsed_.end() && param < it->second.size() && it->second[param] != 0;
  }

  void recordArguments(Frame& frame, std::int32_t def, const Expr& call, std::size_t offset,
                       const std::vector<Values>& args, const std::vector<Values>& keywordValues) {
    if (mode_ != Mode::kGather) return;
    const Scope& sc = scopeOf(def);
    std::vector<Values>& slots = paramValues_[def];
    if (slots.size() < sc.params.size()) slots.resize(sc.params.size());
    std::vector<char> passed(sc.params.size(), 0);
    for (std::size_t p = 0; p < offset && p < passed.size(); ++p) passed[p] = 1;
    for (std::size_t i = 0; i < call.items.size(); ++i) {
      const Expr* a = exprAt(frame.file, call.items[i]);
      std::size_t slot = i + offset;
      if ((a != nullptr && a->kind == ExprKind::kStarred) || slot >= sc.params.size() ||
          sc.params[slot].star != 0) {
        std::fill(passed.begin() + static_cast<std::ptrdiff_t>(std::min(slot, passed.size())),
                  passed.end(), 1);  // *args may fill any of the rest
        break;
      }
      passed[slot] = 1;
      if (addValues(slots[slot], args[i])) ++gathered_;
    }
    for (std::size_t k = 0; k < call.keywords.size(); ++k) {
      if (call.keywords[k].first == "**") std::fill(passed.begin(), passed.end(), 1);
      for (std::size_t p = 0; p < sc.params.size(); ++p) {
        if (sc.params[p].name == call.keywords[k].first && sc.params[p].star == 0) {
          passed[p] = 1;
          if (addValues(slots[p], keywordValues[k])) ++gathered_;
        }
      }
    }
    for (std::size_t p = 0; p < passed.size(); ++p) {
      if (passed[p] != 0 || sc.params[p].defaultValue == kNone) continue;
      std::vector<char>& used = defaultUsed_[def];
      if (used.size() < passed.size()) used.resize(passed.size(), 0);
      if (used[p] == 0) {
        used[p] = 1;
        ++gathered_;
      }
    }
  }

  // ---- names ----

  Values lookupName(Frame& frame, const std::string& name) {
    return lookupName(frame, name, nameId(name));
  }
  // With the name's id (nameId).
  Values lookupName(Frame& frame, const std::string& name, std::int32_t id) {
    if (frame.globals.empty() ||
        std::find(frame.globals.begin(), frame.globals.end(), id) == frame.globals.end()) {
      if (auto it = frame.env.find(id); it != frame.env.end()) return it->second;
      for (Frame* f = frame.enclosing; f != nullptr; f = f->enclosing) {
        if (auto it = f->env.find(id); it != f->env.end()) return it->second;
      }
    }
    if (!frame.isModule) {
      if (const Env* ns = moduleNamespace(frame.file)) {
        if (auto it = ns->find(id); it != ns->end()) return it->second;
      }
    }
    if (std::int32_t builtin = builtinId(name, id); builtin >= 0) {
      return {{VK::kExternal, Via::kDirect, builtin}};
    }
    return {};
  }

  void bind(Frame& frame, std::int32_t name, Values values) { frame.env[name] = std::move(values); }

  void bindTarget(Frame& frame, Index target, const Values& values, Index /*valueExpr*/) {
    const Expr* t = exprAt(frame.file, target);
    if (t == nullptr) return;
    switch (t->kind) {
      case ExprKind::kName:
        bind(frame, nameOf(frame.file, target), withVia(values, Via::kInferred));
        break;
      case ExprKind::kAttribute: {
        Values objects = silentEval(frame, t->object);
        for (const Value& o : objects) {
          if (o.kind == VK::kInstance && o.via == Via::kSelf &&
              (mode_ == Mode::kGather || mode_ == Mode::kNamespaces)) {
            if (addValues(classInfo(o.a).instanceAttrs[nameOf(frame.file, target)], values)) {
              ++gathered_;
            }
          } else if (o.kind == VK::kClass && mode_ == Mode::kNamespaces) {
            addValues(classInfo(o.a).ns[nameOf(frame.file, target)], values);
          }
        }
        referenceStored(frame, values, t->line, t->column);
        break;
      }
      case ExprKind::kSubscript: {
        // x[k] = v: into the containers x may be; a constant key into its own slot, replacing
        // what it held when x is one container and k one key.
        Values objects = silentEval(frame, t->object);
        Values keys = t->items.size() == 1 ? silentEval(frame, t->items[0]) : Values{};
        const Expr* index = t->items.empty() ? nullptr : exprAt(frame.file, t->items[0]);
        bool slice = index != nullptr && index->kind == ExprKind::kOther && index->name == "slice";
        std::size_t containers = 0;
        for (const Value& o : objects) containers += o.kind == VK::kContainer ? 1 : 0;
        bool constant = !slice && allConstant(keys);
        bool strong = constant && containers == 1 && keys.size() == 1;
        for (const Value& o : objects) {
          if (o.kind != VK::kContainer || o.b == kGeneratorKind) continue;
          if (!constant) {
            storeInto(o.a, -1, values, false);
            continue;
          }
          for (const Value& k : keys) storeInto(o.a, k.a, values, strong);
        }
        referenceStored(frame, values, t->line, t->column);
        break;
      }
      case ExprKind::kTuple: {
        // a, (b, c) = ... binds element by element from the containers the value may be;
        // a, *rest, z = ... too, rest being a new list of the elements between.
        std::size_t n = t->items.size();
        std::size_t star = n;
        for (std::size_t i = 0; i < n; ++i) {
          const Expr* item = exprAt(frame.file, t->items[i]);
          if (item != nullptr && item->kind == ExprKind::kStarred) star = i;
        }
        for (std::size_t i = 0; i < n; ++i) {
          Values element;
          for (const Value& v : values) {
            if (v.kind != VK::kContainer) continue;
            auto it = containers_.find(v.a);
            if (it == containers_.end()) continue;
            std::int32_t length = it->second.length;
            if (i == star) {
              Container rest;
              if (length >= 0) {
                std::int32_t after = static_cast<std::int32_t>(n - star - 1);
                for (std::int32_t j = static_cast<std::int32_t>(star); j < length - after; ++j) {
                  Values* slot = slotOf(containers_[v.a], indexKey(static_cast<std::size_t>(j)));
                  rest.slots.emplace_back(indexKey(static_cast<std::size_t>(j) - star),
                                          slot != nullptr ? *slot : Values{});
                }
                rest.length = std::max(0, length - after - static_cast<std::int32_t>(star));
              } else {
                rest.anyKey = readContainer(v.a, nullptr);
              }
              addValues(rest.anyKey, containers_[v.a].anyKey);
              std::int32_t id = exprId(frame.file, t->items[i]);
              containers_[id] = std::move(rest);
              addValue(element, {VK::kContainer, Via::kInferred, id, kListKind});
              continue;
            }
            std::int64_t at =
                i < star      ? static_cast<std::int64_t>(i)
                : length >= 0 ? static_cast<std::int64_t>(length) - static_cast<std::int64_t>(n - i)
                              : -1;
            if (at < 0) {
              addValues(element, readContainer(v.a, nullptr));
            } else {
              Values key{{VK::kConst, Via::kInferred, indexKey(static_cast<std::size_t>(at))}};
              addValues(element, readContainer(v.a, &key));
            }
          }
          const Expr* item = exprAt(frame.file, t->items[i]);
          bindTarget(frame, i == star && item != nullptr ? item->object : t->items[i], element,
                     kNone);
        }
        break;
      }
      case ExprKind::kStarred:
        bindTarget(frame, t->object, {}, kNone);
        break;
      default:
        break;
    }
  }

  // ---- statements ----

  void runBlock(Frame& frame, const std::vector<Index>& block) {
    for (Index s : block) runStmt(frame, file(frame.file).stmts[static_cast<std::size_t>(s)]);
  }

  static void joinInto(Env& into, const Env& other) {
    into.MergeFrom(other, [](Values& mine, const Values& theirs) { addValues(mine, theirs); });
  }

  // Runs each block from `before` and leaves the frame with what any of them left.
  using Arms = absl::InlinedVector<const std::vector<Index>*, 8>;
  void runArms(Frame& frame, const Arms& arms) {
    // The first arm starts from the frame as it is and the last one from `before` itself, so
    // an if with an else copies the bindings once.
    Env before = arms.size() > 1 ? frame.env : Env{};
    Env joined;
    for (std::size_t i = 0; i < arms.size(); ++i) {
      if (i + 1 == arms.size() && i > 0) {
        frame.env = std::move(before);
      } else if (i > 0) {
        frame.env = before;
      }
      runBlock(frame, *arms[i]);
      if (i == 0) {
        joined = std::move(frame.env);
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
        const Expr* v = exprAt(frame.file, s.value);
        bool unpacking = v != nullptr && v->kind == ExprKind::kTuple && !s.targets.empty();
        for (Index t : s.targets) {
          const Expr* te = exprAt(frame.file, t);
          unpacking = unpacking && te != nullptr && te->kind == ExprKind::kTuple;
        }
        unpacking_ = unpacking;
        Values values = eval(frame, s.value);
        unpacking_ = false;
        if (s.annotation != kNone) addValues(values, annotationValues(frame, s.annotation));
        if (s.value != kNone || s.annotation != kNone) {
          for (Index t : s.targets) bindTarget(frame, t, values, s.value);
        }
        break;
      }
      case StmtKind::kAugAssign:
        for (Index t : s.targets) eval(frame, t);
        eval(frame, s.value);
        for (Index t : s.targets) widenConstants(frame, t);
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
        Arms arms;
        for (const auto& b : s.blocks) arms.push_back(&b);
        runArms(frame, arms);
        break;
      }
      case StmtKind::kLoop: {
        Values iterable = eval(frame, s.value);
        Values elements = s.targets.empty() ? Values{} : elementsOf(frame, s.value, iterable);
        Env before = frame.env;
        // The body runs once: a constant it reassigns may hold another value when the body
        // starts again (i = 0 ... i += 1).
        widenAssigned(frame, s.blocks[0]);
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
        // Without handlers (try/finally) the bindings flow straight through.
        const std::size_t handlers = s.blocks.size() > 2 ? s.blocks.size() - 2 : 0;
        Env before = handlers > 0 ? frame.env : Env{};
        runBlock(frame, s.blocks[0]);
        if (handlers > 0) {
          Env afterBody = frame.env;
          Env joined = std::move(frame.env);
          for (std::size_t h = 1; h <= handlers; ++h) {
            if (h == handlers) {
              frame.env = std::move(before);
            } else {
              frame.env = before;
            }
            joinInto(frame.env, afterBody);
            runBlock(frame, s.blocks[h]);
            joinInto(joined, frame.env);
          }
          frame.env = std::move(joined);
        }
        runBlock(frame, s.blocks.back());
        break;
      }
      case StmtKind::kRaise: {
        // `raise E` with E a class instantiates it.
        const Expr* x = exprAt(frame.file, s.value);
        for (const Value& v : eval(frame, s.value)) {
          if (v.kind == VK::kClass && x != nullptr) constructorCalls(frame, *x, v.a, v.via);
        }
        break;
      }
      case StmtKind::kGlobal:
        for (const std::string& n : s.names) {
          std::int32_t id = nameId(n);
          if (std::find(frame.globals.begin(), frame.globals.end(), id) == frame.globals.end()) {
            frame.globals.push_back(id);
          }
        }
        break;
      case StmtKind::kDelete:
        for (const std::string& n : s.names) frame.env[nameId(n)] = {};
        break;
    }
  }

  // A local name that `target` assigns keeps what it holds, but a constant becomes a value of
  // its type not known (still a str or an int, no longer one key).
  void widenConstants(Frame& frame, Index target) {
    const Expr* t = exprAt(frame.file, target);
    if (t == nullptr) return;
    if (t->kind == ExprKind::kTuple) {
      for (Index i : t->items) widenConstants(frame, i);
    } else if (t->kind == ExprKind::kStarred) {
      widenConstants(frame, t->object);
    } else if (t->kind == ExprKind::kName) {
      auto it = frame.env.find(nameOf(frame.file, target));
      if (it == frame.env.end()) return;
      Values widened;
      for (const Value& v : it->second) {
        if (v.kind != VK::kConst) {
          addValue(widened, v);
          continue;
        }
        bool text = interned_[static_cast<std::size_t>(v.a)].compare(0, 2, "s:") == 0;
        addValue(widened,
                 {VK::kExternalInstance, v.via, intern(text ? "builtins.str" : "builtins.int")});
      }
      it->second = std::move(widened);
    }
  }

  // Widens the constants of the names a loop body assigns, its nested blocks included.
  void widenAssigned(Frame& frame, const std::vector<Index>& block) {
    for (Index i : block) {
      const Stmt& s = file(frame.file).stmts[static_cast<std::size_t>(i)];
      if (s.kind == StmtKind::kAssign || s.kind == StmtKind::kAugAssign ||
          s.kind == StmtKind::kLoop) {
        for (Index t : s.targets) widenConstants(frame, t);
      }
      for (const auto& [context, target] : s.withItems) widenConstants(frame, target);
      for (const std::vector<Index>& b : s.blocks) widenAssigned(frame, b);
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
      } else if (v.kind == VK::kContainer && v.b == kDictKind) {
        addValues(out, dictKeys(v.a));  // a dictionary gives its keys
      } else if (v.kind == VK::kContainer) {
        addValues(out, readContainer(v.a, nullptr));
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
          } else if (v.kind == VK::kExternal) {
            if (first) classInfo(def).externalBases.push_back(v.a);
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
      body.sourceKey = &d.id;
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
        body.sourceKey = &d.id;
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
    bind(frame, d.name, std::move(value));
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
    if (addValues(slots[offset], decorated)) ++gathered_;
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
    return attribute(objects, name, nameId(name));
  }
  // With the name's id (nameId).
  Values attribute(const Values& objects, const std::string& name, std::int32_t id) {
    Values out;
    for (const Value& o : objects) {
      switch (o.kind) {
        case VK::kModule:
          addValues(out, moduleAttribute(o.a, name, id));
          break;
        case VK::kExternal:
          addValue(out, {VK::kExternal, o.via,
                         internMember(interned_[static_cast<std::size_t>(o.a)], name)});
          break;
        case VK::kClass:
          addValues(out, memberOfId(o.a, name, id, false, o.via));
          break;
        case VK::kInstance:
          if (name == "__class__") {
            addValue(out, {VK::kClass, o.via, o.a});
          } else {
            addValues(out, memberOfId(o.a, name, id, true, o.via));
          }
          break;
        case VK::kSuper:
          addValues(out, memberOfId(o.a, name, id, o.b == 1, Via::kSuper, o.a));
          break;
        case VK::kConst:
          // Methods of str: "".join, "a b".split
          if (interned_[static_cast<std::size_t>(o.a)].compare(0, 2, "s:") == 0) {
            addValue(out, {VK::kExternal, o.via, internMember("builtins.str", name)});
          }
          break;
        case VK::kContainer:
          if (o.b != kGeneratorKind) {
            addValue(out, {VK::kExternal, o.via, internMember(containerTypeName(o.b), name)});
          }
          break;
        case VK::kExternalInstance:
          addValue(out, {VK::kExternal, o.via,
                         internMember(interned_[static_cast<std::size_t>(o.a)], name)});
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
      case ExprKind::kName: {
        auto id = static_cast<std::size_t>(exprId(frame.file, e));
        if (nameDotted_[id] != 0) return dottedName(frame, x->name);
        return lookupName(frame, x->name, exprName_[id]);
      }
      case ExprKind::kAttribute:
        return attribute(eval(frame, x->object), x->name, nameOf(frame.file, e));
      case ExprKind::kCall:
        return evalCall(frame, e, *x);
      case ExprKind::kSubscript: {
        Values objects = eval(frame, x->object);
        Values keys;
        bool slice = false;
        for (std::size_t k = 0; k < x->items.size(); ++k) {
          Values kv = eval(frame, x->items[k]);
          const Expr* index = exprAt(frame.file, x->items[k]);
          slice = slice ||
                  (index != nullptr && index->kind == ExprKind::kOther && index->name == "slice");
          if (x->items.size() == 1) keys = std::move(kv);
        }
        Values out;
        for (const Value& o : objects) {
          if (o.kind == VK::kElements) addValue(out, {VK::kInstance, o.via, o.a});
          if (o.kind == VK::kContainer && !slice) addValues(out, readContainer(o.a, &keys));
          if (o.kind == VK::kContainer && slice && x->items.size() == 1 &&
              (o.b == kListKind || o.b == kTupleKind)) {
            addValue(out, sliceOf(frame, e, o, exprAt(frame.file, x->items[0])->text));
          }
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
      case ExprKind::kTuple:
        return containerLiteral(frame, e, *x);
      case ExprKind::kDict:
        return dictLiteral(frame, e, *x);
      case ExprKind::kNumber:
        return {{VK::kConst, Via::kDirect, literalId(frame.file, e, "i:")}};
      case ExprKind::kYield: {
        Values vs = eval(frame, x->object);
        if (x->name == "from") vs = elementsOf(frame, x->object, vs);
        addValues(frame.yields, vs);
        return {};
      }
      case ExprKind::kStarred:
      case ExprKind::kAwait:
        return eval(frame, x->object);
      case ExprKind::kString:
        // Short strings are constants (keys, attribute names); long ones are text.
        if (x->name.size() > 64) return {};
        return {{VK::kConst, Via::kDirect, literalId(frame.file, e, "s:")}};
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
        std::vector<std::pair<std::int32_t, std::optional<Values>>> saved;
        for (const auto& [target, iterable] : x->loops) {
          Values it = eval(frame, iterable);
          Values elements = elementsOf(frame, iterable, it);
          const Expr* t = exprAt(frame.file, target);
          if (t != nullptr && t->kind == ExprKind::kName) {
            std::int32_t name = nameOf(frame.file, target);
            auto old = frame.env.find(name);
            saved.emplace_back(
                name, old == frame.env.end() ? std::nullopt : std::optional<Values>(old->second));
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
      emitEdge(frame, *frame.sourceKey, d.id, EdgeKind::kReferences, line, column);
    }
  }

  void constructorCalls(Frame& frame, const Expr& site, std::int32_t cls, Via via) {
    bool any = false;
    for (std::int32_t name : {kNew_, kInit_}) {
      auto [found, owner] = lookupClass(cls, name);
      for (const Value& f : found) {
        if (f.kind != VK::kFunction) continue;
        emitCall(frame, site, f.a, via, false);
        any = true;
      }
    }
    if (any) return;
    emitCall(frame, site, cls, via, false);
    std::int32_t base = soleExternalBase(cls);
    if (base >= 0) {
      emitExternalEdge(frame, *frame.sourceKey,
                       internMember(interned_[static_cast<std::size_t>(base)], "__init__"),
                       EdgeKind::kCalls, site.line, site.column, viaName(via));
    }
  }

  // The argument values of one call being evaluated, in lists taken from a pool that keeps
  // their memory: calls nest (an argument is itself a call), each level holding its own pair.
  struct ArgumentLists {
    explicit ArgumentLists(Project& p) : project(p) {
      if (p.argPool_.empty()) {
        p.argPool_.emplace_back();
        p.argPool_.emplace_back();
      }
      keywords = std::move(p.argPool_.back());
      p.argPool_.pop_back();
      args = std::move(p.argPool_.back());
      p.argPool_.pop_back();
    }
    ~ArgumentLists() {
      args.clear();
      keywords.clear();
      project.argPool_.push_back(std::move(args));
      project.argPool_.push_back(std::move(keywords));
    }
    ArgumentLists(const ArgumentLists&) = delete;
    ArgumentLists& operator=(const ArgumentLists&) = delete;
    Project& project;
    std::vector<Values> args, keywords;
  };

  Values evalCall(Frame& frame, Index index, const Expr& call) {
    // The receiver of a method call is kept for the methods that fill containers.
    const Expr* calleeExpr = exprAt(frame.file, call.object);
    Values receivers;
    Values callees;
    if (calleeExpr != nullptr && calleeExpr->kind == ExprKind::kAttribute) {
      receivers = eval(frame, calleeExpr->object);
      callees = attribute(receivers, calleeExpr->name, nameOf(frame.file, call.object));
    } else {
      callees = eval(frame, call.object);
    }
    ArgumentLists lists(*this);
    std::vector<Values>& args = lists.args;
    for (Index a : call.items) args.push_back(eval(frame, a));
    std::vector<Values>& keywordValues = lists.keywords;
    for (const auto& [name, value] : call.keywords) keywordValues.push_back(eval(frame, value));
    if (!receivers.empty()) containerMethod(receivers, calleeExpr->name, call, args, keywordValues);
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
          auto [init, owner] = lookupClass(c.a, kInit_);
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
          std::string_view name = interned_[static_cast<std::size_t>(c.a)];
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
          if (looksLikeClass(name)) addValue(result, {VK::kExternalInstance, Via::kInferred, c.a});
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
          } else if (name.compare(0, 9, "builtins.") == 0) {
            addValues(result, builtinResult(frame, index, call, c.a, receivers, args));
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

  // What builtinResult makes of a "builtins.*" name, told apart once per interned name.
  enum class Builtin : std::uint8_t {
    kUnknown,  // not classified yet
    kOther,    // nothing builtinResult knows
    kList,     // list, sorted
    kTuple,
    kSet,       // set, frozenset
    kIterator,  // reversed, iter
    kMap,
    kType,
    kNext,
    kEnumerate,
    kZip,
    kFilter,
    kListPop,
    kListGet,
    kListOther,  // another list method
    kDictGet,    // from here on: dictionary methods
    kDictPop,
    kDictKeys,
    kDictValues,
    kDictItems,
    kDictOther,
  };
  Builtin builtinOf(std::int32_t name) {
    auto i = static_cast<std::size_t>(name);
    if (i >= builtinKinds_.size()) builtinKinds_.resize(interned_.size(), Builtin::kUnknown);
    Builtin& kind = builtinKinds_[i];
    if (kind != Builtin::kUnknown) return kind;
    std::string_view fn = std::string_view(interned_[i]).substr(9);  // after "builtins."
    static const std::pair<std::string_view, Builtin> kNames[] = {
        {"list", Builtin::kList},
        {"sorted", Builtin::kList},
        {"tuple", Builtin::kTuple},
        {"set", Builtin::kSet},
        {"frozenset", Builtin::kSet},
        {"reversed", Builtin::kIterator},
        {"iter", Builtin::kIterator},
        {"map", Builtin::kMap},
        {"type", Builtin::kType},
        {"next", Builtin::kNext},
        {"enumerate", Builtin::kEnumerate},
        {"zip", Builtin::kZip},
        {"filter", Builtin::kFilter},
        {"list.pop", Builtin::kListPop},
        {"list.get", Builtin::kListGet},
        {"dict.get", Builtin::kDictGet},
        {"dict.pop", Builtin::kDictPop},
        {"dict.keys", Builtin::kDictKeys},
        {"dict.values", Builtin::kDictValues},
        {"dict.items", Builtin::kDictItems}};
    kind = Builtin::kOther;
    for (const auto& [text, k] : kNames) {
      if (fn == text) kind = k;
    }
    if (kind == Builtin::kOther && fn.compare(0, 5, "dict.") == 0) kind = Builtin::kDictOther;
    if (kind == Builtin::kOther && fn.compare(0, 5, "list.") == 0) kind = Builtin::kListOther;
    return kind;
  }

  // What a builtin gives back that holds the project's values: a new list, tuple or set of an
  // iterable's elements (list(xs), sorted(xs), iter(xs)), an iterator over what map's function
  // returns, over what filter keeps or over the tuples of enumerate and zip, and what a
  // dictionary's or list's methods read from it (d.get(k), d.pop(k), xs.pop(), d.keys(),
  // d.values(), d.items()); next(it) an element.
  Values builtinResult(Frame& frame, Index index, const Expr& call, std::int32_t name,
                       const Values& receivers, const std::vector<Values>& args) {
    std::int32_t id = exprId(frame.file, index);
    auto fresh = [&](std::int32_t at, Values elements, std::int32_t kind) -> Values {
      Container c;
      c.anyKey = withVia(std::move(elements), Via::kInferred);
      containers_[at] = std::move(c);
      return {{VK::kContainer, Via::kInferred, at, kind}};
    };
    const Builtin fn = builtinOf(name);
    if (fn == Builtin::kList || fn == Builtin::kTuple || fn == Builtin::kSet ||
        fn == Builtin::kIterator) {
      Values elements;
      if (!args.empty()) elements = silentElements(frame, call.items[0], args[0]);
      std::int32_t kind = fn == Builtin::kTuple      ? kTupleKind
                          : fn == Builtin::kSet      ? kSetKind
                          : fn == Builtin::kIterator ? kGeneratorKind
                                                     : kListKind;
      return fresh(id, std::move(elements), kind);
    }
    if (fn == Builtin::kMap && !args.empty()) {
      Values returned;
      for (const Value& f : args[0]) {
        if (f.kind == VK::kFunction) addValues(returned, returnsOf(f.a));
        if (f.kind == VK::kBound) addValues(returned, returnsOf(f.a, f.b));
        if (f.kind == VK::kClass) addValue(returned, {VK::kInstance, Via::kInferred, f.a});
      }
      return fresh(id, std::move(returned), kGeneratorKind);
    }
    if (fn == Builtin::kType && args.size() == 1) {
      Values classes;  // type(x): the class of an instance of the project
      for (const Value& v : args[0]) {
        if (v.kind == VK::kInstance) addValue(classes, {VK::kClass, Via::kInferred, v.a});
      }
      return classes;
    }
    if (fn == Builtin::kNext && !args.empty()) {
      Values elements = silentElements(frame, call.items[0], args[0]);
      if (args.size() >= 2) addValues(elements, args[1]);  // the default
      return withVia(elements, Via::kInferred);
    }
    if (fn == Builtin::kOther) return {};
    bool starred = false;
    for (Index a : call.items) {
      const Expr* x = exprAt(frame.file, a);
      starred = starred || (x != nullptr && x->kind == ExprKind::kStarred);
    }
    const bool zip = fn == Builtin::kZip;
    if ((fn == Builtin::kEnumerate || zip) && !args.empty() && args.size() <= 16 && !starred) {
      // Tuples: (index, element) for enumerate, one element of each iterable for zip.
      std::int32_t tuple = totalExprs_ + static_cast<std::int32_t>(defs_.size()) + id;
      Container c;
      if (!zip) c.slots.emplace_back(indexKey(0), Values{});
      for (std::size_t i = 0; i < (zip ? args.size() : 1); ++i) {
        Values elements = withVia(silentElements(frame, call.items[i], args[i]), Via::kInferred);
        c.slots.emplace_back(indexKey(c.slots.size()), std::move(elements));
      }
      c.length = static_cast<std::int32_t>(c.slots.size());
      containers_[tuple] = std::move(c);
      return fresh(id, {{VK::kContainer, Via::kInferred, tuple, kTupleKind}}, kGeneratorKind);
    }
    if (fn == Builtin::kFilter && args.size() >= 2) {
      return fresh(id, silentElements(frame, call.items[1], args[1]), kGeneratorKind);
    }
    bool dictMethod = fn >= Builtin::kDictGet;
    bool listMethod =
        fn == Builtin::kListPop || fn == Builtin::kListGet || fn == Builtin::kListOther;
    if (!dictMethod && !listMethod) return {};
    Values held;  // everything the receivers hold
    Values read;  // what they hold under the key passed
    Values keys;  // a dictionary's constant keys
    for (const Value& r : receivers) {
      if (r.kind != VK::kContainer || r.b != (dictMethod ? kDictKind : kListKind)) continue;
      addValues(held, readContainer(r.a, nullptr));
      if (dictMethod) addValues(keys, dictKeys(r.a));
      addValues(read, readContainer(r.a, args.empty() ? nullptr : &args[0]));
    }
    if (fn == Builtin::kDictGet || fn == Builtin::kDictPop || fn == Builtin::kListGet) {
      if (args.size() >= 2) addValues(read, args[1]);  // the default
      return withVia(read, Via::kInferred);
    }
    if (fn == Builtin::kListPop) return read;
    if (!dictMethod) return {};
    if (fn == Builtin::kDictKeys) return fresh(id, std::move(keys), kGeneratorKind);
    if (held.empty()) return {};
    if (fn == Builtin::kDictValues) return fresh(id, std::move(held), kGeneratorKind);
    if (fn == Builtin::kDictItems) {
      // (key, value) pairs.
      std::int32_t pair = totalExprs_ + static_cast<std::int32_t>(defs_.size()) + id;
      Container c;
      c.slots.emplace_back(indexKey(0), std::move(keys));
      c.slots.emplace_back(indexKey(1), std::move(held));
      c.length = 2;
      containers_[pair] = std::move(c);
      return fresh(id, {{VK::kContainer, Via::kInferred, pair, kTupleKind}}, kGeneratorKind);
    }
    return {};
  }

  // The elements of an iterable, without the __iter__ and __next__ calls a for loop makes.
  Values silentElements(Frame& frame, Index iterExpr, const Values& iterable) {
    Mode saved = mode_;
    if (mode_ == Mode::kEmit || mode_ == Mode::kGather) mode_ = Mode::kReturns;
    Values out = elementsOf(frame, iterExpr, iterable);
    mode_ = saved;
    return out;
  }

  // A dotted name outside the project whose last part is written as a class is (`ext.Cls`,
  // `threading.Thread`; not `os.getcwd`, not a constant `re.IGNORECASE`).
  static bool looksLikeClass(std::string_view name) {
    std::size_t dot = name.rfind('.');
    std::size_t start = dot == std::string::npos ? 0 : dot + 1;
    if (start >= name.size() || name[start] < 'A' || name[start] > 'Z') return false;
    if (name.compare(0, 9, "builtins.") == 0) return false;  // exceptions and the like
    for (std::size_t i = start; i < name.size(); ++i) {
      if (name[i] >= 'a' && name[i] <= 'z') return true;
    }
    return false;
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
    ids = classIds();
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
    emitEdge(frame, *frame.sourceKey, d.id, EdgeKind::kCalls, site.line, site.column, viaName(via),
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
    emitExternalEdge(frame, *frame.sourceKey, name, EdgeKind::kCalls, call.line, call.column,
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
    ids = classIds();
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
    // The modules outside the project its top level imports * from (interned names), in the
    // order met: a name it does not bind comes from one of them.
    std::vector<std::int32_t> externalStars;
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
  std::vector<std::int32_t> exprBase_;  // per file: the number of the file's first expression
  std::int32_t totalExprs_ = 0;
  // Containers by id: a literal's is its expression's number across the project, a generator's
  // is totalExprs_ + the function's def.
  std::unordered_map<std::int32_t, Container> containers_;
  std::vector<std::int32_t> indexKeys_;  // interned "i:0", "i:1", ...
  std::vector<ClassInfo> classes_;       // by def; see classInfo
  std::vector<char> classMade_;
  std::unordered_map<std::int32_t, ClassInfo> otherClasses_;  // ids past the table (none known)
  base::StringMap<std::int32_t> internIds_;
  std::vector<std::int32_t> literalIds_;  // per expression across the project, -1 until asked
  // Per name or attribute expression across the project: the name's id (see nameId); per name
  // expression, whether it is dotted.
  std::vector<std::int32_t> exprName_;
  base::StringMap<std::int32_t> nameIds_;  // see nameId
  std::deque<std::string> nameText_;       // by name id
  std::int32_t kNew_ = -1, kInit_ = -1;    // the ids of "__new__" and "__init__"
  std::vector<char> nameDotted_;
  base::StringMap<std::int32_t> builtinIds_;  // see builtinId
  std::vector<std::int32_t> builtinByName_;   // per name id: see builtinId (-3 not yet asked)
  std::deque<std::string> interned_;          // a deque: a name stays put while others are interned
  std::string joined_;                        // see internMember
  std::vector<std::vector<Values>> argPool_;  // see ArgumentLists
  std::vector<Builtin> builtinKinds_;         // per interned name: see builtinOf
  std::vector<int> moduleFileOf_;        // per interned name: see moduleFile (-2 not yet asked)
  base::StringMap<Values> returnsMemo_;  // see returnsOf
  std::unordered_map<std::int32_t, std::vector<Values>> paramValues_;
  // Per function: the parameters some call leaves to their defaults.
  std::unordered_map<std::int32_t, std::vector<char>> defaultUsed_;
  std::unordered_map<std::int32_t, std::unordered_set<std::string>> overriddenBelow_;
  bool overridesDone_ = false;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> subclasses_;
  bool subclassesDone_ = false;
  Mode mode_ = Mode::kNamespaces;
  int moduleDepth_ = 0;
  int returnsDepth_ = 0;
  // Evaluations with one call's arguments, per pass.
  static constexpr std::int64_t kContextBudget = 200000;
  std::int64_t contextBudget_ = kContextBudget;
  // Values recorded for parameters and instance attributes so far; gathering repeats until a
  // round adds none (a value passed on through several calls needs a round per call), at most
  // kGatherRounds times.
  static constexpr int kGatherRounds = 3;
  std::int64_t gathered_ = 0;
  bool unpacking_ = false;  // the tuple being evaluated is unpacked into names at once
};

}  // namespace

std::vector<FileResult> ResolvePythonProject(const std::vector<const PythonFile*>& files,
                                             const std::vector<std::string>& paths,
                                             const FrontEndSettings& settings,
                                             const FrontEnd::Finished* done) {
  Project project(files, paths, settings);
  return project.Run(done);
}

}  // namespace corvane::extract::python
