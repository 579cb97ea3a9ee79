// Resolution of one file against the linked project. Every expression a site needs gets a value:
// an instance of a type (locals, parameters, fields, `var` from its initialiser, a call's return
// type, casts, `this`), a class named for its static members, `super`, or a package prefix. A
// call's candidates are the methods of that name the receiver's class declares or inherits; the
// overload is chosen in javac's three phases (strict, with boxing, with varargs) and the most
// specific applicable method wins. When an argument's type is unknown or no method is most
// specific, every applicable candidate gets an edge marked dynamic.
//
// Code in field initialisers and initialiser blocks runs in every constructor that does not
// start with this(...) (the static ones in "<clinit>()"), so their sites are edges from those;
// an anonymous class's initialisers run where it is created, so theirs belong to the enclosing
// method, as do the calls in lambdas. A constructor that calls neither this(...) nor super(...)
// calls its superclass's no-argument constructor (via "implicit").
//
// A call on a library type (the receiver's type is known and outside the project) counts as
// resolved; with -external it is an edge to an external node "java.util.List.add".
#include "extract/java/java_front_end.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "extract/java/java_collect.h"
#include "extract/java/java_project.h"

namespace corvane::extract {
namespace {

using java::Body;
using java::ClassDecl;
using java::ClassInfo;
using java::Expr;
using java::Import;
using java::JavaFile;
using java::Local;
using java::MethodInfo;
using java::Place;
using java::Project;
using java::Type;

constexpr int kMaxExprDepth = 200;

std::string_view lastSegment(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

bool startsUpper(std::string_view name) {
  return !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
}

// The return types of the library methods that chains most often go through (a builder's
// append, a string's trim, getClass().getName()), so that the next call in the chain finds its
// receiver. Any other library call's result is of unknown type.
std::string libraryReturnType(std::string_view owner, std::string_view name) {
  if (name == "toString" || name == "name") return "java.lang.String";
  if (name == "getClass") return "java.lang.Class";
  if (name == "hashCode" || name == "ordinal") return "int";
  if (name == "equals") return "boolean";
  if (owner == "java.lang.Class" &&
      (name == "getName" || name == "getSimpleName" || name == "getCanonicalName")) {
    return "java.lang.String";
  }
  if ((owner == "java.lang.StringBuilder" || owner == "java.lang.StringBuffer") &&
      (name == "append" || name == "insert" || name == "reverse" || name == "delete" ||
       name == "deleteCharAt" || name == "replace")) {
    return std::string(owner);
  }
  if (owner == "java.lang.String") {
    if (name == "trim" || name == "strip" || name == "substring" || name == "toLowerCase" ||
        name == "toUpperCase" || name == "replace" || name == "replaceAll" || name == "concat" ||
        name == "repeat" || name == "formatted" || name == "intern" || name == "valueOf" ||
        name == "format" || name == "join") {
      return "java.lang.String";
    }
    if (name == "length" || name == "indexOf" || name == "compareTo") return "int";
    if (name == "charAt") return "char";
    if (name == "isEmpty" || name == "startsWith" || name == "endsWith" || name == "contains" ||
        name == "equalsIgnoreCase" || name == "matches" || name == "isBlank") {
      return "boolean";
    }
  }
  return "";
}

template <std::size_t N>
bool oneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The library's collections of one element type: List<E>, Set<E>, Iterator<E>, ...
bool libraryCollection(std::string_view type) {
  static const std::array<std::string_view, 27> kNames = {"Iterable",
                                                          "Collection",
                                                          "List",
                                                          "ArrayList",
                                                          "LinkedList",
                                                          "Set",
                                                          "HashSet",
                                                          "LinkedHashSet",
                                                          "TreeSet",
                                                          "SortedSet",
                                                          "NavigableSet",
                                                          "Queue",
                                                          "Deque",
                                                          "ArrayDeque",
                                                          "PriorityQueue",
                                                          "Stack",
                                                          "Vector",
                                                          "Iterator",
                                                          "ListIterator",
                                                          "Enumeration",
                                                          "BlockingQueue",
                                                          "LinkedBlockingQueue",
                                                          "ArrayBlockingQueue",
                                                          "ConcurrentLinkedQueue",
                                                          "ConcurrentLinkedDeque",
                                                          "CopyOnWriteArrayList",
                                                          "CopyOnWriteArraySet"};
  return (type.substr(0, 10) == "java.util." || type == "java.lang.Iterable") &&
         oneOf(lastSegment(type), kNames);
}

// Which of its type arguments a library method returns: List<E>.get gives E, Map<K,V>.get V,
// Optional<T>.orElse T, Supplier<T>.get T; -1 when it returns none of them.
int libraryTypeArgument(std::string_view type, std::string_view method, std::size_t arity) {
  static const std::array<std::string_view, 30> kElementMethods = {
      "get",         "getFirst",    "getLast", "removeFirst", "removeLast", "next",
      "previous",    "nextElement", "peek",    "peekFirst",   "peekLast",   "poll",
      "pollFirst",   "pollLast",    "pop",     "element",     "first",      "last",
      "floor",       "ceiling",     "higher",  "lower",       "orElse",     "orElseGet",
      "orElseThrow", "join",        "take",    "set",         "getAndSet",  "call"};
  static const std::array<std::string_view, 11> kMaps = {
      "Map",       "HashMap",      "LinkedHashMap",     "TreeMap",
      "SortedMap", "NavigableMap", "ConcurrentHashMap", "ConcurrentMap",
      "Hashtable", "WeakHashMap",  "IdentityHashMap"};
  static const std::array<std::string_view, 9> kValueMethods = {
      "get",     "getOrDefault",    "put",     "remove", "putIfAbsent",
      "replace", "computeIfAbsent", "compute", "merge"};
  static const std::array<std::string_view, 7> kOneElement = {
      "Optional",        "Future",   "CompletableFuture", "ThreadLocal",
      "AtomicReference", "Supplier", "Callable"};
  std::string_view simple = lastSegment(type);
  if (type.substr(0, 5) != "java.") return -1;
  if (libraryCollection(type) || oneOf(simple, kOneElement)) {
    return oneOf(method, kElementMethods) ? 0 : -1;
  }
  if (oneOf(simple, kMaps) && arity == 2) {
    if (oneOf(method, kValueMethods)) return 1;
    if (method == "firstKey" || method == "lastKey") return 0;
  }
  if (simple == "Entry" || simple == "Map.Entry") {
    return method == "getKey" ? 0 : method == "getValue" || method == "setValue" ? 1 : -1;
  }
  if (method == "apply" && (simple == "Function" || simple == "BiFunction")) {
    return static_cast<int>(arity) - 1;
  }
  if (method == "apply" && (simple == "UnaryOperator" || simple == "BinaryOperator")) return 0;
  return -1;
}

// The single abstract method of the library's functional interfaces that code passes functions
// as (java.util.function's, Runnable, Callable, Comparator).
bool librarySam(std::string_view type, std::string_view method) {
  if (type == "java.lang.Runnable") return method == "run";
  if (type == "java.util.concurrent.Callable") return method == "call";
  if (type == "java.util.Comparator") return method == "compare";
  if (type.substr(0, 19) == "java.util.function.") {
    return method == "apply" || method == "accept" || method == "test" || method == "get" ||
           method.substr(0, 5) == "getAs" || method.substr(0, 7) == "applyAs";
  }
  return false;
}

// The methods every enum adds (java.lang.Enum's).
bool enumMethod(std::string_view name) {
  return name == "name" || name == "ordinal" || name == "compareTo" || name == "valueOf" ||
         name == "values" || name == "getDeclaringClass" || name == "describeConstable";
}

struct Value {
  enum Kind : std::uint8_t { kNone, kInstance, kStatic, kSuper, kPackage };
  Kind kind = kNone;
  Type type;
  std::string package;
  std::int32_t reflected = -1;  // a Class object for this project class (Foo.class, forName)
};

// How a generic method's parameter binds one of its own type parameters `P` at a call site.
struct Binding {
  enum Form : std::uint8_t { kValue, kArray, kVarargs, kClass };  // P, P[], P..., Class<P>
  std::size_t param = 0;
  std::size_t typeParam = 0;
  Form form = kValue;
};
using Bindings = std::unordered_map<std::int32_t, std::vector<Binding>>;  // method -> bindings
// method -> [type parameter] -> the project classes found for it
using TypeArguments = std::unordered_map<std::int32_t, std::vector<std::set<std::int32_t>>>;

struct Call {
  std::vector<std::int32_t> targets;  // methods
  std::string external;               // a library callee, "java.util.List.add"
  std::string via;
  bool dynamic = false;
  bool resolved = false;
  EdgeKind kind = EdgeKind::kCalls;
};

class Resolver {
 public:
  // `file` is the summary itself (its expressions and locals); the project's copy of it has
  // the same classes and bodies.
  Resolver(const Project& project, const JavaFile& file, std::int32_t index, bool external,
           FileResult& out)
      : p_(project),
        fi_(index),
        f_(file),
        path_(project.paths[static_cast<std::size_t>(index)]),
        external_(external),
        out_(out),
        values_(f_.exprs.size()),
        calls_(f_.exprs.size()) {}

  // The project classes call site `s` passes for the type parameters of a generic method in
  // `bindings` that it calls.
  void InferTypeArguments(std::int32_t s, const Bindings& bindings, TypeArguments& found) {
    const Expr& e = expr(s);
    const Call& call = resolveCall(s);
    auto add = [&](std::vector<std::set<std::int32_t>>& sets, std::size_t k, const Type& t,
                   int dims) {
      if (t.cls < 0 || t.dims != dims) return;
      if (sets.size() <= k) sets.resize(k + 1);
      sets[k].insert(t.cls);
    };
    for (std::int32_t t : call.targets) {
      auto it = bindings.find(t);
      if (it == bindings.end()) continue;
      std::vector<std::set<std::int32_t>>& sets = found[t];
      for (const Binding& b : it->second) {
        if (b.param >= e.args.size()) continue;
        Value v = value(e.args[b.param]);
        switch (b.form) {
          case Binding::kValue:
            add(sets, b.typeParam, v.type, 0);
            break;
          case Binding::kArray:
            add(sets, b.typeParam, v.type, 1);
            break;
          case Binding::kVarargs:
            if (e.args.size() == b.param + 1) add(sets, b.typeParam, v.type, 1);
            for (std::size_t k = b.param; k < e.args.size(); ++k) {
              add(sets, b.typeParam, value(e.args[k]).type, 0);
            }
            break;
          case Binding::kClass:
            if (v.reflected >= 0) add(sets, b.typeParam, Type{v.reflected, "", 0, false}, 0);
            break;
        }
      }
    }
  }

  void Run() {
    std::vector<int> sitesIn(f_.bodies.size(), 0);
    for (std::int32_t s : f_.sites) ++sitesIn[static_cast<std::size_t>(expr(s).body)];
    declareClasses();
    declareMethods(sitesIn);
    for (std::int32_t s : f_.sites) site(s);
    implicitSuperCalls();
    for (std::size_t i = 0; i < f_.exprs.size(); ++i) {
      const Expr& e = f_.exprs[i];
      if ((e.kind != Expr::kLambda && e.kind != Expr::kMethodRef) || e.target.empty()) continue;
      Type t = p_.ResolveType(e.target, placeOf(e));
      if (t.cls < 0 || info(t.cls).sam.empty()) continue;
      bool dynamic = false;
      std::vector<std::int32_t> fns = functionTargets(static_cast<std::int32_t>(i), dynamic);
      functionalDispatch(t, fns, e.line, e.column, dynamic);
    }
  }

 private:
  const Expr& expr(std::int32_t i) const { return f_.exprs[static_cast<std::size_t>(i)]; }
  const Body& body(std::int32_t b) const { return f_.bodies[static_cast<std::size_t>(b)]; }
  const ClassDecl& decl(std::int32_t c) const { return f_.classes[static_cast<std::size_t>(c)]; }
  std::int32_t global(std::int32_t localClass) const {
    return p_.classOf[static_cast<std::size_t>(fi_)][static_cast<std::size_t>(localClass)];
  }
  const ClassInfo& info(std::int32_t cls) const {
    return p_.classes[static_cast<std::size_t>(cls)];
  }
  const MethodInfo& method(std::int32_t m) const { return p_.methods[static_cast<std::size_t>(m)]; }
  Place placeOf(const Expr& e) const { return Place{fi_, body(e.body).cls, e.body}; }

  // --- declarations -------------------------------------------------------------------------

  // The node of a class, as the file that defines it writes it (another file repeats it so
  // that a class defined in two modules is told apart by where the reference comes from).
  DeclFact classDecl(std::int32_t cls) const {
    const ClassInfo& c = info(cls);
    const JavaFile& file = *p_.files[static_cast<std::size_t>(c.file)];
    const ClassDecl& d = file.classes[static_cast<std::size_t>(c.local)];
    DeclFact fact;
    fact.key = fact.id = c.id;
    fact.name = d.anonymous ? std::string(lastSegment(d.name)) : d.simple;
    fact.nodeType = "class";
    fact.kind = d.kind;
    fact.file = p_.paths[static_cast<std::size_t>(c.file)];
    if (d.enclosingBody >= 0) {
      std::int32_t m =
          p_.methodOf[static_cast<std::size_t>(c.file)][static_cast<std::size_t>(d.enclosingBody)];
      if (m >= 0) fact.parentKey = method(m).id;
    } else if (d.outer >= 0) {
      fact.parentKey =
          p_
              .classes[static_cast<std::size_t>(
                  p_.classOf[static_cast<std::size_t>(c.file)][static_cast<std::size_t>(d.outer)])]
              .id;
    }
    fact.annotations = d.annotations;
    fact.line = d.line;
    fact.endLine = d.endLine;
    fact.isDefinition = true;
    return fact;
  }

  DeclFact methodDecl(std::int32_t m) const {
    const MethodInfo& mi = method(m);
    const ClassInfo& c = info(mi.cls);
    const Body& b =
        p_.files[static_cast<std::size_t>(c.file)]->bodies[static_cast<std::size_t>(mi.body)];
    DeclFact fact;
    fact.key = fact.id = mi.id;
    fact.name = b.name;
    fact.nodeType = "method";
    fact.kind = b.kind == Body::kConstructor  ? "constructor"
                : b.kind == Body::kStaticInit ? "static_initializer"
                                              : "method";
    fact.file = p_.paths[static_cast<std::size_t>(c.file)];
    fact.parentKey = c.id;
    fact.annotations = b.annotations;
    fact.line = b.line;
    fact.endLine = b.endLine;
    fact.isDefinition = true;
    fact.isVirtual = b.kind == Body::kMethod && !b.isStatic && !b.isPrivate;
    return fact;
  }

  void declareClasses() {
    for (std::size_t c = 0; c < f_.classes.size(); ++c) {
      std::int32_t g = global(static_cast<std::int32_t>(c));
      out_.facts.decls.push_back(classDecl(g));
      if (!info(g).Interface() && info(g).superclass >= 0) inheritedImplementations(g);
      for (std::int32_t s : info(g).supers) {
        addRef(info(g).id, s, -1, EdgeKind::kInherits, decl(static_cast<std::int32_t>(c)).line, 0,
               "", false);
      }
    }
    std::vector<std::string> imported;
    for (const Import& imp : f_.imports) {
      std::string name = imp.name;
      if (imp.isStatic && !imp.onDemand) name = name.substr(0, name.rfind('.'));
      std::int32_t cls = p_.ClassNamed(name, fi_);
      if (cls < 0 || info(cls).file == fi_) continue;
      imported.push_back(p_.paths[static_cast<std::size_t>(info(cls).file)]);
    }
    std::sort(imported.begin(), imported.end());
    imported.erase(std::unique(imported.begin(), imported.end()), imported.end());
    for (const std::string& target : imported) {
      RefFact ref;
      ref.sourceKey = path_;
      ref.targetKey = target;
      ref.siteFile = path_;
      ref.kind = EdgeKind::kImports;
      out_.facts.refs.push_back(std::move(ref));
    }
  }

  // A class that implements an interface with a method it inherits from a superclass outside
  // that interface: the inherited method is the implementation.
  void inheritedImplementations(std::int32_t cls) {
    std::vector<std::int32_t> above = p_.Ancestors(info(cls).superclass);
    for (std::int32_t a : p_.Ancestors(cls)) {
      if (!info(a).Interface() || std::find(above.begin(), above.end(), a) != above.end()) continue;
      for (const auto& [name, ms] : info(a).methods) {
        for (std::int32_t m : ms) {
          const MethodInfo& mi = method(m);
          if (mi.isStatic || mi.isPrivate) continue;
          std::vector<std::int32_t> named = p_.MethodsNamed(cls, name);
          for (std::int32_t o : named) {
            const MethodInfo& other = method(o);
            if (!p_.SameParameters(other, mi)) continue;
            if (other.cls != cls && !info(other.cls).Interface() && !other.isStatic) {
              addRefFrom(m, o, EdgeKind::kDispatches, bodyOf(o).line, 0, "", false, &fileOf(o));
            }
            break;
          }
        }
      }
    }
  }

  void declareMethods(const std::vector<int>& sitesIn) {
    for (std::size_t b = 0; b < f_.bodies.size(); ++b) {
      std::int32_t m = p_.methodOf[static_cast<std::size_t>(fi_)][b];
      if (m < 0) continue;
      const Body& bd = f_.bodies[b];
      if (bd.kind == Body::kStaticInit && !bd.hasBlock && sitesIn[b] == 0) continue;
      out_.facts.decls.push_back(methodDecl(m));
      for (std::int32_t impl : p_.SignatureImplementations(m)) {
        addRefFrom(m, impl, EdgeKind::kDispatches, bd.line, 0, "signature", true);
      }
      if (bd.kind != Body::kMethod || bd.isStatic || bd.isPrivate) continue;
      // DISPATCHES: each method this one overrides or implements -> this one.
      const MethodInfo& mi = method(m);
      std::vector<std::int32_t> ancestors = p_.Ancestors(mi.cls);
      for (std::size_t a = 1; a < ancestors.size(); ++a) {
        auto it = info(ancestors[a]).methods.find(bd.name);
        if (it == info(ancestors[a]).methods.end()) continue;
        for (std::int32_t o : it->second) {
          const MethodInfo& other = method(o);
          if (other.isStatic || other.isPrivate || !p_.SameParameters(other, mi)) continue;
          addRefFrom(o, m, EdgeKind::kDispatches, bd.line, 0, "", false);
        }
      }
    }
  }

  // --- edges -------------------------------------------------------------------------------

  // Repeats the target's node where two files define its id (so the merger ties the edge to
  // the copy this file's lookup chose).
  void noteTarget(std::int32_t cls, std::int32_t m) {
    const ClassInfo& c = info(cls);
    if (!c.sharedId || c.file == fi_) return;
    out_.facts.decls.push_back(m >= 0 ? methodDecl(m) : classDecl(cls));
  }

  // `siteFile` names the file of a site in another file than this one.
  void addRef(const std::string& source, std::int32_t targetClass, std::int32_t targetMethod,
              EdgeKind kind, std::int64_t line, std::int64_t column, std::string via, bool dynamic,
              const std::string* siteFile = nullptr) {
    noteTarget(targetClass, targetMethod);
    RefFact ref;
    ref.sourceKey = source;
    ref.targetKey = targetMethod >= 0 ? method(targetMethod).id : info(targetClass).id;
    ref.siteFile = siteFile != nullptr ? *siteFile : path_;
    ref.kind = kind;
    ref.dynamic = dynamic;
    ref.line = ref.spellingLine = line;
    ref.column = ref.spellingColumn = column;
    ref.via = std::move(via);
    out_.facts.refs.push_back(std::move(ref));
  }
  void addRefFrom(std::int32_t sourceMethod, std::int32_t target, EdgeKind kind, std::int64_t line,
                  std::int64_t column, std::string via, bool dynamic,
                  const std::string* siteFile = nullptr) {
    noteTarget(method(sourceMethod).cls, sourceMethod);
    addRef(method(sourceMethod).id, method(target).cls, target, kind, line, column, std::move(via),
           dynamic, siteFile);
  }
  const std::string& fileOf(std::int32_t m) const {
    return p_.paths[static_cast<std::size_t>(info(method(m).cls).file)];
  }
  const Body& bodyOf(std::int32_t m) const {
    const MethodInfo& mi = method(m);
    return p_.files[static_cast<std::size_t>(info(mi.cls).file)]
        ->bodies[static_cast<std::size_t>(mi.body)];
  }

  // The ids a site in body `b` is an edge from.
  std::vector<std::string> sourcesOf(std::int32_t b, int depth = 0) const {
    if (b < 0 || depth > 64) return {};
    const Body& bd = body(b);
    std::int32_t m = p_.methodOf[static_cast<std::size_t>(fi_)][static_cast<std::size_t>(b)];
    if (m >= 0) return {method(m).id};
    const ClassDecl& c = decl(bd.cls);
    if (c.anonymous) return sourcesOf(c.enclosingBody, depth + 1);
    std::vector<std::string> ids;
    for (std::int32_t ctor : info(global(bd.cls)).constructors) {
      if (!body(method(ctor).body).callsThis) ids.push_back(method(ctor).id);
    }
    return ids;
  }

  void site(std::int32_t s) {
    const Expr& e = expr(s);
    const Call& call = resolveCall(s);
    if (e.kind != Expr::kMethodRef) {
      ++out_.callSites;
      if (call.resolved) {
        ++out_.resolvedCalls;
      } else {
        out_.unresolved.push_back({e.line, e.column, e.text});
      }
    }
    std::vector<std::string> sources = sourcesOf(e.body);
    if (e.kind == Expr::kCall && e.object >= 0) functionalCall(e, sources);
    if (e.kind != Expr::kMethodRef && call.kind == EdgeKind::kCalls) passedFunctions(e, call);
    for (const std::string& source : sources) {
      for (std::int32_t t : call.targets) {
        addRef(source, method(t).cls, t, call.kind, e.line, e.column, call.via, call.dynamic);
      }
      if (!call.external.empty() && external_) {
        DeclFact ext;
        ext.key = ext.id = call.external;
        ext.name = std::string(lastSegment(call.external));
        ext.nodeType = "external";
        ext.kind = "method";
        out_.facts.decls.push_back(std::move(ext));
        RefFact ref;
        ref.sourceKey = source;
        ref.targetKey = call.external;
        ref.siteFile = path_;
        ref.kind = call.kind;
        ref.line = ref.spellingLine = e.line;
        ref.column = ref.spellingColumn = e.column;
        ref.via = call.via;
        out_.facts.refs.push_back(std::move(ref));
      }
    }
  }

  // --- functions as values -----------------------------------------------------------------

  // The lambda or method reference expression `i` is, through casts; -1 when it is none.
  std::int32_t functionExpr(std::int32_t i) const {
    for (int guard = 0; guard < 16 && i >= 0; ++guard) {
      const Expr& e = expr(i);
      if (e.kind == Expr::kLambda || e.kind == Expr::kMethodRef) return i;
      if (e.kind != Expr::kCast) return -1;
      i = e.object;
    }
    return -1;
  }

  // The local that expression `i` names when it is never assigned after an initialiser that is
  // a lambda or method reference; `b` becomes its body.
  const Local* functionLocal(std::int32_t i, std::int32_t& b) const {
    if (i < 0 || expr(i).kind != Expr::kName) return nullptr;
    const Expr& e = expr(i);
    b = e.body;
    const Local* l = localNamed(e.name, b, e.position, true);
    if (l == nullptr || l->init < 0 || assignedIn(b, l->name) || functionExpr(l->init) < 0) {
      return nullptr;
    }
    return l;
  }

  // The lambda or method reference expression `i` is or a local holds; -1 when none.
  std::int32_t heldFunction(std::int32_t i) const {
    std::int32_t b = -1;
    if (const Local* l = functionLocal(i, b)) return functionExpr(l->init);
    return i < 0 ? -1 : functionExpr(i);
  }

  // The project methods a function runs: a method reference's targets (`dynamic` when it names
  // overloads), or the project methods and constructors a lambda's body calls.
  std::vector<std::int32_t> functionTargets(std::int32_t fv, bool& dynamic) {
    const Expr& e = expr(fv);
    if (e.kind == Expr::kMethodRef) {
      const Call& c = resolveCall(fv);
      dynamic = c.dynamic;
      return c.targets;
    }
    std::vector<std::int32_t> out;
    for (std::int32_t s : e.args) {
      if (expr(s).kind == Expr::kMethodRef) continue;
      const Call& c = resolveCall(s);
      if (c.kind != EdgeKind::kCalls) continue;
      for (std::int32_t t : c.targets) {
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
      }
    }
    return out;
  }

  bool functionalMethod(const Type& t, const std::string& name) const {
    if (t.dims > 0 || !t.Known()) return false;
    if (t.cls >= 0) return info(t.cls).sam == name;
    return librarySam(t.name, name);
  }

  // A function given as a project functional interface implements its method.
  void functionalDispatch(const Type& t, const std::vector<std::int32_t>& fns, std::int64_t line,
                          std::int64_t column, bool dynamic) {
    if (t.cls < 0 || t.dims > 0 || info(t.cls).sam.empty() || fns.empty()) return;
    for (std::int32_t sm : p_.MethodsNamed(t.cls, info(t.cls).sam)) {
      if (!method(sm).isAbstract || !info(method(sm).cls).Interface()) continue;
      for (std::int32_t fn : fns) {
        if (fn != sm)
          addRefFrom(sm, fn, EdgeKind::kDispatches, line, column, "functional", dynamic);
      }
    }
  }

  // `f.get()` on a local `f` initialised with a lambda or method reference: a call of what
  // that function runs.
  void functionalCall(const Expr& e, const std::vector<std::string>& sources) {
    std::int32_t b = -1;
    const Local* l = functionLocal(e.object, b);
    if (l == nullptr) return;
    Type declared = p_.ResolveType(l->type, Place{fi_, body(b).cls, b});
    if (!functionalMethod(declared, e.name)) return;
    bool dynamic = false;
    std::vector<std::int32_t> fns = functionTargets(functionExpr(l->init), dynamic);
    for (const std::string& source : sources) {
      for (std::int32_t fn : fns) {
        addRef(source, method(fn).cls, fn, EdgeKind::kCalls, e.line, e.column, "functional",
               dynamic);
      }
    }
  }

  // A lambda or method reference passed to a project method: where that method calls the
  // parameter's functional method, it calls what the function runs; and a parameter of a
  // project functional interface type is implemented by it.
  void passedFunctions(const Expr& e, const Call& call) {
    for (std::size_t k = 0; k < e.args.size(); ++k) {
      std::int32_t fv = heldFunction(e.args[k]);
      if (fv < 0) continue;
      bool dynamic = false;
      std::vector<std::int32_t> fns = functionTargets(fv, dynamic);
      if (fns.empty()) continue;
      dynamic = dynamic || call.dynamic;
      for (std::int32_t t : call.targets) {
        const MethodInfo& tm = method(t);
        if (k >= tm.params.size() || (tm.varargs && k + 1 >= tm.params.size())) continue;
        const Type& param = tm.params[k];
        functionalDispatch(param, fns, expr(e.args[k]).line, expr(e.args[k]).column, dynamic);
        for (const java::ParamCall& pc : bodyOf(t).paramCalls) {
          if (pc.param != static_cast<std::int32_t>(k) || !functionalMethod(param, pc.method)) {
            continue;
          }
          for (std::int32_t fn : fns) {
            addRefFrom(t, fn, EdgeKind::kCalls, pc.line, pc.column, "functional", dynamic,
                       &fileOf(t));
          }
        }
      }
    }
  }

  void implicitSuperCalls() {
    for (std::size_t b = 0; b < f_.bodies.size(); ++b) {
      const Body& bd = f_.bodies[b];
      if (bd.kind != Body::kConstructor || bd.callsThis || bd.callsSuper) continue;
      const ClassInfo& c = info(global(bd.cls));
      if (c.superclass < 0) continue;
      std::int32_t m = p_.methodOf[static_cast<std::size_t>(fi_)][b];
      for (std::int32_t ctor : info(c.superclass).constructors) {
        if (method(ctor).params.empty() ||
            (method(ctor).varargs && method(ctor).params.size() == 1)) {
          addRef(method(m).id, c.superclass, ctor, EdgeKind::kCalls, bd.line, 0, "implicit", false);
          break;
        }
      }
    }
  }

  // --- values -------------------------------------------------------------------------------

  Value instance(Type t) const {
    Value v;
    v.kind = t.Known() ? Value::kInstance : Value::kNone;
    v.type = std::move(t);
    return v;
  }
  Value classValue(std::int32_t cls) const {
    Value v;
    v.kind = Value::kStatic;
    v.type.cls = cls;
    v.type.name = info(cls).id;
    return v;
  }

  // The local (or parameter) `name` visible at `position` in body `b` or the bodies enclosing
  // its local or anonymous class; `b` becomes the body that declares it. With `declared`, a
  // range where a test narrows the name is looked past.
  const Local* localNamed(const std::string& name, std::int32_t& b, std::uint32_t position,
                          bool declared) const {
    for (int guard = 0; guard < 64 && b >= 0; ++guard) {
      const Body& bd = body(b);
      const Local* best = nullptr;
      for (const Local& l : bd.locals) {
        if (l.name == name && l.from <= position && position <= l.to && !(declared && l.narrows) &&
            (best == nullptr || l.from >= best->from)) {
          best = &l;
        }
      }
      if (best != nullptr) return best;
      std::int32_t cls = bd.cls;
      while (cls >= 0 && decl(cls).enclosingBody < 0) cls = decl(cls).outer;
      if (cls < 0) return nullptr;
      position = decl(cls).position;
      b = decl(cls).enclosingBody;
    }
    return nullptr;
  }

  bool assignedIn(std::int32_t b, const std::string& name) const {
    const std::vector<std::string>& names = body(b).assigned;
    return std::binary_search(names.begin(), names.end(), name);
  }

  // A local's type: as declared, from the initialiser for "var", and the class created for a
  // local never assigned after `T x = new C(...)`.
  Type localType(const Local& l, std::int32_t b, int depth) {
    if (l.element && l.type == "var") {
      // `for (var x : xs)`: an element of an array or of a List<E>-like collection.
      Type of = value(l.init, depth + 1).type;
      if (of.dims > 0) {
        --of.dims;
        of.args.clear();
        return of;
      }
      if (of.cls < 0 && libraryCollection(of.name) && of.args.size() == 1) return of.args[0];
      return Type{};
    }
    if (l.element) return p_.ResolveType(l.type, Place{fi_, body(b).cls, b});
    if (l.type == "var" || l.type.empty()) {
      return l.init >= 0 && l.type == "var" ? value(l.init, depth + 1).type : Type{};
    }
    Type declared = p_.ResolveType(l.type, Place{fi_, body(b).cls, b});
    if (l.init >= 0 && declared.Known() && declared.dims == 0 && expr(l.init).kind == Expr::kNew &&
        !assignedIn(b, l.name)) {
      Value created = value(l.init, depth + 1);
      if (created.type.cls >= 0 && created.type.dims == 0 &&
          p_.Assignable(created.type, declared, false)) {
        return created.type;
      }
    }
    return declared;
  }

  Value nameValue(const Expr& e, int depth, bool declared = false) {
    Type t;
    std::int32_t where = e.body;
    if (const Local* l = localNamed(e.name, where, e.position, declared)) {
      if (!l->narrows) return instance(localType(*l, where, depth));
      // Narrowed by a test: the tested type where it is a subtype of the declared one.
      Value before = nameValue(e, depth + 1, true);
      Type narrowed = p_.ResolveType(l->type, Place{fi_, body(where).cls, where});
      if (narrowed.Known() &&
          (before.kind != Value::kInstance || p_.Assignable(narrowed, before.type, false))) {
        return instance(narrowed);
      }
      return before;
    }
    for (std::int32_t c = body(e.body).cls; c >= 0; c = decl(c).outer) {
      if (p_.FieldType(global(c), e.name, t)) return instance(t);
    }
    for (const Import& imp : f_.imports) {
      if (!imp.isStatic) continue;
      if (!imp.onDemand && lastSegment(imp.name) != e.name) continue;
      std::string owner = imp.onDemand ? imp.name : imp.name.substr(0, imp.name.rfind('.'));
      std::int32_t cls = p_.ClassNamed(owner, fi_);
      if (cls >= 0 && p_.FieldType(cls, e.name, t)) return instance(t);
    }
    Place at = placeOf(e);
    if (std::int32_t cls = p_.ClassInScope(e.name, at); cls >= 0) return classValue(cls);
    if (startsUpper(e.name)) {
      Value v;
      v.kind = Value::kStatic;
      v.type = p_.ResolveType(e.name, at);
      return v;
    }
    Value v;
    v.kind = Value::kPackage;
    v.package = e.name;
    return v;
  }

  Value fieldValue(const Expr& e, int depth) {
    Value object = value(e.object, depth + 1);
    Type t;
    switch (object.kind) {
      case Value::kPackage: {
        std::string full = object.package + "." + e.name;
        if (std::int32_t cls = p_.ClassNamed(full, fi_); cls >= 0) return classValue(cls);
        Value v;
        if (startsUpper(e.name)) {
          v.kind = Value::kStatic;
          v.type.name = full;
        } else {
          v.kind = Value::kPackage;
          v.package = full;
        }
        return v;
      }
      case Value::kStatic:
        if (object.type.name == "java.lang.System" && (e.name == "out" || e.name == "err")) {
          return instance(Type{-1, "java.io.PrintStream", 0, false});
        }
        if (object.type.cls >= 0) {
          if (p_.FieldType(object.type.cls, e.name, t)) return instance(t);
          Type nested = p_.ResolveType(info(object.type.cls).canonical + "." + e.name, placeOf(e));
          if (nested.cls >= 0) return classValue(nested.cls);
        }
        return Value{};
      case Value::kInstance:
      case Value::kSuper:
        if (object.type.dims > 0 && e.name == "length") return instance(Type{-1, "int", 0, false});
        if (object.type.cls >= 0 && object.type.dims == 0 &&
            p_.FieldType(object.type.cls, e.name, t)) {
          return instance(t);
        }
        return Value{};
      case Value::kNone:
        return Value{};
    }
    return Value{};
  }

  // The class `this` means in body `b` ("Outer.this" names an enclosing class).
  std::int32_t thisClass(const Expr& e) const {
    std::int32_t cls = body(e.body).cls;
    if (e.name.empty()) return global(cls);
    for (std::int32_t c = cls; c >= 0; c = decl(c).outer) {
      if (decl(c).simple == lastSegment(e.name)) return global(c);
    }
    return global(cls);
  }

  Value value(std::int32_t i, int depth = 0) {
    if (i < 0 || depth > kMaxExprDepth) return Value{};
    auto& memo = values_[static_cast<std::size_t>(i)];
    if (memo) return *memo;
    const Expr& e = expr(i);
    Value v;
    switch (e.kind) {
      case Expr::kName:
        v = nameValue(e, depth);
        break;
      case Expr::kField:
        v = fieldValue(e, depth);
        break;
      case Expr::kCall:
      case Expr::kNew:
        v = callValue(i, depth);
        break;
      case Expr::kThis: {
        std::int32_t cls = thisClass(e);
        v = instance(Type{cls, info(cls).id, 0, false});
        break;
      }
      case Expr::kSuper: {
        std::int32_t cls = thisClass(e);
        if (!e.name.empty() && (info(cls).Interface() || e.name != decl(body(e.body).cls).simple)) {
          // "I.super.m()": the interface I; "Outer.super.m()": Outer's superclass.
          Type named = p_.ResolveType(e.name, placeOf(e));
          if (named.cls >= 0 && info(named.cls).Interface()) {
            v.kind = Value::kSuper;
            v.type = named;
            break;
          }
        }
        v.kind = Value::kSuper;
        std::int32_t super = info(cls).superclass;
        if (super >= 0) {
          v.type = Type{super, info(super).id, 0, false};
        } else if (!info(cls).externalSupers.empty()) {
          v.type.name = info(cls).externalSupers.front();
        } else {
          v.type.name = "java.lang.Object";
        }
        break;
      }
      case Expr::kCast:
      case Expr::kNewArray:
        v = instance(p_.ResolveType(e.name, placeOf(e)));
        value(e.object, depth + 1);
        break;
      case Expr::kLiteral:
        v = instance(Type{-1, e.name == "String" ? "java.lang.String" : e.name, 0, false});
        break;
      case Expr::kClassLit: {
        v = instance(Type{-1, "java.lang.Class", 0, false});
        Type t = p_.ResolveType(e.name, placeOf(e));
        v.reflected = t.cls;
        break;
      }
      case Expr::kArrayAccess:
        v = value(e.object, depth + 1);
        if (v.kind == Value::kInstance && v.type.dims > 0) {
          --v.type.dims;
        } else {
          v = Value{};
        }
        break;
      case Expr::kConditional:
        for (std::int32_t a : e.args) {
          Value branch = value(a, depth + 1);
          if (branch.kind == Value::kInstance && branch.type.name != "null") {
            v = branch;
            break;
          }
        }
        break;
      case Expr::kAssign:
        v = value(e.object, depth + 1);
        break;
      case Expr::kStringConcat: {
        Value a = value(e.args[0], depth + 1), b = value(e.args[1], depth + 1);
        if (a.type.name == "java.lang.String" || b.type.name == "java.lang.String") {
          v = instance(Type{-1, "java.lang.String", 0, false});
        }
        break;
      }
      case Expr::kMethodRef:
      case Expr::kCtorCall:
      case Expr::kLambda:
      case Expr::kUnknown:
        break;
    }
    memo = v;
    return v;
  }

  Value callValue(std::int32_t i, int depth) {
    const Expr& e = expr(i);
    const Call& call = resolveCall(i, depth);
    if (e.kind == Expr::kNew) {
      if (e.cls >= 0) return instance(Type{global(e.cls), info(global(e.cls)).id, 0, false});
      return instance(p_.ResolveType(e.name, placeOf(e)));
    }
    // Reflection with constant names: Class.forName("a.B") and Foo.class are Class values that
    // remember their class.
    if (e.name == "forName" && call.external == "java.lang.Class.forName" && !e.args.empty() &&
        e.args[0] >= 0 && expr(e.args[0]).kind == Expr::kLiteral) {
      Value v = instance(Type{-1, "java.lang.Class", 0, false});
      v.reflected = p_.ClassNamed(expr(e.args[0]).text, fi_);
      return v;
    }
    if (!call.external.empty()) {
      std::size_t dot = call.external.rfind('.');
      std::string_view owner = std::string_view(call.external).substr(0, dot);
      std::string t = libraryReturnType(owner, e.name);
      if (!t.empty()) return instance(Type{-1, t, 0, false});
      // A type argument of the receiver's type: list.get(0) of a List<Repo> is a Repo.
      if (e.object < 0) return Value{};
      Type receiver = value(e.object, depth + 1).type;
      if (receiver.cls >= 0 || receiver.dims > 0) return Value{};
      int k = libraryTypeArgument(receiver.name, e.name, receiver.args.size());
      if (k >= 0 && static_cast<std::size_t>(k) < receiver.args.size()) {
        return instance(receiver.args[static_cast<std::size_t>(k)]);
      }
      if (libraryCollection(receiver.name) && receiver.args.size() == 1 &&
          (e.name == "iterator" || e.name == "listIterator")) {
        Type iterator{-1, "java.util.Iterator", 0, false};
        iterator.args = receiver.args;
        return instance(iterator);
      }
      return Value{};
    }
    if (call.targets.empty()) return Value{};
    const MethodInfo& m = method(call.targets.front());
    const ClassInfo& owner = info(m.cls);
    const JavaFile& file = *p_.files[static_cast<std::size_t>(owner.file)];
    const Body& b = file.bodies[static_cast<std::size_t>(m.body)];
    Type returned = p_.ResolveType(b.returnType, Place{owner.file, b.cls, m.body});
    // A type parameter of the receiver's class: box.get() of a Box<Repo> is a Repo.
    if (returned.typeVariable && returned.dims == 0 && e.object >= 0) {
      Type receiver = value(e.object, depth + 1).type;
      const ClassDecl& od = file.classes[static_cast<std::size_t>(owner.local)];
      bool ownParameter =
          std::any_of(b.typeParams.begin(), b.typeParams.end(),
                      [&](const java::TypeParam& p) { return p.name == b.returnType; });
      for (std::size_t k = 0; receiver.cls == m.cls && !ownParameter && k < od.typeParams.size();
           ++k) {
        if (od.typeParams[k].name == b.returnType && k < receiver.args.size() &&
            receiver.args[k].Known()) {
          return instance(receiver.args[k]);
        }
      }
    }
    return instance(returned);
  }

  // --- calls --------------------------------------------------------------------------------

  const Call& resolveCall(std::int32_t i, int depth = 0) {
    auto& memo = calls_[static_cast<std::size_t>(i)];
    if (memo) return *memo;
    memo = Call{};  // a cycle through a var's initialiser finds nothing rather than recursing
    Call call = computeCall(i, depth);
    memo = std::move(call);
    return *memo;
  }

  std::vector<Type> argumentTypes(const Expr& e, int depth) {
    std::vector<Type> types;
    for (std::int32_t a : e.args) {
      if (heldFunction(a) >= 0) {
        Type function;
        function.function = true;
        types.push_back(std::move(function));
        continue;
      }
      Value v = value(a, depth + 1);
      // A library type known only by its simple name tells nothing about overloads.
      bool vague = v.type.cls < 0 && !v.type.Primitive() && v.type.name != "null" &&
                   v.type.name.find('.') == std::string::npos;
      types.push_back(v.kind == Value::kInstance && !vague ? v.type : Type{});
    }
    return types;
  }

  bool applicable(const MethodInfo& m, const std::vector<Type>& args, int phase) const {
    std::size_t n = args.size();
    if (phase < 3 || !m.varargs) {
      if (phase == 3 || m.params.size() != n) return false;
      for (std::size_t k = 0; k < n; ++k) {
        if (!p_.Assignable(args[k], m.params[k], phase == 2)) return false;
      }
      return true;
    }
    if (n + 1 < m.params.size()) return false;
    std::size_t fixed = m.params.size() - 1;
    for (std::size_t k = 0; k < fixed; ++k) {
      if (!p_.Assignable(args[k], m.params[k], true)) return false;
    }
    Type element = m.params.back();
    if (element.dims > 0) --element.dims;
    for (std::size_t k = fixed; k < n; ++k) {
      if (!p_.Assignable(args[k], element, true)) return false;
    }
    return true;
  }

  bool moreSpecific(const MethodInfo& a, const MethodInfo& b) const {
    std::size_t n = std::min(a.params.size(), b.params.size());
    for (std::size_t k = 0; k < n; ++k) {
      if (!p_.Assignable(a.params[k], b.params[k], false)) return false;
    }
    return true;
  }

  // Chooses among `candidates` for `args`; false when none fits.
  bool choose(const std::vector<std::int32_t>& candidates, const std::vector<Type>& args,
              Call& call) const {
    std::vector<std::int32_t> fits;
    for (int phase = 1; phase <= 3 && fits.empty(); ++phase) {
      for (std::int32_t c : candidates) {
        if (applicable(method(c), args, phase)) fits.push_back(c);
      }
    }
    bool argsKnown = std::all_of(args.begin(), args.end(), [](const Type& t) { return t.Known(); });
    if (fits.size() > 1 && argsKnown) {
      std::vector<std::int32_t> best;
      for (std::int32_t c : fits) {
        bool maximal = true;
        for (std::int32_t o : fits) {
          if (o != c && !moreSpecific(method(c), method(o))) maximal = false;
        }
        if (maximal) best.push_back(c);
      }
      if (!best.empty()) fits = best;
    }
    if (fits.empty()) {
      // The argument types as this front end sees them fit no candidate (a library type's
      // hierarchy is not known): fall back on the number of arguments.
      for (std::int32_t c : candidates) {
        const MethodInfo& m = method(c);
        if (m.params.size() == args.size() || (m.varargs && args.size() + 1 >= m.params.size())) {
          fits.push_back(c);
        }
      }
    }
    if (fits.empty()) return false;
    call.targets = fits;
    call.dynamic = fits.size() > 1;
    call.resolved = true;
    return true;
  }

  // A library supertype of `cls` or its ancestors that may declare the callee.
  std::string externalSuper(std::int32_t cls) const {
    for (std::int32_t a : p_.Ancestors(cls)) {
      if (!info(a).externalSupers.empty()) return info(a).externalSupers.front();
    }
    return "";
  }

  void externalCall(const std::string& owner, const std::string& name, Call& call) const {
    call.external = owner + "." + name;
    call.resolved = true;
  }

  // Methods named `name` on a receiver of type `t`; true when resolved.
  bool onType(const Type& t, const std::string& name, const std::vector<Type>& args, Call& call) {
    if (!t.Known()) return false;
    if (t.dims > 0) {
      externalCall("java.lang.Object", name, call);
      return true;
    }
    if (t.cls < 0) {
      if (t.Primitive()) return false;
      externalCall(t.name, name, call);
      return true;
    }
    if (choose(p_.MethodsNamed(t.cls, name), args, call)) return true;
    // Not declared in the project: a library supertype's method, or Object's (or Enum's).
    std::string lib = externalSuper(t.cls);
    if (lib.empty() && info(t.cls).kind == "enum" && enumMethod(name)) lib = "java.lang.Enum";
    if (lib.empty() && java::ObjectMethod(name)) lib = "java.lang.Object";
    if (lib.empty()) return false;
    externalCall(lib, name, call);
    return true;
  }

  // A receiver typed by the enclosing generic method's own type parameter, bound to a library
  // type: the methods of the project classes the method's callers pass for that parameter.
  void inferredReceiver(const Type& t, const Expr& e, const std::vector<Type>& args, Call& call) {
    if (!t.typeVariable || t.cls >= 0 || t.dims > 0 || t.variableFile != fi_ ||
        t.variableBody != e.body) {
      return;
    }
    std::int32_t m = p_.methodOf[static_cast<std::size_t>(fi_)][static_cast<std::size_t>(e.body)];
    auto it = p_.typeArguments.find(m);
    if (it == p_.typeArguments.end() ||
        static_cast<std::size_t>(t.variableIndex) >= it->second.size()) {
      return;
    }
    for (std::int32_t cls : it->second[static_cast<std::size_t>(t.variableIndex)]) {
      Call one;
      if (!choose(p_.MethodsNamed(cls, e.name), args, one)) continue;
      call.dynamic = call.dynamic || one.dynamic;
      for (std::int32_t target : one.targets) {
        if (std::find(call.targets.begin(), call.targets.end(), target) == call.targets.end()) {
          call.targets.push_back(target);
        }
      }
      call.resolved = true;
    }
    call.dynamic = call.dynamic || call.targets.size() > 1;
  }

  Call computeCall(std::int32_t i, int depth) {
    const Expr& e = expr(i);
    Call call;
    Place at = placeOf(e);
    std::vector<Type> args = argumentTypes(e, depth);
    switch (e.kind) {
      case Expr::kCall: {
        if (e.object < 0) {
          call.via = "direct";
          for (std::int32_t c = at.cls; c >= 0; c = decl(c).outer) {
            if (choose(p_.MethodsNamed(global(c), e.name), args, call)) return call;
          }
          call.via = "import";
          for (const Import& imp : f_.imports) {
            if (!imp.isStatic) continue;
            if (!imp.onDemand && lastSegment(imp.name) != e.name) continue;
            std::string owner = imp.onDemand ? imp.name : imp.name.substr(0, imp.name.rfind('.'));
            std::int32_t cls = p_.ClassNamed(owner, fi_);
            if (cls >= 0 && choose(p_.MethodsNamed(cls, e.name), args, call)) return call;
            if (cls < 0 && !imp.onDemand) {
              externalCall(owner, e.name, call);
              return call;
            }
          }
          call.via = "direct";
          for (std::int32_t c = at.cls; c >= 0; c = decl(c).outer) {
            std::string lib = externalSuper(global(c));
            if (!lib.empty()) {
              externalCall(lib, e.name, call);
              return call;
            }
          }
          if (java::ObjectMethod(e.name)) externalCall("java.lang.Object", e.name, call);
          return call;
        }
        Value object = value(e.object, depth + 1);
        if (object.reflected >= 0 && (e.name == "getMethod" || e.name == "getDeclaredMethod") &&
            !e.args.empty() && e.args[0] >= 0 && expr(e.args[0]).kind == Expr::kLiteral) {
          call.via = "reflection";
          call.kind = EdgeKind::kReferences;
          call.targets = p_.MethodsNamed(object.reflected, expr(e.args[0]).text);
          call.dynamic = call.targets.size() > 1;
          call.resolved = !call.targets.empty();
          if (call.resolved) return call;
        }
        switch (object.kind) {
          case Value::kSuper:
            call.via = "super";
            break;
          case Value::kStatic:
            call.via = "static";
            break;
          case Value::kInstance:
            call.via = "type";
            break;
          default:
            return call;
        }
        onType(object.type, e.name, args, call);
        if (object.kind == Value::kInstance) inferredReceiver(object.type, e, args, call);
        return call;
      }
      case Expr::kNew: {
        call.via = "new";
        Type t = p_.ResolveType(e.name, at);
        if (e.object >= 0) {
          Value outer = value(e.object, depth + 1);
          if (outer.type.cls >= 0) {
            Type nested = p_.ResolveType(info(outer.type.cls).canonical + "." + e.name, at);
            if (nested.cls >= 0) t = nested;
          }
        }
        if (t.cls >= 0) {
          if (info(t.cls).Interface()) {
            call.resolved = true;  // an anonymous class implementing an interface
            return call;
          }
          if (!choose(info(t.cls).constructors, args, call)) call.resolved = true;
          return call;
        }
        if (t.Known()) externalCall(t.name, "<init>", call);
        return call;
      }
      case Expr::kCtorCall: {
        call.via = "direct";
        const ClassInfo& c = info(global(at.cls));
        if (e.name == "this") {
          choose(c.constructors, args, call);
          return call;
        }
        if (c.superclass >= 0) {
          if (!choose(info(c.superclass).constructors, args, call)) call.resolved = true;
          return call;
        }
        externalCall(c.externalSupers.empty() ? "java.lang.Object" : c.externalSupers.front(),
                     "<init>", call);
        return call;
      }
      case Expr::kMethodRef: {
        call.via = "reference";
        call.kind = EdgeKind::kReferences;
        Type t;
        if (!e.type.empty()) {
          t = p_.ResolveType(e.type, at);
        } else {
          Value object = value(e.object, depth + 1);
          if (object.kind == Value::kNone || object.kind == Value::kPackage) return call;
          t = object.type;
        }
        if (t.cls >= 0 && t.dims == 0) {
          call.targets =
              e.name == "<init>" ? info(t.cls).constructors : p_.MethodsNamed(t.cls, e.name);
          call.dynamic = call.targets.size() > 1;
          call.resolved = !call.targets.empty();
        } else if (t.Known() && !t.Primitive()) {
          externalCall(t.name, e.name, call);
        }
        return call;
      }
      default:
        return call;
    }
  }

  const Project& p_;
  std::int32_t fi_;
  const JavaFile& f_;
  const std::string& path_;
  bool external_;
  FileResult& out_;
  std::vector<std::optional<Value>> values_;
  std::vector<std::optional<Call>> calls_;
};

class JavaFrontEnd final : public FrontEnd {
 public:
  explicit JavaFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    return java::CollectJavaFile(file);
  }

  void Link(const std::vector<const FileSummary*>& files,
            const std::vector<std::string>& paths) override {
    std::vector<const JavaFile*> summaries;
    summaries.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      summaries.push_back(static_cast<const JavaFile*>(files[i]));
      index_.emplace(paths[i], static_cast<std::int32_t>(i));
    }
    project_.Build(summaries, paths);
    inferTypeArguments(summaries);
  }

  void Resolve(const FileSummary& file, const std::string& path,
               FileResult& result) const override {
    auto it = index_.find(path);
    if (it == index_.end()) return;
    Resolver(project_, static_cast<const JavaFile&>(file), it->second, settings_.external, result)
        .Run();
  }

  // Fills Project::typeArguments: first the generic methods whose body calls a method on a
  // local or parameter declared as one of their own type parameters, with the parameters that
  // bind those type parameters; then, for each project call site of such a method's name, the
  // classes it passes.
  void inferTypeArguments(const std::vector<const JavaFile*>& files) {
    Bindings bindings;
    std::unordered_set<std::string> names;
    for (std::size_t f = 0; f < files.size(); ++f) {
      const JavaFile& file = *files[f];
      // [body]: the names of its locals and parameters declared as one of its type parameters
      std::vector<std::vector<std::string>> typed(file.bodies.size());
      for (std::size_t b = 0; b < file.bodies.size(); ++b) {
        const Body& bd = file.bodies[b];
        for (const Local& l : bd.locals) {
          if (!bd.typeParams.empty() &&
              std::any_of(bd.typeParams.begin(), bd.typeParams.end(),
                          [&](const java::TypeParam& p) { return p.name == l.type; })) {
            typed[b].push_back(l.name);
          }
        }
      }
      for (std::int32_t s : file.sites) {
        const Expr& e = file.exprs[static_cast<std::size_t>(s)];
        if (e.kind != Expr::kCall || e.object < 0 || e.body < 0) continue;
        const Expr& object = file.exprs[static_cast<std::size_t>(e.object)];
        std::vector<std::string>& typedNames = typed[static_cast<std::size_t>(e.body)];
        if (object.kind != Expr::kName ||
            std::find(typedNames.begin(), typedNames.end(), object.name) == typedNames.end()) {
          continue;
        }
        typedNames.clear();  // the body is looked at once
        const Body& b = file.bodies[static_cast<std::size_t>(e.body)];
        std::int32_t m = project_.methodOf[f][static_cast<std::size_t>(e.body)];
        if (m < 0) continue;
        std::vector<Binding> found;
        for (std::size_t k = 0; k < b.paramTypes.size() && k < b.locals.size(); ++k) {
          const std::string& written = b.locals[k].type;
          for (std::size_t j = 0; j < b.typeParams.size(); ++j) {
            const std::string& name = b.typeParams[j].name;
            Binding binding{k, j, Binding::kValue};
            if (written == name + "[]") {
              binding.form =
                  b.varargs && k + 1 == b.paramTypes.size() ? Binding::kVarargs : Binding::kArray;
            } else if (written == "Class<" + name + ">" ||
                       written == "Class<?extends" + name + ">") {
              binding.form = Binding::kClass;
            } else if (written != name) {
              continue;
            }
            found.push_back(binding);
          }
        }
        if (found.empty()) continue;
        bindings.emplace(m, std::move(found));
        names.insert(b.name);
      }
    }
    if (bindings.empty()) return;
    TypeArguments found;
    for (std::size_t f = 0; f < files.size(); ++f) {
      const JavaFile& file = *files[f];
      std::optional<FileResult> scratch;
      std::optional<Resolver> resolver;
      for (std::int32_t s : file.sites) {
        const Expr& e = file.exprs[static_cast<std::size_t>(s)];
        if (e.kind != Expr::kCall || names.count(e.name) == 0) continue;
        if (!resolver) {
          scratch.emplace();
          resolver.emplace(project_, file, static_cast<std::int32_t>(f), false, *scratch);
        }
        resolver->InferTypeArguments(s, bindings, found);
      }
    }
    for (auto& [m, sets] : found) {
      std::vector<std::vector<std::int32_t>>& out = project_.typeArguments[m];
      for (const std::set<std::int32_t>& classes : sets)
        out.emplace_back(classes.begin(), classes.end());
    }
  }

 private:
  FrontEndSettings settings_;
  Project project_;
  std::unordered_map<std::string, std::int32_t> index_;  // path -> file
};

}  // namespace

std::unique_ptr<FrontEnd> NewJavaFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<JavaFrontEnd>(settings);
}

FileRole ClassifyJava(std::string_view /*path*/, std::string_view head) {
  if (HasGeneratedMarker(head) || head.find("import javax.annotation.Generated;") != head.npos ||
      head.find("import javax.annotation.processing.Generated;") != head.npos ||
      head.find("import jakarta.annotation.Generated;") != head.npos ||
      head.find("// Generated by the protocol buffer compiler.  DO NOT EDIT!") != head.npos) {
    return FileRole::kGenerated;
  }
  return FileRole::kSource;
}

}  // namespace corvane::extract
