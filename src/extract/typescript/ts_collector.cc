// The walk over one TypeScript or JavaScript tree. Definitions get a qualified name from the
// named things around them ("ApiClient.get", "outer.inner", "api.load" for an object literal's
// method); functions that are not bound to a name (callbacks, IIFEs) get none, and the calls in
// them belong to the enclosing definition. Calls are kept as written ("this.repo.find"), with
// the variables, parameters and fields whose type the code shows, for the resolver.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "extract/sources/syntax_tree.h"
#include "extract/typescript/ts_bindings.h"
#include "extract/typescript/ts_returns.h"
#include "extract/typescript/ts_summary.h"

namespace corvane::extract {
namespace {

// Deep enough for any hand-written code (a 5 MB minified bundle nests a few hundred levels);
// the walk goes no deeper, so hostile nesting cannot exhaust a worker's stack (8 MB, of which
// an AddressSanitizer build's larger frames use all at about 900 levels).
constexpr int kMaxDepth = 500;

std::string_view type(TSNode n) { return ts_node_type(n); }
std::int64_t lineOf(TSNode n) { return ts_node_start_point(n).row + 1; }

class Collector {
 public:
  Collector(const ParsedFile& file, TsFile& out) : file_(file), out_(out) {}

  // Reads what the walk must know before it starts.
  void Prepare(TSNode root) { FindFactoryLiterals(root); }
  // Settles what needs the whole file.
  void Finish() { FinishElementCalls(); }

  void Walk(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    if (ts_node_is_null(node)) return;
    path_.push_back(node);
    struct Pop {
      std::vector<TSNode>& path;
      ~Pop() { path.pop_back(); }
    } pop{path_};
    if (depth > kMaxDepth) {
      if (out_.problem.empty()) {
        out_.problem = NestingProblem(file_.path, node, kMaxDepth);
      }
      return;
    }
    std::string_view t = type(node);
    if (t == "import_statement") return importStatement(node);
    if (t == "export_statement") return exportStatement(node, scope, cls, depth);
    if (t == "function_declaration" || t == "generator_function_declaration") {
      TSNode name = FieldChild(node, "name");
      bind(scope, text(name));
      return function(node, qual(scope, text(name)), "", "function", cls, depth);
    }
    if (t == "class_declaration" || t == "abstract_class_declaration" || t == "class") {
      TSNode name = FieldChild(node, "name");
      if (ts_node_is_null(name)) return walkChildren(node, scope, cls, depth);
      if (t != "class") bind(scope, text(name));
      return classNode(node, qual(scope, text(name)), depth);
    }
    if (t == "interface_declaration")
      return interfaceNode(node, qual(scope, text(FieldChild(node, "name"))));
    if (t == "variable_declarator") return declarator(node, scope, cls, depth);
    if (t == "assignment_expression") return assignment(node, scope, cls, depth);
    if (t == "call_expression") return call(node, scope, cls, depth);
    if (isFunctionValue(node)) {
      // A callback's own parameters hide the names around it.
      if (ts_node_is_null(FieldChild(node, "name")))
        hide(node, AllParameterNames(node, file_.text));
      return functionValue(node, scope, cls, depth);
    }
    // with (o) { m(); }: m() is o.m() where o has such a member.
    if (t == "with_statement") {
      TSNode object = unwrap(FieldChild(node, "object"));
      if (!ts_node_is_null(object) && type(object) == "identifier") {
        withObjects_.push_back(objectQual(scope, text(object)));
        Walk(FieldChild(node, "body"), scope, cls, depth + 1);
        withObjects_.pop_back();
        return;
      }
    }
    if (t == "catch_clause") bindPattern(FieldChild(node, "parameter"), scope, 0);
    if (t == "for_in_statement" && !ts_node_is_null(FieldChild(node, "kind"))) {
      bindPattern(FieldChild(node, "left"), scope, 0);
    }
    if (t == "new_expression") {
      std::string chain = chainOf(FieldChild(node, "constructor"));
      addCall(node, scope, chain.empty() ? TsCallKind::kOther : TsCallKind::kNew, chain,
              FieldChild(node, "constructor"));
      walkChildren(FieldChild(node, "arguments"), scope, cls, depth + 1);
      references(FieldChild(node, "arguments"), scope);
      if (chain.empty()) Walk(FieldChild(node, "constructor"), scope, cls, depth + 1);
      return;
    }
    if (t == "jsx_opening_element" || t == "jsx_self_closing_element") {
      TSNode name = FieldChild(node, "name");
      std::string written = text(name);
      if (!written.empty() &&
          ((written[0] >= 'A' && written[0] <= 'Z') || written.find('.') != std::string::npos)) {
        std::string chain = chainOf(name);
        addCall(node, scope, chain.empty() ? TsCallKind::kOther : TsCallKind::kJsx, chain, name);
      }
    }
    if (t == "jsx_expression") references(node, scope);
    // a.b read or written, not called: a call where b is a getter or a setter.
    if (t == "member_expression") {
      std::string chain = chainOf(node);
      if (!chain.empty()) {
        TSPoint at = ts_node_start_point(node);
        out_.calls.push_back(
            {scope, TsCallKind::kAccess, std::move(chain), "", at.row + 1, at.column + 1, {}});
        return;
      }
    }
    if (t == "arrow_function" || t == "function_expression" || t == "function" ||
        t == "generator_function") {
      hide(node, AllParameterNames(node, file_.text));
    } else if (t == "catch_clause" || t == "for_in_statement") {
      std::vector<std::string> names;
      AddBoundNames(FieldChild(node, t == "catch_clause" ? "parameter" : "left"), file_.text,
                    names);
      hide(node, std::move(names));
    }
    if (t == "comment") {
      if (file_.text
              .substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node))
              .find("@typedef") != std::string_view::npos) {
        typedefs(node);
      }
      if (file_.text
              .substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node))
              .find("@import") != std::string_view::npos) {
        jsdocImports(node);
      }
      return;
    }
    walkChildren(node, scope, cls, depth);
  }

 private:
  std::string text(TSNode n) const {
    if (ts_node_is_null(n)) return "";
    return std::string(
        file_.text.substr(ts_node_start_byte(n), ts_node_end_byte(n) - ts_node_start_byte(n)));
  }
  static std::string qual(const std::string& scope, const std::string& name) {
    return scope.empty() ? name : scope + "." + name;
  }
  // A string literal's contents, or "" for anything else.
  std::string stringValue(TSNode n) const {
    if (ts_node_is_null(n) || type(n) != "string") return "";
    std::string s = text(n);
    return s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
  }
  // A key the code spells out: a string, a template without substitutions, or `+` of such
  // ("fo" + "o"); "" for anything computed.
  std::string constantKey(TSNode n, int depth = 0) const {
    n = unwrap(n);
    if (ts_node_is_null(n) || depth > 16) return "";
    std::string_view t = type(n);
    if (t == "string") return stringValue(n);
    if (t == "template_string") {
      for (std::uint32_t i = 0; i < ts_node_named_child_count(n); ++i) {
        if (type(ts_node_named_child(n, i)) != "string_fragment") return "";
      }
      std::string s = text(n);
      return s.size() >= 2 ? s.substr(1, s.size() - 2) : "";
    }
    if (t == "binary_expression" && type(FieldChild(n, "operator")) == "+") {
      std::string left = constantKey(FieldChild(n, "left"), depth + 1);
      std::string right = left.empty() ? "" : constantKey(FieldChild(n, "right"), depth + 1);
      return right.empty() ? "" : left + right;
    }
    return "";
  }
  static TSNode unwrap(TSNode n) {
    while (!ts_node_is_null(n)) {
      std::string_view t = type(n);
      if (t == "parenthesized_expression" || t == "non_null_expression" || t == "as_expression" ||
          t == "satisfies_expression" || t == "await_expression") {
        n = ts_node_named_child(n, 0);
      } else {
        break;
      }
    }
    return n;
  }
  // "a.b.c", "this.x.m", "super.m" for a chain of plain names; "" for anything else.
  std::string chainOf(TSNode n) const {
    n = unwrap(n);
    if (ts_node_is_null(n)) return "";
    std::string_view t = type(n);
    if (t == "identifier" || t == "this" || t == "super" || t == "type_identifier" ||
        t == "jsx_identifier") {
      return text(n);
    }
    if (t == "member_expression" || t == "nested_identifier" || t == "nested_type_identifier") {
      TSNode object = FieldChild(n, "object");
      TSNode property = FieldChild(n, "property");
      if (ts_node_is_null(object)) object = FieldChild(n, "module");
      if (ts_node_is_null(property)) property = FieldChild(n, "name");
      if (ts_node_is_null(object) || ts_node_is_null(property)) {
        // nested_identifier in the JavaScript grammar has no fields: a.b.c as children.
        std::uint32_t count = ts_node_named_child_count(n);
        if (count < 2) return "";
        object = ts_node_named_child(n, 0);
        property = ts_node_named_child(n, count - 1);
      }
      std::string_view pt = type(property);
      if (pt != "property_identifier" && pt != "private_property_identifier" &&
          pt != "identifier" && pt != "type_identifier") {
        return "";
      }
      std::string base = chainOf(object);
      // F.prototype.constructor is F.
      if (text(property) == "constructor" && base.size() > 10 &&
          base.compare(base.size() - 10, 10, ".prototype") == 0) {
        return base.substr(0, base.size() - 10);
      }
      return base.empty() ? "" : base + "." + text(property);
    }
    if (t == "subscript_expression") {  // a["b"], a["fo" + "o"], a[0]: a.b, a.foo, a.0
      std::string key = constantKey(FieldChild(n, "index"));
      if (type(FieldChild(n, "index")) == "number") key = text(FieldChild(n, "index"));
      if (key.empty() ||
          key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789_$") != std::string::npos) {
        return "";
      }
      std::string base = chainOf(FieldChild(n, "object"));
      return base.empty() ? "" : base + "." + key;
    }
    return "";
  }
  // The class name a type annotation names: "Repo" for `: Repo`, `: Repo<T>`, `: Promise<Repo>`.
  std::string typeName(TSNode annotation) const {
    if (ts_node_is_null(annotation)) return "";
    TSNode n = annotation;
    if (type(n) == "type_annotation" || type(n) == "asserts_annotation") {
      n = ts_node_named_child(n, 0);
    }
    if (ts_node_is_null(n)) return "";
    std::string_view t = type(n);
    if (t == "type_identifier" || t == "nested_type_identifier") return text(n);
    if (t == "generic_type") {
      std::string name = text(FieldChild(n, "name"));
      TSNode args = ts_node_named_child(n, 1);
      if ((name == "Promise" || name == "Readonly") && !ts_node_is_null(args) &&
          ts_node_named_child_count(args) == 1) {
        return typeName(ts_node_named_child(args, 0));
      }
      return name;
    }
    return "";
  }

  // Names bound only inside node (a callback's parameters, a loop's or a catch's variable).
  void hide(TSNode node, std::vector<std::string> names) {
    TSPoint from = ts_node_start_point(node), to = ts_node_end_point(node);
    for (std::string& n : names) {
      out_.hidden.push_back(
          {std::move(n), from.row + 1, from.column + 1, to.row + 1, to.column + 1});
    }
  }

  void addLocals(const std::string& scope, const std::vector<std::string>& names) {
    for (const std::string& n : names) out_.locals.emplace_back(scope, n);
  }

  void walkChildren(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    if (ts_node_is_null(node)) return;
    ForEachNamedChild(node, [&](TSNode child) { Walk(child, scope, cls, depth + 1); });
  }

  void addCall(TSNode site, const std::string& scope, TsCallKind kind, std::string target,
               TSNode callee) {
    TSPoint at = ts_node_start_point(site);
    std::string written = CalleeText(text(callee));
    out_.calls.push_back(
        {scope, kind, std::move(target), std::move(written), at.row + 1, at.column + 1, {}});
  }

  // Functions passed as values: `setTimeout(tick)`, `app.get("/", handler)`, `onClick={this.x}`.
  void references(TSNode list, const std::string& scope) {
    if (ts_node_is_null(list)) return;
    std::uint32_t count = ts_node_named_child_count(list);
    for (std::uint32_t i = 0; i < count && i < 16; ++i) {
      TSNode arg = ts_node_named_child(list, i);
      std::string_view t = type(arg);
      if (t != "identifier" && t != "member_expression") continue;
      std::string chain = chainOf(arg);
      if (chain.empty() || (t == "member_expression" && chain.rfind("this.", 0) != 0)) continue;
      TSPoint at = ts_node_start_point(arg);
      out_.calls.push_back(
          {scope, TsCallKind::kReference, chain, chain, at.row + 1, at.column + 1, {}});
    }
  }

  // The qual of the object a plain name seen from scope stands for.
  std::string objectQual(const std::string& scope, const std::string& name) const {
    std::string where;
    return boundScope(scope, name, where) ? qual(where, name) : name;
  }
  // Object.defineProperty(o, "k", { value: f }), Object.defineProperties(o, { k: { value: f }
  // }): f is member k of o.
  void definedProperties(TSNode fn, TSNode args, const std::string& scope) {
    constexpr std::string_view kDefine = "Object.define";
    if (ts_node_is_null(fn) || ts_node_end_byte(fn) - ts_node_start_byte(fn) < kDefine.size() ||
        file_.text.substr(ts_node_start_byte(fn), kDefine.size()) != kDefine) {
      return;
    }
    std::string callee = chainOf(fn);
    if (callee != "Object.defineProperty" && callee != "Object.defineProperties") return;
    TSNode target = unwrap(ts_node_named_child(args, 0));
    if (ts_node_is_null(target) || type(target) != "identifier") return;
    std::string owner = objectQual(scope, text(target));
    auto valueOfDescriptor = [&](TSNode descriptor, const std::string& key) {
      descriptor = unwrap(descriptor);
      if (key.empty() || ts_node_is_null(descriptor) || type(descriptor) != "object") return;
      ForEachNamedChild(descriptor, [&](TSNode p) {
        if (type(p) != "pair" || text(FieldChild(p, "key")) != "value") return;
        TSNode v = unwrap(FieldChild(p, "value"));
        if (!ts_node_is_null(v) && type(v) == "identifier") {
          out_.script.members[qual(owner, key)] = {scope, text(v)};
        }
      });
    };
    if (callee == "Object.defineProperty") {
      valueOfDescriptor(ts_node_named_child(args, 2), constantKey(ts_node_named_child(args, 1)));
      return;
    }
    TSNode all = unwrap(ts_node_named_child(args, 1));
    if (ts_node_is_null(all) || type(all) != "object") return;
    ForEachNamedChild(all, [&](TSNode p) {
      if (type(p) != "pair") return;
      TSNode key = FieldChild(p, "key");
      std::string k = type(key) == "property_identifier" ? text(key) : constantKey(key);
      valueOfDescriptor(FieldChild(p, "value"), k);
    });
  }

  // What assigning v gives a plain name, as a call target: "#qual" for a function defined here,
  // a name, or "?" for anything else (or a value that depends on where it runs).
  std::string valueOf(TSNode v, const std::string& scope) const {
    v = unwrap(v);
    if (ts_node_is_null(v)) return "?";
    if (isFunctionValue(v)) {
      TSNode own = FieldChild(v, "name");
      return ts_node_is_null(own) ? "?" : "#" + qual(scope, text(own));
    }
    if (type(v) != "identifier") return "?";
    auto it = assigned_.find({scope, text(v)});
    if (it == assigned_.end()) return text(v);
    return it->second.back().straight ? it->second.back().value : "?";
  }
  // Keeps what name is given at node; straight when node is a statement of the body of the
  // function (or the file) itself, so that it runs once and in order, and so does every value
  // the name was given before.
  void assigned(const std::string& scope, const std::string& name, std::string value, TSNode node) {
    // node is the top of the walk's path: its statement and the block around that below it.
    bool straight = false;
    if (path_.size() >= 3 && ts_node_eq(path_.back(), node)) {
      std::string_view st = type(path_[path_.size() - 2]);
      TSNode block = path_[path_.size() - 3];
      straight = (st == "lexical_declaration" || st == "variable_declaration" ||
                  st == "expression_statement") &&
                 (type(block) == "program" || (type(block) == "statement_block" &&
                                               bodies_.count(ts_node_start_byte(block)) != 0));
    }
    std::vector<Assigned>& list = assigned_[{scope, name}];
    straight = straight && (list.empty() || list.back().straight);
    list.push_back({std::move(value), straight});
  }

  // What a computed member's key may be: 'k for a constant (or each branch of a ?: of them, or
  // each string of an array of them indexed), *p for a constant p and more, a plain name for a
  // parameter (the strings the calls pass there); empty when anything.
  std::vector<std::string> computedKeys(TSNode n, const std::string& scope) const {
    n = unwrap(n);
    std::vector<std::string> out;
    if (ts_node_is_null(n)) return out;
    std::string_view t = type(n);
    if (std::string k = constantKey(n); !k.empty()) {
      out.push_back("'" + k);
    } else if (t == "number") {
      out.push_back("'" + text(n));
    } else if (t == "ternary_expression") {
      out = computedKeys(FieldChild(n, "consequence"), scope);
      std::vector<std::string> other = computedKeys(FieldChild(n, "alternative"), scope);
      if (out.empty() || other.empty()) return {};
      out.insert(out.end(), other.begin(), other.end());
    } else if (t == "identifier") {
      out.push_back(text(n));
    } else if (t == "binary_expression" && type(FieldChild(n, "operator")) == "+") {
      // "on" + name: a key that starts so.
      std::string prefix = constantKey(FieldChild(n, "left"));
      if (!prefix.empty()) out.push_back("*" + prefix);
    } else if (t == "subscript_expression" && type(FieldChild(n, "object")) == "identifier") {
      std::string name = text(FieldChild(n, "object"));
      for (std::string sc = scope;;
           sc = sc.substr(0, sc.rfind('.') == std::string::npos ? 0 : sc.rfind('.'))) {
        if (auto it = stringArrays_.find(qual(sc, name)); it != stringArrays_.end()) {
          std::string index = constantKey(FieldChild(n, "index"));
          if (type(FieldChild(n, "index")) == "number") index = text(FieldChild(n, "index"));
          for (std::size_t i = 0; i < it->second.size(); ++i) {
            if (index.empty() || index == std::to_string(i)) out.push_back("'" + it->second[i]);
          }
          break;
        }
        if (sc.empty()) break;
      }
    }
    return out;
  }

  // The arguments that are names or chains, by position; empty when none is.
  std::vector<std::string> argumentChains(TSNode list) const {
    std::vector<std::string> out;
    if (ts_node_is_null(list) || type(list) != "arguments") return out;
    bool any = false;
    ForEachNamedChild(list, [&](TSNode arg) {
      if (type(arg) == "comment") return;
      std::string_view t = type(arg);
      if (isFunctionValue(arg) && ts_node_is_null(FieldChild(arg, "name"))) {
        out.emplace_back(kReturnedClosure);  // a closure: part of the function around the call
      } else if (t == "string" && !stringValue(arg).empty()) {
        out.push_back("'" + stringValue(arg));  // a key a computed member may be given
      } else {
        out.push_back(t == "identifier" || t == "member_expression" ? chainOf(arg) : "");
      }
      any = any || !out.back().empty();
    });
    if (!any) out.clear();
    return out;
  }

  // The members of array and object literal arguments: "position.index" or "position.key"
  // (deeper literals too) -> the name, chain or closure written there.
  void argumentPaths(TSNode list, std::vector<std::pair<std::string, std::string>>& out) const {
    if (ts_node_is_null(list) || type(list) != "arguments") return;
    std::size_t position = 0;
    ForEachNamedChild(list, [&](TSNode arg) {
      std::string_view t = type(arg);
      if (t == "comment") return;
      if (t == "array" || t == "object") literalPaths(arg, std::to_string(position), out, 0);
      ++position;
    });
  }
  void literalPaths(TSNode n, const std::string& path,
                    std::vector<std::pair<std::string, std::string>>& out, int depth) const {
    n = unwrap(n);
    if (ts_node_is_null(n) || depth > 8) return;
    std::string_view t = type(n);
    if (t == "identifier" || t == "member_expression") {
      std::string chain = chainOf(n);
      if (!chain.empty()) out.emplace_back(path, std::move(chain));
    } else if (isFunctionValue(n) && ts_node_is_null(FieldChild(n, "name"))) {
      out.emplace_back(path, kReturnedClosure);
    } else if (t == "array") {
      std::size_t index = 0;  // holes (`[, b]`) are commas only
      for (std::uint32_t i = 0; i < ts_node_child_count(n); ++i) {
        TSNode c = ts_node_child(n, i);
        if (!ts_node_is_named(c)) {
          if (type(c) == ",") ++index;
          continue;
        }
        if (type(c) == "spread_element") break;
        literalPaths(c, path + "." + std::to_string(index), out, depth + 1);
      }
    } else if (t == "object") {
      ForEachNamedChild(n, [&](TSNode m) {
        std::string_view mt = type(m);
        if (mt == "shorthand_property_identifier") {
          out.emplace_back(path + "." + text(m), text(m));
        } else if (mt == "pair" && type(FieldChild(m, "key")) == "property_identifier") {
          literalPaths(FieldChild(m, "value"), path + "." + text(FieldChild(m, "key")), out,
                       depth + 1);
        }
      });
    }
  }

  // JSDoc, the way JavaScript code writes its types: the /** */ comment just before a
  // definition (or before the declaration, export or assignment holding it).
  TSNode docComment(TSNode node) const {
    for (int level = 0; level < 4 && !ts_node_is_null(node); ++level) {
      TSNode prev = ts_node_prev_named_sibling(node);
      if (!ts_node_is_null(prev) && type(prev) == "comment") {
        std::string_view t = file_.text.substr(ts_node_start_byte(prev), 3);
        if (t == "/**") return prev;
      }
      TSNode parent = ts_node_parent(node);
      if (ts_node_is_null(parent)) break;
      std::string_view pt = type(parent);
      if (pt != "variable_declarator" && pt != "lexical_declaration" &&
          pt != "variable_declaration" && pt != "export_statement" && pt != "pair" &&
          pt != "assignment_expression" && pt != "expression_statement" &&
          pt != "public_field_definition" && pt != "field_definition") {
        break;
      }
      node = parent;
    }
    return TSNode{};
  }

  // Each `@tag {Type} name` of a doc comment, as (type, name); name is empty for @returns and
  // @type.
  static std::vector<std::pair<std::string, std::string>> docTags(std::string_view text,
                                                                  std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = 0;
    while ((at = text.find(tag, at)) != std::string_view::npos) {
      at += tag.size();
      if (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) != 0)) continue;
      std::size_t open = text.find_first_not_of(" \t", at);
      if (open == std::string_view::npos || text[open] != '{') continue;
      std::size_t close = text.find('}', open);
      if (close == std::string_view::npos) break;
      std::string ty(text.substr(open + 1, close - open - 1));
      std::size_t n = text.find_first_not_of(" \t[", close + 1);
      std::size_t end = n;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 ||
                                   text[end] == '_' || text[end] == '$' || text[end] == '.')) {
        ++end;
      }
      // `@param {T} options.name` documents a destructured parameter: the local is `name`.
      if (n != std::string_view::npos) {
        std::size_t dot = text.substr(n, end - n).rfind('.');
        if (dot != std::string_view::npos) n += dot + 1;
      }
      out.emplace_back(std::move(ty), n == std::string_view::npos
                                          ? std::string()
                                          : std::string(text.substr(n, end - n)));
      at = close;
    }
    return out;
  }

  // A JSDoc type as a name the resolver can follow: "Repo", "ns.Repo", or for
  // `import("./repo").Repo` an import under a name of its own; "" for anything else
  // (unions, generics, records).
  std::string docType(std::string ty, TSNode site) {
    while (!ty.empty() && (ty.front() == ' ' || ty.front() == '?' || ty.front() == '!')) {
      ty.erase(0, 1);
    }
    while (!ty.empty() && (ty.back() == ' ' || ty.back() == '=')) ty.pop_back();
    if (ty.rfind("import(", 0) == 0) {
      std::size_t q1 = ty.find_first_of("\"'");
      std::size_t q2 = q1 == std::string::npos ? q1 : ty.find(ty[q1], q1 + 1);
      if (q2 == std::string::npos || ty.compare(q2 + 1, 1, ")") != 0) return "";
      std::string spec = ty.substr(q1 + 1, q2 - q1 - 1);
      std::string member = ty.size() > q2 + 3 && ty[q2 + 2] == '.' ? ty.substr(q2 + 3) : "";
      if (member.find_first_not_of(
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$") !=
          std::string::npos) {
        return "";
      }
      std::string local = "import(" + spec + ")" + (member.empty() ? "" : ":" + member);
      for (char& c : local) {
        if (c == '.') c = ':';
      }
      TSPoint at = ts_node_start_point(site);
      out_.imports.push_back(
          {local, spec, member.empty() ? "=" : member, at.row + 1, at.column + 1});
      return local;
    }
    if (ty.empty() ||
        ty.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$.") !=
            std::string::npos) {
      return "";
    }
    return ty;
  }

  void docFunction(TSNode node, TsDefinition& d) {
    TSNode comment = docComment(node);
    if (ts_node_is_null(comment)) return;
    std::string text = this->text(comment);
    if (text.find('@') == std::string::npos) return;
    for (auto& [ty, name] : docTags(text, "@param")) {
      std::string resolved = docType(ty, comment);
      if (!resolved.empty() && !name.empty())
        out_.variables.push_back({d.qual, name, resolved, "", ""});
    }
    if (d.returnType.empty()) {
      for (const char* tag : {"@returns", "@return"}) {
        for (auto& [ty, name] : docTags(text, tag)) d.returnType = docType(ty, comment);
      }
    }
  }

  // /** @import X from "./x" */, /** @import { A, B as C } from "./x" */,
  // /** @import * as ns from "./x" */: imports for types, written as JSDoc.
  void jsdocImports(TSNode comment) {
    std::string text = this->text(comment);
    TSPoint at = ts_node_start_point(comment);
    std::size_t pos = 0;
    while ((pos = text.find("@import", pos)) != std::string::npos) {
      pos += 7;
      std::size_t from = text.find(" from ", pos);
      std::size_t q1 = from == std::string::npos ? from : text.find_first_of("\"'", from);
      std::size_t q2 = q1 == std::string::npos ? q1 : text.find(text[q1], q1 + 1);
      if (q2 == std::string::npos) break;
      std::string spec = text.substr(q1 + 1, q2 - q1 - 1);
      std::string clause = text.substr(pos, from - pos);
      auto words = [](const std::string& s) {
        std::vector<std::string> out;
        std::string w;
        for (char c : s) {
          if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
              c == '*') {
            w.push_back(c);
          } else if (!w.empty()) {
            out.push_back(std::move(w));
            w.clear();
          }
          if (c == ',' || c == '{' || c == '}') out.emplace_back(1, c);
        }
        if (!w.empty()) out.push_back(std::move(w));
        return out;
      };
      std::vector<std::string> w = words(clause);
      bool braces = false;
      for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "{") braces = true;
        if (w[i] == "}") braces = false;
        if (w[i] == "{" || w[i] == "}" || w[i] == "," || w[i] == "type") continue;
        if (w[i] == "*" && i + 2 < w.size() && w[i + 1] == "as") {
          out_.imports.push_back({w[i + 2], spec, "*", at.row + 1, at.column + 1});
          i += 2;
        } else if (i + 2 < w.size() && w[i + 1] == "as") {
          out_.imports.push_back({w[i + 2], spec, w[i], at.row + 1, at.column + 1});
          i += 2;
        } else {
          out_.imports.push_back(
              {w[i], spec, braces ? w[i] : "default", at.row + 1, at.column + 1});
        }
      }
      pos = q2;
    }
  }

  // /** @typedef {import("./x").Y} Z */ names Z as an import.
  void typedefs(TSNode comment) {
    std::string text = this->text(comment);
    for (auto& [ty, name] : docTags(text, "@typedef")) {
      if (name.empty() || ty.rfind("import(", 0) != 0) continue;
      std::string local = docType(ty, comment);
      if (local.empty()) continue;
      out_.imports.back().local = name;  // the import docType added, under the typedef's name
    }
  }

  void parameters(TSNode params, const std::string& scope, const std::string& cls) {
    if (ts_node_is_null(params)) return;
    std::uint32_t count = ts_node_named_child_count(params);
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode p = ts_node_named_child(params, i);
      std::string_view t = type(p);
      if (t != "required_parameter" && t != "optional_parameter") continue;
      TSNode pattern = FieldChild(p, "pattern");
      if (ts_node_is_null(pattern) || type(pattern) != "identifier") continue;
      std::string name = text(pattern);
      std::string ty = typeName(FieldChild(p, "type"));
      if (ty.empty()) continue;
      out_.variables.push_back({scope, name, ty, "", ""});
      // A constructor's `private repo: Repo` is also a field.
      bool property = false;
      for (std::uint32_t k = 0; k < ts_node_named_child_count(p); ++k) {
        std::string_view kt = type(ts_node_named_child(p, k));
        if (kt == "accessibility_modifier" || kt == "override_modifier") property = true;
      }
      if (property && !cls.empty()) {
        for (TsClass& c : out_.classes) {
          if (c.qual == cls) c.fieldTypes[name] = ty;
        }
      }
    }
  }

  // A function-like node bound to `q`: a definition, its parameters' types and its body.
  void function(TSNode node, const std::string& q, const std::string& parent,
                const std::string& kind, const std::string& cls, int depth) {
    TsDefinition d;
    d.qual = q;
    d.parent = parent;
    d.kind = kind;
    d.returnType = typeName(FieldChild(node, "return_type"));
    d.line = lineOf(node);
    d.endLine = ts_node_end_point(node).row + 1;
    docFunction(node, d);
    d.params = ParameterNames(node, file_.text);
    d.paramPaths = ParameterPaths(node, file_.text);
    if (d.returnType.empty()) {
      TsReturned r = ReturnedValue(node, file_.text);
      d.returnNew = std::move(r.newClass);
      d.returnMembers = std::move(r.members);
      d.returnFunction = std::move(r.function);
    }
    if (d.kind == "function" && d.parent.empty()) plainFunctions_.insert(q);
    if (isAccessor(node)) out_.accessors.push_back(q);
    out_.definitions.push_back(std::move(d));
    addLocals(q, AllParameterNames(node, file_.text));
    parameters(FieldChild(node, "parameters"), q, cls);
    bindParameters(node, q);
    bodies_.insert(ts_node_start_byte(FieldChild(node, "body")));
    Walk(FieldChild(node, "body"), q, cls, depth + 1);
  }

  // Whether a method is a getter or a setter (`get x()`, `static set x(v)`).
  static bool isAccessor(TSNode method) {
    if (type(method) != "method_definition") return false;
    for (std::uint32_t i = 0; i < ts_node_child_count(method); ++i) {
      TSNode c = ts_node_child(method, i);
      if (ts_node_is_named(c)) break;  // the name: the keywords come before it
      std::string_view t = type(c);
      if (t == "get" || t == "set") return true;
    }
    return false;
  }

  // Whether scope names a function (not a class, an object or a method of either).
  bool isFunctionScope(const std::string& scope) const { return plainFunctions_.count(scope) != 0; }

  bool isFunctionValue(TSNode v) const {
    if (ts_node_is_null(v)) return false;
    std::string_view t = type(v);
    return t == "arrow_function" || t == "function_expression" || t == "function" ||
           t == "generator_function";
  }

  void classNode(TSNode node, const std::string& q, int depth) {
    TsClass c;
    c.qual = q;
    std::uint32_t count = ts_node_named_child_count(node);
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode child = ts_node_named_child(node, i);
      if (type(child) != "class_heritage") continue;
      // JavaScript: class_heritage holds the extended expression; TypeScript: extends_clause and
      // implements_clause.
      std::uint32_t n = ts_node_named_child_count(child);
      for (std::uint32_t k = 0; k < n; ++k) {
        TSNode part = ts_node_named_child(child, k);
        std::string_view pt = type(part);
        if (pt == "extends_clause") {
          std::string base = chainOf(FieldChild(part, "value"));
          if (!base.empty()) c.bases.push_back(base);
        } else if (pt == "implements_clause") {
          for (std::uint32_t m = 0; m < ts_node_named_child_count(part); ++m) {
            std::string name = typeName(ts_node_named_child(part, m));
            if (!name.empty()) c.implements.push_back(name);
          }
        } else {
          std::string base = chainOf(part);
          if (!base.empty()) c.bases.push_back(base);
        }
      }
    }
    addClass(std::move(c));
    out_.definitions.push_back(
        {q, "", "class", "", lineOf(node), ts_node_end_point(node).row + 1, {}, {}, {}, {}});
    TSNode body = FieldChild(node, "body");
    if (ts_node_is_null(body)) return;
    ForEachNamedChild(body, [&](TSNode member) { classMember(member, q, depth + 1); });
  }

  // The last class of that qual (a map, so a file of many classes costs no scan per lookup).
  TsClass* classNamed(const std::string& q) {
    auto it = classIndex_.find(q);
    return it == classIndex_.end() ? nullptr : &out_.classes[it->second];
  }
  void addClass(TsClass c) {
    classIndex_[c.qual] = out_.classes.size();
    out_.classes.push_back(std::move(c));
  }

  void classMember(TSNode member, const std::string& cls, int depth) {
    std::string_view t = type(member);
    if (t == "method_definition" || t == "abstract_method_signature" || t == "method_signature") {
      TSNode name = FieldChild(member, "name");
      std::string_view nt = type(name);
      if (nt != "property_identifier" && nt != "private_property_identifier" &&
          nt != "identifier") {
        return Walk(FieldChild(member, "body"), cls, cls, depth + 1);  // computed name: no node
      }
      std::string n = text(name);
      function(member, qual(cls, n), cls, n == "constructor" ? "constructor" : "method", cls,
               depth);
      return;
    }
    if (t == "public_field_definition" || t == "field_definition" || t == "property_signature") {
      TSNode name = FieldChild(member, "name");
      if (ts_node_is_null(name)) name = FieldChild(member, "property");
      std::string n = text(name);
      TSNode value = unwrap(FieldChild(member, "value"));
      if (isFunctionValue(value)) {
        function(value, qual(cls, n), cls, "method", cls, depth);
        return;
      }
      std::string ty = typeName(FieldChild(member, "type"));
      if (ty.empty() && !ts_node_is_null(value) && type(value) == "new_expression") {
        ty = chainOf(FieldChild(value, "constructor"));
      }
      if (!ty.empty()) {
        if (TsClass* c = classNamed(cls)) c->fieldTypes[n] = ty;
      }
      Walk(value, cls, cls, depth + 1);
      return;
    }
    walkChildren(member, cls, cls, depth);  // static blocks, decorators
  }

  void interfaceNode(TSNode node, const std::string& q) {
    TsClass c;
    c.qual = q;
    c.isInterface = true;
    std::uint32_t count = ts_node_named_child_count(node);
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode child = ts_node_named_child(node, i);
      if (type(child) == "extends_type_clause") {
        for (std::uint32_t k = 0; k < ts_node_named_child_count(child); ++k) {
          std::string name = typeName(ts_node_named_child(child, k));
          if (!name.empty()) c.bases.push_back(name);
        }
      }
    }
    addClass(std::move(c));
    out_.definitions.push_back(
        {q, "", "interface", "", lineOf(node), ts_node_end_point(node).row + 1, {}, {}, {}, {}});
    TSNode body = FieldChild(node, "body");
    if (ts_node_is_null(body)) return;
    for (std::uint32_t i = 0; i < ts_node_named_child_count(body); ++i) {
      TSNode member = ts_node_named_child(body, i);
      std::string_view t = type(member);
      if (t == "method_signature") {
        TSNode name = FieldChild(member, "name");
        out_.definitions.push_back({qual(q, text(name)),
                                    q,
                                    "method",
                                    typeName(FieldChild(member, "return_type")),
                                    lineOf(member),
                                    ts_node_end_point(member).row + 1,
                                    {},
                                    {},
                                    {},
                                    {}});
      } else if (t == "property_signature") {
        std::string ty = typeName(FieldChild(member, "type"));
        if (!ty.empty()) {
          if (TsClass* owner = classNamed(q))
            owner->fieldTypes[text(FieldChild(member, "name"))] = ty;
        }
      }
    }
  }

  // An object literal bound to `q`: its function-valued members are definitions `q.key`.
  void objectLiteral(TSNode object, const std::string& q, const std::string& scope,
                     const std::string& cls, int depth, bool exportMembers) {
    out_.objects.push_back(q);
    std::uint32_t count = ts_node_named_child_count(object);
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode member = ts_node_named_child(object, i);
      std::string_view t = type(member);
      if (t == "method_definition") {
        TSNode name = FieldChild(member, "name");
        std::string key = text(name);
        if (type(name) == "computed_property_name") {
          Walk(FieldChild(member, "body"), scope, cls, depth + 1);
          continue;
        }
        if (type(name) == "string") key = stringValue(name);
        function(member, qual(q, key), "", "method", cls, depth);
        if (exportMembers) out_.exports.push_back({key, qual(q, key), ""});
      } else if (t == "pair") {
        TSNode key = FieldChild(member, "key");
        std::string k = type(key) == "string" ? stringValue(key) : text(key);
        TSNode value = unwrap(FieldChild(member, "value"));
        if (type(key) != "computed_property_name" && isFunctionValue(value)) {
          function(value, qual(q, k), "", "method", cls, depth);
          if (exportMembers) out_.exports.push_back({k, qual(q, k), ""});
        } else {
          if (exportMembers && !ts_node_is_null(value) && type(value) == "identifier") {
            out_.exports.push_back({k, text(value), ""});
          }
          Walk(value, scope, cls, depth + 1);
        }
      } else if (t == "shorthand_property_identifier") {
        if (exportMembers) out_.exports.push_back({text(member), text(member), ""});
      } else {
        Walk(member, scope, cls, depth + 1);
      }
    }
  }

  void declarator(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode name = FieldChild(node, "name");
    TSNode value = unwrap(FieldChild(node, "value"));
    bindPattern(name, scope, 0);
    if (!ts_node_is_null(name) && type(name) == "identifier") {
      elementVariable(text(name), value, scope, cls);
    }
    // var root = this where this is the global object: root.Lib = ... is window.Lib = ...
    if (!ts_node_is_null(value) && type(value) == "this" && thisIsGlobal(scope) &&
        type(name) == "identifier") {
      globalNames_.insert(text(name));
    }
    // const keys = ["a", "b"]: what keys[i] may give, as a computed member's key.
    if (!ts_node_is_null(value) && type(value) == "array" && type(name) == "identifier") {
      std::vector<std::string> strings;
      bool all = true;
      ForEachNamedChild(value, [&](TSNode element) {
        std::string k = constantKey(element);
        all = all && !k.empty();
        strings.push_back(std::move(k));
      });
      if (all && !strings.empty()) stringArrays_[qual(scope, text(name))] = std::move(strings);
      // const fns = [f, g]; fns[0](): an object whose members are the indexes.
      std::string q = qual(scope, text(name));
      out_.objects.push_back(q);
      std::size_t index = 0;
      ForEachNamedChild(value, [&](TSNode element) {
        if (type(element) == "comment") return;
        if (type(element) == "identifier") {
          out_.script.members[qual(q, std::to_string(index))] = {scope, text(element)};
        }
        ++index;
      });
    }
    // const x = require("m"), const { a, b: c } = require("m"), const y = require("m").y
    if (!ts_node_is_null(value) && type(value) == "call_expression" &&
        text(FieldChild(value, "function")) == "require") {
      std::string spec = stringValue(ts_node_named_child(FieldChild(value, "arguments"), 0));
      if (!spec.empty()) {
        requireBinding(name, spec, "=", value);
        return;
      }
    }
    if (!ts_node_is_null(value) && type(value) == "member_expression") {
      TSNode object = FieldChild(value, "object");
      if (type(object) == "call_expression" && text(FieldChild(object, "function")) == "require") {
        std::string spec = stringValue(ts_node_named_child(FieldChild(object, "arguments"), 0));
        if (!spec.empty()) {
          requireBinding(name, spec, text(FieldChild(value, "property")), value);
          return;
        }
      }
    }
    if (ts_node_is_null(name) || type(name) != "identifier") {
      std::vector<std::string> names;
      AddBoundNames(name, file_.text, names);
      addLocals(scope, names);
      std::string from = chainOf(value);
      // const { t } = useI18n(): t is what useI18n returns as t.
      if (from.empty() && !ts_node_is_null(value) && type(value) == "call_expression") {
        from = chainOf(FieldChild(value, "function"));
        if (!from.empty()) from += "()";
      }
      destructuredAliases(name, from, scope);
      Walk(value, scope, cls, depth + 1);
      return;
    }
    std::string n = text(name);
    std::string q = qual(scope, n);
    assigned(scope, n, isFunctionValue(value) ? "#" + q : valueOf(value, scope), node);
    if (boundClosure(value, q, scope, cls, depth)) return;
    if (factoryClass(value, q, scope, cls, depth)) return;
    if (auto named = factoryLiterals_.find(n); named != factoryLiterals_.end() && scope.empty() &&
                                               ts_node_eq(named->second.literal, value)) {
      factoryMembers(named->second, q, depth);
      return;
    }
    if (isFunctionValue(value)) {
      function(value, q, "", "function", cls, depth);
      return;
    }
    if (!ts_node_is_null(value) && type(value) == "class") {
      TSNode own = FieldChild(value, "name");
      (void)own;
      classNode(value, q, depth);
      return;
    }
    if (!ts_node_is_null(value) && type(value) == "object") {
      if (ts_node_named_child_count(value) == 0) emptyObjects_.insert(q);
      objectLiteral(value, q, scope, cls, depth, false);
      return;
    }
    if (!ts_node_is_null(value) && type(value) == "identifier") {
      out_.aliases[q] = text(value);
      return;
    }
    // const f = api.load, const g = api["save"]: the names stand for those members.
    if (!ts_node_is_null(value) &&
        (type(value) == "member_expression" || type(value) == "subscript_expression")) {
      std::string chain = chainOf(value);
      if (!chain.empty() && chain.rfind("this.", 0) != 0) {
        out_.aliases[q] = chain;
        out_.locals.emplace_back(scope, n);
        return;
      }
    }
    // const g = f.bind(o), const b = Object.create(proto): g stands for f, b has proto's members.
    if (!ts_node_is_null(value) && type(value) == "call_expression") {
      std::string callee = chainOf(FieldChild(value, "function"));
      TSNode first = unwrap(ts_node_named_child(FieldChild(value, "arguments"), 0));
      std::string bound;
      if ((callee == "Function.prototype.bind.call" || callee == "Function.prototype.bind.apply") &&
          !ts_node_is_null(first) && type(first) == "identifier") {
        bound = text(first);  // Function.prototype.bind.call(f, o): f.bind(o)
      } else if (callee.size() > 5 && callee.compare(callee.size() - 5, 5, ".bind") == 0) {
        bound = callee.substr(0, callee.size() - 5);
      } else if (callee == "Object.create" && !ts_node_is_null(first) &&
                 type(first) == "identifier") {
        bound = text(first);
      }
      if (!bound.empty() && bound.rfind("this", 0) != 0) {
        out_.aliases[q] = bound;
        out_.locals.emplace_back(scope, n);
        Walk(value, scope, cls, depth + 1);
        return;
      }
    }
    // const View = memo((props) => ...), const Field = forwardRef(function Field() {}),
    // const useStore = create((set) => ...): the function is the name's definition; with a
    // name as the argument (memo(View)), the name stands for that one.
    if (!ts_node_is_null(value) && type(value) == "call_expression" &&
        type(FieldChild(value, "function")) != "call_expression") {
      TSNode args = FieldChild(value, "arguments");
      TSNode first = unwrap(ts_node_named_child(args, 0));
      if (isFunctionValue(first)) {
        std::string callee = chainOf(FieldChild(value, "function"));
        if (!callee.empty() && callee != "require") {
          addCall(value, scope,
                  callee.find('.') == std::string::npos ? TsCallKind::kName : TsCallKind::kMember,
                  callee, FieldChild(value, "function"));
        }
        function(first, q, "", "function", cls, depth);
        for (std::uint32_t i = 1; i < ts_node_named_child_count(args); ++i) {
          Walk(ts_node_named_child(args, i), scope, cls, depth + 1);
        }
        return;
      }
      std::string callee = text(FieldChild(value, "function"));
      if (!ts_node_is_null(first) && type(first) == "identifier" &&
          (callee == "memo" || callee == "React.memo" || callee == "forwardRef" ||
           callee == "React.forwardRef" || callee == "observer")) {
        out_.aliases[q] = text(first);
        Walk(value, scope, cls, depth + 1);
        return;
      }
    }
    // new Proxy(target, {}) with a handler that has no traps: target's members.
    if (!ts_node_is_null(value) && type(value) == "new_expression" &&
        text(FieldChild(value, "constructor")) == "Proxy") {
      TSNode args = FieldChild(value, "arguments");
      TSNode target = unwrap(ts_node_named_child(args, 0));
      TSNode handler = unwrap(ts_node_named_child(args, 1));
      bool noTraps = false;
      if (!ts_node_is_null(handler) && type(handler) == "object") {
        noTraps = ts_node_named_child_count(handler) == 0;
      } else if (!ts_node_is_null(handler) && type(handler) == "identifier") {
        // {} and given no member since (h.get = ... would be a trap).
        std::string hq = objectQual(scope, text(handler));
        noTraps =
            emptyObjects_.count(hq) != 0 &&
            std::none_of(out_.definitions.begin(), out_.definitions.end(),
                         [&](const TsDefinition& d) { return d.qual.rfind(hq + ".", 0) == 0; });
        auto m = out_.script.members.lower_bound(hq + ".");
        if (m != out_.script.members.end() && m->first.rfind(hq + ".", 0) == 0) noTraps = false;
      }
      if (noTraps && ts_node_named_child_count(args) == 2 && !ts_node_is_null(target) &&
          type(target) == "identifier") {
        out_.aliases[q] = text(target);
        out_.locals.emplace_back(scope, n);
        Walk(value, scope, cls, depth + 1);
        return;
      }
    }
    TsVariable v{scope, n, typeName(FieldChild(node, "type")), "", ""};
    if (!ts_node_is_null(value) && type(value) == "new_expression") {
      v.newClass = chainOf(FieldChild(value, "constructor"));
    } else if (!ts_node_is_null(value) && type(value) == "call_expression") {
      v.callee = chainOf(FieldChild(value, "function"));
      if (!v.callee.empty()) {
        v.args = argumentChains(FieldChild(value, "arguments"));
        argumentPaths(FieldChild(value, "arguments"), v.argPaths);
      }
    }
    if (!v.type.empty() || !v.newClass.empty() || !v.callee.empty()) {
      out_.variables.push_back(std::move(v));
    }
    out_.locals.emplace_back(scope, n);
    Walk(value, scope, cls, depth + 1);
  }

  // const { load, save: store } = api: load stands for api.load, store for api.save.
  void destructuredAliases(TSNode pattern, const std::string& chain, const std::string& scope) {
    if (chain.empty() || chain.rfind("this", 0) == 0) return;
    if (type(pattern) == "array_pattern") {  // const [, b] = f(): b is what f returns at 1
      std::size_t index = 0;
      for (std::uint32_t i = 0; i < ts_node_child_count(pattern); ++i) {
        TSNode p = ts_node_child(pattern, i);
        if (type(p) == ",") {
          ++index;
        } else if (type(p) == "identifier") {
          out_.aliases[qual(scope, text(p))] = chain + "." + std::to_string(index);
        }
      }
      return;
    }
    if (type(pattern) != "object_pattern") return;
    ForEachNamedChild(pattern, [&](TSNode p) {
      std::string_view t = type(p);
      if (t == "shorthand_property_identifier_pattern") {
        out_.aliases[qual(scope, text(p))] = chain + "." + text(p);
      } else if (t == "pair_pattern") {
        TSNode key = FieldChild(p, "key"), value = FieldChild(p, "value");
        if (type(key) == "property_identifier" && type(value) == "identifier") {
          out_.aliases[qual(scope, text(value))] = chain + "." + text(key);
        }
      }
    });
  }

  void requireBinding(TSNode name, const std::string& spec, const std::string& imported,
                      TSNode site) {
    out_.script.commonJs = true;
    TSPoint at = ts_node_start_point(site);
    if (!ts_node_is_null(name) && type(name) == "identifier") {
      out_.imports.push_back({text(name), spec, imported, at.row + 1, at.column + 1});
      return;
    }
    if (!ts_node_is_null(name) && type(name) == "object_pattern" && imported == "=") {
      for (std::uint32_t i = 0; i < ts_node_named_child_count(name); ++i) {
        TSNode p = ts_node_named_child(name, i);
        std::string_view t = type(p);
        if (t == "shorthand_property_identifier_pattern") {
          out_.imports.push_back({text(p), spec, text(p), at.row + 1, at.column + 1});
        } else if (t == "pair_pattern") {
          TSNode value = FieldChild(p, "value");
          if (type(value) == "identifier") {
            out_.imports.push_back(
                {text(value), spec, text(FieldChild(p, "key")), at.row + 1, at.column + 1});
          }
        }
      }
      return;
    }
    out_.imports.push_back({"", spec, "", at.row + 1, at.column + 1});
  }

  void assignment(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    std::string left = chainOf(FieldChild(node, "left"));
    TSNode right = unwrap(FieldChild(node, "right"));
    if (TSNode l = FieldChild(node, "left"); !ts_node_is_null(l) && type(l) == "identifier") {
      elementVariable(left, right, scope, cls);
    }
    // xs[i] = new C(), xs = [new C(), ...]: what the elements of xs may be.
    if (TSNode l = unwrap(FieldChild(node, "left"));
        !ts_node_is_null(l) && type(l) == "subscript_expression") {
      element(chainOf(FieldChild(l, "object")), right, scope, cls);
    } else if (!left.empty() && !ts_node_is_null(right) && type(right) == "array") {
      ForEachNamedChild(right, [&](TSNode e) { element(left, e, scope, cls); });
    } else if (!left.empty() && !ts_node_is_null(right) &&
               (type(right) != "object" || ts_node_named_child_count(right) != 0)) {
      element(left, TSNode{}, scope, cls);  // any other value than {}: anything
    }
    // cache[key] = handler: handler is a member of cache under a key the code computes.
    if (TSNode l = FieldChild(node, "left");
        left.empty() && type(l) == "subscript_expression" &&
        type(unwrap(FieldChild(l, "object"))) == "identifier" && !ts_node_is_null(right) &&
        type(right) == "identifier") {
      out_.script.members[qual(objectQual(scope, text(unwrap(FieldChild(l, "object")))),
                               kComputedMember)] = {scope, text(right)};
    }
    // ({ load } = api): load stands for api.load, unless it was given a value before.
    if (type(FieldChild(node, "left")) == "object_pattern" && !chainOf(right).empty()) {
      std::vector<std::string> names;
      AddBoundNames(FieldChild(node, "left"), file_.text, names);
      for (const std::string& n : names) {
        if (out_.aliases.count(qual(scope, n)) != 0) out_.reassigned.push_back(n);
      }
      destructuredAliases(FieldChild(node, "left"), chainOf(right), scope);
    }
    if (type(FieldChild(node, "left")) == "identifier")
      assigned(scope, left, valueOf(right, scope), node);
    if (type(FieldChild(node, "left")) == "identifier" && !isFunctionValue(right) &&
        (ts_node_is_null(right) || type(right) != "class") && !returnsItself(right, left) &&
        namespaceOf(right).empty()) {
      out_.reassigned.push_back(left);
      // store = new Store(): the variable holds a Store.
      if (!ts_node_is_null(right) && type(right) == "new_expression") {
        std::string made = chainOf(FieldChild(right, "constructor"));
        if (!made.empty()) out_.variables.push_back({scope, left, "", made, ""});
      }
    }
    std::string exported;
    if (left == "module.exports" || (left == "exports" && scope.empty())) {
      exported = "=";
    } else if (left.rfind("module.exports.", 0) == 0 && left.find('.', 15) == std::string::npos) {
      exported = left.substr(15);
    } else if (left.rfind("exports.", 0) == 0 && left.find('.', 8) == std::string::npos) {
      exported = left.substr(8);
    }
    if (!exported.empty()) {
      out_.script.commonJs = true;
      if (!ts_node_is_null(right) && type(right) == "identifier") {
        out_.exports.push_back({exported, text(right), ""});
        return;
      }
      if (exported == "=" && !ts_node_is_null(right) && type(right) == "object") {
        objectLiteral(right, "", "", cls, depth, true);
        out_.objects.pop_back();  // the members are top-level names, not an object's
        return;
      }
      if (isFunctionValue(right) || (!ts_node_is_null(right) && type(right) == "class")) {
        TSNode own = FieldChild(right, "name");
        std::string n = ts_node_is_null(own) ? (exported == "=" ? "default" : exported) : text(own);
        if (type(right) == "class") {
          classNode(right, n, depth);
        } else {
          function(right, n, "", "function", cls, depth);
        }
        out_.exports.push_back({exported, n, ""});
        return;
      }
    }
    // Foo.prototype.m = function () {}: a method of Foo.
    if (std::size_t at = left.find(".prototype."); at != std::string::npos &&
                                                   left.find('.', at + 11) == std::string::npos &&
                                                   isFunctionValue(right) && scope.empty()) {
      std::string owner = left.substr(0, at);
      out_.objects.push_back(owner);  // the prototype's owner: its methods are its members
      function(right, owner + "." + left.substr(at + 11), "", "method", owner, depth);
      return;
    }
    // this.m = function () {} in a constructor function's body: a method of that function.
    if (cls.empty() && !scope.empty() && left.rfind("this.", 0) == 0 &&
        left.find('.', 5) == std::string::npos && isFunctionValue(right) &&
        isFunctionScope(scope)) {
      out_.objects.push_back(scope);  // the constructor: its methods are its members
      function(right, scope + "." + left.substr(5), "", "method", "", depth);
      return;
    }
    if (scriptAssignment(left, right, scope, cls, depth)) return;
    // /** @type {Repo} */ this.repo = ...: a field of the written type.
    if (!cls.empty() && left.rfind("this.", 0) == 0 && left.find('.', 5) == std::string::npos) {
      TSNode comment = docComment(node);
      if (!ts_node_is_null(comment)) {
        for (auto& [ty, name] : docTags(text(comment), "@type")) {
          std::string resolved = docType(ty, comment);
          if (TsClass* c = classNamed(cls); c != nullptr && !resolved.empty()) {
            c->fieldTypes.emplace(left.substr(5), resolved);
          }
        }
      }
    }
    // this.repo = new Repo() in a constructor: a field of known type.
    if (!cls.empty() && left.rfind("this.", 0) == 0 && left.find('.', 5) == std::string::npos &&
        !ts_node_is_null(right) && type(right) == "new_expression") {
      std::string ty = chainOf(FieldChild(right, "constructor"));
      if (TsClass* c = classNamed(cls); c != nullptr && !ty.empty()) {
        c->fieldTypes.emplace(left.substr(5), ty);
      }
    }
    walkChildren(node, scope, cls, depth);
  }

  void call(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode fn = FieldChild(node, "function");
    TSNode args = FieldChild(node, "arguments");
    std::string_view ft = type(fn);
    if (ft == "import") {  // import("./m")
      std::string spec = stringValue(ts_node_named_child(args, 0));
      if (!spec.empty()) {
        TSPoint at = ts_node_start_point(node);
        out_.imports.push_back({"", spec, "*", at.row + 1, at.column + 1});
      }
      walkChildren(args, scope, cls, depth);
      return;
    }
    if (ft == "identifier" && text(fn) == "require") {
      std::string spec = stringValue(ts_node_named_child(args, 0));
      if (!spec.empty()) {
        out_.script.commonJs = true;
        TSPoint at = ts_node_start_point(node);
        out_.imports.push_back({"", spec, "", at.row + 1, at.column + 1});
        return;
      }
    }
    if (umd_ != nullptr && ft == "identifier" && text(fn) == umd_->param) {
      // The wrapper runs the factory: factory(exports), factory((root.Lib = {})).
      ForEachNamedChild(args, [&](TSNode arg) {
        arg = unwrap(arg);
        if (type(arg) != "assignment_expression") return;
        std::string left = chainOf(FieldChild(arg, "left"));
        std::size_t dot = left.find('.');
        if (dot != std::string::npos && globalNames_.count(left.substr(0, dot)) != 0) {
          umd_->globals.push_back(left.substr(dot + 1));
        }
      });
      walkChildren(args, scope, cls, depth);
      return;
    }
    if (scriptCall(node, scope, cls, depth)) return;
    if (elementCall(node, scope, cls, depth)) return;
    // xs.push(new C()): what the elements of xs may be.
    if (std::string pushed = chainOf(fn);
        pushed.size() > 5 && pushed.compare(pushed.size() - 5, 5, ".push") == 0) {
      ForEachNamedChild(
          args, [&](TSNode a) { element(pushed.substr(0, pushed.size() - 5), a, scope, cls); });
    }
    definedProperties(fn, args, scope);
    TSNode callee = unwrap(fn);
    if (!ts_node_is_null(callee) && type(callee) == "super") {
      addCall(node, scope, TsCallKind::kSuperCall, "super", callee);
    } else if (!ts_node_is_null(callee) && type(callee) == "call_expression" &&
               !chainOf(FieldChild(callee, "function")).empty()) {
      // f()(): the function f returns is called; f() itself is a call of its own.
      addCall(node, scope, TsCallKind::kResult, chainOf(FieldChild(callee, "function")), fn);
      Walk(callee, scope, cls, depth + 1);
    } else {
      std::string chain = chainOf(callee);
      // handlers[i](), ops[name](): one of the members of handlers.
      if (chain.empty() && !ts_node_is_null(callee) && type(callee) == "subscript_expression" &&
          !chainOf(FieldChild(callee, "object")).empty()) {
        addCall(node, scope, TsCallKind::kComputed, chainOf(FieldChild(callee, "object")), fn);
        out_.calls.back().args = computedKeys(FieldChild(callee, "index"), scope);
        Walk(FieldChild(callee, "index"), scope, cls, depth + 1);
        references(args, scope);
        walkChildren(args, scope, cls, depth);
        return;
      }
      TsCallKind kind = chain.empty()                          ? TsCallKind::kOther
                        : chain.find('.') == std::string::npos ? TsCallKind::kName
                                                               : TsCallKind::kMember;
      addCall(node, scope, kind, chain, fn);
      if (std::size_t dot = chain.find('.'); dot != std::string::npos &&
                                             chain.find('.', dot + 1) == std::string::npos &&
                                             chain.rfind("this.", 0) != 0) {
        std::string where, head = chain.substr(0, dot);
        if (boundScope(scope, head, where)) {
          variableCalls_.emplace_back(out_.calls.size() - 1, where, head);
        }
      }
      for (auto w = withObjects_.rbegin(); kind == TsCallKind::kName && w != withObjects_.rend();
           ++w) {
        std::string member = *w + "." + chain;
        if (std::any_of(out_.definitions.begin(), out_.definitions.end(),
                        [&](const TsDefinition& d) { return d.qual == member; })) {
          out_.calls.back().target = "#" + member;
          break;
        }
      }
      // a = b; a(): the function a holds there, where each value it was given is a statement
      // of the function's own body (code that runs once, in order).
      if (kind == TsCallKind::kName) {
        auto it = assigned_.find({scope, chain});
        if (it != assigned_.end() && it->second.back().straight) {
          const std::string& v = it->second.back().value;
          if (!v.empty() && v != "?" && v != chain && (v[0] == '#' || it->second.size() >= 2)) {
            out_.calls.back().target = v;
          }
        }
      }
      if (!chain.empty()) {
        out_.calls.back().args = argumentChains(args);
        argumentPaths(args, out_.calls.back().argPaths);
      }
      if (chain.empty()) Walk(fn, scope, cls, depth + 1);
    }
    references(args, scope);
    walkChildren(args, scope, cls, depth);
  }

  void importStatement(TSNode node) {
    out_.script.moduleSyntax = true;
    std::string spec = stringValue(FieldChild(node, "source"));
    TSPoint at = ts_node_start_point(node);
    std::int64_t line = at.row + 1, column = at.column + 1;
    bool bound = false;
    for (std::uint32_t i = 0; i < ts_node_named_child_count(node); ++i) {
      TSNode clause = ts_node_named_child(node, i);
      std::string_view t = type(clause);
      if (t == "import_require_clause") {  // import x = require("m")
        std::string s = stringValue(FieldChild(clause, "source"));
        out_.imports.push_back({text(ts_node_named_child(clause, 0)), s, "=", line, column});
        return;
      }
      if (t != "import_clause") continue;
      for (std::uint32_t k = 0; k < ts_node_named_child_count(clause); ++k) {
        TSNode part = ts_node_named_child(clause, k);
        std::string_view pt = type(part);
        if (pt == "identifier") {
          out_.imports.push_back({text(part), spec, "default", line, column});
          bound = true;
        } else if (pt == "namespace_import") {
          out_.imports.push_back({text(ts_node_named_child(part, 0)), spec, "*", line, column});
          bound = true;
        } else if (pt == "named_imports") {
          for (std::uint32_t m = 0; m < ts_node_named_child_count(part); ++m) {
            TSNode s = ts_node_named_child(part, m);
            if (type(s) != "import_specifier") continue;
            TSNode name = FieldChild(s, "name");
            TSNode alias = FieldChild(s, "alias");
            std::string imported = type(name) == "string" ? stringValue(name) : text(name);
            out_.imports.push_back(
                {ts_node_is_null(alias) ? imported : text(alias), spec, imported, line, column});
            bound = true;
          }
        }
      }
    }
    if (!bound) out_.imports.push_back({"", spec, "", line, column});
  }

  void exportStatement(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    out_.script.moduleSyntax = true;
    bool isDefault = false;
    for (std::uint32_t i = 0; i < ts_node_child_count(node); ++i) {
      if (type(ts_node_child(node, i)) == "default") isDefault = true;
    }
    std::string spec = stringValue(FieldChild(node, "source"));
    TSNode declaration = FieldChild(node, "declaration");
    if (!ts_node_is_null(declaration)) {
      std::size_t before = out_.definitions.size();
      std::size_t variablesBefore = out_.variables.size();
      std::size_t objectsBefore = out_.objects.size();
      Walk(declaration, scope, cls, depth + 1);
      std::string_view dt = type(declaration);
      if (dt == "lexical_declaration" || dt == "variable_declaration") {
        for (std::uint32_t i = 0; i < ts_node_named_child_count(declaration); ++i) {
          TSNode d = ts_node_named_child(declaration, i);
          TSNode name = FieldChild(d, "name");
          if (type(d) == "variable_declarator" && type(name) == "identifier") {
            out_.exports.push_back({text(name), text(name), ""});
          }
        }
      } else if (out_.definitions.size() > before) {
        const std::string& q = out_.definitions[before].qual;
        out_.exports.push_back({isDefault ? "default" : q, q, ""});
      } else {
        TSNode name = FieldChild(declaration, "name");
        if (!ts_node_is_null(name)) {
          out_.exports.push_back({isDefault ? "default" : text(name), text(name), ""});
        }
      }
      (void)variablesBefore;
      (void)objectsBefore;
      return;
    }
    TSNode value = unwrap(FieldChild(node, "value"));
    if (isDefault && !ts_node_is_null(value)) {
      std::string_view vt = type(value);
      if (vt == "identifier") {
        out_.exports.push_back({"default", text(value), ""});
      } else if (isFunctionValue(value) || vt == "class") {
        out_.exports.push_back({"default", exportedDefinition(value, cls, depth), ""});
      } else if (vt == "object") {
        objectLiteral(value, "default", scope, cls, depth, false);
        out_.exports.push_back({"default", "default", ""});
      } else {
        Walk(value, scope, cls, depth + 1);
      }
      return;
    }
    bool clause = false;
    for (std::uint32_t i = 0; i < ts_node_named_child_count(node); ++i) {
      TSNode child = ts_node_named_child(node, i);
      std::string_view t = type(child);
      if (t == "export_clause") {
        clause = true;
        for (std::uint32_t k = 0; k < ts_node_named_child_count(child); ++k) {
          TSNode s = ts_node_named_child(child, k);
          if (type(s) != "export_specifier") continue;
          std::string name = text(FieldChild(s, "name"));
          TSNode alias = FieldChild(s, "alias");
          out_.exports.push_back({ts_node_is_null(alias) ? name : text(alias), name, spec});
        }
      } else if (t == "namespace_export") {  // export * as ns from "m"
        clause = true;
        out_.exports.push_back({text(ts_node_named_child(child, 0)), "*", spec});
      }
    }
    if (!spec.empty()) {
      TSPoint at = ts_node_start_point(node);
      if (!clause) out_.starExports.push_back(spec);
      out_.imports.push_back({"", spec, "", at.row + 1, at.column + 1});
    }
  }

  // Classic scripts, closures and AMD modules. -------------------------------------------------

  // A name bound in `scope`: a global when the file turns out to be a classic script and the
  // name is declared at its top level, else a name that hides a global of the same name.
  void bind(const std::string& scope, const std::string& name) {
    if (name.empty()) return;
    if (scope.empty() && anonymous_ == 0) {
      if (topLevel_.insert(name).second) out_.script.topLevel.push_back(name);
    } else {
      out_.script.locals.emplace(scope, name);
    }
  }
  void bindPattern(TSNode p, const std::string& scope, int depth) {
    if (ts_node_is_null(p) || depth > 16) return;
    std::string_view t = type(p);
    if (t == "identifier" || t == "shorthand_property_identifier_pattern") {
      bind(scope, text(p));
    } else if (t == "pair_pattern") {
      bindPattern(FieldChild(p, "value"), scope, depth + 1);
    } else if (t == "assignment_pattern" || t == "object_assignment_pattern") {
      bindPattern(FieldChild(p, "left"), scope, depth + 1);
    } else if (t == "required_parameter" || t == "optional_parameter") {
      bindPattern(FieldChild(p, "pattern"), scope, depth + 1);
    } else if (t == "object_pattern" || t == "array_pattern" || t == "rest_pattern" ||
               t == "formal_parameters") {
      ForEachNamedChild(p, [&](TSNode child) { bindPattern(child, scope, depth + 1); });
    }
  }
  void bindParameters(TSNode function, const std::string& scope) {
    bindPattern(FieldChild(function, "parameters"), scope, 0);
    bindPattern(FieldChild(function, "parameter"), scope, 0);  // x => ...
  }
  // Whether `name` is bound, as far as the walk has seen, in `scope` or a scope around it
  // (`where`).
  bool boundScope(std::string scope, const std::string& name, std::string& where) const {
    while (true) {
      if (out_.script.locals.count({scope, name}) != 0) {
        where = scope;
        return true;
      }
      if (scope.empty()) return false;
      std::size_t dot = scope.rfind('.');
      scope = dot == std::string::npos ? "" : scope.substr(0, dot);
    }
  }
  // The last value of a chain a = b = c = value; the walk meets the chain's links one after the
  // other, so each link starts from the one before's answer.
  TSNode chainValue(TSNode right) {
    if (type(right) != "assignment_expression") return right;
    TSNode value = right;
    if (!ts_node_is_null(chainFrom_) && ts_node_eq(chainFrom_, right)) {
      value = chainEnd_;
    } else {
      while (type(value) == "assignment_expression") value = unwrap(FieldChild(value, "right"));
    }
    chainFrom_ = unwrap(FieldChild(right, "right"));
    chainEnd_ = value;
    return value;
  }

  // The namespace `X || (X = {})` (also `V = X || (X = {})`) names, as TypeScript compiles a
  // namespace: "X"; empty for another value. One level only, so a long chain a = b = ... costs
  // nothing.
  std::string namespaceOf(TSNode value) const {
    value = unwrap(value);
    if (!ts_node_is_null(value) && type(value) == "assignment_expression") {
      value = unwrap(FieldChild(value, "right"));
    }
    if (ts_node_is_null(value)) return "";
    if (type(value) != "binary_expression" || text(FieldChild(value, "operator")) != "||")
      return "";
    std::string chain = chainOf(FieldChild(value, "left"));
    TSNode made = unwrap(FieldChild(value, "right"));
    if (chain.empty() || ts_node_is_null(made) || type(made) != "assignment_expression" ||
        chainOf(FieldChild(made, "left")) != chain) {
      return "";
    }
    TSNode empty = unwrap(FieldChild(made, "right"));
    return !ts_node_is_null(empty) && type(empty) == "object" ? chain : "";
  }

  // `Greeter = (function () { function Greeter() {} ...; return Greeter; })()`, the class as
  // CoffeeScript writes it: the closure's own function of that name, not another value.
  bool returnsItself(TSNode value, const std::string& name) const {
    bool shifted = false;
    TSNode fn = invokedFunction(value, shifted);
    if (ts_node_is_null(fn)) return false;
    TSNode body = FieldChild(fn, "body");
    if (ts_node_is_null(body) || type(body) != "statement_block") return false;
    bool declared = false, returned = false;
    ForEachNamedChild(body, [&](TSNode statement) {
      std::string_view t = type(statement);
      if (t == "function_declaration" && text(FieldChild(statement, "name")) == name)
        declared = true;
      if (t == "return_statement") {
        TSNode r = unwrap(ts_node_named_child(statement, 0));
        if (!ts_node_is_null(r) && type(r) == "identifier" && text(r) == name) returned = true;
      }
    });
    return declared && returned;
  }

  // Whether `this` is the global object here: at the top of a script, and in the body of an
  // anonymous function immediately invoked from there as `.call(this)` or `.call(window)`.
  bool thisIsGlobal(const std::string& scope) const {
    return scope.empty() && anonymous_ == globalThis_;
  }
  bool boundLocally(const std::string& scope, const std::string& name) const {
    std::string where;
    return boundScope(scope, name, where);
  }

  // A function used as a value where no name binds it: a named function expression is a node
  // of its own name; an anonymous one folds into the enclosing scope.
  void functionValue(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode name = FieldChild(node, "name");
    if (!ts_node_is_null(name)) {
      function(node, qual(scope, text(name)), "", "function", cls, depth);
      return;
    }
    ++anonymous_;
    bindParameters(node, scope);
    bodies_.insert(ts_node_start_byte(FieldChild(node, "body")));
    Walk(FieldChild(node, "body"), scope, cls, depth + 1);
    --anonymous_;
  }

  // The function an immediately invoked call runs: `(function () {...})()`, `!function(){}()`'s
  // call, `(() => {...})()`, `(function () {...}).call(this)`; null for any other call.
  TSNode invokedFunction(TSNode callNode, bool& shifted) const {
    shifted = false;
    if (ts_node_is_null(callNode) || type(callNode) != "call_expression") return TSNode{};
    TSNode fn = unwrap(FieldChild(callNode, "function"));
    if (isFunctionValue(fn)) return fn;
    if (!ts_node_is_null(fn) && type(fn) == "member_expression" &&
        text(FieldChild(fn, "property")) == "call") {
      TSNode object = unwrap(FieldChild(fn, "object"));
      if (isFunctionValue(object)) {
        shifted = true;
        return object;
      }
    }
    return TSNode{};
  }

  // Parameters an immediately invoked function binds to the global object (`this` at the top,
  // `window`, `self`, `globalThis`): `root.Lib = ...` inside is then `window.Lib = ...`.
  void globalParameters(TSNode fn, TSNode args, bool shifted, const std::string& scope) {
    forEachParameterArgument(fn, args, shifted, [&](TSNode p, TSNode arg) {
      if (ts_node_is_null(arg)) return false;
      std::string a = text(arg);
      if ((a == "this" && thisIsGlobal(scope)) ||
          (type(arg) == "identifier" && globalNames_.count(a) != 0)) {
        globalNames_.insert(text(p));
      }
      return false;
    });
  }

  // Calls `visit(parameter, argument)` for each of the first 8 parameters of the immediately
  // invoked `fn` that is a plain name, with the argument `args` passes there (a null node when
  // none; `shifted`: the first argument is the receiver, as in `.call(this, ...)`), until a visit
  // returns true.
  template <typename Visit>
  void forEachParameterArgument(TSNode fn, TSNode args, bool shifted, const Visit& visit) const {
    TSNode params = FieldChild(fn, "parameters");
    if (ts_node_is_null(params) || ts_node_is_null(args)) return;
    std::uint32_t offset = shifted ? 1 : 0;
    std::uint32_t count = ts_node_named_child_count(params);
    for (std::uint32_t i = 0; i < count && i < 8; ++i) {
      TSNode p = ts_node_named_child(params, i);
      if (type(p) == "required_parameter") p = FieldChild(p, "pattern");
      if (ts_node_is_null(p) || type(p) != "identifier") continue;
      if (visit(p, unwrap(ts_node_named_child(args, i + offset)))) return;
    }
  }

  // `const Lib = (function () { ...; return { f: f }; })()` and `App.mod = (...)()`: the
  // closure runs once and what it returns is bound to `q`.
  bool boundClosure(TSNode value, const std::string& q, const std::string& scope,
                    const std::string& cls, int depth) {
    bool shifted = false;
    TSNode fn = invokedFunction(value, shifted);
    if (ts_node_is_null(fn)) return false;
    TSNode args = FieldChild(value, "arguments");
    walkChildren(args, scope, cls, depth);
    references(args, scope);
    globalParameters(fn, args, shifted, scope);
    closureBody(fn, q, scope, cls, depth, false);
    return true;
  }

  // The body of a closure whose return value is bound to `q` (or, with `amd`, is the module's
  // export): its own statements walked, its top-level `return`s bound.
  void closureBody(TSNode fn, const std::string& q, const std::string& scope,
                   const std::string& cls, int depth, bool amd) {
    TSNode name = FieldChild(fn, "name");
    std::string inner = scope;
    bool named = !amd && !ts_node_is_null(name);
    if (named) {
      inner = qual(scope, text(name));
      TsDefinition d;
      d.qual = inner;
      d.kind = "function";
      d.line = lineOf(fn);
      d.endLine = ts_node_end_point(fn).row + 1;
      d.params = ParameterNames(fn, file_.text);
      out_.definitions.push_back(std::move(d));
      addLocals(inner, AllParameterNames(fn, file_.text));
    } else {
      ++anonymous_;
    }
    bindParameters(fn, inner);
    TSNode body = FieldChild(fn, "body");
    if (!ts_node_is_null(body) && type(body) == "statement_block") {
      ForEachNamedChild(body, [&](TSNode statement) {
        TSNode returned = type(statement) == "return_statement"
                              ? unwrap(ts_node_named_child(statement, 0))
                              : TSNode{};
        if (ts_node_is_null(returned)) {
          Walk(statement, inner, cls, depth + 1);
        } else if (amd) {
          moduleValue(returned, cls, depth + 1);
        } else {
          boundValue(returned, q, inner, cls, depth + 1);
        }
      });
    } else if (!ts_node_is_null(body)) {
      if (amd) {
        moduleValue(unwrap(body), cls, depth + 1);
      } else {
        boundValue(unwrap(body), q, inner, cls, depth + 1);
      }
    }
    if (!named) --anonymous_;
  }

  // A value bound to `q`, seen from `scope`: a function, a class, an object literal (whose
  // names stand for what they name in `scope`), a name, or a closure's result.
  void boundValue(TSNode value, const std::string& q, const std::string& scope,
                  const std::string& cls, int depth) {
    if (ts_node_is_null(value)) return;
    std::string_view t = type(value);
    if (isFunctionValue(value)) {
      function(value, q, "", "function", cls, depth);
    } else if (t == "class") {
      classNode(value, q, depth);
    } else if (t == "object") {
      objectLiteral(value, q, scope, cls, depth, false);
      ForEachNamedChild(value, [&](TSNode member) {
        std::string_view mt = type(member);
        if (mt == "shorthand_property_identifier") {
          out_.script.members[qual(q, text(member))] = {scope, text(member)};
        } else if (mt == "pair") {
          TSNode key = FieldChild(member, "key");
          TSNode v = unwrap(FieldChild(member, "value"));
          if (type(key) != "computed_property_name" && !ts_node_is_null(v) &&
              type(v) == "identifier") {
            std::string k = type(key) == "string" ? stringValue(key) : text(key);
            out_.script.members[qual(q, k)] = {scope, text(v)};
          }
        }
      });
    } else if (t == "identifier") {
      out_.script.members[q] = {scope, text(value)};
    } else if (!factoryClass(value, q, scope, cls, depth) &&
               !boundClosure(value, q, scope, cls, depth)) {
      Walk(value, scope, cls, depth + 1);
    }
  }

  // `window.Lib = ...`, `App.util.fmt = function () {}`, `helper = function () {}`: a name or a
  // member of a name the file leaves unbound is the page's global (as is a member of the global
  // object); one the file binds is a member of its own object. Anything else is walked as usual.
  bool scriptAssignment(const std::string& written, TSNode right, const std::string& scope,
                        const std::string& cls, int depth) {
    if (written.empty() || ts_node_is_null(right)) return false;
    // window.jQuery = window.$ = jQuery: each name stands for the last value.
    TSNode value = chainValue(right);
    std::string left = written;
    std::size_t dot = left.find('.');
    std::string head = left.substr(0, dot);
    // Util.fmt = fmt where Util stands for the namespace App.Util: App.Util.fmt.
    if (auto ns = namespaceParams_.find(head);
        dot != std::string::npos && ns != namespaceParams_.end()) {
      left = ns->second + left.substr(dot);
      dot = left.find('.');
      head = left.substr(0, dot);
    }
    bool explicitGlobal = dot != std::string::npos && (globalNames_.count(head) != 0 ||
                                                       (head == "this" && thisIsGlobal(scope)));
    if ((head == "this" && !explicitGlobal) || head == "module" || head == "exports") return false;
    std::string path = explicitGlobal ? left.substr(dot + 1) : left;
    if (path.find(".prototype.") != std::string::npos || path.rfind("prototype", 0) == 0) {
      return false;
    }
    std::string_view rt = type(value);
    bool chained = !ts_node_eq(value, right);
    if (chained && rt != "identifier") return false;
    if (umd_ != nullptr && explicitGlobal && !chained && rt == "call_expression" &&
        text(FieldChild(value, "function")) == umd_->param) {
      umd_->globals.push_back(path);  // root.Lib = factory(): the module's value
      walkChildren(FieldChild(value, "arguments"), scope, cls, depth);
      return true;
    }
    bool shifted = false;
    bool closure = !ts_node_is_null(invokedFunction(value, shifted));
    if (!isFunctionValue(value) && rt != "class" && rt != "object" && rt != "identifier" &&
        !closure && factoryOf(value).kind == Factory::kNone) {
      return false;
    }
    std::string pathHead = path.substr(0, path.find('.'));
    std::string where;
    bool local = !explicitGlobal && boundScope(scope, pathHead, where);
    // A plain name bound around here is a variable assigned a value, not a definition.
    if (local && path == pathHead) return false;
    constexpr std::string_view kPrototype = ".prototype";
    bool prototype =
        path.size() > kPrototype.size() &&
        path.compare(path.size() - kPrototype.size(), kPrototype.size(), kPrototype) == 0;
    if (prototype) {
      // Foo.prototype = { m: function () {} }: the methods of Foo.
      if (rt != "object") return false;
      path.resize(path.size() - kPrototype.size());
      objectLiteral(value, local ? qual(where, path) : path, scope, cls, depth, false);
      return true;
    }
    // Inside a named function the value is that function's own (`Impl.Lib`), whatever name
    // the page sees it under.
    std::string q = local ? qual(where, path) : scope.empty() ? path : qual(scope, path);
    if (!chained && (rt != "identifier" || text(value) != q)) {
      boundValue(value, q, scope, cls, depth);
    }
    if (!local) {
      TsGlobalCandidate c;
      c.global = rt == "identifier" ? TsGlobal{path, scope, text(value)} : TsGlobal{path, "", q};
      c.explicitGlobal = explicitGlobal;
      c.headDeclared = topLevel_.count(pathHead) != 0;
      out_.script.candidates.push_back(std::move(c));
    }
    if (chained) Walk(right, scope, cls, depth + 1);
    return true;
  }

  // The module's value an AMD factory returns.
  void moduleValue(TSNode value, const std::string& cls, int depth) {
    if (ts_node_is_null(value)) return;
    std::string_view t = type(value);
    if (t == "identifier") {
      out_.exports.push_back({"=", text(value), ""});
    } else if (t == "object") {
      objectLiteral(value, "", "", cls, depth, true);
      out_.objects.pop_back();  // the members are top-level names, not an object's
    } else if (isFunctionValue(value) || t == "class") {
      out_.exports.push_back({"=", exportedDefinition(value, cls, depth), ""});
    } else {
      Walk(value, "", cls, depth + 1);
    }
  }

  // A function or class given as a module's value: a node under its own name, "default" when it
  // has none; returns that name.
  std::string exportedDefinition(TSNode value, const std::string& cls, int depth) {
    TSNode own = FieldChild(value, "name");
    std::string n = ts_node_is_null(own) ? "default" : text(own);
    if (type(value) == "class") {
      classNode(value, n, depth);
    } else {
      function(value, n, "", "function", cls, depth);
    }
    return n;
  }

  // The universal module definition being walked: `(function (root, factory) {...}(this,
  // function () {...}))`, whose wrapper hands the factory to define(), to module.exports or to
  // the page as `root.Lib`.
  struct Umd {
    std::string param;  // the wrapper's parameter bound to the factory
    TSNode factory{};
    std::vector<std::string> globals;  // `root.Lib = factory()`, `factory((root.Lib = {}))`
  };

  // The factory an immediately invoked wrapper is handed with the parameter that binds it:
  // `(function (root, factory) {...}(this, function () {...}))` where the wrapper speaks of
  // define or exports; none for another call.
  Umd umdOf(TSNode wrapper, TSNode args, bool shifted) const {
    Umd umd;
    forEachParameterArgument(wrapper, args, shifted, [&](TSNode p, TSNode arg) {
      if (!isFunctionValue(arg)) return false;
      // Only a wrapper that offers the factory to a loader: `(function (cb) { cb(); })(f)` is
      // none.
      std::string body = text(FieldChild(wrapper, "body"));
      if (body.find("define") != std::string::npos || body.find("exports") != std::string::npos) {
        umd.param = text(p);
        umd.factory = arg;
      }
      return true;
    });
    return umd;
  }

  // A universal module definition: the wrapper is walked (its define() binds the factory's
  // parameters to the dependencies), then the factory, whose return value and `exports.x`
  // members are the module's exports and, under `root.Lib = factory()` or
  // `factory((root.Lib = {}))`, the page's global `Lib`.
  void universalModule(TSNode wrapper, TSNode args, bool shifted, Umd& umd,
                       const std::string& scope, const std::string& cls, int depth) {
    ForEachNamedChild(args, [&](TSNode arg) {
      if (!ts_node_eq(unwrap(arg), umd.factory)) Walk(arg, scope, cls, depth + 1);
    });
    globalParameters(wrapper, args, shifted, scope);
    umd_ = &umd;
    functionValue(wrapper, scope, cls, depth);
    umd_ = nullptr;
    std::size_t before = out_.exports.size();
    closureBody(umd.factory, "", scope, cls, depth, true);
    for (const std::string& path : umd.globals) {
      for (std::size_t k = before; k < out_.exports.size(); ++k) {
        const TsExport& e = out_.exports[k];
        if (!e.fromSpec.empty()) continue;
        TsGlobalCandidate c;
        c.global = {e.exported == "=" ? path : path + "." + e.exported, "", e.local};
        c.explicitGlobal = true;
        out_.script.candidates.push_back(std::move(c));
      }
    }
  }

  // AMD's define() and require([...]), a loader's configuration, and immediately invoked
  // functions; false for any other call (or a define whose dependencies are computed, which
  // stays a call site nothing resolves).
  // The key of the elements of `chain` seen from `scope` (TsElement); "" when `this` has no
  // known owner there.
  std::string elementKey(const std::string& chain, const std::string& scope,
                         const std::string& cls) const {
    std::string head = chain.substr(0, chain.find('.'));
    if (head == "this") {
      std::string owner = !cls.empty() ? cls : scope;
      return owner.empty() ? "" : owner + "|" + chain;
    }
    std::string where;
    if (!boundScope(scope, head, where)) where.clear();
    return where + "|" + chain;
  }

  // What an element of `chain` is given: the class of `new C()`, else "" (anything).
  void element(const std::string& chain, TSNode value, const std::string& scope,
               const std::string& cls) {
    if (chain.empty()) return;
    std::string key = elementKey(chain, scope, cls);
    if (key.empty()) return;
    value = unwrap(value);
    std::string made;
    if (!ts_node_is_null(value) && type(value) == "new_expression") {
      made = chainOf(FieldChild(value, "constructor"));
    }
    out_.elements.push_back({std::move(key), scope, std::move(made)});
  }

  // `var f = xs[i]`, `f = xs[i]`: f holds an element of xs (key), or "" for any other value;
  // a call f.m() is an element call when every value f is given in its scope is one of xs.
  void elementVariable(const std::string& name, TSNode value, const std::string& scope,
                       const std::string& cls) {
    std::string where;
    if (ts_node_is_null(value) || !boundScope(scope, name, where)) return;
    value = unwrap(value);
    std::string key;
    if (type(value) == "subscript_expression" && chainOf(value).empty()) {
      std::string chain = chainOf(FieldChild(value, "object"));
      if (!chain.empty()) key = elementKey(chain, scope, cls);
    }
    elementVariables_[{where, name}].push_back(std::move(key));
  }

  // Makes f.m() an element call where f holds elements of one array only (after the walk).
  void FinishElementCalls() {
    std::map<std::pair<std::string, std::string>, std::string> single;  // "" where mixed
    for (const auto& entry : elementVariables_) {
      const std::vector<std::string>& keys = entry.second;
      bool one = std::all_of(keys.begin(), keys.end(),
                             [&](const std::string& key) { return key == keys.front(); });
      single.emplace(entry.first, one ? keys.front() : std::string());
    }
    for (const auto& [k, where, name] : variableCalls_) {
      auto it = single.find({where, name});
      if (it == single.end() || it->second.empty()) continue;
      TsCall& c = out_.calls[k];
      c.elements = it->second;
      c.target = c.target.substr(c.target.find('.') + 1);
    }
  }

  // xs[i].m(...) with a key no constant spells: a call of m on an element of xs.
  bool elementCall(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode fn = unwrap(FieldChild(node, "function"));
    if (ts_node_is_null(fn) || type(fn) != "member_expression") return false;
    TSNode object = unwrap(FieldChild(fn, "object"));
    TSNode property = FieldChild(fn, "property");
    if (ts_node_is_null(object) || type(object) != "subscript_expression" ||
        ts_node_is_null(property) || type(property) != "property_identifier" ||
        !chainOf(object).empty()) {
      return false;
    }
    std::string chain = chainOf(FieldChild(object, "object"));
    if (chain.empty()) return false;
    std::string key = elementKey(chain, scope, cls);
    if (key.empty()) return false;
    TSNode args = FieldChild(node, "arguments");
    addCall(node, scope, TsCallKind::kMember, text(property), fn);
    out_.calls.back().elements = std::move(key);
    Walk(FieldChild(object, "index"), scope, cls, depth + 1);
    references(args, scope);
    walkChildren(args, scope, cls, depth);
    return true;
  }

  // The class factories of pre-module libraries (the table in classic_scripts.h). A factory
  // call `value` gives the factory's kind, the object literal holding the members (written in
  // place, or a top-level literal of this file named there) and the base class it names.
  enum class Factory : std::uint8_t { kNone, kMooClass, kMooNative, kPrototype, kBackbone };
  struct FactoryCall {
    Factory kind = Factory::kNone;
    TSNode literal{};
    std::string base;          // Class.create(Base, {...}), Base.extend({...})
    std::string namedLiteral;  // new Class(options): the literal's name
  };

  static bool endsWithText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
  }

  FactoryCall factoryOf(TSNode value) const {
    FactoryCall f;
    value = unwrap(value);
    if (ts_node_is_null(value)) return f;
    std::string_view t = type(value);
    if (t != "new_expression" && t != "call_expression") return f;
    std::string callee =
        chainOf(FieldChild(value, t == "new_expression" ? "constructor" : "function"));
    TSNode args = FieldChild(value, "arguments");
    if (callee.empty() || ts_node_is_null(args) || type(args) != "arguments") return f;
    std::uint32_t n = ts_node_named_child_count(args);
    if (n == 0 || n > 2) return f;
    TSNode first = unwrap(ts_node_named_child(args, 0));
    TSNode last = unwrap(ts_node_named_child(args, n - 1));
    auto literal = [&](TSNode a, FactoryCall& into) {
      if (ts_node_is_null(a)) return false;
      if (type(a) == "object") {
        into.literal = a;
        return true;
      }
      if (type(a) == "identifier") {
        auto it = factoryLiterals_.find(text(a));
        if (it == factoryLiterals_.end()) return false;
        into.literal = it->second.literal;
        into.namedLiteral = text(a);
        return true;
      }
      return false;
    };
    if (t == "new_expression" && callee == "Class" && n == 1 && literal(first, f)) {
      f.kind = Factory::kMooClass;
    } else if (t == "new_expression" && callee == "Native" && n == 1 && type(first) == "object") {
      f.kind = Factory::kMooNative;
      f.literal = first;
    } else if (t == "call_expression" && callee == "Class.create" && literal(last, f)) {
      f.kind = Factory::kPrototype;
      if (n == 2) f.base = chainOf(first);
      if (n == 2 && f.base.empty()) f = {};
    } else if (t == "call_expression" && endsWithText(callee, ".extend") && n <= 2 &&
               type(first) == "object") {
      std::string base = callee.substr(0, callee.size() - 7);
      auto known = factoryClasses_.find(base);
      bool backbone = base.rfind("Backbone.", 0) == 0 && base.find('.', 9) == std::string::npos;
      if (backbone || (known != factoryClasses_.end() && known->second != Factory::kMooNative)) {
        f.kind = backbone ? Factory::kBackbone : known->second;
        f.literal = first;
        f.base = base;
      }
    }
    if (f.kind == Factory::kNone) f.literal = TSNode{};
    return f;
  }

  // Before the walk: the top-level object literals a factory call names (`var options = {...};
  // var Game = new Class(options)`), so that their members are walked as the class's.
  void FindFactoryLiterals(TSNode root) {
    std::map<std::string, TSNode> literals;
    std::map<std::string, FactoryCall> named;
    ForEachNamedChild(root, [&](TSNode statement) {
      std::string_view st = type(statement);
      auto value = [&](TSNode v) {
        v = unwrap(v);
        if (ts_node_is_null(v)) return;
        std::string_view t = type(v);
        if (t != "new_expression" && t != "call_expression") return;
        TSNode args = FieldChild(v, "arguments");
        if (ts_node_is_null(args) || type(args) != "arguments") return;
        std::uint32_t n = ts_node_named_child_count(args);
        if (n == 0) return;
        TSNode last = unwrap(ts_node_named_child(args, n - 1));
        std::string callee =
            chainOf(FieldChild(v, t == "new_expression" ? "constructor" : "function"));
        if (ts_node_is_null(last) || type(last) != "identifier") return;
        FactoryCall f;
        if (t == "new_expression" && callee == "Class" && n == 1) {
          f.kind = Factory::kMooClass;
        } else if (t == "call_expression" && callee == "Class.create" && n <= 2) {
          f.kind = Factory::kPrototype;
          if (n == 2) f.base = chainOf(ts_node_named_child(args, 0));
          if (n == 2 && f.base.empty()) return;
        } else {
          return;
        }
        named.emplace(text(last), f);
      };
      if (st == "variable_declaration" || st == "lexical_declaration") {
        ForEachNamedChild(statement, [&](TSNode d) {
          if (type(d) != "variable_declarator") return;
          TSNode v = unwrap(FieldChild(d, "value"));
          TSNode name = FieldChild(d, "name");
          if (!ts_node_is_null(v) && type(v) == "object" && type(name) == "identifier") {
            literals.emplace(text(name), v);
          }
          value(v);
        });
      } else if (st == "expression_statement") {
        TSNode e = unwrap(ts_node_named_child(statement, 0));
        if (!ts_node_is_null(e) && type(e) == "assignment_expression")
          value(FieldChild(e, "right"));
      }
    });
    for (auto& [n, f] : named) {
      if (auto it = literals.find(n); it != literals.end()) {
        f.literal = it->second;
        factoryLiterals_.emplace(n, f);
      }
    }
  }

  // A class a factory call makes, bound to `q`: a class node with the literal's function
  // members as its methods, its base (Extends, Class.create's first argument, the extended
  // class) and mixins (Implements), and the member `new` runs. True when `value` is one.
  bool factoryClass(TSNode value, const std::string& q, const std::string& scope,
                    const std::string& cls, int depth) {
    FactoryCall f = factoryOf(value);
    if (f.kind == Factory::kNone) return false;
    value = unwrap(value);
    bool isNew = type(value) == "new_expression";
    TSNode callee = FieldChild(value, isNew ? "constructor" : "function");
    addCall(value, scope, isNew ? TsCallKind::kNew : TsCallKind::kMember, chainOf(callee), callee);
    if (!f.namedLiteral.empty()) {
      // The literal was walked as a class of its own name: q stands for it.
      out_.aliases[q] = f.namedLiteral;
      return true;
    }
    factoryMembers(f, q, depth);
    if (f.kind == Factory::kPrototype &&
        ts_node_named_child_count(FieldChild(value, "arguments")) == 2) {
      Walk(ts_node_named_child(FieldChild(value, "arguments"), 0), scope, cls, depth + 1);
    }
    return true;
  }

  void factoryMembers(const FactoryCall& f, const std::string& q, int depth) {
    factoryClasses_[q] = f.kind;
    TsClass c;
    c.qual = q;
    c.factory = f.kind == Factory::kMooClass ? "Class" : "";
    if (!f.base.empty()) c.bases.push_back(f.base);
    c.constructorName = "initialize";
    bool ownConstructor = false;
    ForEachNamedChild(f.literal, [&](TSNode member) {
      std::string key = memberKey(member);
      if (key == "constructor") ownConstructor = true;
      if (f.kind != Factory::kMooClass || type(member) != "pair") return;
      TSNode v = unwrap(FieldChild(member, "value"));
      auto names = [&](std::vector<std::string>& into) {
        if (!ts_node_is_null(v) && type(v) == "array") {
          ForEachNamedChild(v, [&](TSNode e) {
            std::string chain = chainOf(e);
            if (!chain.empty()) into.push_back(chain);
          });
        } else if (std::string chain = chainOf(v); !chain.empty()) {
          into.push_back(chain);
        }
      };
      if (key == "Extends") names(c.bases);
      if (key == "Implements") names(c.implements);
    });
    if (f.kind == Factory::kBackbone && ownConstructor) c.constructorName = "constructor";
    addClass(std::move(c));
    out_.definitions.push_back({q,
                                "",
                                "class",
                                "",
                                lineOf(f.literal),
                                ts_node_end_point(f.literal).row + 1,
                                {},
                                {},
                                {},
                                {}});
    members(f.literal, q, q, depth);
  }

  // The key an object literal's member is written with; "" for a computed one.
  std::string memberKey(TSNode member) const {
    std::string_view t = type(member);
    TSNode key = t == "method_definition" ? FieldChild(member, "name")
                 : t == "pair"            ? FieldChild(member, "key")
                                          : TSNode{};
    if (ts_node_is_null(key) || type(key) == "computed_property_name") return "";
    return type(key) == "string" ? stringValue(key) : text(key);
  }

  // The function members of an object literal as methods `owner.key` of `cls` (a class, or a
  // constructor function whose prototype they join); the other values walked as usual.
  void members(TSNode literal, const std::string& owner, const std::string& cls, int depth) {
    const std::string& parent = classNamed(owner) != nullptr ? owner : std::string();
    if (parent.empty()) out_.objects.push_back(owner);
    ForEachNamedChild(literal, [&](TSNode member) {
      std::string key = memberKey(member);
      std::string_view t = type(member);
      TSNode v = t == "method_definition" ? member
                 : t == "pair"            ? unwrap(FieldChild(member, "value"))
                                          : TSNode{};
      if (!key.empty() && (t == "method_definition" || isFunctionValue(v))) {
        function(v, qual(owner, key), parent, "method", cls, depth);
      } else if (t == "method_definition") {
        Walk(FieldChild(member, "body"), cls, cls, depth + 1);
      } else if (t == "pair") {
        Walk(v, cls, cls, depth + 1);
      }
    });
  }

  // `X.implement({...})` (MooTools), `X.addMethods({...})` (Prototype), `Native.implement([A,
  // B], {...})`, `Object.assign(X.prototype, {...})` and any `*.extend(X.prototype, {...})`
  // (jQuery, Underscore, Prototype's Object.extend), `Object.defineProperties(X.prototype,
  // {m: {value: f}})`: the literal's functions are methods of X. `Window`'s are the page's
  // globals (window is a Window), as `Window.prototype.f = ...` makes them.
  bool memberCall(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode fn = FieldChild(node, "function");
    TSNode args = FieldChild(node, "arguments");
    std::string callee = chainOf(fn);
    if (callee.empty() || ts_node_is_null(args) || type(args) != "arguments") return false;
    std::uint32_t n = ts_node_named_child_count(args);
    if (n < 1) return false;
    TSNode first = unwrap(ts_node_named_child(args, 0));
    TSNode second = n >= 2 ? unwrap(ts_node_named_child(args, 1)) : TSNode{};
    auto isObject = [&](TSNode a) { return !ts_node_is_null(a) && type(a) == "object"; };
    std::vector<std::string> owners;
    std::vector<TSNode> literals;
    bool described = false;  // defineProperties: each value is a descriptor
    constexpr std::string_view kPrototype = ".prototype";
    std::string target = chainOf(first);
    bool prototypeTarget = endsWithText(target, kPrototype) && target.rfind("this", 0) != 0 &&
                           target.size() > kPrototype.size();
    if (n == 1 && isObject(first) &&
        (endsWithText(callee, ".implement") || endsWithText(callee, ".addMethods"))) {
      std::string owner = callee.substr(0, callee.rfind('.'));
      if (owner == "this" || owner.rfind("this.", 0) == 0 || owner == "Native") return false;
      owners.push_back(owner);
      literals.push_back(first);
    } else if (callee == "Native.implement" && n == 2 && !ts_node_is_null(first) &&
               type(first) == "array" && isObject(second)) {
      ForEachNamedChild(first, [&](TSNode e) {
        if (type(e) == "identifier") owners.push_back(text(e));
      });
      literals.push_back(second);
    } else if (prototypeTarget && n >= 2 &&
               (callee == "Object.assign" || endsWithText(callee, ".extend") ||
                callee == "Object.defineProperties")) {
      owners.push_back(target.substr(0, target.size() - kPrototype.size()));
      described = callee == "Object.defineProperties";
      for (std::uint32_t i = 1; i < n; ++i) {
        TSNode a = unwrap(ts_node_named_child(args, i));
        if (!isObject(a) || (described && i > 1)) return false;
        literals.push_back(a);
      }
    } else {
      return false;
    }
    if (owners.empty()) return false;
    // X.implement() of a class another script declares is that script's (its members are not
    // read here, and X stays the page's X); the engine's and the DOM's natives are everyone's.
    if (!described && literals.size() == 1 && !prototypeTarget) {
      static const std::set<std::string, std::less<>> kNatives = {
          "Array",  "Date",   "Document", "Element", "Event", "Function",
          "Number", "Object", "RegExp",   "String",  "Window"};
      for (const std::string& o : owners) {
        if (classNamed(o) == nullptr && topLevel_.count(o) == 0 && plainFunctions_.count(o) == 0 &&
            kNatives.count(o) == 0) {
          return false;
        }
      }
    }
    addCall(node, scope, TsCallKind::kMember, callee, fn);
    std::string owner = owners.front();
    bool top = scope.empty() && anonymous_ == 0;
    for (TSNode literal : literals) {
      if (described) {
        descriptors(literal, owner, depth);
      } else {
        members(literal, owner, owner, depth);
      }
      ForEachNamedChild(literal, [&](TSNode member) {
        std::string key = memberKey(member);
        if (key.empty()) return;
        for (std::size_t i = 1; i < owners.size(); ++i) {
          if (TsClass* c = classNamed(owners[i])) {
            c->borrowed[key] = qual(owner, key);
          } else {
            out_.objects.push_back(owners[i]);
            out_.script.members[qual(owners[i], key)] = {"", qual(owner, key)};
          }
        }
        if (top && std::find(owners.begin(), owners.end(), "Window") != owners.end()) {
          TsGlobalCandidate g;
          g.global = {key, "", qual(owner, key)};
          g.explicitGlobal = true;
          out_.script.candidates.push_back(std::move(g));
        }
      });
    }
    (void)cls;
    return true;
  }

  // Object.defineProperties(X.prototype, { m: { value: function () {} }, n: { get() {} } }).
  void descriptors(TSNode literal, const std::string& owner, int depth) {
    const std::string& parent = classNamed(owner) != nullptr ? owner : std::string();
    if (parent.empty()) out_.objects.push_back(owner);
    ForEachNamedChild(literal, [&](TSNode member) {
      std::string key = memberKey(member);
      TSNode d = type(member) == "pair" ? unwrap(FieldChild(member, "value")) : TSNode{};
      if (key.empty() || ts_node_is_null(d) || type(d) != "object") {
        Walk(member, owner, owner, depth + 1);
        return;
      }
      ForEachNamedChild(d, [&](TSNode part) {
        std::string which = memberKey(part);
        TSNode v = type(part) == "method_definition" ? part
                   : type(part) == "pair"            ? unwrap(FieldChild(part, "value"))
                                                     : TSNode{};
        bool fn = type(part) == "method_definition" || isFunctionValue(v);
        if (fn && (which == "value" || which == "get" || which == "set")) {
          std::string q = qual(owner, key);
          if (which != "value") out_.accessors.push_back(q);
          function(v, q, parent, "method", owner, depth);
        } else {
          Walk(part, owner, owner, depth + 1);
        }
      });
    });
  }

  bool scriptCall(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    if (memberCall(node, scope, cls, depth)) return true;
    TSNode fn = FieldChild(node, "function");
    TSNode args = FieldChild(node, "arguments");
    std::string callee = chainOf(fn);
    bool shifted = false;
    if (TSNode invoked = invokedFunction(node, shifted); !ts_node_is_null(invoked)) {
      Umd umd;
      if (umd_ == nullptr) umd = umdOf(invoked, args, shifted);
      if (!ts_node_is_null(umd.factory)) {
        universalModule(invoked, args, shifted, umd, scope, cls, depth);
        return true;
      }
      walkChildren(args, scope, cls, depth);
      references(args, scope);
      globalParameters(invoked, args, shifted, scope);
      TSNode name = FieldChild(invoked, "name");
      if (!ts_node_is_null(name)) {
        addCall(node, scope, TsCallKind::kName, text(name), name);
        function(invoked, qual(scope, text(name)), "", "function", cls, depth);
      } else {
        // (function () { var root = this; this.Lib = Lib; }).call(this)
        TSNode self = shifted ? unwrap(ts_node_named_child(args, 0)) : TSNode{};
        bool global = !ts_node_is_null(self) &&
                      ((type(self) == "this" && thisIsGlobal(scope)) ||
                       (type(self) == "identifier" && globalNames_.count(text(self)) != 0));
        int outer = globalThis_;
        if (global) globalThis_ = anonymous_ + 1;
        // (function (Util) { Util.fmt = fmt; })(Util = App.Util || (App.Util = {})): inside,
        // Util stands for App.Util.
        std::map<std::string, std::string> namespaces = namespaceParams_;
        TSNode params = FieldChild(invoked, "parameters");
        std::uint32_t offset = shifted ? 1 : 0;
        for (std::uint32_t i = 0; !ts_node_is_null(params) && i < ts_node_named_child_count(params);
             ++i) {
          TSNode p = ts_node_named_child(params, i);
          if (type(p) == "required_parameter") p = FieldChild(p, "pattern");
          if (ts_node_is_null(p) || type(p) != "identifier") continue;
          std::string ns = namespaceOf(ts_node_named_child(args, i + offset));
          auto known = namespaceParams_.find(ns.substr(0, ns.find('.')));
          if (!ns.empty() && known != namespaceParams_.end()) {
            ns = known->second +
                 ns.substr(ns.find('.') == std::string::npos ? ns.size() : ns.find('.'));
          }
          if (ns.empty() || ns == text(p)) {
            namespaceParams_.erase(text(p));
            continue;
          }
          namespaceParams_[text(p)] = ns;
          out_.aliases[qual(scope, text(p))] = ns;
        }
        functionValue(invoked, scope, cls, depth);
        namespaceParams_ = std::move(namespaces);
        globalThis_ = outer;
      }
      return true;
    }
    if ((callee == "require.config" || callee == "requirejs.config") &&
        !boundLocally(scope, "require")) {
      out_.script.amd = true;
      TSNode object = unwrap(ts_node_named_child(args, 0));
      if (!ts_node_is_null(object) && type(object) == "object") amdConfig(object);
      return true;
    }
    if (ts_node_is_null(args) ||
        (callee != "define" && callee != "require" && callee != "requirejs")) {
      return false;
    }
    std::vector<TSNode> list;
    ForEachNamedChild(args, [&](TSNode arg) {
      if (type(arg) != "comment") list.push_back(arg);
    });
    std::size_t at = 0;
    std::string name;
    if (callee == "define" && at < list.size() && type(list[at]) == "string") {
      name = stringValue(list[at++]);
    }
    TSNode deps{};
    if (at < list.size() && type(list[at]) == "array") deps = list[at++];
    if (callee != "define" && ts_node_is_null(deps)) return false;  // CommonJS require(x)
    // require([deps]) and require([deps], callback, errback) load; define takes one factory.
    bool loads = callee != "define" && at <= list.size();
    if (at + 1 != list.size() && !loads) {
      // define(deps, factory) with a computed list, define(value) of another shape: the loader
      // is called, but with nothing this walk can follow.
      if (callee == "define") out_.script.amd = true;
      return false;
    }
    TSNode factory = at < list.size() ? unwrap(list[at]) : TSNode{};
    // define(deps, factory) in a universal module definition: the factory the wrapper was
    // handed, walked once the wrapper is.
    bool umdFactory = callee == "define" && umd_ != nullptr && !ts_node_is_null(factory) &&
                      type(factory) == "identifier" && text(factory) == umd_->param;
    if (umdFactory) factory = umd_->factory;
    for (std::size_t k = at + 1; k < list.size(); ++k) Walk(list[k], scope, cls, depth + 1);
    std::vector<std::string> specs;
    if (!ts_node_is_null(deps)) {
      bool computed = false;
      ForEachNamedChild(deps, [&](TSNode d) {
        if (type(d) == "comment") return;
        std::string s = stringValue(d);
        if (s.empty()) computed = true;
        specs.push_back(s);
      });
      if (computed) {
        out_.script.amd = true;
        return false;
      }
    }
    out_.script.amd = true;
    if (!name.empty()) out_.amd.names.push_back(name);
    TSPoint site = ts_node_start_point(node);
    std::vector<std::string> params;
    if (isFunctionValue(factory)) {
      TSNode p = FieldChild(factory, "parameters");
      if (!ts_node_is_null(p)) {
        ForEachNamedChild(p, [&](TSNode param) {
          if (type(param) == "required_parameter") param = FieldChild(param, "pattern");
          params.push_back(type(param) == "identifier" ? text(param) : "");
        });
      }
    }
    for (std::size_t i = 0; i < specs.size(); ++i) {
      const std::string& s = specs[i];
      if (s == "require" || s == "exports" || s == "module") continue;
      std::string local = i < params.size() ? params[i] : "";
      out_.imports.push_back(
          {local, s, local.empty() ? "" : "=", site.row + 1, site.column + 1, true});
    }
    if (umdFactory) return true;
    if (isFunctionValue(factory)) {
      if (callee == "define") {
        closureBody(factory, "", scope, cls, depth, true);
      } else {
        functionValue(factory, scope, cls, depth);
      }
    } else if (callee == "define") {
      moduleValue(factory, cls, depth);  // define({ ... }): the object is the module
    } else {
      Walk(factory, scope, cls, depth + 1);
    }
    return true;
  }

  // require.config({ baseUrl: "js", paths: { jquery: "lib/jquery" } }).
  void amdConfig(TSNode object) {
    TsAmdConfig config;
    ForEachNamedChild(object, [&](TSNode member) {
      if (type(member) != "pair") return;
      TSNode key = FieldChild(member, "key");
      std::string k = type(key) == "string" ? stringValue(key) : text(key);
      TSNode value = unwrap(FieldChild(member, "value"));
      if (k == "baseUrl" && type(value) == "string") {
        config.hasBaseUrl = true;
        config.baseUrl = stringValue(value);
      } else if (k == "paths" && type(value) == "object") {
        ForEachNamedChild(value, [&](TSNode entry) {
          if (type(entry) != "pair") return;
          TSNode ek = FieldChild(entry, "key");
          TSNode ev = unwrap(FieldChild(entry, "value"));
          if (type(ev) == "array") ev = ts_node_named_child(ev, 0);  // fallbacks: the first
          std::string target = stringValue(ev);
          std::string id = type(ek) == "string" ? stringValue(ek) : text(ek);
          if (!id.empty() && !target.empty()) config.paths.emplace_back(id, target);
        });
      }
    });
    out_.amd.configs.push_back(std::move(config));
  }

  int anonymous_ = 0;   // anonymous functions around the walk's position
  int globalThis_ = 0;  // where `this` is the global object: at this anonymous_, outside names
  Umd* umd_ = nullptr;  // the universal module definition whose wrapper is being walked
  std::map<std::string, std::string> namespaceParams_;  // a closure's parameter -> namespace
  TSNode chainFrom_{}, chainEnd_{};  // the link of a = b = c the walk meets next, and c
  std::map<std::string, std::vector<std::string>> stringArrays_;  // qual -> its strings
  std::set<std::string> emptyObjects_;                            // quals of names bound to {}
  std::vector<TSNode> path_;              // the nodes Walk is in, outermost first
  std::set<std::uint32_t> bodies_;        // where the bodies of the functions walked start
  std::vector<std::string> withObjects_;  // the objects of the with statements around
  struct Assigned {
    std::string value;  // as valueOf gives it
    bool straight = false;
  };
  std::map<std::pair<std::string, std::string>, std::vector<Assigned>> assigned_;
  std::set<std::string> topLevel_;
  std::set<std::string> plainFunctions_;  // quals of functions that are no member of anything
  std::set<std::string> globalNames_ = {"window", "self", "globalThis"};
  std::map<std::string, FactoryCall> factoryLiterals_;  // top-level literals factories name
  std::map<std::string, Factory> factoryClasses_;       // classes factories made, by qual
  std::map<std::string, std::size_t> classIndex_;       // qual -> its last class
  // (scope, name) -> the element key of each value the variable is given ("" for another).
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> elementVariables_;
  std::vector<std::tuple<std::size_t, std::string, std::string>> variableCalls_;  // f.m()

  const ParsedFile& file_;
  TsFile& out_;
};

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::unique_ptr<TsFile> CollectTsFile(const ParsedFile& file) {
  auto summary = std::make_unique<TsFile>();
  summary->typesOnly = file.typesOnly;
  for (std::string_view ext : {".js", ".jsx", ".mjs", ".cjs"}) {
    if (endsWith(file.path, ext)) summary->javascript = true;
  }
  Collector collector(file, *summary);
  collector.Prepare(file.root);
  collector.Walk(file.root, "", "", 0);
  collector.Finish();
  FinishScriptFacts(summary->script, file.typesOnly);
  return summary;
}

}  // namespace corvane::extract
