// Small steps over tree-sitter syntax trees that every front end's Collect takes: a node's type,
// field child and text, visiting the named children or the children under one field, and the
// message for a walk stopped by depth.
#ifndef CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_
#define CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_

#include <tree_sitter/api.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace corvane::extract {

inline std::string_view NodeType(TSNode n) { return ts_node_type(n); }

// The child under field `name` (a null node when there is none). `name` must be a string literal:
// tree-sitter finds a field's id by comparing the name with every field name of the grammar, so
// each thread remembers the ids it found in a small table keyed by the literal's address.
inline TSNode FieldChild(TSNode n, const char* name) {
  if (ts_node_is_null(n)) return n;
  struct Slot {
    const TSLanguage* language = nullptr;
    const char* name = nullptr;
    TSFieldId id = 0;
  };
  constexpr std::size_t kSlots = 256;
  thread_local std::array<Slot, kSlots> slots;
  const TSLanguage* language = ts_tree_language(n.tree);
  std::uintptr_t key =
      reinterpret_cast<std::uintptr_t>(name) ^ (reinterpret_cast<std::uintptr_t>(language) >> 4);
  Slot& slot = slots[(key ^ (key >> 9)) % kSlots];
  if (slot.name != name || slot.language != language) {
    slot = {language, name,
            ts_language_field_id_for_name(language, name,
                                          static_cast<std::uint32_t>(std::strlen(name)))};
  }
  return ts_node_child_by_field_id(n, slot.id);
}

// The source text of `n` within the file's `text`.
inline std::string NodeText(TSNode n, std::string_view text) {
  return std::string(
      text.substr(ts_node_start_byte(n), ts_node_end_byte(n) - ts_node_start_byte(n)));
}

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

// A callee as written, for the list of unresolved call sites: on one line, each run of blank
// space (a call chain written over several indented lines) one space, and cut after 200 bytes
// (at a character boundary) with "..." to show it goes on.
inline std::string CalleeText(std::string_view written) {
  constexpr std::size_t kMax = 200;
  std::string out;
  for (char c : written) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    if (out.size() >= kMax) {
      // Drop a last character whose bytes do not all fit.
      std::size_t start = out.size();
      while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80) --start;
      if (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0x80) != 0) {
        const auto lead = static_cast<unsigned char>(out[start - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (out.size() - (start - 1) < length) out.resize(start - 1);
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += "...";
      return out;
    }
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// "path:line:column: nested more than N levels deep", for the node where a walk stopped.
inline std::string NestingProblem(const std::string& path, TSNode node, int maxDepth) {
  TSPoint at = ts_node_start_point(node);
  return path + ":" + std::to_string(at.row + 1) + ":" + std::to_string(at.column + 1) +
         ": nested more than " + std::to_string(maxDepth) + " levels deep";
}

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_SYNTAX_TREE_H_
