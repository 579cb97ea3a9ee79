// Small steps over tree-sitter syntax trees that every front end's Collect takes: visiting the
// named children or the children under one field, and the message for a walk stopped by depth.
#ifndef CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_
#define CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_

#include <tree_sitter/api.h>

#include <cstring>
#include <string>

namespace corvane::extract {

// Calls `visit(child)` for each named child of `node`, in order. A cursor steps to the next
// sibling in constant time; ts_node_named_child(i) starts from the first child each time, which
// is quadratic over a long array initialiser.
template <typename Visit>
void ForEachNamedChild(TSNode node, const Visit& visit) {
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do {
      TSNode child = ts_tree_cursor_current_node(&cursor);
      if (ts_node_is_named(child)) visit(child);
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
}

// Calls `visit(child)` for each child of `node` under the field `name` (an if statement has
// several "alternative"s, a parameter declaration several "name"s).
template <typename Visit>
void ForEachFieldChild(TSNode node, const char* name, const Visit& visit) {
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do {
      const char* f = ts_tree_cursor_current_field_name(&cursor);
      if (f != nullptr && std::strcmp(f, name) == 0) visit(ts_tree_cursor_current_node(&cursor));
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
}

// "path:line:column: nested more than N levels deep", for the node where a walk stopped.
inline std::string NestingProblem(const std::string& path, TSNode node, int maxDepth) {
  TSPoint at = ts_node_start_point(node);
  return path + ":" + std::to_string(at.row + 1) + ":" + std::to_string(at.column + 1) +
         ": nested more than " + std::to_string(maxDepth) + " levels deep";
}

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_
