#include "extract/typescript/classic_scripts.h"

#include <string_view>

namespace corvane::extract {

void FinishScriptFacts(TsScriptFacts& facts, bool typesOnly) {
  facts.classic = !facts.moduleSyntax && !facts.commonJs && !facts.amd && !typesOnly;
  std::set<std::string> seen;
  auto add = [&](const TsGlobal& g) {
    if (!g.path.empty() && seen.insert(g.path).second) facts.globals.push_back(g);
  };
  for (const std::string& name : facts.topLevel) {
    if (facts.classic) {
      add({name, "", name});
    } else {
      facts.locals.emplace("", name);
    }
  }
  for (const TsGlobalCandidate& c : facts.candidates) {
    // A module's own top-level names are its own; a name it leaves unbound is the page's.
    bool pageScope = facts.classic || (facts.amd && !facts.commonJs && !c.headDeclared);
    if (c.explicitGlobal || (pageScope && !typesOnly)) add(c.global);
  }
  facts.topLevel.clear();
  facts.topLevel.shrink_to_fit();
  facts.candidates.clear();
  facts.candidates.shrink_to_fit();
}

void ScriptGlobals::Build(const std::vector<const TsScriptFacts*>& perFile) {
  byPath_.clear();
  for (std::size_t i = 0; i < perFile.size(); ++i) {
    for (const TsGlobal& g : perFile[i]->globals) {
      byPath_[g.path].push_back({i, g.scope, g.name});
    }
  }
}

std::vector<std::pair<std::size_t, const std::vector<ScriptGlobals::Entry>*>>
ScriptGlobals::Prefixes(const std::string& chain) const {
  std::vector<std::pair<std::size_t, const std::vector<Entry>*>> out;
  std::size_t names = 1;
  for (char c : chain) names += c == '.' ? 1 : 0;
  std::string_view rest(chain);
  while (!rest.empty()) {
    if (auto it = byPath_.find(rest); it != byPath_.end()) out.emplace_back(names, &it->second);
    std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) break;
    rest = rest.substr(0, dot);
    --names;
  }
  return out;
}

}  // namespace corvane::extract
