// A composed YAML document: the node tree of a stream's only document, read from libyaml's
// event stream with anchors resolved. Aliases share the anchored node instead of copying it,
// and composition stops with an error on malformed text, on an alias to an anchor not defined
// before it, on a key repeated in one mapping, on nesting deeper than kMaxYamlDepth, and when
// aliases would expand the document beyond kMaxAliasExpansion nodes, and on a second document
// or content after the end of the first.
#ifndef CORVANE_CONFIG_YAML_DOCUMENT_H_
#define CORVANE_CONFIG_YAML_DOCUMENT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvane::config::internal {

inline constexpr int kMaxYamlDepth = 1000;
inline constexpr std::uint64_t kMaxAliasExpansion = 400000;

using NodeId = std::uint32_t;

struct YamlNode {
  enum class Kind : std::uint8_t { kScalar, kSequence, kMapping };
  Kind kind = Kind::kScalar;
  // For scalars: true when the text takes its meaning from resolution (unquoted, and not
  // tagged as a string); quoted, block and string-tagged scalars are always strings.
  bool plain = false;
  int line = 0;  // 1-based line of the node's start
  std::uint32_t childCount = 0;
  std::size_t childOffset = 0;  // into YamlDocument::children
  std::size_t textOffset = 0;   // into YamlDocument::texts
  std::size_t textSize = 0;
};

// Nodes refer to their texts and children by position in two shared arrays, which keeps a
// node small and a large document to a few allocations.
struct YamlDocument {
  std::vector<YamlNode> nodes;
  std::string texts;
  // Sequence items, or mapping keys and values alternating (key, value, key, value, ...).
  std::vector<NodeId> children;
  std::optional<NodeId> root;  // absent for a stream without a document

  std::string_view Text(const YamlNode& node) const {
    return std::string_view(texts).substr(node.textOffset, node.textSize);
  }
  std::span<const NodeId> Children(const YamlNode& node) const {
    return std::span<const NodeId>(children).subspan(node.childOffset, node.childCount);
  }
};

// Composes the single document of `text`. Errors read "yaml: line N: ..." (or "yaml: ..." when
// no position applies).
base::Result<YamlDocument> ComposeYaml(std::string_view text);

}  // namespace corvane::config::internal

#endif  // CORVANE_CONFIG_YAML_DOCUMENT_H_
