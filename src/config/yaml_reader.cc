// Overlays a composed YAML document on a Config record by walking the key table of each record
// (config_fields.h). A present key replaces its field; an absent or unknown key leaves the
// record alone; a null value leaves a scalar field as it was and empties a list; a list in the
// text replaces the list as a whole, each element starting from its type's empty value. Values
// that do not fit their field are collected, and the walk goes on, so one error names every
// mismatch of the document. A string field takes any scalar's text (a bare 5 or true too); a
// number or boolean field takes only unquoted scalars that resolve to its type. The walk never
// descends into values of unknown keys or into mismatched values, so its cost is bounded by the
// composed document's alias-expanded size.
#include "config/yaml_reader.h"

#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "config/config_fields.h"
#include "config/yaml_document.h"
#include "config/yaml_scalar.h"

namespace corvane::config::internal {
namespace {

constexpr std::size_t kMaxQuotedValue = 60;

template <class T>
constexpr std::string_view typeName() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<T, double>) {
    return "float64";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else {
    return Schema<T>::kName;
  }
}

// Shortens a value for a message without splitting a UTF-8 sequence.
std::string shortened(std::string_view text) {
  if (text.size() <= kMaxQuotedValue) return std::string(text);
  std::size_t cut = kMaxQuotedValue;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

class Decoder {
 public:
  explicit Decoder(const YamlDocument& doc) : doc_(doc) {}

  base::Error Run(Config& config) {
    if (doc_.root) decode(*doc_.root, config);
    if (errors_.empty()) return {};
    std::string text = "yaml: unmarshal errors: ";
    for (std::size_t i = 0; i < errors_.size(); ++i) {
      if (i > 0) text += "; ";
      text += errors_[i];
    }
    return base::Error::New(std::move(text));
  }

 private:
  const YamlNode& node(NodeId id) const { return doc_.nodes[id]; }

  ScalarKind kindOf(const YamlNode& n) const {
    return n.plain ? ResolvePlain(doc_.Text(n)) : ScalarKind::kString;
  }

  bool isNull(const YamlNode& n) const {
    return n.kind == YamlNode::Kind::kScalar && kindOf(n) == ScalarKind::kNull;
  }

  void mismatch(const YamlNode& n, std::string_view target) {
    std::string text = "line " + std::to_string(n.line) + ": cannot unmarshal ";
    switch (n.kind) {
      case YamlNode::Kind::kMapping:
        text += "!!map";
        break;
      case YamlNode::Kind::kSequence:
        text += "!!seq";
        break;
      case YamlNode::Kind::kScalar: {
        switch (kindOf(n)) {
          case ScalarKind::kNull:
            text += "!!null";
            break;
          case ScalarKind::kBool:
            text += "!!bool";
            break;
          case ScalarKind::kInt:
            text += "!!int";
            break;
          case ScalarKind::kFloat:
            text += "!!float";
            break;
          case ScalarKind::kString:
            text += "!!str";
            break;
        }
        text += " `" + shortened(doc_.Text(n)) + "`";
        break;
      }
    }
    text += " into ";
    text += target;
    errors_.push_back(std::move(text));
  }

  void decode(NodeId id, std::string& out) {
    const YamlNode& n = node(id);
    if (n.kind != YamlNode::Kind::kScalar) return mismatch(n, typeName<std::string>());
    if (!isNull(n)) out = doc_.Text(n);
  }

  void decode(NodeId id, std::int64_t& out) {
    const YamlNode& n = node(id);
    if (isNull(n)) return;
    std::int64_t value = 0;
    if (n.kind != YamlNode::Kind::kScalar || kindOf(n) != ScalarKind::kInt ||
        ParseInt(doc_.Text(n), value) != NumberStatus::kOk) {
      return mismatch(n, typeName<std::int64_t>());
    }
    out = value;
  }

  void decode(NodeId id, double& out) {
    const YamlNode& n = node(id);
    if (isNull(n)) return;
    double value = 0;
    ScalarKind kind = n.kind == YamlNode::Kind::kScalar ? kindOf(n) : ScalarKind::kString;
    if ((kind != ScalarKind::kInt && kind != ScalarKind::kFloat) ||
        ParseFloat(doc_.Text(n), value) != NumberStatus::kOk) {
      return mismatch(n, typeName<double>());
    }
    out = value;
  }

  void decode(NodeId id, bool& out) {
    const YamlNode& n = node(id);
    if (isNull(n)) return;
    std::optional<bool> value;
    if (n.kind == YamlNode::Kind::kScalar && kindOf(n) == ScalarKind::kBool) {
      value = ParseBool(doc_.Text(n));
    }
    if (!value) return mismatch(n, typeName<bool>());
    out = *value;
  }

  template <class T>
  void decode(NodeId id, std::vector<T>& out) {
    const YamlNode& n = node(id);
    if (isNull(n)) {
      out.clear();
      return;
    }
    if (n.kind != YamlNode::Kind::kSequence) {
      return mismatch(n, "[]" + std::string(typeName<T>()));
    }
    std::vector<T> items;
    items.reserve(n.childCount);
    for (NodeId child : doc_.Children(n)) {
      T item{};
      decode(child, item);
      items.push_back(std::move(item));
    }
    out = std::move(items);
  }

  template <ConfigRecord Record>
  void decode(NodeId id, Record& out) {
    const YamlNode& n = node(id);
    if (isNull(n)) return;
    if (n.kind != YamlNode::Kind::kMapping) return mismatch(n, typeName<Record>());
    std::span<const NodeId> children = doc_.Children(n);
    for (std::size_t i = 0; i + 1 < children.size(); i += 2) {
      const YamlNode& key = node(children[i]);
      if (key.kind != YamlNode::Kind::kScalar || kindOf(key) != ScalarKind::kString) continue;
      std::string_view name = doc_.Text(key);
      NodeId value = children[i + 1];
      ForEachField<Record>([&](const auto& f) {
        if (f.key == name) decode(value, out.*(f.member));
      });
    }
  }

  const YamlDocument& doc_;
  std::vector<std::string> errors_;
};

}  // namespace

base::Error DecodeConfig(std::string_view text, Config& config) {
  base::Result<YamlDocument> doc = ComposeYaml(text);
  if (!doc.ok()) return doc.error();
  return Decoder(*doc).Run(config);
}

}  // namespace corvane::config::internal
