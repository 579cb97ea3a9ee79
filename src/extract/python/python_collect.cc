// Turning a tree-sitter Python tree into the summary of python_ir.h. The walk is recursive over
// statements and expressions with a depth counter: past kMaxDepth levels (CPython's own parser
// stops at 200 nested parentheses) it stops descending and the file is listed, so hostile
// nesting cannot exhaust the stack. Children are visited with a tree cursor: asking a node for its
// i-th child walks from the first one each time, which is quadratic over a huge list literal.
// Number, boolean and None literals produce no expression at all, so a data module of a million
// numbers costs no memory here.
#include <absl/container/inlined_vector.h>

#include <cstring>
#include <string_view>

#include "extract/python/python_ir.h"
#include "extract/sources/syntax_tree.h"

namespace corvane::extract::python {
namespace {

constexpr int kMaxDepth = 400;

// A node's type name, from a table by symbol filled once per thread: ts_node_type would hand a
// C string to measure at every node.
std::string_view typeOf(TSNode n) {
  thread_local const TSLanguage* language = nullptr;
  thread_local std::vector<std::string_view> names;
  const TSLanguage* mine = ts_tree_language(n.tree);
  if (mine != language) {
    language = mine;
    names.assign(ts_language_symbol_count(mine), std::string_view());
    for (std::size_t s = 0; s < names.size(); ++s) {
      const char* name = ts_language_symbol_name(mine, static_cast<TSSymbol>(s));
      names[s] = name == nullptr ? std::string_view() : std::string_view(name);
    }
  }
  TSSymbol symbol = ts_node_symbol(n);
  if (symbol < names.size()) return names[symbol];
  return ts_node_type(n);
}

// A node's children as the walk visits them: most nodes have a few, kept without an allocation.
using Nodes = absl::InlinedVector<TSNode, 8>;

// The named children of `node`, in order.
Nodes namedChildren(TSNode node) {
  Nodes out;
  ForEachNamedChild(node, [&](TSNode child) {
    if (typeOf(child) != "comment") out.push_back(child);
  });
  return out;
}

// The children of `node` under field `name` (if_statement has several "alternative"s).
Nodes fieldChildren(TSNode node, const char* name) {
  Nodes out;
  ForEachFieldChild(node, name, [&](TSNode child) { out.push_back(child); });
  return out;
}

class Collector {
 public:
  Collector(const ParsedFile& file, PythonFile& out) : file_(file), out_(out) {}

  void Module() {
    Scope module;
    module.kind = ScopeKind::kModule;
    module.line = 1;
    module.endLine = static_cast<std::int32_t>(ts_node_end_point(file_.root).row + 1);
    out_.scopes.push_back(std::move(module));
    std::vector<Index> body = block(file_.root, 0, 0);
    out_.scopes[0].body = std::move(body);
  }

  bool python2() const { return python2_; }

 private:
  std::string text(TSNode n) const {
    std::uint32_t start = ts_node_start_byte(n), end = ts_node_end_byte(n);
    if (end > file_.text.size() || start > end) return "";
    return std::string(file_.text.substr(start, end - start));
  }
  std::int32_t line(TSNode n) const {
    return static_cast<std::int32_t>(ts_node_start_point(n).row + 1);
  }

  bool tooDeep(TSNode n, int depth) {
    if (depth <= kMaxDepth) return false;
    if (out_.problem.empty()) {
      out_.problem = NestingProblem(file_.path, n, kMaxDepth);
    }
    return true;
  }

  Index addExpr(Expr e) {
    out_.exprs.push_back(std::move(e));
    return static_cast<Index>(out_.exprs.size() - 1);
  }
  Index addStmt(Stmt s) {
    out_.stmts.push_back(std::move(s));
    return static_cast<Index>(out_.stmts.size() - 1);
  }

  // ---- statements ----

  std::vector<Index> block(TSNode node, Index scope, int depth) {
    std::vector<Index> out;
    if (ts_node_is_null(node)) return out;
    for (TSNode child : namedChildren(node)) statement(child, scope, depth + 1, out);
    return out;
  }

  void exprStmt(TSNode n, Index scope, int depth, std::vector<Index>& out) {
    Index e = expr(n, scope, depth);
    if (e == kNone) return;
    Stmt s;
    s.kind = StmtKind::kExpr;
    s.value = e;
    s.line = line(n);
    out.push_back(addStmt(std::move(s)));
  }

  void statement(TSNode n, Index scope, int depth, std::vector<Index>& out) {
    if (tooDeep(n, depth)) return;
    std::string_view t = typeOf(n);
    if (t == "expression_statement") {
      for (TSNode child : namedChildren(n)) {
        std::string_view ct = typeOf(child);
        if (ct == "assignment") {
          assignment(child, scope, depth + 1, out);
        } else if (ct == "augmented_assignment") {
          Stmt s;
          s.kind = StmtKind::kAugAssign;
          s.line = line(child);
          s.targets.push_back(expr(FieldChild(child, "left"), scope, depth + 1));
          s.value = expr(FieldChild(child, "right"), scope, depth + 1);
          if (scope == 0) allNames(FieldChild(child, "left"), FieldChild(child, "right"));
          out.push_back(addStmt(std::move(s)));
        } else {
          exprStmt(child, scope, depth + 1, out);
        }
      }
    } else if (t == "function_definition" || t == "class_definition") {
      definition(n, {}, scope, depth, out);
    } else if (t == "decorated_definition") {
      std::vector<Index> decorators;
      for (TSNode child : namedChildren(n)) {
        if (typeOf(child) == "decorator") {
          Nodes inner = namedChildren(child);
          // A decorator the parser could not read (`@=f`) makes no expression.
          Index e = inner.empty() ? kNone : expr(inner[0], scope, depth + 1);
          if (e != kNone) decorators.push_back(e);
        }
      }
      TSNode def = FieldChild(n, "definition");
      if (!ts_node_is_null(def)) definition(def, std::move(decorators), scope, depth, out);
    } else if (t == "import_statement") {
      for (TSNode name : fieldChildren(n, "name")) {
        Stmt s;
        s.kind = StmtKind::kImport;
        s.line = line(n);
        if (typeOf(name) == "aliased_import") {
          s.module = text(FieldChild(name, "name"));
          s.alias = text(FieldChild(name, "alias"));
        } else {
          s.module = text(name);
        }
        out.push_back(addStmt(std::move(s)));
      }
    } else if (t == "import_from_statement") {
      TSNode moduleNode = FieldChild(n, "module_name");
      std::string module;
      std::int32_t level = 0;
      if (typeOf(moduleNode) == "relative_import") {
        for (TSNode part : namedChildren(moduleNode)) {
          if (typeOf(part) == "import_prefix") {
            level = static_cast<std::int32_t>(ts_node_end_byte(part) - ts_node_start_byte(part));
          } else {
            module = text(part);
          }
        }
      } else {
        module = text(moduleNode);
      }
      Nodes names = fieldChildren(n, "name");
      bool star = false;
      for (TSNode child : namedChildren(n)) star = star || typeOf(child) == "wildcard_import";
      auto add = [&](std::string name, std::string alias) {
        Stmt s;
        s.kind = StmtKind::kFromImport;
        s.line = line(n);
        s.module = module;
        s.level = level;
        s.name = std::move(name);
        s.alias = std::move(alias);
        out.push_back(addStmt(std::move(s)));
      };
      if (star) add("*", "");
      for (TSNode name : names) {
        if (typeOf(name) == "aliased_import") {
          add(text(FieldChild(name, "name")), text(FieldChild(name, "alias")));
        } else {
          add(text(name), "");
        }
      }
    } else if (t == "return_statement") {
      Stmt s;
      s.kind = StmtKind::kReturn;
      s.line = line(n);
      Nodes children = namedChildren(n);
      if (!children.empty()) s.value = expr(children[0], scope, depth + 1);
      out.push_back(addStmt(std::move(s)));
    } else if (t == "if_statement") {
      Stmt s;
      s.kind = StmtKind::kIf;
      s.line = line(n);
      s.value = expr(FieldChild(n, "condition"), scope, depth + 1);
      s.blocks.push_back(block(FieldChild(n, "consequence"), scope, depth));
      bool hasElse = false;
      for (TSNode alt : fieldChildren(n, "alternative")) {
        if (typeOf(alt) == "elif_clause") {
          // The condition's calls run before the arm; an arm of its own holds both.
          std::vector<Index> arm;
          exprStmt(FieldChild(alt, "condition"), scope, depth + 1, arm);
          for (Index i : block(FieldChild(alt, "consequence"), scope, depth)) arm.push_back(i);
          s.blocks.push_back(std::move(arm));
        } else {
          hasElse = true;
          s.blocks.push_back(block(FieldChild(alt, "body"), scope, depth));
        }
      }
      if (!hasElse) s.blocks.emplace_back();
      out.push_back(addStmt(std::move(s)));
    } else if (t == "for_statement" || t == "while_statement") {
      Stmt s;
      s.kind = StmtKind::kLoop;
      s.line = line(n);
      if (t == "for_statement") {
        s.targets.push_back(expr(FieldChild(n, "left"), scope, depth + 1));
        s.value = expr(FieldChild(n, "right"), scope, depth + 1);
      } else {
        s.value = expr(FieldChild(n, "condition"), scope, depth + 1);
      }
      s.blocks.push_back(block(FieldChild(n, "body"), scope, depth));
      TSNode alt = FieldChild(n, "alternative");
      s.blocks.push_back(ts_node_is_null(alt) ? std::vector<Index>{}
                                              : block(FieldChild(alt, "body"), scope, depth));
      out.push_back(addStmt(std::move(s)));
    } else if (t == "try_statement") {
      Stmt s;
      s.kind = StmtKind::kTry;
      s.line = line(n);
      std::vector<Index> body = block(FieldChild(n, "body"), scope, depth);
      std::vector<Index> finally;
      std::vector<std::vector<Index>> handlers;
      for (TSNode child : namedChildren(n)) {
        std::string_view ct = typeOf(child);
        if (ct == "except_clause" || ct == "except_group_clause") {
          std::vector<Index> arm;
          for (TSNode part : namedChildren(child)) {
            if (typeOf(part) == "block") {
              for (Index i : block(part, scope, depth)) arm.push_back(i);
            } else {
              exprStmt(part, scope, depth + 1, arm);
            }
          }
          handlers.push_back(std::move(arm));
        } else if (ct == "else_clause") {
          for (Index i : block(FieldChild(child, "body"), scope, depth)) body.push_back(i);
        } else if (ct == "finally_clause") {
          for (TSNode part : namedChildren(child)) {
            if (typeOf(part) == "block") finally = block(part, scope, depth);
          }
        }
      }
      s.blocks.push_back(std::move(body));
      for (auto& h : handlers) s.blocks.push_back(std::move(h));
      s.blocks.push_back(std::move(finally));
      out.push_back(addStmt(std::move(s)));
    } else if (t == "with_statement") {
      Stmt s;
      s.kind = StmtKind::kWith;
      s.line = line(n);
      for (TSNode child : namedChildren(n)) {
        if (typeOf(child) != "with_clause") continue;
        for (TSNode item : namedChildren(child)) {
          if (typeOf(item) != "with_item") continue;
          TSNode value = FieldChild(item, "value");
          if (typeOf(value) == "as_pattern") {
            Nodes parts = namedChildren(value);
            TSNode alias = FieldChild(value, "alias");
            Index target = kNone;
            if (!ts_node_is_null(alias)) {
              Nodes inner = namedChildren(alias);
              target = expr(inner.empty() ? alias : inner[0], scope, depth + 1);
            }
            s.withItems.emplace_back(parts.empty() ? kNone : expr(parts[0], scope, depth + 1),
                                     target);
          } else {
            s.withItems.emplace_back(expr(value, scope, depth + 1), kNone);
          }
        }
      }
      s.blocks.push_back(block(FieldChild(n, "body"), scope, depth));
      out.push_back(addStmt(std::move(s)));
    } else if (t == "match_statement") {
      Stmt s;
      s.kind = StmtKind::kIf;
      s.line = line(n);
      s.value = expr(FieldChild(n, "subject"), scope, depth + 1);
      for (TSNode body : fieldChildren(n, "body")) {
        for (TSNode clause : namedChildren(body)) {
          if (typeOf(clause) == "case_clause") {
            s.blocks.push_back(block(FieldChild(clause, "consequence"), scope, depth));
          }
        }
      }
      s.blocks.emplace_back();
      out.push_back(addStmt(std::move(s)));
    } else if (t == "global_statement" || t == "nonlocal_statement" || t == "delete_statement") {
      Stmt s;
      s.kind = t == "delete_statement" ? StmtKind::kDelete : StmtKind::kGlobal;
      s.line = line(n);
      for (TSNode child : namedChildren(n)) {
        if (typeOf(child) == "identifier") s.names.push_back(text(child));
        if (typeOf(child) == "expression_list") {
          for (TSNode part : namedChildren(child)) {
            if (typeOf(part) == "identifier") s.names.push_back(text(part));
          }
        }
      }
      out.push_back(addStmt(std::move(s)));
    } else if (t == "print_statement" || t == "exec_statement") {
      python2_ = true;
    } else if (t == "pass_statement" || t == "break_statement" || t == "continue_statement" ||
               t == "future_import_statement" || t == "type_alias_statement" || t == "comment") {
      // Nothing to evaluate.
    } else if (t == "raise_statement") {
      // `raise E` instantiates E when it is a class; `from cause` is evaluated for its calls.
      Nodes children = namedChildren(n);
      Stmt s;
      s.kind = StmtKind::kRaise;
      s.line = line(n);
      if (!children.empty()) s.value = expr(children[0], scope, depth + 1);
      out.push_back(addStmt(std::move(s)));
      for (std::size_t i = 1; i < children.size(); ++i)
        exprStmt(children[i], scope, depth + 1, out);
    } else if (t == "assert_statement") {
      for (TSNode child : namedChildren(n)) exprStmt(child, scope, depth + 1, out);
    } else if (t == "block" || t == "ERROR" || t == "module") {
      for (TSNode child : namedChildren(n)) statement(child, scope, depth + 1, out);
    } else {
      exprStmt(n, scope, depth + 1, out);
    }
  }

  // `__all__ = [...]`, `__all__ += [...]` at the module's top level.
  void allNames(TSNode left, TSNode right) {
    if (ts_node_is_null(left) || text(left) != "__all__" || ts_node_is_null(right)) return;
    std::string_view rt = typeOf(right);
    if (rt != "list" && rt != "tuple") return;
    out_.hasAll = true;
    for (TSNode item : namedChildren(right)) {
      if (typeOf(item) == "string") out_.all.push_back(stringValue(item));
    }
  }

  void assignment(TSNode n, Index scope, int depth, std::vector<Index>& out) {
    // a = b = value: the targets from the outside in, then the value.
    Nodes targets;
    TSNode node = n;
    Index annotation = kNone;
    while (!ts_node_is_null(node) && typeOf(node) == "assignment") {
      targets.push_back(FieldChild(node, "left"));
      TSNode type = FieldChild(node, "type");
      if (!ts_node_is_null(type)) annotation = expr(type, scope, depth + 1);
      node = FieldChild(node, "right");
    }
    Stmt s;
    s.kind = StmtKind::kAssign;
    s.line = line(n);
    s.annotation = annotation;
    if (!ts_node_is_null(node)) s.value = keyed(node, scope, depth + 1);
    for (TSNode target : targets) {
      s.targets.push_back(expr(target, scope, depth + 1));
      if (scope == 0) {
        if (text(target) == "__all__") {
          out_.all.clear();
          allNames(target, node);
        }
      }
    }
    out.push_back(addStmt(std::move(s)));
  }

  std::vector<Param> parameters(TSNode params, Index scope, int depth) {
    std::vector<Param> out;
    if (ts_node_is_null(params)) return out;
    bool keywordOnly = false;
    for (TSNode p : namedChildren(params)) {
      std::string_view t = typeOf(p);
      Param param;
      param.keywordOnly = keywordOnly;
      if (t == "identifier") {
        param.name = text(p);
      } else if (t == "default_parameter" || t == "typed_default_parameter") {
        param.name = text(FieldChild(p, "name"));
        param.defaultValue = keyed(FieldChild(p, "value"), scope, depth + 1);
        TSNode type = FieldChild(p, "type");
        if (!ts_node_is_null(type)) param.annotation = expr(type, scope, depth + 1);
      } else if (t == "typed_parameter") {
        TSNode type = FieldChild(p, "type");
        if (!ts_node_is_null(type)) param.annotation = expr(type, scope, depth + 1);
        for (TSNode part : namedChildren(p)) {
          std::string_view pt = typeOf(part);
          if (pt == "identifier") {
            param.name = text(part);
          } else if (pt == "list_splat_pattern" || pt == "dictionary_splat_pattern") {
            param.star = pt == "list_splat_pattern" ? 1 : 2;
            Nodes inner = namedChildren(part);
            if (!inner.empty()) param.name = text(inner[0]);
          }
        }
      } else if (t == "list_splat_pattern" || t == "dictionary_splat_pattern") {
        param.star = t == "list_splat_pattern" ? 1 : 2;
        Nodes inner = namedChildren(p);
        if (!inner.empty()) param.name = text(inner[0]);
      } else if (t == "keyword_separator") {
        keywordOnly = true;
        continue;
      } else {
        continue;  // "/" and anything the parser could not read
      }
      if (param.star == 1) keywordOnly = true;
      if (!param.name.empty()) out.push_back(std::move(param));
    }
    return out;
  }

  void definition(TSNode n, std::vector<Index> decorators, Index parent, int depth,
                  std::vector<Index>& out) {
    bool isClass = typeOf(n) == "class_definition";
    Scope sc;
    sc.kind = isClass ? ScopeKind::kClass : ScopeKind::kFunction;
    sc.name = text(FieldChild(n, "name"));
    if (sc.name.empty()) return;
    const Scope& p = out_.scopes[static_cast<std::size_t>(parent)];
    sc.qualName = p.qualName.empty() ? sc.name : p.qualName + "." + sc.name;
    sc.parent = parent;
    sc.line = line(n);
    sc.endLine = static_cast<std::int32_t>(ts_node_end_point(n).row + 1);
    sc.decorators = std::move(decorators);
    TSNode first = ts_node_child(n, 0);
    sc.isAsync = !ts_node_is_null(first) && typeOf(first) == "async";
    if (isClass) {
      TSNode supers = FieldChild(n, "superclasses");
      if (!ts_node_is_null(supers)) {
        for (TSNode b : namedChildren(supers)) {
          if (typeOf(b) == "keyword_argument") {
            sc.classKeywords.emplace_back(text(FieldChild(b, "name")),
                                          expr(FieldChild(b, "value"), parent, depth + 1));
          } else {
            sc.bases.push_back(expr(b, parent, depth + 1));
          }
        }
      }
    } else {
      sc.params = parameters(FieldChild(n, "parameters"), parent, depth);
      TSNode ret = FieldChild(n, "return_type");
      if (!ts_node_is_null(ret)) sc.returns = expr(ret, parent, depth + 1);
    }
    out_.scopes.push_back(std::move(sc));
    Index self = static_cast<Index>(out_.scopes.size() - 1);
    std::vector<Index> body = block(FieldChild(n, "body"), self, depth);
    out_.scopes[static_cast<std::size_t>(self)].body = std::move(body);
    Stmt s;
    s.kind = StmtKind::kDef;
    s.scope = self;
    s.line = line(n);
    out.push_back(addStmt(std::move(s)));
  }

  // ---- expressions ----

  std::string stringValue(TSNode n) {
    std::string value;
    for (TSNode part : namedChildren(n)) {
      if (typeOf(part) == "string_content") value += text(part);
    }
    return value;
  }

  // The key a constant subscript or dictionary key stands for: "s:name" for a string, "i:3"
  // for an integer; empty for anything else.
  std::string constantKey(TSNode n) {
    if (ts_node_is_null(n)) return "";
    std::string_view t = typeOf(n);
    if (t == "integer") return "i:" + text(n);
    if (t == "string") {
      for (TSNode part : namedChildren(n)) {
        if (typeOf(part) == "interpolation") return "";
      }
      return "s:" + stringValue(n);
    }
    return "";
  }

  // An expression whose integer literal matters (an index, a key, an argument or a default
  // that may become one): kept as a kNumber, where elsewhere numbers are dropped.
  Index keyed(TSNode n, Index scope, int depth) {
    if (!ts_node_is_null(n) && typeOf(n) == "integer" && !tooDeep(n, depth)) {
      Expr e;
      e.kind = ExprKind::kNumber;
      e.line = line(n);
      e.column = static_cast<std::int32_t>(ts_node_start_point(n).column + 1);
      e.name = text(n);
      return addExpr(std::move(e));
    }
    return expr(n, scope, depth);
  }

  Index expr(TSNode n, Index scope, int depth) {
    if (ts_node_is_null(n) || tooDeep(n, depth)) return kNone;
    std::string_view t = typeOf(n);
    Expr e;
    e.line = line(n);
    e.column = static_cast<std::int32_t>(ts_node_start_point(n).column + 1);
    if (t == "identifier") {
      e.kind = ExprKind::kName;
      e.name = text(n);
    } else if (t == "attribute") {
      e.kind = ExprKind::kAttribute;
      e.object = expr(FieldChild(n, "object"), scope, depth + 1);
      e.name = text(FieldChild(n, "attribute"));
    } else if (t == "call") {
      e.kind = ExprKind::kCall;
      TSNode callee = FieldChild(n, "function");
      e.object = expr(callee, scope, depth + 1);
      e.text = CalleeText(text(callee));
      TSNode args = FieldChild(n, "arguments");
      if (!ts_node_is_null(args)) {
        if (typeOf(args) == "generator_expression") {
          e.items.push_back(expr(args, scope, depth + 1));
        } else {
          for (TSNode a : namedChildren(args)) {
            std::string_view at = typeOf(a);
            if (at == "keyword_argument") {
              e.keywords.emplace_back(text(FieldChild(a, "name")),
                                      keyed(FieldChild(a, "value"), scope, depth + 1));
            } else if (at == "dictionary_splat") {
              Nodes inner = namedChildren(a);
              e.keywords.emplace_back("**",
                                      inner.empty() ? kNone : expr(inner[0], scope, depth + 1));
            } else {
              e.items.push_back(keyed(a, scope, depth + 1));
            }
          }
        }
      }
    } else if (t == "subscript") {
      e.kind = ExprKind::kSubscript;
      e.object = expr(FieldChild(n, "value"), scope, depth + 1);
      for (TSNode s : fieldChildren(n, "subscript")) {
        if (typeOf(s) == "slice") {
          // Kept even without parts, so that x[:] is not read as an index.
          Expr slice;
          slice.kind = ExprKind::kOther;
          slice.name = "slice";
          // Its bounds as written ("1:3", "::-1"), for a slice of integer literals.
          std::string bounds = text(s);
          if (bounds.size() <= 32) slice.text = std::move(bounds);
          for (TSNode part : namedChildren(s)) {
            Index i = expr(part, scope, depth + 1);
            if (i != kNone) slice.items.push_back(i);
          }
          e.items.push_back(addExpr(std::move(slice)));
        } else {
          e.items.push_back(keyed(s, scope, depth + 1));
        }
      }
    } else if (t == "generic_type") {
      // list[Repo] in an annotation
      e.kind = ExprKind::kSubscript;
      Nodes parts = namedChildren(n);
      if (!parts.empty()) e.object = expr(parts[0], scope, depth + 1);
      for (std::size_t i = 1; i < parts.size(); ++i) {
        for (TSNode inner : namedChildren(parts[i]))
          e.items.push_back(expr(inner, scope, depth + 1));
      }
    } else if (t == "boolean_operator" || t == "union_type") {
      e.kind = ExprKind::kEither;
      Nodes parts = namedChildren(n);
      for (TSNode part : parts) e.items.push_back(expr(part, scope, depth + 1));
    } else if (t == "conditional_expression") {
      e.kind = ExprKind::kEither;
      Nodes parts = namedChildren(n);
      for (std::size_t i = 0; i < parts.size(); ++i) {
        Index part = expr(parts[i], scope, depth + 1);
        if (i == 1) {
          e.object = part;
        } else {
          e.items.push_back(part);
        }
      }
    } else if (t == "parenthesized_expression" || t == "type" || t == "member_type" ||
               t == "as_pattern_target") {
      Nodes parts = namedChildren(n);
      if (t == "member_type") {
        e.kind = ExprKind::kName;
        e.name = text(n);  // resolved as a dotted name
      } else {
        return parts.empty() ? kNone : expr(parts[0], scope, depth + 1);
      }
    } else if (t == "await") {
      e.kind = ExprKind::kAwait;
      Nodes parts = namedChildren(n);
      if (!parts.empty()) e.object = expr(parts[0], scope, depth + 1);
    } else if (t == "string" || t == "concatenated_string") {
      bool interpolated = false;
      Nodes parts = namedChildren(n);
      for (TSNode part : parts) {
        std::string_view pt = typeOf(part);
        if (pt == "interpolation") {
          interpolated = true;
          TSNode inner = FieldChild(part, "expression");
          e.items.push_back(expr(inner, scope, depth + 1));
        } else if (pt == "string") {
          for (TSNode sub : namedChildren(part)) {
            if (typeOf(sub) == "interpolation") {
              interpolated = true;
              e.items.push_back(expr(FieldChild(sub, "expression"), scope, depth + 1));
            }
          }
        }
      }
      if (interpolated) {
        e.kind = ExprKind::kOther;
      } else {
        e.kind = ExprKind::kString;
        if (t == "string") {
          e.name = stringValue(n);
        } else {
          for (TSNode part : parts) e.name += stringValue(part);
        }
      }
    } else if (t == "tuple" || t == "list" || t == "set" || t == "expression_list" ||
               t == "pattern_list" || t == "tuple_pattern" || t == "list_pattern") {
      e.kind = ExprKind::kTuple;
      e.name = t == "list" || t == "set" ? t : "tuple";
      for (TSNode part : namedChildren(n)) {
        Index i = expr(part, scope, depth + 1);
        if (i != kNone) e.items.push_back(i);
      }
    } else if (t == "list_splat" || t == "list_splat_pattern" || t == "dictionary_splat" ||
               t == "parenthesized_list_splat") {
      e.kind = ExprKind::kStarred;
      Nodes parts = namedChildren(n);
      if (!parts.empty()) e.object = expr(parts[0], scope, depth + 1);
    } else if (t == "lambda") {
      Scope sc;
      sc.kind = ScopeKind::kLambda;
      sc.name = "<lambda>";
      sc.qualName = out_.scopes[static_cast<std::size_t>(scope)].qualName;
      sc.parent = scope;
      sc.line = e.line;
      sc.endLine = static_cast<std::int32_t>(ts_node_end_point(n).row + 1);
      sc.params = parameters(FieldChild(n, "parameters"), scope, depth);
      out_.scopes.push_back(std::move(sc));
      Index self = static_cast<Index>(out_.scopes.size() - 1);
      Index body = expr(FieldChild(n, "body"), self, depth + 1);
      out_.scopes[static_cast<std::size_t>(self)].lambdaBody = body;
      e.kind = ExprKind::kLambda;
      e.scope = self;
    } else if (t == "list_comprehension" || t == "set_comprehension" ||
               t == "generator_expression" || t == "dictionary_comprehension") {
      e.kind = ExprKind::kComprehension;
      for (TSNode part : namedChildren(n)) {
        std::string_view pt = typeOf(part);
        if (pt == "for_in_clause") {
          // The iterable first, as Python evaluates it, then the target.
          Index iterable = expr(FieldChild(part, "right"), scope, depth + 1);
          e.loops.emplace_back(expr(FieldChild(part, "left"), scope, depth + 1), iterable);
        } else if (pt == "if_clause") {
          for (TSNode c : namedChildren(part)) e.items.push_back(expr(c, scope, depth + 1));
        } else if (pt == "pair") {
          e.items.push_back(expr(FieldChild(part, "key"), scope, depth + 1));
          e.items.push_back(expr(FieldChild(part, "value"), scope, depth + 1));
        } else {
          e.items.insert(e.items.begin(), expr(part, scope, depth + 1));
        }
      }
    } else if (t == "dictionary") {
      e.kind = ExprKind::kDict;
      for (TSNode part : namedChildren(n)) {
        std::string_view pt = typeOf(part);
        if (pt == "pair") {
          TSNode key = FieldChild(part, "key");
          std::string k = constantKey(key);
          if (k.empty()) e.items.push_back(expr(key, scope, depth + 1));
          e.keywords.emplace_back(std::move(k), expr(FieldChild(part, "value"), scope, depth + 1));
        } else if (pt == "dictionary_splat") {
          Nodes inner = namedChildren(part);
          e.keywords.emplace_back("**", inner.empty() ? kNone : expr(inner[0], scope, depth + 1));
        }
      }
    } else if (t == "yield") {
      e.kind = ExprKind::kYield;
      Nodes parts = namedChildren(n);
      for (TSNode part : parts) {
        if (typeOf(part) != "comment") e.object = expr(part, scope, depth + 1);
      }
      // `yield from it` hands on what `it` yields.
      e.name = ts_node_child_count(n) > 1 && typeOf(ts_node_child(n, 1)) == "from" ? "from" : "";
      for (Index sc = scope; sc != kNone; sc = out_.scopes[static_cast<std::size_t>(sc)].parent) {
        Scope& owner = out_.scopes[static_cast<std::size_t>(sc)];
        if (owner.kind == ScopeKind::kFunction) {
          owner.isGenerator = true;
          break;
        }
        if (owner.kind != ScopeKind::kLambda) break;
      }
    } else if (t == "integer" || t == "float" || t == "true" || t == "false" || t == "none" ||
               t == "ellipsis" || t == "comment" || t == "escape_sequence") {
      return kNone;
    } else {
      // Operators, dictionaries, slices, keyword arguments in odd places, ERROR nodes: only
      // the calls inside count.
      e.kind = ExprKind::kOther;
      for (TSNode part : namedChildren(n)) {
        std::string_view pt = typeOf(part);
        if (pt == "print_statement" || pt == "exec_statement") python2_ = true;
        Index i = expr(part, scope, depth + 1);
        if (i != kNone) e.items.push_back(i);
      }
      if (e.items.empty()) return kNone;
    }
    return addExpr(std::move(e));
  }

  const ParsedFile& file_;
  PythonFile& out_;
  bool python2_ = false;
};

}  // namespace

std::unique_ptr<PythonFile> CollectPythonFile(const ParsedFile& file) {
  auto out = std::make_unique<PythonFile>();
  Collector collector(file, *out);
  collector.Module();
  if (collector.python2()) {
    auto notParsed = std::make_unique<PythonFile>();
    notParsed->scopes.emplace_back();
    notParsed->problem = "Python 2 file, not parsed";
    notParsed->notParsed = true;
    return notParsed;
  }
  // Every summary is kept until the whole project is resolved: give back what the arrays grew
  // past their size (a quarter of their memory on average).
  out->exprs.shrink_to_fit();
  out->stmts.shrink_to_fit();
  out->scopes.shrink_to_fit();
  return out;
}

}  // namespace corvane::extract::python
