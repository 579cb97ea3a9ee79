#include "extract/typescript/ts_bindings.h"

#include <cstring>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract {
namespace {

constexpr int kMaxPatternDepth = 32;

void addNames(TSNode n, std::string_view text, std::vector<std::string>& out, int depth) {
  if (ts_node_is_null(n) || depth > kMaxPatternDepth) return;
  std::string_view t = NodeType(n);
  if (t == "identifier" || t == "shorthand_property_identifier_pattern") {
    out.push_back(NodeText(n, text));
  } else if (t == "assignment_pattern" || t == "object_assignment_pattern") {
    addNames(FieldChild(n, "left"), text, out, depth + 1);
  } else if (t == "pair_pattern") {
    addNames(FieldChild(n, "value"), text, out, depth + 1);
  } else if (t == "required_parameter" || t == "optional_parameter") {
    addNames(FieldChild(n, "pattern"), text, out, depth + 1);
  } else if (t == "object_pattern" || t == "array_pattern" || t == "rest_pattern") {
    ForEachNamedChild(n, [&](TSNode child) { addNames(child, text, out, depth + 1); });
  }
}

// The parameter itself, past TypeScript's wrapper and a default value.
TSNode plainParameter(TSNode p) {
  std::string_view t = NodeType(p);
  if (t == "required_parameter" || t == "optional_parameter") {
    p = FieldChild(p, "pattern");
    if (ts_node_is_null(p)) return p;
    t = NodeType(p);
  }
  if (t == "assignment_pattern") p = FieldChild(p, "left");
  return p;
}

void addPaths(TSNode n, const std::string& path, std::string_view text,
              std::vector<std::pair<std::string, std::string>>& out, int depth) {
  if (ts_node_is_null(n) || depth > kMaxPatternDepth) return;
  std::string_view t = NodeType(n);
  if (t == "identifier") {
    out.emplace_back(NodeText(n, text), path);
  } else if (t == "assignment_pattern") {
    addPaths(FieldChild(n, "left"), path, text, out, depth + 1);
  } else if (t == "object_pattern") {
    ForEachNamedChild(n, [&](TSNode m) {
      std::string_view mt = NodeType(m);
      if (mt == "shorthand_property_identifier_pattern") {
        out.emplace_back(NodeText(m, text), path + "." + NodeText(m, text));
      } else if (mt == "object_assignment_pattern") {
        TSNode left = FieldChild(m, "left");
        if (NodeType(left) == "shorthand_property_identifier_pattern") {
          out.emplace_back(NodeText(left, text), path + "." + NodeText(left, text));
        }
      } else if (mt == "pair_pattern" && NodeType(FieldChild(m, "key")) == "property_identifier") {
        addPaths(FieldChild(m, "value"), path + "." + NodeText(FieldChild(m, "key"), text), text,
                 out, depth + 1);
      }
    });
  } else if (t == "array_pattern") {
    std::size_t index = 0;  // holes (`[, b]`) are commas only
    for (std::uint32_t i = 0; i < ts_node_child_count(n); ++i) {
      TSNode c = ts_node_child(n, i);
      if (!ts_node_is_named(c)) {
        if (NodeType(c) == ",") ++index;
        continue;
      }
      if (NodeType(c) == "rest_pattern") break;
      addPaths(c, path + "." + std::to_string(index), text, out, depth + 1);
    }
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParameterPaths(TSNode function,
                                                                std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  TSNode params = FieldChild(function, "parameters");
  if (ts_node_is_null(params)) return out;
  std::size_t position = 0;
  ForEachNamedChild(params, [&](TSNode p) {
    std::string_view t = NodeType(p);
    if (t == "comment" || t == "decorator") return;
    TSNode plain = plainParameter(p);
    if (!ts_node_is_null(plain) && NodeType(plain) != "identifier") {
      addPaths(plain, std::to_string(position), text, out, 0);
    }
    ++position;
  });
  return out;
}

void AddBoundNames(TSNode pattern, std::string_view text, std::vector<std::string>& out) {
  addNames(pattern, text, out, 0);
}

std::vector<std::string> ParameterNames(TSNode function, std::string_view text) {
  std::vector<std::string> out;
  TSNode single = FieldChild(function, "parameter");
  if (!ts_node_is_null(single)) {
    out.push_back(NodeType(single) == "identifier" ? NodeText(single, text) : "");
    return out;
  }
  TSNode params = FieldChild(function, "parameters");
  if (ts_node_is_null(params)) return out;
  ForEachNamedChild(params, [&](TSNode p) {
    std::string_view t = NodeType(p);
    if (t == "comment" || t == "decorator") return;
    TSNode plain = plainParameter(p);
    out.push_back(!ts_node_is_null(plain) && NodeType(plain) == "identifier" ? NodeText(plain, text)
                                                                             : "");
  });
  return out;
}

std::vector<std::string> AllParameterNames(TSNode function, std::string_view text) {
  std::vector<std::string> out;
  TSNode single = FieldChild(function, "parameter");
  if (!ts_node_is_null(single)) {
    AddBoundNames(single, text, out);
    return out;
  }
  TSNode params = FieldChild(function, "parameters");
  if (ts_node_is_null(params)) return out;
  ForEachNamedChild(params, [&](TSNode p) { AddBoundNames(p, text, out); });
  return out;
}

}  // namespace corvane::extract
