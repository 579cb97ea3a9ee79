// Type names are looked up the way javac scopes them: type parameters, then local classes of the
// enclosing bodies, then member types of the enclosing classes and their supertypes, then
// single-type imports, the file's own package, on-demand imports, and java.lang; a dotted name
// whose first part names no type is a package prefix. A name found nowhere is a type outside the
// project, qualified by the import that brought it in where the file says which.
//
// Two modules may each define a class with one qualified name; both are kept, and a name is
// looked up in the referring file's source root (the directory its package path hangs from)
// first.
#include "extract/java/java_project.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace corvane::extract::java {
namespace {

constexpr int kMaxTypeDepth = 8;
constexpr std::size_t kMaxAncestors = 1000;

const std::array<std::string_view, 9> kPrimitives = {"byte",  "short",  "char",    "int", "long",
                                                     "float", "double", "boolean", "void"};

// The java.lang types code names without an import, most used first.
const std::array<std::string_view, 40> kJavaLang = {"String",
                                                    "Object",
                                                    "Integer",
                                                    "Long",
                                                    "Boolean",
                                                    "Double",
                                                    "Float",
                                                    "Short",
                                                    "Byte",
                                                    "Character",
                                                    "Number",
                                                    "Math",
                                                    "System",
                                                    "Thread",
                                                    "Runnable",
                                                    "Iterable",
                                                    "Comparable",
                                                    "CharSequence",
                                                    "StringBuilder",
                                                    "StringBuffer",
                                                    "Class",
                                                    "Enum",
                                                    "Record",
                                                    "Exception",
                                                    "RuntimeException",
                                                    "Error",
                                                    "Throwable",
                                                    "IllegalArgumentException",
                                                    "IllegalStateException",
                                                    "NullPointerException",
                                                    "UnsupportedOperationException",
                                                    "IndexOutOfBoundsException",
                                                    "ClassCastException",
                                                    "AutoCloseable",
                                                    "Cloneable",
                                                    "Void",
                                                    "Override",
                                                    "Deprecated",
                                                    "SuppressWarnings",
                                                    "FunctionalInterface"};

bool isPrimitiveName(std::string_view name) {
  return std::find(kPrimitives.begin(), kPrimitives.end(), name) != kPrimitives.end();
}

std::string_view lastSegment(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::string boxOf(std::string_view primitive) {
  if (primitive == "int") return "java.lang.Integer";
  if (primitive == "char") return "java.lang.Character";
  if (primitive.empty() || primitive == "void") return "";
  std::string boxed(primitive);
  boxed[0] = static_cast<char>(boxed[0] - 'a' + 'A');
  return "java.lang." + boxed;
}

// Primitive widening: `from` converts to `to` without a cast.
bool widens(std::string_view from, std::string_view to) {
  if (from == to) return true;
  static const std::array<std::string_view, 7> order = {"byte", "short", "int",
                                                        "long", "float", "double"};
  if (from == "char") return to == "int" || to == "long" || to == "float" || to == "double";
  auto rank = [&](std::string_view t) {
    auto it = std::find(order.begin(), order.end(), t);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
  };
  int f = rank(from), t = rank(to);
  return f >= 0 && t >= 0 && f < t && to != "char";
}

// Every supertype (by simple name) of the JDK's common collection, string, number, reflection,
// I/O and exception types, java.lang.Object and the types only a newer JDK adds included; null
// for any other type.
const std::vector<std::string_view>* librarySupertypes(std::string_view type) {
  using Supers = std::vector<std::string_view>;
  static const Supers kCollection = {"Object", "Iterable", "Collection"};
  static const std::unordered_map<std::string_view, Supers> kTable = [] {
    auto with = [](Supers base, std::initializer_list<std::string_view> more) {
      base.insert(base.end(), more);
      return base;
    };
    Supers list = with(kCollection, {"List", "SequencedCollection"});
    Supers set = with(kCollection, {"Set"});
    Supers sortedSet = with(set, {"SortedSet", "SequencedSet", "SequencedCollection"});
    Supers queue = with(kCollection, {"Queue"});
    Supers deque = with(queue, {"Deque", "SequencedCollection"});
    Supers sortedMap = {"Object", "Map", "SortedMap", "SequencedMap"};
    Supers box = {"Object", "Comparable", "Serializable", "Constable"};
    Supers number = with(box, {"Number"});
    Supers numberDesc = with(number, {"ConstantDesc"});
    Supers big = {"Object", "Number", "Comparable", "Serializable"};
    Supers reader = {"Object", "Reader", "Readable", "Closeable", "AutoCloseable"};
    Supers writer = {"Object", "Writer", "Appendable", "Closeable", "Flushable", "AutoCloseable"};
    Supers exception = {"Object", "Throwable", "Exception", "Serializable"};
    Supers runtime = with(exception, {"RuntimeException"});
    return std::unordered_map<std::string_view, Supers>{
        {"java.lang.Iterable", {"Object"}},
        {"java.util.Iterator", {"Object"}},
        {"java.util.ListIterator", {"Object", "Iterator"}},
        {"java.util.Collection", kCollection},
        {"java.util.List", list},
        {"java.util.ArrayList", with(list, {"AbstractList", "AbstractCollection", "RandomAccess",
                                            "Cloneable", "Serializable"})},
        {"java.util.LinkedList", with(deque, {"List", "AbstractSequentialList", "AbstractList",
                                              "AbstractCollection", "Cloneable", "Serializable"})},
        {"java.util.Set", set},
        {"java.util.HashSet",
         with(set, {"AbstractSet", "AbstractCollection", "Cloneable", "Serializable"})},
        {"java.util.LinkedHashSet",
         with(set, {"HashSet", "AbstractSet", "AbstractCollection", "SequencedSet",
                    "SequencedCollection", "Cloneable", "Serializable"})},
        {"java.util.SortedSet", sortedSet},
        {"java.util.NavigableSet", with(sortedSet, {"NavigableSet"})},
        {"java.util.TreeSet", with(sortedSet, {"NavigableSet", "AbstractSet", "AbstractCollection",
                                               "Cloneable", "Serializable"})},
        {"java.util.Queue", queue},
        {"java.util.Deque", deque},
        {"java.util.ArrayDeque", with(deque, {"AbstractCollection", "Cloneable", "Serializable"})},
        {"java.util.PriorityQueue",
         with(queue, {"AbstractQueue", "AbstractCollection", "Serializable"})},
        {"java.util.Map", {"Object"}},
        {"java.util.HashMap", {"Object", "Map", "AbstractMap", "Cloneable", "Serializable"}},
        {"java.util.LinkedHashMap",
         {"Object", "Map", "HashMap", "AbstractMap", "SequencedMap", "Cloneable", "Serializable"}},
        {"java.util.SortedMap", sortedMap},
        {"java.util.NavigableMap", with(sortedMap, {"NavigableMap"})},
        {"java.util.TreeMap",
         with(sortedMap, {"NavigableMap", "AbstractMap", "Cloneable", "Serializable"})},
        {"java.util.Optional", {"Object"}},
        {"java.lang.String",
         {"Object", "CharSequence", "Comparable", "Serializable", "Constable", "ConstantDesc"}},
        {"java.lang.StringBuilder",
         {"Object", "CharSequence", "Appendable", "AbstractStringBuilder", "Comparable",
          "Serializable"}},
        {"java.lang.Integer", numberDesc},
        {"java.lang.Long", numberDesc},
        {"java.lang.Double", numberDesc},
        {"java.lang.Float", numberDesc},
        {"java.lang.Short", number},
        {"java.lang.Byte", number},
        {"java.lang.Boolean", box},
        {"java.lang.Character", box},
        {"java.lang.Number", {"Object", "Serializable"}},
        {"java.math.BigInteger", big},
        {"java.math.BigDecimal", big},
        {"java.lang.StringBuffer",
         {"Object", "CharSequence", "Appendable", "AbstractStringBuilder", "Comparable",
          "Serializable"}},
        {"java.lang.CharSequence", {"Object"}},
        {"java.lang.Comparable", {"Object"}},
        {"java.lang.Runnable", {"Object"}},
        {"java.lang.AutoCloseable", {"Object"}},
        {"java.lang.Class",
         {"Object", "Serializable", "GenericDeclaration", "Type", "AnnotatedElement",
          "TypeDescriptor", "OfField", "Constable"}},
        {"java.lang.reflect.Type", {"Object"}},
        {"java.io.Reader", reader},
        {"java.io.StringReader", reader},
        {"java.io.Writer", writer},
        {"java.io.StringWriter", writer},
        {"java.io.InputStream", {"Object", "Closeable", "AutoCloseable"}},
        {"java.io.OutputStream", {"Object", "Closeable", "Flushable", "AutoCloseable"}},
        {"java.lang.Throwable", {"Object", "Serializable"}},
        {"java.lang.Exception", exception},
        {"java.io.IOException", exception},
        {"java.lang.RuntimeException", runtime},
        {"java.lang.IllegalArgumentException", runtime},
        {"java.lang.IllegalStateException", runtime},
    };
  }();
  auto it = kTable.find(type);
  return it == kTable.end() ? nullptr : &it->second;
}

// True when library type `from` is `to` or, by the table above, a subtype of it; compared by
// simple name, as a type outside the project may be known by no more.
bool knownLibrarySubtype(std::string_view from, std::string_view to) {
  std::string_view target = lastSegment(to);
  if (lastSegment(from) == target) return true;
  const std::vector<std::string_view>* supers = librarySupertypes(from);
  return supers != nullptr && std::find(supers->begin(), supers->end(), target) != supers->end();
}

}  // namespace

bool ObjectMethod(std::string_view name) {
  return name == "getClass" || name == "hashCode" || name == "equals" || name == "toString" ||
         name == "clone" || name == "finalize" || name == "notify" || name == "notifyAll" ||
         name == "wait";
}

bool Type::Primitive() const { return dims == 0 && isPrimitiveName(name); }

void Project::Build(const std::vector<const JavaFile*>& summaries,
                    const std::vector<std::string>& filePaths) {
  for (const JavaFile* summary : summaries) {
    JavaFile& copy = copies_.emplace_back();
    copy.package = summary->package;
    copy.imports = summary->imports;
    copy.classes = summary->classes;
    copy.bodies = summary->bodies;
    copy.functionalTargets = summary->functionalTargets;
    for (Body& b : copy.bodies) {
      b.locals.clear();
      b.assigned.clear();
    }
    files.push_back(&copy);
  }
  paths = filePaths;
  classOf.resize(files.size());
  methodOf.resize(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    const JavaFile& file = *files[f];
    std::string dir =
        paths[f].substr(0, paths[f].rfind('/') == std::string::npos ? 0 : paths[f].rfind('/'));
    std::string packageDir = file.package;
    std::replace(packageDir.begin(), packageDir.end(), '.', '/');
    std::string root = dir;
    if (!packageDir.empty() && dir.size() >= packageDir.size() &&
        dir.compare(dir.size() - packageDir.size(), packageDir.size(), packageDir) == 0) {
      root = dir.substr(0, dir.size() - packageDir.size());
    }
    roots_.push_back(root);
    std::string prefix = file.package.empty() ? "" : file.package + ".";
    for (std::size_t p = 0; p < file.package.size(); ++p) {
      if (file.package[p] == '.') packages_[file.package.substr(0, p)] = true;
    }
    if (!file.package.empty()) packages_[file.package] = true;
    for (std::size_t c = 0; c < file.classes.size(); ++c) {
      const ClassDecl& decl = file.classes[c];
      ClassInfo info;
      info.file = static_cast<std::int32_t>(f);
      info.local = static_cast<std::int32_t>(c);
      info.id = prefix + decl.name;
      info.kind = decl.kind;
      info.package = file.package;
      info.isFinal = decl.isFinal || decl.anonymous || decl.enclosingBody >= 0;
      info.isPublic =
          decl.isPublic && decl.enclosingBody < 0 &&
          (decl.outer < 0 || file.classes[static_cast<std::size_t>(decl.outer)].isPublic);
      if (!decl.canonical.empty()) {
        info.canonical = prefix + decl.canonical;
        byCanonical_[info.canonical].push_back(static_cast<std::int32_t>(classes.size()));
      }
      classOf[f].push_back(static_cast<std::int32_t>(classes.size()));
      classes.push_back(std::move(info));
    }
    localClasses_.emplace_back();
    for (std::size_t c = 0; c < file.classes.size(); ++c) {
      const ClassDecl& decl = file.classes[c];
      if (decl.enclosingBody >= 0 && !decl.simple.empty()) {
        localClasses_.back().emplace(std::to_string(decl.enclosingBody) + "/" + decl.simple,
                                     classOf[f][c]);
      }
      if (decl.outer >= 0 && decl.enclosingBody < 0 && !decl.simple.empty()) {
        classes[static_cast<std::size_t>(classOf[f][static_cast<std::size_t>(decl.outer)])]
            .members[decl.simple] = classOf[f][c];
      }
    }
  }
  {
    std::unordered_map<std::string, int> ids;
    for (const ClassInfo& c : classes) ++ids[c.id];
    for (ClassInfo& c : classes) c.sharedId = ids[c.id] > 1;
  }
  // Supertypes, then methods: both need every class's name.
  for (std::size_t ci = 0; ci < classes.size(); ++ci) {
    ClassInfo& info = classes[ci];
    const JavaFile& file = *files[static_cast<std::size_t>(info.file)];
    const ClassDecl& decl = file.classes[static_cast<std::size_t>(info.local)];
    Place at{info.file, decl.outer, decl.enclosingBody};
    std::vector<std::string> written;
    if (!decl.superclass.empty()) written.push_back(decl.superclass);
    written.insert(written.end(), decl.interfaces.begin(), decl.interfaces.end());
    for (std::size_t w = 0; w < written.size(); ++w) {
      Type t = ResolveType(written[w], at);
      if (t.cls >= 0 && t.cls != static_cast<std::int32_t>(ci)) {
        info.supers.push_back(t.cls);
        if (w == 0 && !decl.superclass.empty() &&
            !classes[static_cast<std::size_t>(t.cls)].Interface()) {
          info.superclass = t.cls;
        }
      } else if (t.cls < 0 && t.Known()) {
        info.externalSupers.push_back(t.name);
      }
    }
  }
  for (std::size_t f = 0; f < files.size(); ++f) {
    const JavaFile& file = *files[f];
    methodOf[f].assign(file.bodies.size(), -1);
    for (std::size_t b = 0; b < file.bodies.size(); ++b) {
      const Body& body = file.bodies[b];
      if (body.kind == Body::kInstanceInit) continue;
      MethodInfo m;
      m.cls = classOf[f][static_cast<std::size_t>(body.cls)];
      m.body = static_cast<std::int32_t>(b);
      std::string params;
      Place at{static_cast<std::int32_t>(f), body.cls, static_cast<std::int32_t>(b)};
      for (const std::string& p : body.paramTypes) {
        if (!params.empty()) params += ",";
        params += p;
        m.params.push_back(ResolveType(p, at));
      }
      m.id = classes[static_cast<std::size_t>(m.cls)].id + "." + body.name + "(" + params + ")";
      m.varargs = body.varargs;
      m.isStatic = body.isStatic;
      m.isPrivate = body.isPrivate;
      m.isPublic = body.isPublic;
      m.isAbstract = body.isAbstract;
      m.isConstructor = body.kind == Body::kConstructor;
      auto mi = static_cast<std::int32_t>(methods.size());
      methodOf[f][b] = mi;
      ClassInfo& owner = classes[static_cast<std::size_t>(m.cls)];
      if (m.isConstructor) {
        owner.constructors.push_back(mi);
      } else if (body.kind == Body::kMethod) {
        owner.methods[body.name].push_back(mi);
      }
      methods.push_back(std::move(m));
    }
  }
  for (std::size_t ci = 0; ci < classes.size(); ++ci) {
    ClassInfo& info = classes[ci];
    if (info.superclass >= 0) {
      classes[static_cast<std::size_t>(info.superclass)].subclasses.push_back(
          static_cast<std::int32_t>(ci));
    }
    if (info.Interface()) {
      info.sam = singleAbstractMethod(static_cast<std::int32_t>(ci));
      continue;
    }
    for (std::int32_t a : Ancestors(static_cast<std::int32_t>(ci))) {
      if (classes[static_cast<std::size_t>(a)].Interface()) {
        classes[static_cast<std::size_t>(a)].implemented = true;
      }
    }
    for (const auto& [name, ms] : info.methods) {
      for (std::int32_t m : ms) {
        const MethodInfo& mi = methods[static_cast<std::size_t>(m)];
        if (mi.isPublic && !mi.isStatic && !mi.isAbstract) concreteByName_[name].push_back(m);
      }
    }
  }
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (const auto& [written, body] : files[f]->functionalTargets) {
      const Body& b = files[f]->bodies[static_cast<std::size_t>(body)];
      Type t = ResolveType(written, Place{static_cast<std::int32_t>(f), b.cls, body});
      if (t.cls >= 0) classes[static_cast<std::size_t>(t.cls)].implemented = true;
    }
  }
}

std::string Project::singleAbstractMethod(std::int32_t cls) const {
  std::string name;
  for (std::int32_t a : Ancestors(cls)) {
    const ClassInfo& info = classes[static_cast<std::size_t>(a)];
    if (!info.Interface()) continue;
    for (const auto& [methodName, ms] : info.methods) {
      for (std::int32_t m : ms) {
        const MethodInfo& mi = methods[static_cast<std::size_t>(m)];
        if (mi.isStatic || !mi.isAbstract || mi.isPrivate || ObjectMethod(methodName)) continue;
        if (!name.empty() && name != methodName) return "";
        name = methodName;
      }
    }
  }
  return name;
}

std::vector<std::int32_t> Project::SignatureImplementations(std::int32_t m) const {
  std::vector<std::int32_t> found;
  const MethodInfo& mi = methods[static_cast<std::size_t>(m)];
  const ClassInfo& owner = classes[static_cast<std::size_t>(mi.cls)];
  // An annotation's elements are implemented by the JVM, not by classes.
  if (owner.kind != "interface" || owner.implemented || mi.isStatic || !mi.isAbstract) {
    return found;
  }
  const Body& body =
      files[static_cast<std::size_t>(owner.file)]->bodies[static_cast<std::size_t>(mi.body)];
  auto it = concreteByName_.find(body.name);
  if (it == concreteByName_.end()) return found;
  for (std::int32_t candidate : it->second) {
    const MethodInfo& c = methods[static_cast<std::size_t>(candidate)];
    if (!SameParameters(c, mi)) continue;
    // The classes that run `candidate` for this name: its own and the subclasses that do not
    // override it.
    std::vector<std::int32_t> order = {c.cls};
    bool usable = false;
    for (std::size_t i = 0; i < order.size() && i < kMaxAncestors && !usable; ++i) {
      const ClassInfo& cls = classes[static_cast<std::size_t>(order[i])];
      if (!cls.isFinal && (cls.isPublic || owner.isPublic || cls.package == owner.package)) {
        usable = true;
      }
      for (std::int32_t sub : cls.subclasses) {
        std::vector<std::int32_t> named = MethodsNamed(sub, body.name);
        if (std::find(named.begin(), named.end(), candidate) != named.end()) order.push_back(sub);
      }
    }
    if (usable) found.push_back(candidate);
  }
  return found;
}

std::int32_t Project::ClassNamed(const std::string& canonical, std::int32_t file) const {
  auto it = byCanonical_.find(canonical);
  if (it == byCanonical_.end()) return -1;
  if (it->second.size() > 1 && file >= 0) {
    for (std::int32_t c : it->second) {
      if (roots_[static_cast<std::size_t>(classes[static_cast<std::size_t>(c)].file)] ==
          roots_[static_cast<std::size_t>(file)]) {
        return c;
      }
    }
  }
  return it->second.front();
}

std::vector<std::int32_t> Project::Ancestors(std::int32_t cls) const {
  std::vector<std::int32_t> order;
  if (cls < 0) return order;
  order.push_back(cls);
  for (std::size_t i = 0; i < order.size() && order.size() < kMaxAncestors; ++i) {
    for (std::int32_t s : classes[static_cast<std::size_t>(order[i])].supers) {
      if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
    }
  }
  return order;
}

std::int32_t Project::memberType(std::int32_t cls, const std::string& simple) const {
  for (std::int32_t a : Ancestors(cls)) {
    const ClassInfo& info = classes[static_cast<std::size_t>(a)];
    if (auto it = info.members.find(simple); it != info.members.end()) return it->second;
  }
  return -1;
}

bool Project::typeParameter(const std::string& simple, const Place& at, std::string& bound,
                            Place& boundPlace) const {
  const JavaFile& file = *files[static_cast<std::size_t>(at.file)];
  std::int32_t body = at.body;
  std::int32_t cls = at.cls;
  for (int guard = 0; guard < 64 && (body >= 0 || cls >= 0); ++guard) {
    if (body >= 0) {
      const Body& b = file.bodies[static_cast<std::size_t>(body)];
      for (const TypeParam& p : b.typeParams) {
        if (p.name == simple) {
          bound = p.bound;
          boundPlace = Place{at.file, b.cls, body};
          return true;
        }
      }
      cls = b.cls;
      body = -1;
      continue;
    }
    const ClassDecl& c = file.classes[static_cast<std::size_t>(cls)];
    for (const TypeParam& p : c.typeParams) {
      if (p.name == simple) {
        bound = p.bound;
        boundPlace = Place{at.file, cls, -1};
        return true;
      }
    }
    body = c.enclosingBody;
    cls = c.outer;
  }
  return false;
}

std::int32_t Project::ClassInScope(const std::string& simple, const Place& at) const {
  const JavaFile& file = *files[static_cast<std::size_t>(at.file)];
  std::int32_t cls = at.cls;
  std::int32_t body = at.body;
  for (int guard = 0; guard < 64 && cls >= 0; ++guard) {
    // Local classes declared in the enclosing body.
    const auto& locals = localClasses_[static_cast<std::size_t>(at.file)];
    if (body >= 0 && !locals.empty()) {
      auto it = locals.find(std::to_string(body) + "/" + simple);
      if (it != locals.end()) return it->second;
    }
    const ClassDecl& decl = file.classes[static_cast<std::size_t>(cls)];
    std::int32_t global = classOf[static_cast<std::size_t>(at.file)][static_cast<std::size_t>(cls)];
    if (decl.simple == simple) return global;
    if (std::int32_t m = memberType(global, simple); m >= 0) return m;
    body = decl.enclosingBody;
    cls = decl.outer;
  }
  for (const Import& imp : file.imports) {
    if (!imp.onDemand && lastSegment(imp.name) == simple) {
      if (std::int32_t c = ClassNamed(imp.name, at.file); c >= 0) return c;
    }
  }
  std::string own = file.package.empty() ? simple : file.package + "." + simple;
  if (std::int32_t c = ClassNamed(own, at.file); c >= 0) return c;
  for (const Import& imp : file.imports) {
    if (imp.onDemand) {
      if (std::int32_t c = ClassNamed(imp.name + "." + simple, at.file); c >= 0) return c;
    }
  }
  return -1;
}

Type Project::ResolveType(const std::string& written, const Place& at) const {
  return resolveType(written, at, 0);
}

Type Project::resolveType(const std::string& written, const Place& at, int depth) const {
  if (written.find('<') == std::string::npos) return resolveErased(written, at, depth);
  // The erased name, and the arguments of the last argument list ("Outer<A>.Inner<B>": B).
  std::string erased, current;
  std::vector<std::string> args;
  int level = 0;
  for (char c : written) {
    if (c == '<') {
      if (level++ == 0) {
        args.clear();
        current.clear();
        continue;
      }
    } else if (c == '>') {
      if (level > 0 && --level == 0) {
        args.push_back(current);
        continue;
      }
    } else if (c == ',' && level == 1) {
      args.push_back(current);
      current.clear();
      continue;
    }
    (level == 0 ? erased : current) += c;
  }
  Type t = resolveErased(erased, at, depth);
  if (depth > 0) return t;
  for (std::string& arg : args) {
    if (arg.rfind("?extends", 0) == 0) arg.erase(0, 8);
    Type a = arg.empty() || arg[0] == '?' ? Type{} : resolveType(arg, at, depth + 1);
    a.args.clear();
    t.args.push_back(std::move(a));
  }
  return t;
}

Type Project::resolveErased(const std::string& written, const Place& at, int depth) const {
  Type t;
  if (depth > kMaxTypeDepth || at.file < 0) return t;
  std::string name = written;
  if (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0) {
    name.resize(name.size() - 3);
    ++t.dims;
  }
  while (name.size() >= 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
    name.resize(name.size() - 2);
    ++t.dims;
  }
  if (name.empty() || name == "var" || name == "?") return Type{};
  if (isPrimitiveName(name)) {
    t.name = name;
    return t;
  }
  std::vector<std::string> segments;
  for (std::size_t start = 0;;) {
    std::size_t dot = name.find('.', start);
    segments.push_back(name.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::string bound;
  Place boundPlace;
  if (segments.size() == 1 && typeParameter(name, at, bound, boundPlace)) {
    int dims = t.dims;
    t = bound.empty() ? Type{-1, "java.lang.Object", 0, false}
                      : resolveType(bound, boundPlace, depth + 1);
    t.dims += dims;
    t.typeVariable = true;
    t.variableFile = t.variableBody = t.variableIndex = -1;
    if (boundPlace.body >= 0) {
      const std::vector<TypeParam>& params = files[static_cast<std::size_t>(at.file)]
                                                 ->bodies[static_cast<std::size_t>(boundPlace.body)]
                                                 .typeParams;
      for (std::size_t k = 0; k < params.size(); ++k) {
        if (params[k].name != name) continue;
        t.variableFile = at.file;
        t.variableBody = boundPlace.body;
        t.variableIndex = static_cast<std::int32_t>(k);
        break;
      }
    }
    return t;
  }
  auto nested = [&](std::int32_t cls, std::size_t from) {
    for (std::size_t i = from; i < segments.size() && cls >= 0; ++i) {
      std::int32_t m = memberType(cls, segments[i]);
      if (m < 0) {
        std::string rest = classes[static_cast<std::size_t>(cls)].canonical;
        for (std::size_t k = i; k < segments.size(); ++k) rest += "." + segments[k];
        t.name = rest;
        return;
      }
      cls = m;
    }
    t.cls = cls;
    t.name = classes[static_cast<std::size_t>(cls)].id;
  };
  if (std::int32_t c = ClassInScope(segments[0], at); c >= 0) {
    nested(c, 1);
    return t;
  }
  const JavaFile& file = *files[static_cast<std::size_t>(at.file)];
  for (const Import& imp : file.imports) {
    if (!imp.onDemand && !imp.isStatic && lastSegment(imp.name) == segments[0]) {
      t.name = imp.name + name.substr(segments[0].size());
      return t;
    }
  }
  if (segments.size() > 1) {
    std::string prefix;
    for (std::size_t k = 0; k < segments.size(); ++k) {
      prefix += (k == 0 ? "" : ".") + segments[k];
      if (std::int32_t c = ClassNamed(prefix, at.file); c >= 0) {
        nested(c, k + 1);
        return t;
      }
    }
    t.name = name;
    return t;
  }
  if (std::find(kJavaLang.begin(), kJavaLang.end(), name) != kJavaLang.end()) {
    t.name = "java.lang." + name;
    return t;
  }
  const Import* onlyOnDemand = nullptr;
  int onDemand = 0;
  for (const Import& imp : file.imports) {
    if (imp.onDemand && !imp.isStatic) {
      ++onDemand;
      onlyOnDemand = &imp;
    }
  }
  t.name = onDemand == 1 ? onlyOnDemand->name + "." + name : name;
  return t;
}

bool Project::FieldType(std::int32_t cls, const std::string& name, Type& type) const {
  for (std::int32_t a : Ancestors(cls)) {
    const ClassInfo& info = classes[static_cast<std::size_t>(a)];
    const ClassDecl& decl =
        files[static_cast<std::size_t>(info.file)]->classes[static_cast<std::size_t>(info.local)];
    for (const auto& [fieldName, fieldType] : decl.fields) {
      if (fieldName == name) {
        type = ResolveType(fieldType, Place{info.file, info.local, -1});
        return true;
      }
    }
  }
  return false;
}

bool Project::SameParameters(const MethodInfo& a, const MethodInfo& b) const {
  if (a.params.size() != b.params.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    const Type& x = a.params[i];
    const Type& y = b.params[i];
    if (x.typeVariable || y.typeVariable || !x.Known() || !y.Known()) continue;
    if (x.dims != y.dims || (x.name != y.name && lastSegment(x.name) != lastSegment(y.name))) {
      return false;
    }
  }
  return true;
}

std::vector<std::int32_t> Project::MethodsNamed(std::int32_t cls, const std::string& name) const {
  std::vector<std::int32_t> found;
  if (cls < 0) return found;
  auto hidden = [&](std::int32_t m, const std::vector<std::int32_t>& by) {
    for (std::int32_t f : by) {
      if (SameParameters(methods[static_cast<std::size_t>(f)],
                         methods[static_cast<std::size_t>(m)])) {
        return true;
      }
    }
    return false;
  };
  // The class and its superclasses first: a class's method wins over an interface's default.
  std::size_t guard = 0;
  for (std::int32_t c = cls; c >= 0 && guard < kMaxAncestors; ++guard) {
    const ClassInfo& info = classes[static_cast<std::size_t>(c)];
    if (auto it = info.methods.find(name); it != info.methods.end()) {
      for (std::int32_t m : it->second) {
        if (!hidden(m, found)) found.push_back(m);
      }
    }
    c = info.superclass;
  }
  // Then the interfaces' methods, each but the most specific of one signature left out (a
  // subinterface's override hides the method it overrides).
  std::vector<std::int32_t> fromInterfaces;
  std::vector<std::int32_t> ancestors = Ancestors(cls);
  for (std::int32_t a : ancestors) {
    const ClassInfo& info = classes[static_cast<std::size_t>(a)];
    if (a == cls || !info.Interface()) continue;
    auto it = info.methods.find(name);
    if (it == info.methods.end()) continue;
    for (std::int32_t m : it->second) {
      if (!hidden(m, found)) fromInterfaces.push_back(m);
    }
  }
  for (std::int32_t m : fromInterfaces) {
    const MethodInfo& mi = methods[static_cast<std::size_t>(m)];
    bool overridden = false;
    for (std::int32_t o : fromInterfaces) {
      const MethodInfo& other = methods[static_cast<std::size_t>(o)];
      if (other.cls == mi.cls || !SameParameters(other, mi)) continue;
      std::vector<std::int32_t> above = Ancestors(other.cls);
      overridden = overridden || std::find(above.begin(), above.end(), mi.cls) != above.end();
    }
    if (!overridden && !hidden(m, found)) found.push_back(m);
  }
  return found;
}

bool Project::Assignable(const Type& from, const Type& to, bool boxing) const {
  if (from.function && to.Known()) {
    // A lambda or method reference needs a functional interface.
    if (to.dims > 0 || to.Primitive()) return false;
    if (to.cls >= 0) return classes[static_cast<std::size_t>(to.cls)].kind == "interface";
    return to.name != "java.lang.Object" && to.name != "java.lang.String" &&
           to.name != "java.lang.Number" && to.name != "java.lang.CharSequence" &&
           std::none_of(kPrimitives.begin(), kPrimitives.end(),
                        [&](std::string_view p) { return boxOf(p) == to.name; });
  }
  if (!from.Known() || !to.Known()) return true;
  if (from.name == "null") return !to.Primitive();
  if (from.dims != to.dims) {
    if (from.dims > to.dims && to.dims == 0) {
      return to.name == "java.lang.Object" || to.name == "java.lang.Cloneable" ||
             to.name == "java.io.Serializable" || to.typeVariable;
    }
    return to.typeVariable && to.dims <= from.dims;
  }
  if (from.dims > 0) {
    Type a = from, b = to;
    a.dims = b.dims = 0;
    if (a.Primitive() || b.Primitive()) return a.name == b.name;
    return Assignable(a, b, false);
  }
  if (from.Primitive() && to.Primitive()) return widens(from.name, to.name);
  if (from.Primitive()) {
    if (!boxing) return false;
    std::string boxed = boxOf(from.name);
    return to.name == boxed || to.name == "java.lang.Object" || to.name == "java.lang.Number" ||
           to.name == "java.lang.Comparable" || to.name == "java.io.Serializable" ||
           to.typeVariable;
  }
  if (to.Primitive()) {
    if (!boxing) return false;
    for (std::string_view p : kPrimitives) {
      if (boxOf(p) == from.name) return widens(p, to.name);
    }
    return false;
  }
  if (to.typeVariable || to.name == "java.lang.Object" || from.name == to.name) return true;
  if (from.cls >= 0) {
    std::vector<std::int32_t> ancestors = Ancestors(from.cls);
    for (std::int32_t a : ancestors) {
      const ClassInfo& info = classes[static_cast<std::size_t>(a)];
      if (a == to.cls) return true;
      for (const std::string& e : info.externalSupers) {
        if (to.cls < 0 && knownLibrarySubtype(e, to.name)) return true;
      }
    }
    // A project class outside the project's hierarchy knowledge: only through an external
    // supertype whose own supertypes are not known.
    if (to.cls >= 0) return false;
    for (std::int32_t a : ancestors) {
      for (const std::string& e : classes[static_cast<std::size_t>(a)].externalSupers) {
        if (librarySupertypes(e) == nullptr) return true;
      }
    }
    return false;
  }
  if (to.cls >= 0 || from.name == "java.lang.Object") return false;
  // Two library types: the supertypes of the common JDK ones (String and the boxes among them)
  // are known, any other pair may be related.
  if (librarySupertypes(from.name) != nullptr) return knownLibrarySubtype(from.name, to.name);
  return true;
}

}  // namespace corvane::extract::java
