// The walk over one TypeScript or JavaScript tree. Definitions get a qualified name from the
// named things around them ("ApiClient.get", "outer.inner", "api.load" for an object literal's
// method); functions that are not bound to a name (callbacks, IIFEs) get none, and the calls in
// them belong to the enclosing definition. Calls are kept as written ("this.repo.find"), with
// the variables, parameters and fields whose type the code shows, for the resolver.
#include <cctype>
#include <cstring>
#include <string_view>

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
TSNode field(TSNode n, const char* name) {
  return ts_node_child_by_field_name(n, name, static_cast<std::uint32_t>(std::strlen(name)));
}
std::int64_t lineOf(TSNode n) { return ts_node_start_point(n).row + 1; }

class Collector {
 public:
  Collector(const ParsedFile& file, TsFile& out) : file_(file), out_(out) {}

  void Walk(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    if (ts_node_is_null(node)) return;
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
      TSNode name = field(node, "name");
      return function(node, qual(scope, text(name)), "", "function", cls, depth);
    }
    if (t == "class_declaration" || t == "abstract_class_declaration" || t == "class") {
      TSNode name = field(node, "name");
      if (ts_node_is_null(name)) return walkChildren(node, scope, cls, depth);
      return classNode(node, qual(scope, text(name)), depth);
    }
    if (t == "interface_declaration")
      return interfaceNode(node, qual(scope, text(field(node, "name"))));
    if (t == "variable_declarator") return declarator(node, scope, cls, depth);
    if (t == "assignment_expression") return assignment(node, scope, cls, depth);
    if (t == "call_expression") return call(node, scope, cls, depth);
    if (t == "new_expression") {
      std::string chain = chainOf(field(node, "constructor"));
      addCall(node, scope, chain.empty() ? TsCallKind::kOther : TsCallKind::kNew, chain,
              field(node, "constructor"));
      walkChildren(field(node, "arguments"), scope, cls, depth + 1);
      references(field(node, "arguments"), scope);
      if (chain.empty()) Walk(field(node, "constructor"), scope, cls, depth + 1);
      return;
    }
    if (t == "jsx_opening_element" || t == "jsx_self_closing_element") {
      TSNode name = field(node, "name");
      std::string written = text(name);
      if (!written.empty() &&
          ((written[0] >= 'A' && written[0] <= 'Z') || written.find('.') != std::string::npos)) {
        std::string chain = chainOf(name);
        addCall(node, scope, chain.empty() ? TsCallKind::kOther : TsCallKind::kJsx, chain, name);
      }
    }
    if (t == "jsx_expression") references(node, scope);
    if (t == "arrow_function" || t == "function_expression" || t == "function" ||
        t == "generator_function") {
      hide(node, AllParameterNames(node, file_.text));
    } else if (t == "catch_clause" || t == "for_in_statement") {
      std::vector<std::string> names;
      AddBoundNames(field(node, t == "catch_clause" ? "parameter" : "left"), file_.text, names);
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
      TSNode object = field(n, "object");
      TSNode property = field(n, "property");
      if (ts_node_is_null(object)) object = field(n, "module");
      if (ts_node_is_null(property)) property = field(n, "name");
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
      return base.empty() ? "" : base + "." + text(property);
    }
    if (t == "subscript_expression") {  // a["b"]: a.b
      std::string key = stringValue(field(n, "index"));
      if (key.empty() ||
          key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789_$") != std::string::npos) {
        return "";
      }
      std::string base = chainOf(field(n, "object"));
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
      std::string name = text(field(n, "name"));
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
    std::string written = text(callee);
    if (written.size() > 200) written = written.substr(0, 200) + "...";
    for (char& c : written) {
      if (c == '\n' || c == '\r') c = ' ';
    }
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

  // The arguments that are names or chains, by position; empty when none is.
  std::vector<std::string> argumentChains(TSNode list) const {
    std::vector<std::string> out;
    if (ts_node_is_null(list) || type(list) != "arguments") return out;
    bool any = false;
    ForEachNamedChild(list, [&](TSNode arg) {
      if (type(arg) == "comment") return;
      std::string_view t = type(arg);
      out.push_back(t == "identifier" || t == "member_expression" ? chainOf(arg) : "");
      any = any || !out.back().empty();
    });
    if (!any) out.clear();
    return out;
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
      TSNode pattern = field(p, "pattern");
      if (ts_node_is_null(pattern) || type(pattern) != "identifier") continue;
      std::string name = text(pattern);
      std::string ty = typeName(field(p, "type"));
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
    d.returnType = typeName(field(node, "return_type"));
    d.line = lineOf(node);
    d.endLine = ts_node_end_point(node).row + 1;
    docFunction(node, d);
    d.params = ParameterNames(node, file_.text);
    if (d.returnType.empty()) {
      TsReturned r = ReturnedValue(node, file_.text);
      d.returnNew = std::move(r.newClass);
      d.returnMembers = std::move(r.members);
    }
    out_.definitions.push_back(std::move(d));
    addLocals(q, AllParameterNames(node, file_.text));
    parameters(field(node, "parameters"), q, cls);
    TSNode single = field(node, "parameter");  // x => ...
    (void)single;
    Walk(field(node, "body"), q, cls, depth + 1);
  }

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
          std::string base = chainOf(field(part, "value"));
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
    out_.classes.push_back(std::move(c));
    out_.definitions.push_back(
        {q, "", "class", "", lineOf(node), ts_node_end_point(node).row + 1, {}, {}, {}});
    TSNode body = field(node, "body");
    if (ts_node_is_null(body)) return;
    ForEachNamedChild(body, [&](TSNode member) { classMember(member, q, depth + 1); });
  }

  TsClass* classNamed(const std::string& q) {
    for (auto it = out_.classes.rbegin(); it != out_.classes.rend(); ++it) {
      if (it->qual == q) return &*it;
    }
    return nullptr;
  }

  void classMember(TSNode member, const std::string& cls, int depth) {
    std::string_view t = type(member);
    if (t == "method_definition" || t == "abstract_method_signature" || t == "method_signature") {
      TSNode name = field(member, "name");
      std::string_view nt = type(name);
      if (nt != "property_identifier" && nt != "private_property_identifier" &&
          nt != "identifier") {
        return Walk(field(member, "body"), cls, cls, depth + 1);  // computed name: no node
      }
      std::string n = text(name);
      function(member, qual(cls, n), cls, n == "constructor" ? "constructor" : "method", cls,
               depth);
      return;
    }
    if (t == "public_field_definition" || t == "field_definition" || t == "property_signature") {
      TSNode name = field(member, "name");
      if (ts_node_is_null(name)) name = field(member, "property");
      std::string n = text(name);
      TSNode value = unwrap(field(member, "value"));
      if (isFunctionValue(value)) {
        function(value, qual(cls, n), cls, "method", cls, depth);
        return;
      }
      std::string ty = typeName(field(member, "type"));
      if (ty.empty() && !ts_node_is_null(value) && type(value) == "new_expression") {
        ty = chainOf(field(value, "constructor"));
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
    out_.classes.push_back(std::move(c));
    out_.definitions.push_back(
        {q, "", "interface", "", lineOf(node), ts_node_end_point(node).row + 1, {}, {}, {}});
    TSNode body = field(node, "body");
    if (ts_node_is_null(body)) return;
    for (std::uint32_t i = 0; i < ts_node_named_child_count(body); ++i) {
      TSNode member = ts_node_named_child(body, i);
      std::string_view t = type(member);
      if (t == "method_signature") {
        TSNode name = field(member, "name");
        out_.definitions.push_back({qual(q, text(name)),
                                    q,
                                    "method",
                                    typeName(field(member, "return_type")),
                                    lineOf(member),
                                    ts_node_end_point(member).row + 1,
                                    {},
                                    {},
                                    {}});
      } else if (t == "property_signature") {
        std::string ty = typeName(field(member, "type"));
        if (!ty.empty()) {
          if (TsClass* owner = classNamed(q)) owner->fieldTypes[text(field(member, "name"))] = ty;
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
        TSNode name = field(member, "name");
        std::string key = text(name);
        if (type(name) == "computed_property_name") {
          Walk(field(member, "body"), scope, cls, depth + 1);
          continue;
        }
        if (type(name) == "string") key = stringValue(name);
        function(member, qual(q, key), "", "method", cls, depth);
        if (exportMembers) out_.exports.push_back({key, qual(q, key), ""});
      } else if (t == "pair") {
        TSNode key = field(member, "key");
        std::string k = type(key) == "string" ? stringValue(key) : text(key);
        TSNode value = unwrap(field(member, "value"));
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
    TSNode name = field(node, "name");
    TSNode value = unwrap(field(node, "value"));
    // const x = require("m"), const { a, b: c } = require("m"), const y = require("m").y
    if (!ts_node_is_null(value) && type(value) == "call_expression" &&
        text(field(value, "function")) == "require") {
      std::string spec = stringValue(ts_node_named_child(field(value, "arguments"), 0));
      if (!spec.empty()) {
        requireBinding(name, spec, "=", value);
        return;
      }
    }
    if (!ts_node_is_null(value) && type(value) == "member_expression") {
      TSNode object = field(value, "object");
      if (type(object) == "call_expression" && text(field(object, "function")) == "require") {
        std::string spec = stringValue(ts_node_named_child(field(object, "arguments"), 0));
        if (!spec.empty()) {
          requireBinding(name, spec, text(field(value, "property")), value);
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
        from = chainOf(field(value, "function"));
        if (!from.empty()) from += "()";
      }
      destructuredAliases(name, from, scope);
      Walk(value, scope, cls, depth + 1);
      return;
    }
    std::string n = text(name);
    std::string q = qual(scope, n);
    if (isFunctionValue(value)) {
      function(value, q, "", "function", cls, depth);
      return;
    }
    if (!ts_node_is_null(value) && type(value) == "class") {
      TSNode own = field(value, "name");
      (void)own;
      classNode(value, q, depth);
      return;
    }
    if (!ts_node_is_null(value) && type(value) == "object") {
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
    // const View = memo((props) => ...), const Field = forwardRef(function Field() {}),
    // const useStore = create((set) => ...): the function is the name's definition; with a
    // name as the argument (memo(View)), the name stands for that one.
    if (!ts_node_is_null(value) && type(value) == "call_expression" &&
        type(field(value, "function")) != "call_expression") {
      TSNode args = field(value, "arguments");
      TSNode first = unwrap(ts_node_named_child(args, 0));
      if (isFunctionValue(first)) {
        std::string callee = chainOf(field(value, "function"));
        if (!callee.empty() && callee != "require") {
          addCall(value, scope,
                  callee.find('.') == std::string::npos ? TsCallKind::kName : TsCallKind::kMember,
                  callee, field(value, "function"));
        }
        function(first, q, "", "function", cls, depth);
        for (std::uint32_t i = 1; i < ts_node_named_child_count(args); ++i) {
          Walk(ts_node_named_child(args, i), scope, cls, depth + 1);
        }
        return;
      }
      std::string callee = text(field(value, "function"));
      if (!ts_node_is_null(first) && type(first) == "identifier" &&
          (callee == "memo" || callee == "React.memo" || callee == "forwardRef" ||
           callee == "React.forwardRef" || callee == "observer")) {
        out_.aliases[q] = text(first);
        Walk(value, scope, cls, depth + 1);
        return;
      }
    }
    TsVariable v{scope, n, typeName(field(node, "type")), "", ""};
    if (!ts_node_is_null(value) && type(value) == "new_expression") {
      v.newClass = chainOf(field(value, "constructor"));
    } else if (!ts_node_is_null(value) && type(value) == "call_expression") {
      v.callee = chainOf(field(value, "function"));
    }
    if (!v.type.empty() || !v.newClass.empty() || !v.callee.empty()) {
      out_.variables.push_back(std::move(v));
    }
    out_.locals.emplace_back(scope, n);
    Walk(value, scope, cls, depth + 1);
  }

  // const { load, save: store } = api: load stands for api.load, store for api.save.
  void destructuredAliases(TSNode pattern, const std::string& chain, const std::string& scope) {
    if (chain.empty() || chain.rfind("this", 0) == 0 || type(pattern) != "object_pattern") return;
    ForEachNamedChild(pattern, [&](TSNode p) {
      std::string_view t = type(p);
      if (t == "shorthand_property_identifier_pattern") {
        out_.aliases[qual(scope, text(p))] = chain + "." + text(p);
      } else if (t == "pair_pattern") {
        TSNode key = field(p, "key"), value = field(p, "value");
        if (type(key) == "property_identifier" && type(value) == "identifier") {
          out_.aliases[qual(scope, text(value))] = chain + "." + text(key);
        }
      }
    });
  }

  void requireBinding(TSNode name, const std::string& spec, const std::string& imported,
                      TSNode site) {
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
          TSNode value = field(p, "value");
          if (type(value) == "identifier") {
            out_.imports.push_back(
                {text(value), spec, text(field(p, "key")), at.row + 1, at.column + 1});
          }
        }
      }
      return;
    }
    out_.imports.push_back({"", spec, "", at.row + 1, at.column + 1});
  }

  void assignment(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    std::string left = chainOf(field(node, "left"));
    TSNode right = unwrap(field(node, "right"));
    if (type(field(node, "left")) == "identifier" && !isFunctionValue(right) &&
        (ts_node_is_null(right) || type(right) != "class")) {
      out_.reassigned.push_back(left);
      // store = new Store(): the variable holds a Store.
      if (!ts_node_is_null(right) && type(right) == "new_expression") {
        std::string made = chainOf(field(right, "constructor"));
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
        TSNode own = field(right, "name");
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
      function(right, owner + "." + left.substr(at + 11), "", "method", owner, depth);
      return;
    }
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
      std::string ty = chainOf(field(right, "constructor"));
      if (TsClass* c = classNamed(cls); c != nullptr && !ty.empty()) {
        c->fieldTypes.emplace(left.substr(5), ty);
      }
    }
    walkChildren(node, scope, cls, depth);
  }

  void call(TSNode node, const std::string& scope, const std::string& cls, int depth) {
    TSNode fn = field(node, "function");
    TSNode args = field(node, "arguments");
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
        TSPoint at = ts_node_start_point(node);
        out_.imports.push_back({"", spec, "", at.row + 1, at.column + 1});
        return;
      }
    }
    TSNode callee = unwrap(fn);
    if (!ts_node_is_null(callee) && type(callee) == "super") {
      addCall(node, scope, TsCallKind::kSuperCall, "super", callee);
    } else {
      std::string chain = chainOf(callee);
      TsCallKind kind = chain.empty()                          ? TsCallKind::kOther
                        : chain.find('.') == std::string::npos ? TsCallKind::kName
                                                               : TsCallKind::kMember;
      addCall(node, scope, kind, chain, fn);
      if (!chain.empty()) out_.calls.back().args = argumentChains(args);
      if (chain.empty()) Walk(fn, scope, cls, depth + 1);
    }
    references(args, scope);
    walkChildren(args, scope, cls, depth);
  }

  void importStatement(TSNode node) {
    std::string spec = stringValue(field(node, "source"));
    TSPoint at = ts_node_start_point(node);
    std::int64_t line = at.row + 1, column = at.column + 1;
    bool bound = false;
    for (std::uint32_t i = 0; i < ts_node_named_child_count(node); ++i) {
      TSNode clause = ts_node_named_child(node, i);
      std::string_view t = type(clause);
      if (t == "import_require_clause") {  // import x = require("m")
        std::string s = stringValue(field(clause, "source"));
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
            TSNode name = field(s, "name");
            TSNode alias = field(s, "alias");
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
    bool isDefault = false;
    for (std::uint32_t i = 0; i < ts_node_child_count(node); ++i) {
      if (type(ts_node_child(node, i)) == "default") isDefault = true;
    }
    std::string spec = stringValue(field(node, "source"));
    TSNode declaration = field(node, "declaration");
    if (!ts_node_is_null(declaration)) {
      std::size_t before = out_.definitions.size();
      std::size_t variablesBefore = out_.variables.size();
      std::size_t objectsBefore = out_.objects.size();
      Walk(declaration, scope, cls, depth + 1);
      std::string_view dt = type(declaration);
      if (dt == "lexical_declaration" || dt == "variable_declaration") {
        for (std::uint32_t i = 0; i < ts_node_named_child_count(declaration); ++i) {
          TSNode d = ts_node_named_child(declaration, i);
          TSNode name = field(d, "name");
          if (type(d) == "variable_declarator" && type(name) == "identifier") {
            out_.exports.push_back({text(name), text(name), ""});
          }
        }
      } else if (out_.definitions.size() > before) {
        const std::string& q = out_.definitions[before].qual;
        out_.exports.push_back({isDefault ? "default" : q, q, ""});
      } else {
        TSNode name = field(declaration, "name");
        if (!ts_node_is_null(name)) {
          out_.exports.push_back({isDefault ? "default" : text(name), text(name), ""});
        }
      }
      (void)variablesBefore;
      (void)objectsBefore;
      return;
    }
    TSNode value = unwrap(field(node, "value"));
    if (isDefault && !ts_node_is_null(value)) {
      std::string_view vt = type(value);
      if (vt == "identifier") {
        out_.exports.push_back({"default", text(value), ""});
      } else if (isFunctionValue(value) || vt == "class") {
        TSNode own = field(value, "name");
        std::string n = ts_node_is_null(own) ? "default" : text(own);
        if (vt == "class") {
          classNode(value, n, depth);
        } else {
          function(value, n, "", "function", cls, depth);
        }
        out_.exports.push_back({"default", n, ""});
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
          std::string name = text(field(s, "name"));
          TSNode alias = field(s, "alias");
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
  collector.Walk(file.root, "", "", 0);
  return summary;
}

}  // namespace corvane::extract
