// The Go collector: one walk over a tree-sitter-go tree that keeps the declarations and, for each
// function body, the events resolution needs. Function literals belong to the function that
// encloses them (their parameters and calls are its events), as do calls in `go` and `defer`
// statements. An identifier is recorded as a possible function value only when it is not a
// local name of the function, which keeps the events of a long body few.
#include "extract/go/go_syntax.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract::go {
namespace {

// Deep enough for any hand-written Go (a chain of 1000 `+` in one expression nests 1000 deep);
// the walk goes no deeper, so hostile nesting cannot exhaust the stack.
constexpr int kMaxDepth = 1000;

std::string_view kindOf(TSNode n) { return ts_node_type(n); }

std::int64_t lineOf(TSNode n) { return static_cast<std::int64_t>(ts_node_start_point(n).row) + 1; }
std::int64_t endLineOf(TSNode n) { return static_cast<std::int64_t>(ts_node_end_point(n).row) + 1; }

bool hasToken(TSNode node, std::string_view token) {
  std::uint32_t count = ts_node_child_count(node);
  for (std::uint32_t i = 0; i < count && i < 8; ++i) {
    TSNode child = ts_node_child(node, i);
    if (!ts_node_is_named(child) && kindOf(child) == token) return true;
  }
  return false;
}

enum class Place { kValue, kCallee, kOperand };

class Collector {
 public:
  Collector(const ParsedFile& file, GoFile& out) : file_(file), out_(out) {}

  void File(TSNode root) {
    ForEachNamedChild(root, [&](TSNode n) {
      std::string_view k = kindOf(n);
      if (k == "package_clause") {
        ForEachNamedChild(n, [&](TSNode c) { out_.packageName = text(c); });
      } else if (k == "import_declaration") {
        imports(n);
      } else if (k == "function_declaration" || k == "method_declaration") {
        function(n);
      } else if (k == "type_declaration") {
        ForEachNamedChild(n, [&](TSNode spec) { typeSpec(spec); });
      } else if (k == "var_declaration" || k == "const_declaration") {
        fn_ = &out_.topLevel;
        locals_.clear();
        statement(n, 0);
        fn_ = nullptr;
      }
    });
  }

 private:
  std::string text(TSNode n) const {
    if (ts_node_is_null(n)) return "";
    std::uint32_t from = ts_node_start_byte(n), to = ts_node_end_byte(n);
    return std::string(file_.text.substr(from, to - from));
  }

  std::int32_t add(Node node) {
    out_.nodes.push_back(std::move(node));
    return static_cast<std::int32_t>(out_.nodes.size() - 1);
  }

  bool tooDeep(TSNode n, int depth) {
    if (depth <= kMaxDepth) return false;
    if (out_.problem.empty()) {
      out_.problem = NestingProblem(file_.path, n, kMaxDepth);
    }
    return true;
  }

  void imports(TSNode decl) {
    auto spec = [&](TSNode s) {
      Import im;
      im.alias = text(FieldChild(s, "name"));
      std::string path = text(FieldChild(s, "path"));
      if (path.size() >= 2) path = path.substr(1, path.size() - 2);
      im.path = std::move(path);
      im.line = lineOf(s);
      out_.imports.push_back(std::move(im));
    };
    ForEachNamedChild(decl, [&](TSNode n) {
      if (kindOf(n) == "import_spec") spec(n);
      if (kindOf(n) == "import_spec_list") {
        ForEachNamedChild(n, [&](TSNode s) {
          if (kindOf(s) == "import_spec") spec(s);
        });
      }
    });
  }

  // The type of a parameter list's entries and their count; binds the named ones.
  std::int32_t parameters(TSNode list, bool bindNames) {
    std::int32_t count = 0;
    if (ts_node_is_null(list)) return 0;
    ForEachNamedChild(list, [&](TSNode p) {
      std::string_view k = kindOf(p);
      if (k != "parameter_declaration" && k != "variadic_parameter_declaration") return;
      std::int32_t t = type(FieldChild(p, "type"), 0);
      if (k == "variadic_parameter_declaration") t = add({NodeKind::kSlice, "", t, -1, {}});
      std::int32_t names = 0;
      ForEachFieldChild(p, "name", [&](TSNode name) {
        ++names;
        if (!bindNames) return;
        Event e;
        e.kind = EventKind::kBind;
        e.names = {text(name)};
        e.type = t;
        locals_.insert(e.names[0]);
        fn_->events.push_back(std::move(e));
      });
      count += names == 0 ? 1 : names;
    });
    return count;
  }

  // Result types: a parameter list (one entry per name) or a single type.
  std::vector<std::int32_t> results(TSNode result) {
    std::vector<std::int32_t> out;
    if (ts_node_is_null(result)) return out;
    if (kindOf(result) != "parameter_list") {
      out.push_back(type(result, 0));
      return out;
    }
    ForEachNamedChild(result, [&](TSNode p) {
      if (kindOf(p) != "parameter_declaration") return;
      std::int32_t t = type(FieldChild(p, "type"), 0);
      std::int32_t names = 0;
      ForEachFieldChild(p, "name", [&](TSNode) { ++names; });
      for (std::int32_t i = 0; i < (names == 0 ? 1 : names); ++i) out.push_back(t);
    });
    return out;
  }

  TypeParams typeParams(TSNode list) {
    TypeParams out;
    if (ts_node_is_null(list)) return out;
    ForEachNamedChild(list, [&](TSNode d) {
      std::int32_t constraint = type(FieldChild(d, "type"), 0);
      ForEachFieldChild(d, "name", [&](TSNode name) { out.emplace_back(text(name), constraint); });
    });
    return out;
  }

  void function(TSNode n) {
    Function f;
    f.name = text(FieldChild(n, "name"));
    f.line = lineOf(n);
    f.endLine = endLineOf(n);
    f.typeParams = typeParams(FieldChild(n, "type_parameters"));
    TSNode receiver = FieldChild(n, "receiver");
    fn_ = &f;
    locals_.clear();
    if (!ts_node_is_null(receiver)) {
      ForEachNamedChild(receiver, [&](TSNode p) {
        if (kindOf(p) != "parameter_declaration" || !f.receiverType.empty()) return;
        TSNode t = FieldChild(p, "type");
        while (!ts_node_is_null(t) &&
               (kindOf(t) == "pointer_type" || kindOf(t) == "parenthesized_type")) {
          if (kindOf(t) == "pointer_type") f.pointerReceiver = true;
          t = ts_node_named_child(t, 0);
        }
        if (!ts_node_is_null(t) && kindOf(t) == "generic_type") {
          TSNode args = FieldChild(t, "type_arguments");
          ForEachNamedChild(args, [&](TSNode a) { f.receiverTypeArgs.push_back(text(a)); });
          t = FieldChild(t, "type");
        }
        f.receiverType = text(t);
      });
      parameters(receiver, true);
    }
    f.paramCount = parameters(FieldChild(n, "parameters"), true);
    f.results = results(FieldChild(n, "result"));
    TSNode result = FieldChild(n, "result");
    if (!ts_node_is_null(result) && kindOf(result) == "parameter_list") parameters(result, true);
    TSNode body = FieldChild(n, "body");
    if (!ts_node_is_null(body)) statement(body, 1);
    fn_ = nullptr;
    out_.functions.push_back(std::move(f));
  }

  void typeSpec(TSNode spec) {
    std::string_view k = kindOf(spec);
    if (k != "type_spec" && k != "type_alias") return;
    TypeDecl d;
    d.name = text(FieldChild(spec, "name"));
    d.alias = k == "type_alias";
    d.line = lineOf(spec);
    d.endLine = endLineOf(spec);
    d.typeParams = typeParams(FieldChild(spec, "type_parameters"));
    TSNode t = FieldChild(spec, "type");
    d.type = type(t, 0);
    if (!ts_node_is_null(t) && kindOf(t) == "struct_type") {
      ForEachNamedChild(t, [&](TSNode list) {
        ForEachNamedChild(list, [&](TSNode fd) {
          if (kindOf(fd) != "field_declaration") return;
          TSNode ft = FieldChild(fd, "type");
          std::int32_t ftype = type(ft, 0);
          bool named = false;
          ForEachFieldChild(fd, "name", [&](TSNode name) {
            named = true;
            d.fields.push_back({text(name), ftype, false});
          });
          if (!named) {
            // An embedded field is named after its type: `*pkg.Base` is the field `Base`.
            const Node* base = &out_.nodes[static_cast<std::size_t>(ftype)];
            if (base->kind == NodeKind::kPointer && base->a >= 0) {
              base = &out_.nodes[static_cast<std::size_t>(base->a)];
            }
            std::string name = base->text.substr(base->text.rfind('.') + 1);
            d.fields.push_back({name, ftype, true});
          }
        });
      });
    } else if (!ts_node_is_null(t) && kindOf(t) == "interface_type") {
      ForEachNamedChild(t, [&](TSNode m) {
        std::string_view mk = kindOf(m);
        if (mk == "method_elem" || mk == "method_spec") {
          InterfaceMethod im;
          im.name = text(FieldChild(m, "name"));
          im.paramCount = parameters(FieldChild(m, "parameters"), false);
          im.results = results(FieldChild(m, "result"));
          im.line = lineOf(m);
          im.endLine = endLineOf(m);
          d.methods.push_back(std::move(im));
        } else if (mk == "type_elem" && ts_node_named_child_count(m) == 1) {
          d.embeddedInterfaces.push_back(type(ts_node_named_child(m, 0), 0));
        }
      });
    }
    out_.types.push_back(std::move(d));
  }

  std::int32_t type(TSNode n, int depth) {
    if (ts_node_is_null(n) || tooDeep(n, depth)) return add({});
    std::string_view k = kindOf(n);
    if (k == "type_identifier" || k == "identifier") {
      return add({NodeKind::kTypeName, text(n), -1, -1, {}});
    }
    if (k == "qualified_type") {
      return add({NodeKind::kTypeName,
                  text(FieldChild(n, "package")) + "." + text(FieldChild(n, "name")),
                  -1,
                  -1,
                  {}});
    }
    if (k == "generic_type") return type(FieldChild(n, "type"), depth + 1);
    if (k == "parenthesized_type" || k == "type_constraint" || k == "type_elem") {
      if (ts_node_named_child_count(n) != 1) return add({});
      return type(ts_node_named_child(n, 0), depth + 1);
    }
    if (k == "pointer_type") {
      return add({NodeKind::kPointer, "", type(ts_node_named_child(n, 0), depth + 1), -1, {}});
    }
    if (k == "slice_type" || k == "array_type" || k == "implicit_length_array_type") {
      return add({NodeKind::kSlice, "", type(FieldChild(n, "element"), depth + 1), -1, {}});
    }
    if (k == "map_type") {
      std::int32_t key = type(FieldChild(n, "key"), depth + 1);
      return add({NodeKind::kMap, "", key, type(FieldChild(n, "value"), depth + 1), {}});
    }
    if (k == "channel_type") {
      return add({NodeKind::kChan, "", type(FieldChild(n, "value"), depth + 1), -1, {}});
    }
    if (k == "function_type") {
      return add({NodeKind::kFuncType, "", -1, -1, results(FieldChild(n, "result"))});
    }
    if (k == "struct_type") return add({NodeKind::kStructType, "", -1, -1, {}});
    if (k == "interface_type") return add({NodeKind::kInterfaceType, "", -1, -1, {}});
    return add({});
  }

  void event(Event e, TSNode at) {
    TSPoint p = ts_node_start_point(at);
    e.line = static_cast<std::int64_t>(p.row) + 1;
    e.column = static_cast<std::int64_t>(p.column) + 1;
    fn_->events.push_back(std::move(e));
  }

  void bind(std::vector<std::string> names, std::vector<std::int32_t> values, std::int32_t t,
            TSNode at) {
    for (const std::string& name : names) locals_.insert(name);
    Event e;
    e.kind = EventKind::kBind;
    e.names = std::move(names);
    e.values = std::move(values);
    e.type = t;
    event(std::move(e), at);
  }

  std::vector<std::string> identifiers(TSNode list) {
    std::vector<std::string> names;
    if (ts_node_is_null(list)) return names;
    if (kindOf(list) == "identifier") return {text(list)};
    ForEachNamedChild(list, [&](TSNode n) {
      names.push_back(kindOf(n) == "identifier" ? text(n) : std::string("_"));
    });
    return names;
  }

  std::vector<std::int32_t> expressions(TSNode list, int depth) {
    std::vector<std::int32_t> out;
    if (ts_node_is_null(list)) return out;
    if (kindOf(list) != "expression_list") return {expr(list, Place::kValue, depth)};
    ForEachNamedChild(list, [&](TSNode n) { out.push_back(expr(n, Place::kValue, depth + 1)); });
    return out;
  }

  // Statements and anything holding them: binds what declares variables, records the calls
  // and values in every expression.
  void statement(TSNode n, int depth) {
    if (tooDeep(n, depth)) return;
    std::string_view k = kindOf(n);
    if (k == "short_var_declaration") {
      std::vector<std::int32_t> values = expressions(FieldChild(n, "right"), depth + 1);
      bind(identifiers(FieldChild(n, "left")), std::move(values), -1, n);
    } else if (k == "var_spec") {
      std::vector<std::int32_t> values = expressions(FieldChild(n, "value"), depth + 1);
      std::vector<std::string> names;
      ForEachFieldChild(n, "name", [&](TSNode name) { names.push_back(text(name)); });
      TSNode t = FieldChild(n, "type");
      bind(std::move(names), std::move(values), ts_node_is_null(t) ? -1 : type(t, depth + 1), n);
    } else if (k == "const_spec") {
      expressions(FieldChild(n, "value"), depth + 1);
    } else if (k == "range_clause") {
      std::int32_t ranged = expr(FieldChild(n, "right"), Place::kValue, depth + 1);
      TSNode left = FieldChild(n, "left");
      if (!ts_node_is_null(left) && hasToken(n, ":=")) {
        Event e;
        e.kind = EventKind::kRangeBind;
        e.names = identifiers(left);
        for (const std::string& name : e.names) locals_.insert(name);
        e.expr = ranged;
        event(std::move(e), n);
      } else if (!ts_node_is_null(left)) {
        expressions(left, depth + 1);
      }
    } else if (k == "type_switch_statement") {
      TSNode init = FieldChild(n, "initializer");
      if (!ts_node_is_null(init)) statement(init, depth + 1);
      std::vector<std::string> alias = identifiers(FieldChild(n, "alias"));
      std::int32_t value = expr(FieldChild(n, "value"), Place::kValue, depth + 1);
      ForEachNamedChild(n, [&](TSNode c) {
        std::string_view ck = kindOf(c);
        if (ck != "type_case" && ck != "default_case") return;
        std::int32_t t = -1;
        std::int32_t types = 0;
        TSTreeCursor cursor = ts_tree_cursor_new(c);
        std::vector<TSNode> body;
        if (ts_tree_cursor_goto_first_child(&cursor)) {
          do {
            TSNode s = ts_tree_cursor_current_node(&cursor);
            const char* f = ts_tree_cursor_current_field_name(&cursor);
            if (f != nullptr && std::strcmp(f, "type") == 0) {
              ++types;
              t = type(s, depth + 1);
            } else if (ts_node_is_named(s)) {
              body.push_back(s);
            }
          } while (ts_tree_cursor_goto_next_sibling(&cursor));
        }
        ts_tree_cursor_delete(&cursor);
        if (!alias.empty()) {
          for (const std::string& a : alias) locals_.insert(a);
          Event e;
          e.kind = EventKind::kSwitchBind;
          e.names = alias;
          e.type = types == 1 ? t : -1;
          e.expr = value;
          event(std::move(e), c);
        }
        for (TSNode s : body) statement(s, depth + 1);
      });
    } else if (k == "func_literal") {
      expr(n, Place::kValue, depth);
    } else if (k == "type_declaration" || k == "labeled_statement_label" || k == "label_name" ||
               k == "field_identifier") {
      // Local types and labels hold nothing to record.
    } else if (isExpression(k)) {
      expr(n, Place::kValue, depth);
    } else {
      ForEachNamedChild(n, [&](TSNode c) { statement(c, depth + 1); });
    }
  }

  static bool isExpression(std::string_view k) {
    return k == "call_expression" || k == "identifier" || k == "selector_expression" ||
           k == "composite_literal" || k == "unary_expression" || k == "binary_expression" ||
           k == "index_expression" || k == "slice_expression" || k == "type_assertion_expression" ||
           k == "type_conversion_expression" || k == "parenthesized_expression" ||
           k == "func_literal" || k == "expression_list";
  }

  std::int32_t expr(TSNode n, Place place, int depth) {
    if (ts_node_is_null(n) || tooDeep(n, depth)) return add({});
    std::string_view k = kindOf(n);
    if (k == "identifier") {
      std::int32_t id = add({NodeKind::kIdent, text(n), -1, -1, {}});
      if (place == Place::kValue && locals_.find(out_.nodes.back().text) == locals_.end()) {
        ref(id, n);
      }
      return id;
    }
    if (k == "selector_expression") {
      std::int32_t operand = expr(FieldChild(n, "operand"), Place::kOperand, depth + 1);
      std::int32_t id = add({NodeKind::kSelector, text(FieldChild(n, "field")), operand, -1, {}});
      if (place == Place::kValue) ref(id, FieldChild(n, "field"));
      return id;
    }
    if (k == "call_expression") {
      TSNode fn = FieldChild(n, "function");
      std::int32_t callee = expr(fn, Place::kCallee, depth + 1);
      Node call{NodeKind::kCall, "", callee, -1, {}};
      ForEachNamedChild(FieldChild(n, "arguments"), [&](TSNode a) {
        std::string_view ak = kindOf(a);
        bool isType = ak.find("_type") != std::string_view::npos || ak == "type_identifier";
        call.list.push_back(isType ? type(a, depth + 1) : expr(a, Place::kValue, depth + 1));
      });
      std::int32_t id = add(std::move(call));
      Event e;
      e.kind = EventKind::kCall;
      e.expr = id;
      event(std::move(e), n);
      return id;
    }
    if (k == "type_conversion_expression") {
      // `New[int](x)` parses as a conversion to a generic type; resolution tells the two apart.
      TSNode t = FieldChild(n, "type");
      std::int32_t callee = -1;
      if (!ts_node_is_null(t) && kindOf(t) == "generic_type") {
        TSNode base = FieldChild(t, "type");
        if (kindOf(base) == "qualified_type") {
          std::int32_t pkg = add({NodeKind::kIdent, text(FieldChild(base, "package")), -1, -1, {}});
          callee = add({NodeKind::kSelector, text(FieldChild(base, "name")), pkg, -1, {}});
        } else {
          callee = add({NodeKind::kIdent, text(base), -1, -1, {}});
        }
      } else {
        callee = type(t, depth + 1);
      }
      std::int32_t operand = expr(FieldChild(n, "operand"), Place::kValue, depth + 1);
      std::int32_t id = add({NodeKind::kCall, "", callee, -1, {operand}});
      Event e;
      e.kind = EventKind::kCall;
      e.expr = id;
      event(std::move(e), n);
      return id;
    }
    if (k == "parenthesized_expression") {
      if (ts_node_named_child_count(n) != 1) return add({});
      return expr(ts_node_named_child(n, 0), place, depth + 1);
    }
    if (k == "unary_expression") {
      std::string op = text(FieldChild(n, "operator"));
      std::int32_t operand = expr(FieldChild(n, "operand"), Place::kValue, depth + 1);
      if (op == "&") return add({NodeKind::kAddressOf, "", operand, -1, {}});
      if (op == "*") return add({NodeKind::kDeref, "", operand, -1, {}});
      return add({});
    }
    if (k == "composite_literal") {
      std::int32_t t = type(FieldChild(n, "type"), depth + 1);
      literal(FieldChild(n, "body"), depth + 1);
      return add({NodeKind::kComposite, "", t, -1, {}});
    }
    if (k == "index_expression") {
      std::int32_t operand =
          expr(FieldChild(n, "operand"), place == Place::kCallee ? Place::kCallee : Place::kValue,
               depth + 1);
      std::int32_t index = expr(FieldChild(n, "index"), Place::kValue, depth + 1);
      return add({NodeKind::kIndex, "", operand, index, {}});
    }
    if (k == "slice_expression") {
      std::int32_t operand = expr(FieldChild(n, "operand"), Place::kValue, depth + 1);
      ForEachNamedChild(n, [&](TSNode c) {
        if (ts_node_start_byte(c) != ts_node_start_byte(FieldChild(n, "operand"))) {
          expr(c, Place::kValue, depth + 1);
        }
      });
      return add({NodeKind::kSliceOf, "", operand, -1, {}});
    }
    if (k == "type_assertion_expression") {
      std::int32_t operand = expr(FieldChild(n, "operand"), Place::kValue, depth + 1);
      return add({NodeKind::kTypeAssert, "", operand, type(FieldChild(n, "type"), depth + 1), {}});
    }
    if (k == "func_literal") {
      parameters(FieldChild(n, "parameters"), true);
      std::vector<std::int32_t> res = results(FieldChild(n, "result"));
      TSNode body = FieldChild(n, "body");
      if (!ts_node_is_null(body)) statement(body, depth + 1);
      return add({NodeKind::kFuncLit, "", -1, -1, std::move(res)});
    }
    // Anything else (literals, binary and receive expressions): only what it holds.
    ForEachNamedChild(n, [&](TSNode c) {
      if (isExpression(kindOf(c))) {
        expr(c, Place::kValue, depth + 1);
      } else {
        statement(c, depth + 1);
      }
    });
    return add({});
  }

  // A composite literal's elements: keys of struct literals are field names, not values.
  void literal(TSNode body, int depth) {
    if (ts_node_is_null(body) || tooDeep(body, depth)) return;
    ForEachNamedChild(body, [&](TSNode e) {
      std::string_view k = kindOf(e);
      if (k == "keyed_element") {
        TSNode key = FieldChild(e, "key");
        TSNode value = FieldChild(e, "value");
        if (!ts_node_is_null(key)) {
          TSNode inner = ts_node_named_child(key, 0);
          if (ts_node_is_null(inner) || kindOf(inner) != "identifier") element(key, depth + 1);
        }
        element(value, depth + 1);
      } else {
        element(e, depth + 1);
      }
    });
  }

  void element(TSNode e, int depth) {
    if (ts_node_is_null(e) || tooDeep(e, depth)) return;
    if (kindOf(e) == "literal_element") {
      if (ts_node_named_child_count(e) == 1) element(ts_node_named_child(e, 0), depth + 1);
      return;
    }
    if (kindOf(e) == "literal_value") {
      literal(e, depth + 1);
      return;
    }
    expr(e, Place::kValue, depth);
  }

  void ref(std::int32_t id, TSNode at) {
    Event e;
    e.kind = EventKind::kRef;
    e.expr = id;
    event(std::move(e), at);
  }

  const ParsedFile& file_;
  GoFile& out_;
  Function* fn_ = nullptr;
  std::unordered_set<std::string> locals_;
};

}  // namespace

std::unique_ptr<GoFile> CollectGoFile(const ParsedFile& file) {
  auto out = std::make_unique<GoFile>();
  Collector collector(file, *out);
  collector.File(file.root);
  return out;
}

}  // namespace corvane::extract::go
