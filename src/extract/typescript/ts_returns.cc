#include "extract/typescript/ts_returns.h"

#include <cctype>
#include <cstring>

namespace corvane::extract {
namespace {

constexpr int kMaxDepth = 200;

std::string_view typeOf(TSNode n) { return ts_node_type(n); }
TSNode fieldOf(TSNode n, const char* name) {
  return ts_node_child_by_field_name(n, name, static_cast<std::uint32_t>(std::strlen(name)));
}
std::string textOf(TSNode n, std::string_view text) {
  return std::string(
      text.substr(ts_node_start_byte(n), ts_node_end_byte(n) - ts_node_start_byte(n)));
}
bool isFunction(std::string_view t) {
  return t == "arrow_function" || t == "function_expression" || t == "function" ||
         t == "generator_function" || t == "function_declaration" ||
         t == "generator_function_declaration" || t == "method_definition" || t == "class" ||
         t == "class_declaration";
}
TSNode unwrap(TSNode n) {
  while (!ts_node_is_null(n) &&
         (typeOf(n) == "parenthesized_expression" || typeOf(n) == "as_expression" ||
          typeOf(n) == "await_expression" || typeOf(n) == "satisfies_expression")) {
    n = ts_node_named_child(n, 0);
  }
  return n;
}
// "a", "a.b.c": a chain of plain names, else "".
std::string plainChain(TSNode n, std::string_view text) {
  std::string_view t = typeOf(n);
  if (t != "identifier" && t != "member_expression") return "";
  std::string s = textOf(n, text);
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.')) {
      return "";
    }
  }
  return s;
}

// A function written in place with no name of its own.
bool isClosure(TSNode n) {
  std::string_view t = typeOf(n);
  return (t == "arrow_function" || t == "function_expression" || t == "function" ||
          t == "generator_function") &&
         ts_node_is_null(fieldOf(n, "name"));
}

TsReturned shapeOf(TSNode value, std::string_view text) {
  TsReturned out;
  value = unwrap(value);
  if (ts_node_is_null(value)) return out;
  std::string_view t = typeOf(value);
  if (t == "new_expression") {
    out.newClass = plainChain(fieldOf(value, "constructor"), text);
  } else if (t == "object") {
    ForEachNamedChild(value, [&](TSNode m) {
      std::string_view mt = typeOf(m);
      if (mt == "shorthand_property_identifier") {
        out.members.emplace_back(textOf(m, text), textOf(m, text));
      } else if (mt == "pair" && typeOf(fieldOf(m, "key")) == "property_identifier") {
        TSNode v = unwrap(fieldOf(m, "value"));
        std::string chain = isClosure(v) ? std::string(kReturnedClosure) : plainChain(v, text);
        if (!chain.empty()) out.members.emplace_back(textOf(fieldOf(m, "key"), text), chain);
      } else if (mt == "method_definition" && typeOf(fieldOf(m, "name")) == "property_identifier" &&
                 ts_node_child_count(m) > 0 && typeOf(ts_node_child(m, 0)) != "get" &&
                 typeOf(ts_node_child(m, 0)) != "set") {
        // { clear() {} }: a closure, part of the function that returns it.
        out.members.emplace_back(textOf(fieldOf(m, "name"), text), kReturnedClosure);
      }
    });
  } else if (t == "array") {
    // [f, () => {}]: by index.
    std::size_t index = 0;
    ForEachNamedChild(value, [&](TSNode m) {
      if (typeOf(m) == "comment") return;
      TSNode v = unwrap(m);
      std::string chain = isClosure(v) ? std::string(kReturnedClosure) : plainChain(v, text);
      if (!chain.empty()) out.members.emplace_back(std::to_string(index), chain);
      ++index;
    });
  } else if (t == "call_expression" || t == "new_expression") {
    // return g(), return (function h() {...})(), return g().k, return new G()[0]: what that
    // call gives ("g()", "h()", "g().k", "G().0").
    TSNode callee = unwrap(fieldOf(value, t == "call_expression" ? "function" : "constructor"));
    std::string_view ct = ts_node_is_null(callee) ? "" : typeOf(callee);
    if (ct == "function_expression" && !ts_node_is_null(fieldOf(callee, "name"))) {
      out.function = textOf(fieldOf(callee, "name"), text) + "()";
    } else if (t == "call_expression" && ct == "identifier") {
      out.function = textOf(callee, text) + "()";
    }
  } else if (t == "subscript_expression" || t == "member_expression") {
    TSNode object = unwrap(fieldOf(value, "object"));
    TSNode key = fieldOf(value, t == "subscript_expression" ? "index" : "property");
    std::string_view ot = ts_node_is_null(object) ? "" : typeOf(object);
    std::string_view kt = ts_node_is_null(key) ? "" : typeOf(key);
    TSNode callee = ot == "call_expression"  ? unwrap(fieldOf(object, "function"))
                    : ot == "new_expression" ? unwrap(fieldOf(object, "constructor"))
                                             : TSNode{};
    if (!ts_node_is_null(callee) && typeOf(callee) == "identifier" &&
        (kt == "number" || kt == "property_identifier")) {
      out.function = textOf(callee, text) + "()." + textOf(key, text);
    }
  } else if (t == "identifier") {
    out.function = textOf(value, text);
  } else if (isClosure(value)) {
    out.function = kReturnedClosure;
  } else if (t == "function_expression" || t == "function" || t == "generator_function") {
    out.function = textOf(fieldOf(value, "name"), text);  // the node of a named closure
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
    std::string_view t = typeOf(n);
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
  TSNode body = fieldOf(function, "body");
  if (ts_node_is_null(body)) return {};
  Scan scan{text, {}, false, false};
  if (typeOf(body) == "statement_block") {
    ForEachNamedChild(body, [&](TSNode c) { scan.walk(c, 0); });
  } else {
    scan.add(shapeOf(body, text));
  }
  if (scan.conflict) return {};
  return scan.found;
}

}  // namespace corvane::extract
