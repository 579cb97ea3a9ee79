// JavaScript as a browser runs it without modules: a file with no import, export, require or
// module.exports is a classic script, and its top-level declarations are globals that every
// other script of the page sees, as are `window.x = ...` assignments anywhere (a parameter an
// immediately invoked function binds to `this` or `window` counts as `window`). A global can be
// a dotted path: `App.util.fmt = function () {}` adds `fmt` to the namespace object `App` that
// another script declared. The collector records each file's candidates; ScriptGlobals is the
// project's table of them, built once and read by every worker.
//
// Classes that pre-module libraries build at run time, read where the code is written exactly as
// the library defines it (the collector's factoryOf and memberCall):
//   written                                       class, bases               new X() runs
//   MooTools  X = new Class({Extends: B,           X; B, M, N                 initialize, or
//               Implements: [M, N], ...})                                     what Class's own
//             new Class(options) of a top-level    options (X stands for it)  constructor
//               literal var options = {...}                                   returns
//             X = B.extend({...}) of such a class  X; B
//             X = new Native({initialize: f})      X                          initialize
//             X.implement({...})                   adds methods to X
//             Native.implement([A, B], {...})      adds methods to A and B
//   Prototype X = Class.create([B,] {...})         X; B                       initialize
//             X.addMethods({...})                  adds methods to X
//   Backbone  X = Backbone.V.extend({...}),        X; Backbone.V or B         constructor, else
//               X = B.extend({...}) of such a B                               initialize
//   standard  Object.assign(X.prototype, {...}),   adds methods to X
//   and       *.extend(X.prototype, {...}),
//   mixins    Object.defineProperties(X.prototype,
//               {m: {value: f}, n: {get: g}})
// Members of Window (window is one) are the page's globals; members added to Function are
// members of every function, save apply, bind, call and toString, which engines keep.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_CLASSIC_SCRIPTS_H_
#define CORVANE_EXTRACT_TYPESCRIPT_CLASSIC_SCRIPTS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvane::extract {

// A global a file defines: the dotted `path` other scripts write, and what stands for it in the
// defining file, the name `name` as seen from `scope` ("Lib", or "Impl.helper" for
// `window.helper = helper` inside a named closure `Impl`).
struct TsGlobal {
  std::string path;
  std::string scope;
  std::string name;
};

// A global candidate the walk saw before it knew what kind of file it is in.
struct TsGlobalCandidate {
  TsGlobal global;
  bool explicitGlobal = false;  // window.x, self.x, globalThis.x: a global in any file
  bool headDeclared = false;    // the path's first name is a top-level declaration of the file
};

// What a file says about the global scope it runs in.
struct TsScriptFacts {
  bool moduleSyntax = false;  // import or export statements
  bool commonJs = false;      // require("m"), module.exports, exports.x
  bool amd = false;           // define(...) or require([...], ...) at any level
  bool classic = false;       // none of the three: a classic script (set by FinishScriptFacts)
  std::vector<std::string> topLevel;  // names declared at the top level, outside any function
  std::vector<TsGlobalCandidate> candidates;
  std::vector<TsGlobal> globals;  // what the file defines globally (set by FinishScriptFacts)
  // Names bound in a scope (parameters, variables, declarations) that hide a global of the same
  // name there; a classic script's own top-level declarations are not among them.
  std::set<std::pair<std::string, std::string>> locals;
  // `return { f: f }` of an immediately invoked function bound to `Lib`: "Lib.f" stands for
  // the name `f` seen from the function's scope; also "Lib" -> `api` for `return api`.
  std::map<std::string, std::pair<std::string, std::string>> members;
};

// Classifies the file and turns its candidates into globals: every top-level declaration of a
// classic script, explicit window assignments anywhere, and assignments to members of a name the
// file leaves unbound (or declares at the top of a classic script).
void FinishScriptFacts(TsScriptFacts& facts, bool typesOnly);

// The project's globals by dotted path; each path lists its defining files in path order.
class ScriptGlobals {
 public:
  struct Entry {
    std::size_t file = 0;
    std::string scope, name;
  };
  // `perFile[i]` are the globals of the i-th file, files in path order.
  void Build(const std::vector<const TsScriptFacts*>& perFile);
  // The longest prefixes of `chain` ("App.util.fmt") that some file defines, longest first:
  // each with the number of names it covers and its entries.
  std::vector<std::pair<std::size_t, const std::vector<Entry>*>> Prefixes(
      const std::string& chain) const;
  bool empty() const { return byPath_.empty(); }

 private:
  std::map<std::string, std::vector<Entry>, std::less<>> byPath_;
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_CLASSIC_SCRIPTS_H_
