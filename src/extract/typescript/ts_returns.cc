#include "extract/typescript/ts_returns.h"

#include <cctype>
#include <cstring>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract {
namespace {

constexpr int kMaxDepth = 200;

bool isFunction(std::string_view t) {
  return t == "arrow_function" || t == "function_expression" || t == "function" ||
         t == "generator_function" || t == "function_declaration" ||
         t == "generator_function_declaration" || t == "method_definition" || t == "class" ||
         t == "class_declaration";
}
TSNode unwrap(TSNode n) {
  while (!ts_node_is_null(n) &&
         (NodeType(n) == "parenthesized_expression" || NodeType(n) == "as_expression" ||
          NodeType(n) == "await_expression" || NodeType(n) == "satisfies_expression")) {
    n = ts_node_named_child(n, 0);
  }
  return n;
}
// "a", "a.b.c": a chain of plain names, else "".
std::string plainChain(TSNode n, std::string_view text) {
  std::string_view t = NodeType(n);
  if (t != "identifier" && t != "member_expression") return "";
  std::string s = NodeText(n, text);
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.')) {
      return "";
    }
  }
  return s;
}

// A function written in place with no name of its own.
bool isClosure(TSNode n) {
  std::string_view t = NodeType(n);
  return (t == "arrow_function" || t == "function_expression" || t == "function" ||
          t == "generator_function") &&
         ts_node_is_null(FieldChild(n, "name"));
}

TsReturned shapeOf(TSNode value, std::string_view text) {
  TsReturned out;
  value = unwrap(value);
  if (ts_node_is_null(value)) return out;
  std::string_view t = NodeType(value);
  if (t == "new_expression") {
    out.newClass = plainChain(FieldChild(value, "constructor"), text);
  } else if (t == "object") {
    ForEachNamedChild(value, [&](TSNode m) {
      std::string_view mt = NodeType(m);
      if (mt == "shorthand_property_identifier") {
        out.members.emplace_back(NodeText(m, text), NodeText(m, text));
      } else if (mt == "pair" && NodeType(FieldChild(m, "key")) == "property_identifier") {
        TSNode v = unwrap(FieldChild(m, "value"));
        std::string chain = isClosure(v) ? std::string(kReturnedClosure) : plainChain(v, text);
        if (!chain.empty()) out.members.emplace_back(NodeText(FieldChild(m, "key"), text), chain);
      } else if (mt == "method_definition" &&
                 NodeType(FieldChild(m, "name")) == "property_identifier" &&
                 ts_node_child_count(m) > 0 && NodeType(ts_node_child(m, 0)) != "get" &&
                 NodeType(ts_node_child(m, 0)) != "set") {
        // { clear() {} }: a closure, part of the function that returns it.
        out.members.emplace_back(NodeText(FieldChild(m, "name"), text), kReturnedClosure);
      }
    });
  } else if (t == "array") {
    // [f, () => {}]: by index.
    std::size_t index = 0;
    ForEachNamedChild(value, [&](TSNode m) {
      if (NodeType(m) == "comment") return;
      TSNode v = unwrap(m);
      std::string chain = isClosure(v) ? std::string(kReturnedClosure) : plainChain(v, text);
      if (!chain.empty()) out.members.emplace_back(std::to_string(index), chain);
      ++index;
    });
  } else if (t == "call_expression" || t == "new_expression") {
    // return g(), return (function h() {...})(), return g().k, return new G()[0]: what that
    // call gives ("g()", "h()", "g().k", "G().0").
    TSNode callee = unwrap(FieldChild(value, t == "call_expression" ? "function" : "constructor"));
    std::string_view ct = ts_node_is_null(callee) ? "" : NodeType(callee);
    if (ct == "function_expression" && !ts_node_is_null(FieldChild(callee, "name"))) {
      out.function = NodeText(FieldChild(callee, "name"), text) + "()";
    } else if (t == "call_expression" && ct == "identifier") {
      out.function = NodeText(callee, text) + "()";
    }
  } else if (t == "subscript_expression" || t == "member_expression") {
    TSNode object = unwrap(FieldChild(value, "object"));
    TSNode key = FieldChild(value, t == "subscript_expression" ? "index" : "property");
    std::string_view ot = ts_node_is_null(object) ? "" : NodeType(object);
    std::string_view kt = ts_node_is_null(key) ? "" : NodeType(key);
    TSNode callee = ot == "call_expression"  ? unwrap(FieldChild(object, "function"))
                    : ot == "new_expression" ? unwrap(FieldChild(object, "constructor"))
                                             : TSNode{};
    if (!ts_node_is_null(callee) && NodeType(callee) == "identifier" &&
        (kt == "number" || kt == "property_identifier")) {
      out.function = NodeText(callee, text) + "()." + NodeText(key, text);
    }
  } else if (t == "identifier") {
    out.function = NodeText(value, text);
  } else if (isClosure(value)) {
    out.function = kReturnedClosure;
  } else if (t == "function_expression" || t == "function" || t == "generator_function") {
    out.function = NodeText(FieldChild(value, "name"), text);  // the node of a named closure
  }
  return out;
}

struct Scan {
  std::string_view text;
  TsReturned found;
  bool any = false, conflict = false;

  void add(TsReturned r) {
    if (conflict) return;
    if (r.newClass.empty() && r.members.empty() && r.function.empty()) return;
    if (!any) {
      found = std::move(r);
      any = true;
    } else if (r.newClass != found.newClass || r.members != found.members ||
               r.function != found.function) {
      conflict = true;
    }
  }
  void walk(TSNode n, int depth) {
    if (ts_node_is_null(n) || depth > kMaxDepth || conflict) return;
    std::string_view t = NodeType(n);
    if (isFunction(t)) return;
    if (t == "return_statement") {
      add(shapeOf(ts_node_named_child(n, 0), text));
      return;
    }
    ForEachNamedChild(n, [&](TSNode c) { walk(c, depth + 1); });
  }
};

}  // namespace

TsReturned ReturnedValue(TSNode function, std::string_view text) {
  TSNode body = FieldChild(function, "body");
  if (ts_node_is_null(body)) return {};
  Scan scan{text, {}, false, false};
  if (NodeType(body) == "statement_block") {
    ForEachNamedChild(body, [&](TSNode c) { scan.walk(c, 0); });
  } else {
    scan.add(shapeOf(body, text));
  }
  if (scan.conflict) return {};
  return scan.found;
}

}  // namespace corvane::extract
