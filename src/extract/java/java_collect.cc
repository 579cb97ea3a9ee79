// One walk over the tree. Declarations become classes and bodies; statements only matter for
// the locals they declare (with the bytes they are visible in) and the expressions they hold;
// every expression a call site's receiver or argument may need becomes one Expr record, and
// every call, `new`, this(...)/super(...) and method reference is a site.
//
// Names follow the JVM where it has one the reader knows (nested classes "Outer$Inner",
// constructors "<init>", static initialisers "<clinit>"); local and anonymous classes are named
// after the method they are in ("Outer.run$1", "Outer.run$Local") so that their ids stay stable
// when another method of the class gains an anonymous class, and an enum constant's body is named
// after the constant ("Op.PLUS").
#include "extract/java/java_collect.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract::java {
namespace {

// The walk goes no deeper than this; javac itself overflows its stack on far less.
constexpr int kMaxDepth = 400;
constexpr std::size_t kMaxCalleeText = 200;

std::string_view type(TSNode n) { return ts_node_type(n); }
std::int64_t lineOf(TSNode n) { return ts_node_start_point(n).row + 1; }
std::int64_t endLineOf(TSNode n) { return ts_node_end_point(n).row + 1; }

bool isClassLike(std::string_view t) {
  return t == "class_declaration" || t == "interface_declaration" || t == "enum_declaration" ||
         t == "record_declaration" || t == "annotation_type_declaration";
}

bool isTypeNode(std::string_view t) {
  return t == "type_identifier" || t == "scoped_type_identifier" || t == "generic_type" ||
         t == "array_type" || t == "integral_type" || t == "floating_point_type" ||
         t == "boolean_type" || t == "void_type";
}

// A type as the id writes it: no type arguments, no annotations, no whitespace
// ("Map.Entry<K, V> []" -> "Map.Entry[]"); with `keepArguments`, "Map.Entry<K,V>[]".
std::string eraseType(std::string_view written, bool keepArguments = false) {
  std::string out;
  int depth = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    char c = written[i];
    if (c == '<' || c == '>') {
      depth += c == '<' ? 1 : (depth > 0 ? -1 : 0);
      if (keepArguments) out += c;
    } else if ((depth > 0 && !keepArguments) || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    } else if (c == '@') {  // a type annotation: "@NonNull String"
      while (i + 1 < written.size() && written[i + 1] != ' ' && written[i + 1] != '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

class Collector {
 public:
  Collector(const ParsedFile& file, JavaFile& out) : file_(file), out_(out) {}

  void Program(TSNode root) {
    ForEachNamedChild(root, [&](TSNode child) {
      std::string_view t = type(child);
      if (t == "package_declaration") {
        ForEachNamedChild(child, [&](TSNode n) {
          if (type(n) == "identifier" || type(n) == "scoped_identifier") {
            out_.package = eraseType(textOf(n));
          }
        });
      } else if (t == "import_declaration") {
        Import import;
        std::uint32_t count = ts_node_child_count(child);
        for (std::uint32_t i = 0; i < count; ++i) {
          TSNode n = ts_node_child(child, i);
          std::string_view nt = type(n);
          if (nt == "static") import.isStatic = true;
          if (nt == "asterisk") import.onDemand = true;
          if (nt == "identifier" || nt == "scoped_identifier") import.name = eraseType(textOf(n));
        }
        if (!import.name.empty()) out_.imports.push_back(std::move(import));
      } else if (isClassLike(t)) {
        declareClass(child, -1, -1, 0);
      }
    });
  }

 private:
  std::string_view textOf(TSNode n) const {
    return file_.text.substr(ts_node_start_byte(n), ts_node_end_byte(n) - ts_node_start_byte(n));
  }
  std::string typeOf(TSNode n) const { return ts_node_is_null(n) ? "" : eraseType(textOf(n)); }
  std::string genericTypeOf(TSNode n) const {
    return ts_node_is_null(n) ? "" : eraseType(textOf(n), true);
  }

  bool tooDeep(TSNode node, int depth) {
    if (depth <= kMaxDepth) return false;
    if (out_.problem.empty()) {
      out_.problem = NestingProblem(file_.path, node, kMaxDepth);
    }
    return true;
  }

  // Modifiers: the keywords present and the annotations' names.
  struct Modifiers {
    bool isStatic = false, isAbstract = false, isPrivate = false, isDefault = false;
    bool isPublic = false, isFinal = false;
    std::vector<std::string> annotations;
  };
  Modifiers modifiersOf(TSNode decl) {
    Modifiers m;
    std::uint32_t count = ts_node_named_child_count(decl);
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode mods = ts_node_named_child(decl, i);
      if (type(mods) != "modifiers") continue;
      std::uint32_t n = ts_node_child_count(mods);
      for (std::uint32_t k = 0; k < n; ++k) {
        TSNode c = ts_node_child(mods, k);
        std::string_view t = type(c);
        if (t == "static") m.isStatic = true;
        if (t == "abstract") m.isAbstract = true;
        if (t == "private") m.isPrivate = true;
        if (t == "default") m.isDefault = true;
        if (t == "public") m.isPublic = true;
        if (t == "final") m.isFinal = true;
        if (t == "marker_annotation" || t == "annotation") {
          m.annotations.push_back(eraseType(textOf(FieldChild(c, "name"))));
        }
      }
      break;
    }
    return m;
  }

  std::vector<TypeParam> typeParamsOf(TSNode decl) {
    std::vector<TypeParam> params;
    TSNode list = FieldChild(decl, "type_parameters");
    if (ts_node_is_null(list)) return params;
    ForEachNamedChild(list, [&](TSNode p) {
      if (type(p) != "type_parameter") return;
      TypeParam tp;
      ForEachNamedChild(p, [&](TSNode c) {
        if (type(c) == "type_identifier" && tp.name.empty()) tp.name = std::string(textOf(c));
        if (type(c) == "type_bound" && ts_node_named_child_count(c) > 0) {
          tp.bound = typeOf(ts_node_named_child(c, 0));
        }
      });
      params.push_back(std::move(tp));
    });
    return params;
  }

  bool inInterface(std::int32_t cls) const {
    const std::string& kind = out_.classes[static_cast<std::size_t>(cls)].kind;
    return kind == "interface" || kind == "annotation";
  }

  std::int32_t newBody(std::int32_t cls, Body::Kind kind, std::string name, TSNode at) {
    Body b;
    b.kind = kind;
    b.cls = cls;
    b.name = std::move(name);
    b.line = lineOf(at);
    b.endLine = endLineOf(at);
    out_.bodies.push_back(std::move(b));
    auto index = static_cast<std::int32_t>(out_.bodies.size() - 1);
    out_.classes[static_cast<std::size_t>(cls)].bodies.push_back(index);
    return index;
  }

  // The pseudo-bodies that hold field initialisers: "<clinit>" for static ones, and the
  // instance initialiser, whose sites every constructor runs.
  std::int32_t initBody(std::int32_t cls, bool isStatic, TSNode at) {
    std::map<std::int32_t, std::int32_t>& table = isStatic ? staticInit_ : instanceInit_;
    auto it = table.find(cls);
    if (it != table.end()) return it->second;
    std::int32_t b = newBody(cls, isStatic ? Body::kStaticInit : Body::kInstanceInit,
                             isStatic ? "<clinit>" : "<init>", at);
    out_.bodies[static_cast<std::size_t>(b)].isStatic = isStatic;
    table.emplace(cls, b);
    return b;
  }

  std::int32_t declareClass(TSNode node, std::int32_t outer, std::int32_t body, int depth) {
    if (tooDeep(node, depth)) return -1;
    std::string_view t = type(node);
    ClassDecl c;
    c.simple = std::string(textOf(FieldChild(node, "name")));
    c.kind = t == "class_declaration"       ? "class"
             : t == "interface_declaration" ? "interface"
             : t == "enum_declaration"      ? "enum"
             : t == "record_declaration"    ? "record"
                                            : "annotation";
    c.outer = outer;
    c.enclosingBody = body;
    c.position = ts_node_start_byte(node);
    c.line = lineOf(node);
    c.endLine = endLineOf(node);
    Modifiers mods = modifiersOf(node);
    c.annotations = mods.annotations;
    c.isStatic = mods.isStatic || c.kind != "class" || outer < 0;
    c.isFinal = mods.isFinal || c.kind == "enum" || c.kind == "record";
    c.isPublic = mods.isPublic || (outer >= 0 && body < 0 && inInterface(outer));
    if (outer < 0) {
      c.name = c.canonical = c.simple;
    } else if (body >= 0) {
      c.name = out_.classes[static_cast<std::size_t>(outer)].name + "." +
               out_.bodies[static_cast<std::size_t>(body)].name + "$" + c.simple;
    } else {
      const ClassDecl& o = out_.classes[static_cast<std::size_t>(outer)];
      c.name = o.name + "$" + c.simple;
      if (!o.canonical.empty()) c.canonical = o.canonical + "." + c.simple;
    }
    c.typeParams = typeParamsOf(node);
    if (TSNode s = FieldChild(node, "superclass"); !ts_node_is_null(s)) {
      if (ts_node_named_child_count(s) > 0) c.superclass = typeOf(ts_node_named_child(s, 0));
    }
    ForEachNamedChild(node, [&](TSNode child) {
      std::string_view ct = type(child);
      if (ct != "super_interfaces" && ct != "extends_interfaces") return;
      ForEachNamedChild(child, [&](TSNode list) {
        ForEachNamedChild(list, [&](TSNode i) { c.interfaces.push_back(typeOf(i)); });
      });
    });
    out_.classes.push_back(std::move(c));
    auto ci = static_cast<std::int32_t>(out_.classes.size() - 1);

    if (t == "record_declaration") recordComponents(node, ci);
    TSNode members = FieldChild(node, "body");
    if (!ts_node_is_null(members)) memberList(members, ci, depth + 1);
    addDefaultConstructor(ci, node);
    return ci;
  }

  void addDefaultConstructor(std::int32_t ci, TSNode at) {
    const ClassDecl& c = out_.classes[static_cast<std::size_t>(ci)];
    if (c.kind == "interface" || c.kind == "annotation" || c.anonymous) return;
    for (std::int32_t b : c.bodies) {
      if (out_.bodies[static_cast<std::size_t>(b)].kind == Body::kConstructor) return;
    }
    std::vector<std::string> params;
    if (c.kind == "record") {
      for (const auto& [name, fieldType] : c.fields) params.push_back(eraseType(fieldType));
    }
    std::int32_t b = newBody(ci, Body::kConstructor, "<init>", at);
    Body& body = out_.bodies[static_cast<std::size_t>(b)];
    body.paramTypes = std::move(params);
    body.implicit = true;
    body.endLine = body.line;
  }

  // A record's components are its fields; each has an accessor unless one is written.
  void recordComponents(TSNode node, std::int32_t ci) {
    TSNode params = FieldChild(node, "parameters");
    if (ts_node_is_null(params)) return;
    ForEachNamedChild(params, [&](TSNode p) {
      if (type(p) != "formal_parameter") return;
      out_.classes[static_cast<std::size_t>(ci)].fields.emplace_back(
          std::string(textOf(FieldChild(p, "name"))), typeOf(FieldChild(p, "type")));
    });
    pendingAccessors_.push_back({ci, node});
  }

  void addAccessors(std::int32_t ci, TSNode node) {
    std::vector<std::pair<std::string, std::string>> fields =
        out_.classes[static_cast<std::size_t>(ci)].fields;
    for (const auto& [name, fieldType] : fields) {
      bool written = false;
      for (std::int32_t b : out_.classes[static_cast<std::size_t>(ci)].bodies) {
        const Body& body = out_.bodies[static_cast<std::size_t>(b)];
        written = written || (body.name == name && body.paramTypes.empty());
      }
      if (written) continue;
      std::int32_t b = newBody(ci, Body::kMethod, name, node);
      Body& body = out_.bodies[static_cast<std::size_t>(b)];
      body.returnType = fieldType;
      body.implicit = true;
      body.endLine = body.line;
    }
  }

  void memberList(TSNode members, std::int32_t ci, int depth) {
    if (tooDeep(members, depth)) return;
    const std::string enumName = out_.classes[static_cast<std::size_t>(ci)].simple;
    ForEachNamedChild(members, [&](TSNode m) {
      std::string_view t = type(m);
      if (t == "method_declaration" || t == "annotation_type_element_declaration") {
        method(m, ci, depth + 1);
      } else if (t == "constructor_declaration" || t == "compact_constructor_declaration") {
        constructor(m, ci, depth + 1);
      } else if (t == "field_declaration" || t == "constant_declaration") {
        fieldDeclaration(m, ci, depth + 1);
      } else if (t == "static_initializer") {
        std::int32_t b = initBody(ci, true, m);
        out_.bodies[static_cast<std::size_t>(b)].hasBlock = true;
        visitChildren(m, b, depth + 1);
      } else if (t == "block") {
        visit(m, initBody(ci, false, m), depth + 1);
      } else if (isClassLike(t)) {
        declareClass(m, ci, -1, depth + 1);
      } else if (t == "enum_constant") {
        enumConstant(m, ci, enumName, depth + 1);
      } else if (t == "enum_body_declarations") {
        memberList(m, ci, depth + 1);
      }
    });
    for (const auto& [cls, node] : pendingAccessors_) {
      if (cls == ci) addAccessors(cls, node);
    }
  }

  void enumConstant(TSNode m, std::int32_t ci, const std::string& enumName, int depth) {
    std::int32_t b = initBody(ci, true, m);
    Expr e = site(Expr::kNew, m, b);
    e.name = enumName;
    e.text = std::string(textOf(FieldChild(m, "name")));
    TSNode classBody = FieldChild(m, "body");
    if (!ts_node_is_null(classBody)) {
      e.cls =
          anonymousClass(classBody, ci, b, enumName,
                         out_.classes[static_cast<std::size_t>(ci)].name + "." + e.text, depth + 1);
    }
    argumentsOf(m, e, b, depth + 1);
    addSite(std::move(e));
  }

  std::int32_t anonymousClass(TSNode classBody, std::int32_t outer, std::int32_t body,
                              const std::string& superType, std::string name, int depth) {
    ClassDecl c;
    c.kind = "class";
    c.anonymous = true;
    c.outer = outer;
    c.enclosingBody = body;
    c.position = ts_node_start_byte(classBody);
    c.line = lineOf(classBody);
    c.endLine = endLineOf(classBody);
    c.superclass = superType;
    if (name.empty()) {
      int n = ++anonymousCount_[body];
      name = out_.classes[static_cast<std::size_t>(outer)].name + "." +
             out_.bodies[static_cast<std::size_t>(body)].name + "$" + std::to_string(n);
    }
    c.name = std::move(name);
    out_.classes.push_back(std::move(c));
    auto ci = static_cast<std::int32_t>(out_.classes.size() - 1);
    memberList(classBody, ci, depth + 1);
    return ci;
  }

  void parameters(TSNode params, Body& body, std::uint32_t from, std::uint32_t to) {
    ForEachNamedChild(params, [&](TSNode p) {
      std::string_view t = type(p);
      std::string paramType, name;
      std::string localType;
      if (t == "formal_parameter") {
        paramType = typeOf(FieldChild(p, "type"));
        localType = genericTypeOf(FieldChild(p, "type"));
        if (TSNode dims = FieldChild(p, "dimensions"); !ts_node_is_null(dims)) {
          paramType += eraseType(textOf(dims));
          localType += eraseType(textOf(dims));
        }
        name = std::string(textOf(FieldChild(p, "name")));
      } else if (t == "spread_parameter") {
        ForEachNamedChild(p, [&](TSNode c) {
          if (isTypeNode(type(c))) paramType = typeOf(c), localType = genericTypeOf(c);
          if (type(c) == "variable_declarator") name = std::string(textOf(FieldChild(c, "name")));
        });
        body.varargs = true;
        body.paramTypes.push_back(paramType + "...");
        body.locals.push_back({name, localType + "[]", -1, from, to});
        return;
      } else {
        return;  // the receiver parameter "Foo this" is not a parameter
      }
      body.paramTypes.push_back(paramType);
      body.locals.push_back({name, localType, -1, from, to});
    });
  }

  void method(TSNode m, std::int32_t ci, int depth) {
    std::int32_t b = newBody(ci, Body::kMethod, std::string(textOf(FieldChild(m, "name"))), m);
    Modifiers mods = modifiersOf(m);
    TSNode code = FieldChild(m, "body");
    {
      Body& body = out_.bodies[static_cast<std::size_t>(b)];
      body.annotations = mods.annotations;
      body.isStatic = mods.isStatic;
      body.isPrivate = mods.isPrivate;
      body.isPublic = mods.isPublic || (inInterface(ci) && !mods.isPrivate);
      body.isAbstract = mods.isAbstract || ts_node_is_null(code);
      body.typeParams = typeParamsOf(m);
      body.returnType = genericTypeOf(FieldChild(m, "type"));
      if (TSNode dims = FieldChild(m, "dimensions"); !ts_node_is_null(dims)) {
        body.returnType += eraseType(textOf(dims));
      }
      if (TSNode params = FieldChild(m, "parameters"); !ts_node_is_null(params)) {
        parameters(params, body, ts_node_start_byte(m), ts_node_end_byte(m));
      }
    }
    if (!ts_node_is_null(code)) visit(code, b, depth + 1);
  }

  void constructor(TSNode m, std::int32_t ci, int depth) {
    std::int32_t b = newBody(ci, Body::kConstructor, "<init>", m);
    Modifiers mods = modifiersOf(m);
    {
      Body& body = out_.bodies[static_cast<std::size_t>(b)];
      body.annotations = mods.annotations;
      body.isPrivate = mods.isPrivate;
      body.typeParams = typeParamsOf(m);
      if (TSNode params = FieldChild(m, "parameters"); !ts_node_is_null(params)) {
        parameters(params, body, ts_node_start_byte(m), ts_node_end_byte(m));
      } else if (type(m) == "compact_constructor_declaration") {
        for (const auto& [name, fieldType] : out_.classes[static_cast<std::size_t>(ci)].fields) {
          body.paramTypes.push_back(eraseType(fieldType));
          body.locals.push_back({name, fieldType, -1, ts_node_start_byte(m), ts_node_end_byte(m)});
        }
      }
    }
    TSNode code = FieldChild(m, "body");
    if (!ts_node_is_null(code)) visit(code, b, depth + 1);
  }

  void fieldDeclaration(TSNode m, std::int32_t ci, int depth) {
    Modifiers mods = modifiersOf(m);
    ClassDecl& c = out_.classes[static_cast<std::size_t>(ci)];
    bool isStatic = mods.isStatic || c.kind == "interface" || c.kind == "annotation";
    std::string fieldType = genericTypeOf(FieldChild(m, "type"));
    ForEachNamedChild(m, [&](TSNode d) {
      if (type(d) != "variable_declarator") return;
      std::string t = fieldType;
      if (TSNode dims = FieldChild(d, "dimensions"); !ts_node_is_null(dims)) {
        t += eraseType(textOf(dims));
      }
      out_.classes[static_cast<std::size_t>(ci)].fields.emplace_back(
          std::string(textOf(FieldChild(d, "name"))), t);
      TSNode value = FieldChild(d, "value");
      if (!ts_node_is_null(value)) {
        std::int32_t b = initBody(ci, isStatic, m);
        setTarget(expr(value, b, depth + 1), t, b);
      }
    });
  }

  Expr site(Expr::Kind kind, TSNode n, std::int32_t body) const {
    Expr e;
    e.kind = kind;
    e.body = body;
    e.position = ts_node_start_byte(n);
    e.line = lineOf(n);
    e.column = ts_node_start_point(n).column + 1;
    return e;
  }

  std::int32_t add(Expr e) {
    out_.exprs.push_back(std::move(e));
    return static_cast<std::int32_t>(out_.exprs.size() - 1);
  }
  std::int32_t addSite(Expr e) {
    std::int32_t i = add(std::move(e));
    out_.sites.push_back(i);
    if (!lambdaSites_.empty()) lambdaSites_.back().push_back(i);
    return i;
  }

  // Records the functional interface a lambda or method reference (or a cast of one) is given
  // to, as its declaration writes it.
  void setTarget(std::int32_t i, const std::string& written, std::int32_t body) {
    if (i < 0 || written.empty() || written == "var") return;
    Expr& e = out_.exprs[static_cast<std::size_t>(i)];
    if (e.kind == Expr::kCast) {
      setTarget(e.object, e.name, body);
      return;
    }
    if ((e.kind != Expr::kLambda && e.kind != Expr::kMethodRef) || !e.target.empty()) return;
    e.target = written;
    out_.functionalTargets.emplace_back(written, body);
  }

  // Notes `p.m(...)` on a parameter `p` of the body (a local cannot shadow a parameter).
  void noteParamCall(TSNode object, const Expr& call, std::int32_t body) {
    if (type(object) != "identifier") return;
    Body& b = out_.bodies[static_cast<std::size_t>(body)];
    std::string_view name = textOf(object);
    std::size_t params = std::min(b.paramTypes.size(), b.locals.size());
    for (std::size_t k = 0; k < params; ++k) {
      if (b.locals[k].name != name) continue;
      b.paramCalls.push_back({static_cast<std::int32_t>(k), call.name, call.line, call.column});
      return;
    }
  }

  void argumentsOf(TSNode n, Expr& e, std::int32_t body, int depth) {
    TSNode args = FieldChild(n, "arguments");
    if (ts_node_is_null(args)) return;
    ForEachNamedChild(args, [&](TSNode a) { e.args.push_back(expr(a, body, depth + 1)); });
  }

  // The callee as written, from the start of the call to its arguments, on one line.
  std::string calleeText(TSNode n) const {
    TSNode args = FieldChild(n, "arguments");
    std::uint32_t end = ts_node_is_null(args) ? ts_node_end_byte(n) : ts_node_start_byte(args);
    std::string_view raw = file_.text.substr(ts_node_start_byte(n), end - ts_node_start_byte(n));
    std::string out;
    for (char c : raw) {
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
      if (out.size() >= kMaxCalleeText) break;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  void addLocal(std::int32_t body, std::string name, std::string localType, std::int32_t init,
                std::uint32_t from, std::uint32_t to) {
    out_.bodies[static_cast<std::size_t>(body)].locals.push_back(
        {std::move(name), std::move(localType), init, from, to});
  }

  void visitChildren(TSNode n, std::int32_t body, int depth) {
    ForEachNamedChild(n, [&](TSNode c) { visit(c, body, depth + 1); });
  }

  void visit(TSNode n, std::int32_t body, int depth) {
    if (tooDeep(n, depth)) return;
    std::string_view t = type(n);
    if (isClassLike(t)) {
      declareClass(n, out_.bodies[static_cast<std::size_t>(body)].cls, body, depth + 1);
    } else if (t == "local_variable_declaration") {
      std::string localType = genericTypeOf(FieldChild(n, "type"));
      ForEachNamedChild(n, [&](TSNode d) {
        if (type(d) != "variable_declarator") return;
        std::string dt = localType;
        if (TSNode dims = FieldChild(d, "dimensions"); !ts_node_is_null(dims)) {
          dt += eraseType(textOf(dims));
        }
        TSNode value = FieldChild(d, "value");
        std::int32_t init = ts_node_is_null(value) ? -1 : expr(value, body, depth + 1);
        setTarget(init, dt, body);
        addLocal(body, std::string(textOf(FieldChild(d, "name"))), dt, init, ts_node_end_byte(d),
                 blockEnd_);
      });
    } else if (t == "enhanced_for_statement") {
      std::int32_t value = expr(FieldChild(n, "value"), body, depth + 1);
      std::string localType = genericTypeOf(FieldChild(n, "type"));
      addLocal(body, std::string(textOf(FieldChild(n, "name"))), localType, value,
               ts_node_start_byte(n), ts_node_end_byte(n));
      out_.bodies[static_cast<std::size_t>(body)].locals.back().element = true;
      TSNode code = FieldChild(n, "body");
      if (!ts_node_is_null(code)) visit(code, body, depth + 1);
    } else if (t == "catch_formal_parameter") {
      TSNode parent = ts_node_parent(n);
      std::string catchType;
      ForEachNamedChild(n, [&](TSNode c) {
        if (type(c) == "catch_type" && ts_node_named_child_count(c) == 1) {
          catchType = typeOf(ts_node_named_child(c, 0));
        }
      });
      addLocal(body, std::string(textOf(FieldChild(n, "name"))), catchType, -1,
               ts_node_start_byte(n), ts_node_end_byte(parent));
    } else if (t == "resource") {
      TSNode value = FieldChild(n, "value");
      std::int32_t init = ts_node_is_null(value) ? -1 : expr(value, body, depth + 1);
      TSNode name = FieldChild(n, "name");
      if (!ts_node_is_null(name)) {
        addLocal(body, std::string(textOf(name)), genericTypeOf(FieldChild(n, "type")), init,
                 ts_node_end_byte(n), ts_node_end_byte(ts_node_parent(ts_node_parent(n))));
      } else {
        visitChildren(n, body, depth);
      }
    } else if (t == "return_statement") {
      std::int32_t value = -1;
      ForEachNamedChild(n, [&](TSNode c) { value = expr(c, body, depth + 1); });
      if (lambdaSites_.empty()) {
        setTarget(value, out_.bodies[static_cast<std::size_t>(body)].returnType, body);
      }
    } else if (t == "if_statement") {
      ifStatement(n, body, depth);
    } else if (t == "block" || t == "constructor_body" || t == "switch_block" ||
               t == "switch_block_statement_group" || t == "switch_rule") {
      std::uint32_t saved = blockEnd_;
      blockEnd_ = ts_node_end_byte(n);
      visitChildren(n, body, depth);
      blockEnd_ = saved;
    } else {
      std::int32_t e = expr(n, body, depth + 1);
      (void)e;
    }
  }

  // The simple name `n` is, or "" ("o", not "this.o" or "a.b").
  std::string nameIn(TSNode n) const {
    return !ts_node_is_null(n) && type(n) == "identifier" ? std::string(textOf(n)) : "";
  }
  // The type `T` of a class literal `T.class`, or "".
  std::string classLiteral(TSNode n) const {
    if (ts_node_is_null(n) || type(n) != "class_literal" || ts_node_named_child_count(n) == 0) {
      return "";
    }
    return typeOf(ts_node_named_child(n, 0));
  }
  // `x.getClass()`: x, or "".
  std::string getClassOf(TSNode n) const {
    if (ts_node_is_null(n) || type(n) != "method_invocation" ||
        textOf(FieldChild(n, "name")) != "getClass") {
      return "";
    }
    TSNode args = FieldChild(n, "arguments");
    if (!ts_node_is_null(args) && ts_node_named_child_count(args) > 0) return "";
    return nameIn(FieldChild(n, "object"));
  }

  // The names a condition proves to be of a type when it holds: `o instanceof T`,
  // `o.getClass() == T.class`, `T.class.isInstance(o)`, `T.class.isAssignableFrom(o.getClass())`,
  // and conjunctions of those.
  void guards(TSNode n, std::vector<std::pair<std::string, std::string>>& out, int depth) const {
    if (ts_node_is_null(n) || depth > 32) return;
    std::string_view t = type(n);
    if (t == "parenthesized_expression" && ts_node_named_child_count(n) == 1) {
      guards(ts_node_named_child(n, 0), out, depth + 1);
    } else if (t == "instanceof_expression" && ts_node_is_null(FieldChild(n, "name"))) {
      std::string name = nameIn(FieldChild(n, "left"));
      TSNode right = FieldChild(n, "right");
      if (!name.empty() && !ts_node_is_null(right)) out.emplace_back(name, typeOf(right));
    } else if (t == "binary_expression") {
      TSNode op = FieldChild(n, "operator");
      std::string_view o = ts_node_is_null(op) ? "" : type(op);
      TSNode left = FieldChild(n, "left"), right = FieldChild(n, "right");
      if (o == "&&") {
        guards(left, out, depth + 1);
        guards(right, out, depth + 1);
      } else if (o == "==") {
        std::string name = getClassOf(left), cls = classLiteral(right);
        if (name.empty()) name = getClassOf(right), cls = classLiteral(left);
        if (!name.empty() && !cls.empty()) out.emplace_back(name, cls);
      }
    } else if (t == "method_invocation") {
      std::string cls = classLiteral(FieldChild(n, "object"));
      std::string_view method = textOf(FieldChild(n, "name"));
      TSNode args = FieldChild(n, "arguments");
      if (cls.empty() || ts_node_is_null(args) || ts_node_named_child_count(args) != 1) return;
      TSNode arg = ts_node_named_child(args, 0);
      std::string name = method == "isInstance"         ? nameIn(arg)
                         : method == "isAssignableFrom" ? getClassOf(arg)
                                                        : "";
      if (!name.empty()) out.emplace_back(name, cls);
    }
  }

  void ifStatement(TSNode n, std::int32_t body, int depth) {
    std::vector<std::pair<std::string, std::string>> narrowed;
    guards(FieldChild(n, "condition"), narrowed, 0);
    visitChildren(n, body, depth);
    TSNode consequence = FieldChild(n, "consequence");
    if (ts_node_is_null(consequence)) return;
    for (auto& [name, narrowedType] : narrowed) {
      out_.bodies[static_cast<std::size_t>(body)].locals.push_back(
          {std::move(name), std::move(narrowedType), -1, ts_node_start_byte(consequence),
           ts_node_end_byte(consequence), true});
    }
  }

  std::string literalType(std::string_view t, std::string_view text) const {
    if (t == "decimal_integer_literal" || t == "hex_integer_literal" ||
        t == "octal_integer_literal" || t == "binary_integer_literal") {
      return !text.empty() && (text.back() == 'L' || text.back() == 'l') ? "long" : "int";
    }
    if (t == "decimal_floating_point_literal" || t == "hex_floating_point_literal") {
      return !text.empty() && (text.back() == 'f' || text.back() == 'F') ? "float" : "double";
    }
    if (t == "string_literal" || t == "text_block") return "String";
    if (t == "character_literal") return "char";
    if (t == "true" || t == "false") return "boolean";
    if (t == "null_literal") return "null";
    return "";
  }

  std::int32_t expr(TSNode n, std::int32_t body, int depth) {
    if (ts_node_is_null(n) || tooDeep(n, depth)) return -1;
    std::string_view t = type(n);
    if (t == "parenthesized_expression") {
      if (ts_node_named_child_count(n) == 0) return -1;
      return expr(ts_node_named_child(n, 0), body, depth + 1);
    }
    if (t == "method_invocation") {
      Expr e = site(Expr::kCall, n, body);
      TSNode object = FieldChild(n, "object");
      bool qualifiedSuper = false;
      std::uint32_t count = ts_node_child_count(n);
      for (std::uint32_t i = 0; i < count; ++i) {
        qualifiedSuper = qualifiedSuper || type(ts_node_child(n, i)) == "super";
      }
      if (!ts_node_is_null(object)) {
        if (qualifiedSuper && type(object) != "super") {
          Expr s = site(Expr::kSuper, object, body);
          s.name = typeOf(object);
          e.object = add(std::move(s));
        } else {
          e.object = expr(object, body, depth + 1);
        }
      }
      e.name = std::string(textOf(FieldChild(n, "name")));
      e.text = calleeText(n);
      if (!ts_node_is_null(object)) noteParamCall(object, e, body);
      argumentsOf(n, e, body, depth);
      return addSite(std::move(e));
    }
    if (t == "object_creation_expression") {
      Expr e = site(Expr::kNew, n, body);
      e.name = genericTypeOf(FieldChild(n, "type"));
      e.text = "new " + typeOf(FieldChild(n, "type"));
      // "outer.new Inner()": the first child is the outer instance.
      if (ts_node_named_child_count(n) > 0) {
        TSNode first = ts_node_named_child(n, 0);
        if (!ts_node_eq(first, FieldChild(n, "type")) && !isTypeNode(type(first)) &&
            type(first) != "type_arguments") {
          e.object = expr(first, body, depth + 1);
        }
      }
      argumentsOf(n, e, body, depth);
      ForEachNamedChild(n, [&](TSNode c) {
        if (type(c) == "class_body") {
          e.cls = anonymousClass(c, out_.bodies[static_cast<std::size_t>(body)].cls, body, e.name,
                                 "", depth + 1);
        }
      });
      return addSite(std::move(e));
    }
    if (t == "explicit_constructor_invocation") {
      Expr e = site(Expr::kCtorCall, n, body);
      TSNode ctor = FieldChild(n, "constructor");
      e.name = ts_node_is_null(ctor) ? "super" : std::string(type(ctor));
      e.text = e.name;
      if (TSNode object = FieldChild(n, "object"); !ts_node_is_null(object)) {
        expr(object, body, depth + 1);
      }
      Body& b = out_.bodies[static_cast<std::size_t>(body)];
      (e.name == "this" ? b.callsThis : b.callsSuper) = true;
      argumentsOf(n, e, body, depth);
      return addSite(std::move(e));
    }
    if (t == "method_reference") {
      Expr e = site(Expr::kMethodRef, n, body);
      e.text = std::string(textOf(n));
      std::uint32_t count = ts_node_child_count(n);
      if (count == 0) return -1;
      TSNode last = ts_node_child(n, count - 1);
      e.name = type(last) == "new" ? "<init>" : std::string(textOf(last));
      TSNode first = ts_node_child(n, 0);
      if (isTypeNode(type(first))) {
        e.type = typeOf(first);
      } else {
        e.object = expr(first, body, depth + 1);
      }
      return addSite(std::move(e));
    }
    if (t == "identifier") {
      Expr e = site(Expr::kName, n, body);
      e.name = std::string(textOf(n));
      return add(std::move(e));
    }
    if (t == "field_access") {
      TSNode object = FieldChild(n, "object");
      TSNode name = FieldChild(n, "field");
      std::string_view nameType = ts_node_is_null(name) ? "" : type(name);
      if (nameType == "this") {
        Expr e = site(Expr::kThis, n, body);
        e.name = typeOf(object);
        return add(std::move(e));
      }
      Expr e = site(Expr::kField, n, body);
      e.object = expr(object, body, depth + 1);
      e.name = ts_node_is_null(name) ? "" : std::string(textOf(name));
      return add(std::move(e));
    }
    if (t == "this") return add(site(Expr::kThis, n, body));
    if (t == "super") return add(site(Expr::kSuper, n, body));
    if (t == "cast_expression") {
      Expr e = site(Expr::kCast, n, body);
      e.name = typeOf(FieldChild(n, "type"));
      e.object = expr(FieldChild(n, "value"), body, depth + 1);
      setTarget(e.object, e.name, body);
      return add(std::move(e));
    }
    if (std::string lt = literalType(t, textOf(n)); !lt.empty()) {
      Expr e = site(Expr::kLiteral, n, body);
      e.name = lt;
      // A short string's text, for reflection with constant names.
      std::string_view raw = textOf(n);
      if (t == "string_literal" && raw.size() >= 2 && raw.size() <= kMaxCalleeText) {
        e.text = std::string(raw.substr(1, raw.size() - 2));
      }
      return add(std::move(e));
    }
    if (t == "class_literal") {
      Expr e = site(Expr::kClassLit, n, body);
      if (ts_node_named_child_count(n) > 0) e.name = typeOf(ts_node_named_child(n, 0));
      return add(std::move(e));
    }
    if (t == "array_access") {
      Expr e = site(Expr::kArrayAccess, n, body);
      e.object = expr(FieldChild(n, "array"), body, depth + 1);
      expr(FieldChild(n, "index"), body, depth + 1);
      return add(std::move(e));
    }
    if (t == "ternary_expression") {
      Expr e = site(Expr::kConditional, n, body);
      expr(FieldChild(n, "condition"), body, depth + 1);
      e.args.push_back(expr(FieldChild(n, "consequence"), body, depth + 1));
      e.args.push_back(expr(FieldChild(n, "alternative"), body, depth + 1));
      return add(std::move(e));
    }
    if (t == "assignment_expression") {
      Expr e = site(Expr::kAssign, n, body);
      TSNode left = FieldChild(n, "left");
      if (!ts_node_is_null(left) && type(left) == "identifier") {
        out_.bodies[static_cast<std::size_t>(body)].assigned.emplace_back(textOf(left));
      }
      e.object = expr(left, body, depth + 1);
      expr(FieldChild(n, "right"), body, depth + 1);
      return add(std::move(e));
    }
    if (t == "binary_expression") {
      std::int32_t left = expr(FieldChild(n, "left"), body, depth + 1);
      std::int32_t right = expr(FieldChild(n, "right"), body, depth + 1);
      TSNode op = FieldChild(n, "operator");
      std::string_view o = ts_node_is_null(op) ? "" : type(op);
      Expr e = site(Expr::kUnknown, n, body);
      if (o == "+") {
        e.kind = Expr::kStringConcat;
        e.args = {left, right};
      } else if (o == "==" || o == "!=" || o == "<" || o == ">" || o == "<=" || o == ">=" ||
                 o == "&&" || o == "||") {
        e.kind = Expr::kLiteral;
        e.name = "boolean";
      }
      return add(std::move(e));
    }
    if (t == "instanceof_expression") {
      expr(FieldChild(n, "left"), body, depth + 1);
      TSNode name = FieldChild(n, "name");
      if (!ts_node_is_null(name)) {
        addLocal(body, std::string(textOf(name)), typeOf(FieldChild(n, "right")), -1,
                 ts_node_end_byte(n), blockEnd_);
      }
      Expr e = site(Expr::kLiteral, n, body);
      e.name = "boolean";
      return add(std::move(e));
    }
    if (t == "array_creation_expression") {
      Expr e = site(Expr::kNewArray, n, body);
      e.name = typeOf(FieldChild(n, "type"));
      ForEachNamedChild(n, [&](TSNode c) {
        std::string_view ct = type(c);
        if (ct == "dimensions_expr") e.name += "[]";
        if (ct == "dimensions") e.name += eraseType(textOf(c));
        if (ct == "dimensions_expr" || ct == "array_initializer") visit(c, body, depth + 1);
      });
      return add(std::move(e));
    }
    if (t == "lambda_expression") {
      TSNode params = FieldChild(n, "parameters");
      std::uint32_t from = ts_node_start_byte(n), to = ts_node_end_byte(n);
      if (!ts_node_is_null(params)) {
        std::string_view pt = type(params);
        if (pt == "identifier") {
          addLocal(body, std::string(textOf(params)), "", -1, from, to);
        } else if (pt == "formal_parameters") {
          Body scratch;
          parameters(params, scratch, from, to);
          for (Local& l : scratch.locals) {
            if (l.type == "var") l.type.clear();
            out_.bodies[static_cast<std::size_t>(body)].locals.push_back(std::move(l));
          }
        } else {
          ForEachNamedChild(params, [&](TSNode p) {
            if (type(p) == "identifier") addLocal(body, std::string(textOf(p)), "", -1, from, to);
          });
        }
      }
      Expr e = site(Expr::kLambda, n, body);
      lambdaSites_.emplace_back();
      TSNode code = FieldChild(n, "body");
      if (!ts_node_is_null(code)) visit(code, body, depth + 1);
      e.args = std::move(lambdaSites_.back());
      lambdaSites_.pop_back();
      return add(std::move(e));
    }
    visitChildren(n, body, depth);
    return -1;
  }

  const ParsedFile& file_;
  JavaFile& out_;
  std::uint32_t blockEnd_ = 0;
  std::map<std::int32_t, std::int32_t> staticInit_, instanceInit_, anonymousCount_;
  std::vector<std::pair<std::int32_t, TSNode>> pendingAccessors_;
  std::vector<std::vector<std::int32_t>> lambdaSites_;  // the open lambdas, innermost last
};

// "a/b/C.java" declares package "a.b" when its directory ends with "a/b".
bool packageMatchesPath(const std::string& package, const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
  std::string expected = package;
  for (char& c : expected) {
    if (c == '.') c = '/';
  }
  if (expected.empty()) return true;  // the default package may live anywhere
  if (dir == expected) return true;
  return dir.size() > expected.size() &&
         dir.compare(dir.size() - expected.size(), expected.size(), expected) == 0 &&
         dir[dir.size() - expected.size() - 1] == '/';
}

}  // namespace

std::unique_ptr<JavaFile> CollectJavaFile(const ParsedFile& file) {
  auto summary = std::make_unique<JavaFile>();
  Collector collector(file, *summary);
  collector.Program(file.root);
  for (Body& b : summary->bodies) {
    std::sort(b.assigned.begin(), b.assigned.end());
    b.assigned.erase(std::unique(b.assigned.begin(), b.assigned.end()), b.assigned.end());
  }
  if (summary->problem.empty() && !packageMatchesPath(summary->package, file.path)) {
    summary->problem = file.path + ": package " + summary->package +
                       " does not match its directory, indexed under its package";
  }
  return summary;
}

}  // namespace corvane::extract::java
