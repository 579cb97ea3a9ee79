// Python: definitions (functions, classes, methods, nested ones) and the calls between them.
// A module's dotted name comes from its path under the root. A call by a plain name reaches the
// function or class of that name defined at the module's top level.
#include "extract/python/python_front_end.h"

#include <cstring>
#include <map>
#include <string_view>

namespace corvane::extract {
namespace {

// Deeper than CPython's own parser accepts (it stops at 200 nested parentheses); the walk goes
// no deeper, so hostile nesting cannot exhaust the stack.
constexpr int kMaxDepth = 400;

struct Definition {
  std::string qualName;  // "C.m", "outer.inner"
  std::string parent;    // the enclosing class's qualName for a method, else empty
  std::string kind;      // "function", "method", "class"
  std::int64_t line = 0, endLine = 0;
};

struct CallSite {
  std::string scope;   // qualName of the enclosing function or class; empty at module level
  std::string callee;  // the callee as written
  std::int64_t line = 0, column = 0;
};

class PythonFile final : public FileSummary {
 public:
  std::vector<Definition> definitions;
  std::vector<CallSite> calls;
};

std::string_view type(TSNode n) { return ts_node_type(n); }
std::string textOf(TSNode n, std::string_view text) {
  return std::string(
      text.substr(ts_node_start_byte(n), ts_node_end_byte(n) - ts_node_start_byte(n)));
}
TSNode field(TSNode n, const char* name) {
  return ts_node_child_by_field_name(n, name, static_cast<std::uint32_t>(std::strlen(name)));
}

class Collector {
 public:
  Collector(const std::string& path, std::string_view text, PythonFile& out)
      : path_(path), text_(text), out_(out) {}

  void Walk(TSNode node, const std::string& scope, bool inClass, int depth) {
    if (depth > kMaxDepth) {
      if (out_.problem.empty()) {
        TSPoint at = ts_node_start_point(node);
        out_.problem = path_ + ":" + std::to_string(at.row + 1) + ":" +
                       std::to_string(at.column + 1) + ": nested more than " +
                       std::to_string(kMaxDepth) + " levels deep";
      }
      return;
    }
    std::string_view t = type(node);
    if (t == "print_statement" || t == "exec_statement") {
      python2_ = true;
      return;
    }
    if (t == "function_definition" || t == "class_definition") {
      std::string name = textOf(field(node, "name"), text_);
      std::string qual = scope.empty() ? name : scope + "." + name;
      bool isClass = t == "class_definition";
      out_.definitions.push_back(
          {qual, inClass ? scope : "", isClass ? "class" : (inClass ? "method" : "function"),
           ts_node_start_point(node).row + 1, ts_node_end_point(node).row + 1});
      // Decorators, bases, defaults and annotations are evaluated in the enclosing scope.
      std::uint32_t count = ts_node_named_child_count(node);
      for (std::uint32_t i = 0; i < count; ++i) {  // a handful of children
        TSNode child = ts_node_named_child(node, i);
        if (type(child) == "block") {
          walkChildren(child, qual, isClass, depth + 1);
        } else {
          Walk(child, scope, inClass, depth + 1);
        }
      }
      return;
    }
    if (t == "call") {
      TSNode callee = field(node, "function");
      TSPoint at = ts_node_start_point(node);
      out_.calls.push_back({scope, textOf(callee, text_), at.row + 1, at.column + 1});
    }
    walkChildren(node, scope, inClass && t != "lambda", depth + 1);
  }

  bool python2() const { return python2_; }

 private:
  void walkChildren(TSNode node, const std::string& scope, bool inClass, int depth) {
    // A cursor steps to the next sibling in constant time (ts_node_named_child(i) walks from the
    // first child each time, which is quadratic over a 400000-element list literal).
    TSTreeCursor cursor = ts_tree_cursor_new(node);
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      do {
        TSNode child = ts_tree_cursor_current_node(&cursor);
        if (ts_node_is_named(child)) Walk(child, scope, inClass, depth);
      } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
  }

  const std::string& path_;
  std::string_view text_;
  PythonFile& out_;
  bool python2_ = false;
};

std::string moduleName(const std::string& path) {
  std::string name = path.substr(0, path.size() - 3);  // ".py"
  for (char& c : name) {
    if (c == '/') c = '.';
  }
  constexpr std::string_view kInit = "__init__";
  if (name.size() >= kInit.size() &&
      name.compare(name.size() - kInit.size(), kInit.size(), kInit) == 0) {
    name.resize(name.size() - kInit.size());
    if (!name.empty() && name.back() == '.') name.pop_back();
  }
  return name;
}

class PythonFrontEnd final : public FrontEnd {
 public:
  explicit PythonFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    auto summary = std::make_unique<PythonFile>();
    Collector collector(file.path, file.text, *summary);
    collector.Walk(file.root, "", false, 0);
    if (collector.python2()) {
      summary->definitions.clear();
      summary->calls.clear();
      summary->problem = "Python 2 file, not parsed";
      summary->notParsed = true;
    }
    return summary;
  }

  void Link(const std::vector<const FileSummary*>& /*files*/,
            const std::vector<std::string>& /*paths*/) override {}

  void Resolve(const FileSummary& summary, const std::string& path,
               FileResult& result) const override {
    const auto& file = static_cast<const PythonFile&>(summary);
    std::string module = moduleName(path);
    auto idOf = [&](const std::string& qual) {
      return module.empty() ? qual : module + "." + qual;
    };
    std::map<std::string, std::string> topLevel;  // name -> id
    for (const Definition& d : file.definitions) {
      std::string id = idOf(d.qualName);
      std::string name = d.qualName.substr(d.qualName.rfind('.') + 1);
      if (d.qualName.find('.') == std::string::npos) topLevel[name] = id;
      DeclFact decl;
      decl.key = decl.id = id;
      decl.name = name;
      decl.nodeType = d.kind == "class" ? "class" : d.kind == "method" ? "method" : "function";
      decl.kind = d.kind;
      decl.file = path;
      decl.parentKey = d.parent.empty() ? "" : idOf(d.parent);
      decl.line = d.line;
      decl.endLine = d.endLine;
      decl.isDefinition = true;
      result.facts.decls.push_back(std::move(decl));
    }
    for (const CallSite& c : file.calls) {
      ++result.callSites;
      auto it = topLevel.find(c.callee);
      if (it == topLevel.end()) {
        result.unresolved.push_back({c.line, c.column, c.callee});
        continue;
      }
      ++result.resolvedCalls;
      RefFact ref;
      ref.sourceKey = c.scope.empty() ? path : idOf(c.scope);
      ref.targetKey = it->second;
      ref.siteFile = path;
      ref.line = ref.spellingLine = c.line;
      ref.column = ref.spellingColumn = c.column;
      ref.via = "direct";
      result.facts.refs.push_back(std::move(ref));
    }
  }

 private:
  FrontEndSettings settings_;
};

}  // namespace

std::unique_ptr<FrontEnd> NewPythonFrontEnd(const FrontEndSettings& settings) {
  return std::make_unique<PythonFrontEnd>(settings);
}

}  // namespace corvane::extract
