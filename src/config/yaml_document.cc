// Composes libyaml's parse events into a node tree. libyaml checks the syntax (it rejects
// unclosed quotes, stray scalars, bad indentation and invalid UTF-8 with a position); the checks
// it leaves to the application are made here, each in the single pass over the events:
//   - an alias must name an anchor completed earlier in the document (libyaml does not check);
//     an anchor counts only once its node is complete, so no alias can form a cycle;
//   - a key may occur once per mapping (keys compare by text and by whether they read as a
//     string, so `1` and "1" differ but `a` and 'a' are the same key); the keys are checked
//     when the mapping is complete, and the first repeated key in text order is reported;
//   - nesting stops at kMaxYamlDepth, which also keeps libyaml's slow handling of very deep flow
//     collections short;
//   - aliases share nodes, so the tree stays as small as the text, but whoever walks the tree
//     visits an aliased subtree once per alias. Each node's expanded size is known when it is
//     complete, and the sum over all aliases of their targets' sizes is bounded, which turns a
//     "billion laughs" file into an error after a few kilobytes instead of gigabytes of work.
// A configuration is one document: the whole stream is read, and a second document, or any
// content after the end of the first (`... text`), is an error naming its line, so that settings
// in a file concatenated from two are never silently ignored.
#include "config/yaml_document.h"

#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "config/yaml_scalar.h"

namespace corvane::config::internal {
namespace {

constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";

bool isResolvingTag(std::string_view tag) {
  return tag == "tag:yaml.org,2002:int" || tag == "tag:yaml.org,2002:float" ||
         tag == "tag:yaml.org,2002:bool" || tag == "tag:yaml.org,2002:null";
}

std::string_view asView(const yaml_char_t* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

int lineOf(const yaml_mark_t& mark) {
  return mark.line >= static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(mark.line) + 1;
}

std::string position(const yaml_mark_t& mark) {
  return "line " + std::to_string(lineOf(mark)) + ", column " + std::to_string(mark.column + 1);
}

base::Error parserError(const yaml_parser_t& parser) {
  std::string problem = parser.problem != nullptr ? parser.problem : "unknown problem";
  switch (parser.error) {
    case YAML_MEMORY_ERROR:
      return base::Error::New("yaml: out of memory");
    case YAML_READER_ERROR: {
      std::string text = "yaml: " + problem;
      if (parser.problem_value != -1) {
        char value[16];
        std::snprintf(value, sizeof value, " #%X", static_cast<unsigned>(parser.problem_value));
        text += value;
      }
      return base::Error::New(text + " at byte " + std::to_string(parser.problem_offset));
    }
    default: {
      std::string text = "yaml: " + position(parser.problem_mark) + ": " + problem;
      if (parser.context != nullptr) {
        text += std::string(" (") + parser.context + " at " + position(parser.context_mark) + ")";
      }
      return base::Error::New(text);
    }
  }
}

class Composer {
 public:
  explicit Composer(std::string_view text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~Composer() { yaml_parser_delete(&parser_); }
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  base::Result<YamlDocument> Run() {
    for (;;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser_, &event)) return parserError(parser_);
      bool done = false;
      base::Error err = handle(event, done);
      yaml_event_delete(&event);
      if (err) return err;
      if (done) break;
    }
    return std::move(doc_);
  }

 private:
  struct Open {
    NodeId id;
    std::string anchor;
    std::size_t firstPending;  // where this collection's children start in pending_
  };
  struct Pending {
    NodeId id;
    int line;  // where the child (or the alias naming it) stands
  };

  base::Error handle(const yaml_event_t& event, bool& done) {
    int line = lineOf(event.start_mark);
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        // Stray text after `...` is already a syntax error in libyaml ("did not find expected
        // <document start>"); a second `---` is well-formed YAML but not a configuration.
        if (documents_++ == 0) return {};
        return base::Error::New(
            "yaml: line " + std::to_string(line) +
            ": a second document in the stream (a configuration file holds one document)");
      case YAML_STREAM_END_EVENT:
        done = true;
        return {};
      case YAML_SCALAR_EVENT: {
        const auto& s = event.data.scalar;
        std::string_view tag = asView(s.tag);
        YamlNode node;
        node.kind = YamlNode::Kind::kScalar;
        node.line = line;
        node.plain = isResolvingTag(tag) ||
                     (s.style == YAML_PLAIN_SCALAR_STYLE && tag != kStrTag && tag != "!");
        node.textOffset = doc_.texts.size();
        node.textSize = s.length;
        doc_.texts.append(reinterpret_cast<const char*>(s.value), s.length);
        NodeId id = 0;
        if (base::Error err = addNode(node, id)) return err;
        registerAnchor(asView(s.anchor), id);
        attach(id, line);
        return {};
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (stack_.size() >= static_cast<std::size_t>(kMaxYamlDepth)) {
          return base::Error::New("yaml: line " + std::to_string(line) + ": nesting deeper than " +
                                  std::to_string(kMaxYamlDepth) + " levels");
        }
        bool mapping = event.type == YAML_MAPPING_START_EVENT;
        YamlNode node;
        node.kind = mapping ? YamlNode::Kind::kMapping : YamlNode::Kind::kSequence;
        node.line = line;
        NodeId id = 0;
        if (base::Error err = addNode(node, id)) return err;
        const yaml_char_t* anchor =
            mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor;
        stack_.push_back(Open{id, std::string(asView(anchor)), pending_.size()});
        return {};
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        return close();
      case YAML_ALIAS_EVENT: {
        std::string_view name = asView(event.data.alias.anchor);
        auto it = anchors_.find(std::string(name));
        if (it == anchors_.end()) {
          return base::Error::New("yaml: line " + std::to_string(line) + ": unknown anchor '" +
                                  std::string(name) + "' referenced");
        }
        aliasExpansion_ += sizes_[it->second];
        if (aliasExpansion_ > kMaxAliasExpansion) {
          return base::Error::New("yaml: line " + std::to_string(line) +
                                  ": aliases expand the document beyond " +
                                  std::to_string(kMaxAliasExpansion) + " nodes");
        }
        attach(it->second, line);
        return {};
      }
      default:  // stream start and document end, no-op
        return {};
    }
  }

  base::Error addNode(const YamlNode& node, NodeId& id) {
    if (doc_.nodes.size() >= std::numeric_limits<NodeId>::max()) {
      return base::Error::New("yaml: document has too many nodes");
    }
    id = static_cast<NodeId>(doc_.nodes.size());
    doc_.nodes.push_back(node);
    sizes_.push_back(1);
    return {};
  }

  void registerAnchor(std::string_view name, NodeId id) {
    if (!name.empty()) anchors_[std::string(name)] = id;
  }

  // Adds a completed node (or an alias's target) to the open collection, or makes it the root.
  void attach(NodeId id, int line) {
    if (stack_.empty()) {
      doc_.root = id;
      return;
    }
    pending_.push_back(Pending{id, line});
    sizes_[stack_.back().id] += sizes_[id];
  }

  // Completes the innermost collection: checks a mapping's keys, moves the children into the
  // document, registers the anchor and attaches the collection to its parent.
  base::Error close() {
    Open open = std::move(stack_.back());
    stack_.pop_back();
    YamlNode& node = doc_.nodes[open.id];
    auto first = pending_.begin() + static_cast<std::ptrdiff_t>(open.firstPending);
    if (node.kind == YamlNode::Kind::kMapping) {
      if (base::Error err = checkKeys(open.firstPending)) return err;
    }
    node.childOffset = doc_.children.size();
    node.childCount = static_cast<std::uint32_t>(pending_.end() - first);
    for (auto it = first; it != pending_.end(); ++it) doc_.children.push_back(it->id);
    pending_.erase(first, pending_.end());
    registerAnchor(open.anchor, open.id);
    attach(open.id, doc_.nodes[open.id].line);
    return {};
  }

  // Fails on the first key (in text order) that repeats an earlier key of the same mapping.
  // Keys are sorted rather than hashed, which costs no allocation per key.
  base::Error checkKeys(std::size_t firstPending) {
    keys_.clear();
    for (std::size_t i = firstPending; i < pending_.size(); i += 2) {
      const YamlNode& key = doc_.nodes[pending_[i].id];
      if (key.kind != YamlNode::Kind::kScalar) continue;
      bool isString = !key.plain || ResolvePlain(doc_.Text(key)) == ScalarKind::kString;
      keys_.push_back(Key{isString, doc_.Text(key), i});
    }
    if (keys_.size() < 2) return {};
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
      return std::tie(a.isString, a.text, a.position) < std::tie(b.isString, b.text, b.position);
    });
    const Key* repeat = nullptr;
    const Key* original = nullptr;
    for (std::size_t i = 1; i < keys_.size(); ++i) {
      const Key& a = keys_[i - 1];
      const Key& b = keys_[i];
      if (a.isString != b.isString || a.text != b.text) continue;
      bool firstRepeatOfGroup =
          i < 2 || keys_[i - 2].isString != a.isString || keys_[i - 2].text != a.text;
      if (firstRepeatOfGroup && (repeat == nullptr || b.position < repeat->position)) {
        repeat = &b;
        original = &a;
      }
    }
    if (repeat == nullptr) return {};
    return base::Error::New("yaml: line " + std::to_string(pending_[repeat->position].line) +
                            ": mapping key \"" + std::string(repeat->text) +
                            "\" already defined at line " +
                            std::to_string(pending_[original->position].line));
  }

  struct Key {
    bool isString;
    std::string_view text;
    std::size_t position;  // in pending_
  };

  yaml_parser_t parser_;
  YamlDocument doc_;
  std::vector<std::uint64_t> sizes_;  // expanded node count of each node, aliases included
  std::vector<Open> stack_;
  std::vector<Pending> pending_;  // children of the open collections, innermost last
  std::vector<Key> keys_;         // scratch for checkKeys
  std::unordered_map<std::string, NodeId> anchors_;
  std::uint64_t aliasExpansion_ = 0;
  int documents_ = 0;
};

}  // namespace

base::Result<YamlDocument> ComposeYaml(std::string_view text) {
  Composer composer(text);
  return composer.Run();
}

}  // namespace corvane::config::internal
