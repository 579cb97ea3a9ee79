// Labels are computed from the identifier's text alone, whatever front end wrote it: an
// optional "path:" in front (TypeScript, and C/C++ entities with internal linkage), an import
// path before the last '/' (Go), a qualified name split at "::" and '.' outside brackets, and a
// parameter list (C/C++, Java). Two parts are the shortest label (`Class::method`,
// `pkg.Func`; three with a Go receiver, `store.(*DB).Get`) because a bare method name rarely
// tells a reader where it lives. "(anonymous namespace)" parts are dropped: the file's base
// name, which comes next, says more.
#include "report/labels.h"

#include <unordered_set>

namespace corvane::report {
namespace {

struct Part {
  std::string_view sep;  // the separator written before it ("" for the first)
  std::string_view text;
};

bool isParamOpen(std::string_view s, std::size_t i) {
  return i > 0 && s[i - 1] != '.' && s[i - 1] != ':' && s[i - 1] != '(';
}

// The position of the file prefix's ':' (not part of "::"), or npos.
std::size_t filePrefixEnd(std::string_view id) {
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (c == '(' || c == '<' || c == ' ') return std::string_view::npos;
    if (c != ':') continue;
    if (i + 1 < id.size() && id[i + 1] == ':') return std::string_view::npos;
    const std::string_view prefix = id.substr(0, i);
    if (i == 0 || prefix.find_first_of("./") == std::string_view::npos) {
      return std::string_view::npos;
    }
    return i;
  }
  return std::string_view::npos;
}

std::string join(const std::vector<Part>& parts, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) s += parts[i].sep;
    s += parts[i].text;
  }
  return s;
}

}  // namespace

std::vector<std::string> LabelCandidates(std::string_view id) {
  std::string_view file;
  std::string_view rest = id;
  if (const std::size_t colon = filePrefixEnd(id); colon != std::string_view::npos) {
    file = id.substr(0, colon);
    rest = id.substr(colon + 1);
  }
  // The parameter list: the first '(' outside brackets that follows a name.
  std::string_view params;
  int depth = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '(' && depth == 0 && isParamOpen(rest, i)) {
      params = rest.substr(i);
      rest = rest.substr(0, i);
      break;
    }
    if (c == '(' || c == '<' || c == '[') ++depth;
    if ((c == ')' || c == '>' || c == ']') && depth > 0) --depth;
  }
  // An import path before the name (Go): keep what follows its last '/'.
  {
    std::size_t slash = std::string_view::npos;
    depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == '(' || c == '<' || c == '[') ++depth;
      if ((c == ')' || c == '>' || c == ']') && depth > 0) --depth;
      if (c == '/' && depth == 0) slash = i;
    }
    if (slash != std::string_view::npos) rest = rest.substr(slash + 1);
  }
  std::vector<Part> parts;
  {
    std::size_t start = 0;
    std::string_view sep;
    depth = 0;
    auto add = [&](std::size_t end, std::string_view nextSep) {
      const std::string_view text = rest.substr(start, end - start);
      if (text != "(anonymous namespace)" && !text.empty()) {
        parts.push_back(Part{parts.empty() ? std::string_view() : sep, text});
      }
      sep = nextSep;
    };
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == '(' || c == '<' || c == '[') ++depth;
      if ((c == ')' || c == '>' || c == ']') && depth > 0) --depth;
      if (depth != 0) continue;
      if (c == ':' && i + 1 < rest.size() && rest[i + 1] == ':') {
        add(i, rest.substr(i, 2));
        start = i + 2;
        ++i;
      } else if (c == '.' && i > start) {
        add(i, rest.substr(i, 1));
        start = i + 1;
      }
    }
    add(rest.size(), std::string_view());
  }

  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  auto push = [&](std::string s) {
    if (!s.empty() && seen.insert(s).second) out.push_back(std::move(s));
  };
  if (!parts.empty()) {
    std::size_t shortest = parts.size() >= 2 ? 2 : parts.size();
    if (parts.size() >= 3 && parts[parts.size() - 2].text.starts_with("(")) shortest = 3;
    const std::size_t first = parts.size() - shortest;
    for (std::size_t from = first + 1; from-- > 0;) push(join(parts, from));
    if (!file.empty()) {
      const std::size_t slash = file.rfind('/');
      const std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
      push(std::string(base) + ":" + join(parts, first));
    }
    if (!params.empty()) {
      for (std::size_t from = first + 1; from-- > 0;) push(join(parts, from) + std::string(params));
    }
  }
  push(std::string(id));
  return out;
}

std::unordered_map<graph::NodeIndex, std::string> ShortLabels(
    const graph::Graph& g, const std::vector<graph::NodeIndex>& nodes) {
  std::unordered_map<graph::NodeIndex, std::vector<std::string>> candidates;
  std::unordered_map<std::string, int> holders;
  for (graph::NodeIndex v : nodes) {
    auto [it, fresh] = candidates.try_emplace(v);
    if (!fresh) continue;
    it->second = LabelCandidates(g.NodeAt(v).ID);
    for (const std::string& c : it->second) ++holders[c];
  }
  std::unordered_map<graph::NodeIndex, std::string> labels;
  for (auto& [v, list] : candidates) {
    std::string chosen = g.NodeAt(v).ID;
    for (std::string& c : list) {
      if (holders[c] == 1) {
        chosen = std::move(c);
        break;
      }
    }
    labels.emplace(v, std::move(chosen));
  }
  return labels;
}

}  // namespace corvane::report
