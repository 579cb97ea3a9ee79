// What the TypeScript/JavaScript front end keeps of one file between collecting and resolving:
// its definitions, classes, imports, exports, variables with a known type and call sites, all as
// plain strings (no tree, no views into the text).
#ifndef CORVANE_EXTRACT_TYPESCRIPT_TS_SUMMARY_H_
#define CORVANE_EXTRACT_TYPESCRIPT_TS_SUMMARY_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extract/sources/front_end.h"
#include "extract/typescript/amd_modules.h"
#include "extract/typescript/classic_scripts.h"

namespace corvane::extract {

// The member name under which `o[k] = f` with a computed key keeps f.
inline constexpr char kComputedMember[] = "[]";

struct TsDefinition {
  std::string qual;        // "ApiClient.get", "useCart", "outer.inner", "default"
  std::string parent;      // the class (or object) qual of a member, else empty
  std::string kind;        // "function", "method", "constructor", "class", "interface"
  std::string returnType;  // the written return type's name, if any
  std::int64_t line = 0, endLine = 0;
  std::vector<std::string> params;  // plain parameters by position ("" for a destructured one)
  // Without a written return type: what every return gives, `new C()` (the class as written),
  // an object literal of names (key -> the name or chain) or a function (its name or chain);
  // kReturnedClosure for a function written in place.
  std::string returnNew;
  std::vector<std::pair<std::string, std::string>> returnMembers;
  std::string returnFunction;
  // The names destructured parameters bind -> where in the arguments each value is ("0.1",
  // "1.z": position, then array indexes and keys).
  std::vector<std::pair<std::string, std::string>> paramPaths = {};
};

struct TsClass {
  std::string qual;
  bool isInterface = false;
  std::vector<std::string> bases;  // extends (and for interfaces, each extended one), as written
  std::vector<std::string> implements;
  std::map<std::string, std::string> fieldTypes;  // field -> type name
  // A class a library's factory made (classic_scripts.h): the member `new` runs
  // ("initialize"; empty: "constructor"), the factory whose constructor's returned function
  // `new` calls where the project shows it ("Class"), and members another class's literal
  // defined (name -> that definition's qual in this file).
  std::string constructorName;
  std::string factory;
  std::map<std::string, std::string> borrowed;
};

// A name bound by an import or a require.
struct TsImport {
  std::string local;     // empty for a side-effect import or a dynamic import()
  std::string spec;      // the module specifier
  std::string imported;  // a name, "default", "*" (namespace) or "=" (the whole require())
  std::int64_t line = 0, column = 0;
  bool amd = false;  // a dependency of an AMD define() or require([...]): an AMD module id
};

struct TsExport {
  std::string exported;  // a name, "default" or "=" (module.exports = x)
  std::string local;     // the local name it exports
  std::string fromSpec;  // set for `export { a as b } from "m"` (local is then the name there)
};

// A variable or parameter whose type the code shows.
struct TsVariable {
  std::string scope;  // the enclosing definition's qual ("" at the top)
  std::string name;
  std::string type;      // a written type name ("Repo", "api.Client")
  std::string newClass;  // `new C()` as written ("C", "ns.C")
  std::string callee;    // `f()` / `await f()` as written: its return type
  // That call's arguments, as TsCall keeps them.
  std::vector<std::string> args = {};
  std::vector<std::pair<std::string, std::string>> argPaths = {};
};

enum class TsCallKind : std::uint8_t {
  kName,       // f()
  kMember,     // a.b.m(), this.m(), super.m()
  kNew,        // new C()
  kSuperCall,  // super() in a constructor
  kJsx,        // <C />
  kOther,      // anything else: counted, never guessed
  kReference,  // a function passed as a value (not a call site)
  kResult,     // f()(), a.b()(): a call of what the call of the target returns
  kAccess,     // a.b read or written: a call only where b is a getter or a setter
  kComputed,   // a[k]() with a key no constant gives: target is a, any function member of it
};

struct TsCall {
  std::string scope;  // the enclosing definition's qual ("" for module-level code)
  TsCallKind kind = TsCallKind::kOther;
  std::string target;  // "f", "a.b.m", "this.m", "super.m", "C"
  std::string text;    // the callee as written
  std::int64_t line = 0, column = 0;
  // The arguments written as names or chains ("handler", "this.save"), "" for others; empty
  // when there is none of them.
  std::vector<std::string> args;
  // The members of array and object literal arguments written as names, chains or closures:
  // where in the arguments ("0.1", "1.z") -> the name, chain or kReturnedClosure.
  std::vector<std::pair<std::string, std::string>> argPaths = {};
  // xs[i].m(): the element key of xs (see TsElement), target "m"; empty for other calls.
  std::string elements = {};
};

// What an element of an array or a map may hold: `xs[i] = new C()`, `xs.push(new C())`,
// `xs = [new C()]`, keyed by the chain as written and the scope that binds its first name
// ("|g.actors", "Game|this.tiles" for a class's field); an empty type for any other value.
struct TsElement {
  std::string key;
  std::string scope;  // where the type is seen from
  std::string type;   // the class as written, "" when the value is not `new C()`
};

// A name bound only inside part of a definition (a callback's parameter, a loop's or a catch's
// variable): it hides outer names between that part's first and last position.
struct TsHidden {
  std::string name;
  std::int64_t line = 0, column = 0, endLine = 0, endColumn = 0;
};

class TsFile final : public FileSummary {
 public:
  bool javascript = false;
  bool typesOnly = false;
  std::vector<TsDefinition> definitions;
  std::vector<TsClass> classes;
  std::vector<std::string> objects;    // quals of object literals bound to a name
  std::vector<std::string> accessors;  // quals of getters and setters
  // `const A = B` and `const A = memo(B)` (a component or function wrapped by a call):
  // qual -> the name it stands for, as written.
  std::map<std::string, std::string> aliases;
  std::vector<TsImport> imports;
  std::vector<TsExport> exports;
  std::vector<std::string> starExports;  // `export * from "m"`
  std::vector<TsVariable> variables;
  // Names that hide outer functions in a scope: parameters, destructured and untyped locals;
  // (scope, name).
  std::vector<std::pair<std::string, std::string>> locals;
  // Plain names assigned something other than a function somewhere in the file (`a = b`): a
  // call of such a name may reach anything.
  std::vector<std::string> reassigned;
  std::vector<TsHidden> hidden;
  std::vector<TsCall> calls;
  std::vector<TsElement> elements;
  TsScriptFacts script;  // classic scripts' globals, and the names that hide them
  TsAmdFacts amd;
};

// Walks one parsed file into its summary.
std::unique_ptr<TsFile> CollectTsFile(const ParsedFile& file);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_TS_SUMMARY_H_
