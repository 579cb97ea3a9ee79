// What the Python front end keeps of a file between parsing and resolution: the file's scopes
// (module, classes, functions, lambdas), their statements in source order with the branches
// kept apart, and the expressions those statements evaluate, all in flat arrays with indices.
// Nothing points into the tree or the text, so both are freed as soon as a file is collected.
#ifndef CORVANE_EXTRACT_PYTHON_PYTHON_IR_H_
#define CORVANE_EXTRACT_PYTHON_PYTHON_IR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "extract/sources/front_end.h"

namespace corvane::extract::python {

using Index = std::int32_t;
inline constexpr Index kNone = -1;

enum class ExprKind : std::uint8_t {
  kName,           // name
  kAttribute,      // object.name
  kCall,           // callee(items..., keywords...); a call site
  kSubscript,      // object[...]
  kEither,         // any of items: `a or b`, `a if c else b`
  kTuple,          // items (tuple, list, set literals; name says which); starred items are kStarred
  kDict,           // keywords: (constant key, value) pairs: key "s:text" for a string, "i:3" for an
                   // integer, "" for any other key (evaluated in items), "**" for **spread
  kNumber,         // an integer literal where it may index or key a container: name holds it
  kStarred,        // *object
  kString,         // a string literal: name holds its text (for getattr, __all__, annotations)
  kLambda,         // scope
  kAwait,          // await object: the value of object
  kYield,          // yield object (name "from" for `yield from`)
  kComprehension,  // loops (target, iterable) bind names for items (the element, conditions)
  kOther,          // anything else (operators, dictionaries): items are evaluated for their calls
};

struct Expr {
  ExprKind kind = ExprKind::kOther;
  Index object = kNone;  // attribute/subscript/starred/await object; call: the callee; either:
                         // a condition evaluated only for its calls
  Index scope = kNone;   // lambda
  std::int32_t line = 0, column = 0;  // calls: the site
  std::string name;
  std::vector<Index> items;  // call: positional arguments; either/tuple: members
  std::vector<std::pair<std::string, Index>> keywords;  // call: name=value ("**" for **kw)
  std::vector<std::pair<Index, Index>> loops;           // comprehension: (target, iterable)
  std::string text;  // call: the callee as written, for -unresolved; slice: its bounds as written
};

enum class StmtKind : std::uint8_t {
  kExpr,        // value: an expression evaluated for its calls
  kAssign,      // targets = value (targets: name, attribute, tuple patterns), annotation
  kAugAssign,   // target op= value: evaluates both, binds nothing new
  kReturn,      // value (may be kNone)
  kImport,      // import module [as alias]
  kFromImport,  // from [level dots]module import name [as alias]; name "*" for all
  kDef,         // a function or class definition: scope; binds its name
  kIf,          // blocks: the arms (an absent else is an empty arm)
  kLoop,        // for target in value: blocks[0] body, blocks[1] else; while: target kNone
  kWith,        // items: (context, target) pairs in withItems; blocks[0] body
  kTry,         // blocks: body+else, each handler, finally (finally runs after any)
  kGlobal,      // names declared global or nonlocal
  kDelete,      // names deleted
  kRaise,       // raise value
};

struct Stmt {
  StmtKind kind = StmtKind::kExpr;
  Index value = kNone;
  Index annotation = kNone;
  Index scope = kNone;
  std::int32_t line = 0;
  std::vector<Index> targets;
  std::vector<std::vector<Index>> blocks;
  std::vector<std::pair<Index, Index>> withItems;
  std::string module, name, alias;  // imports
  std::int32_t level = 0;           // relative import dots
  std::vector<std::string> names;   // global, nonlocal, del
};

enum class ScopeKind : std::uint8_t { kModule, kClass, kFunction, kLambda };

struct Param {
  std::string name;
  Index annotation = kNone;
  Index defaultValue = kNone;
  std::uint8_t star = 0;  // 1 for *args, 2 for **kwargs
  bool keywordOnly = false;
};

struct Scope {
  ScopeKind kind = ScopeKind::kModule;
  std::string name;
  std::string qualName;  // dotted inside the module ("C.m", "outer.inner"); empty for the module
  Index parent = kNone;
  std::int32_t line = 0, endLine = 0;
  bool isAsync = false;
  bool isGenerator = false;       // a function holding a yield
  std::vector<Index> decorators;  // evaluated in the parent, innermost last
  std::vector<Index> bases;       // classes
  std::vector<std::pair<std::string, Index>> classKeywords;  // metaclass=...
  std::vector<Param> params;
  Index returns = kNone;     // return annotation
  Index lambdaBody = kNone;  // lambda: its expression
  std::vector<Index> body;   // statements
};

class PythonFile final : public FileSummary {
 public:
  std::vector<Scope> scopes;  // scopes[0] is the module
  std::vector<Stmt> stmts;
  std::vector<Expr> exprs;
  std::vector<std::string> all;  // the module's __all__ when it is a literal list of strings
  bool hasAll = false;
};

// Builds the summary of one parsed file; sets `problem` for Python 2 files and for nesting
// deeper than the walk follows.
std::unique_ptr<PythonFile> CollectPythonFile(const ParsedFile& file);

}  // namespace corvane::extract::python

#endif  // CORVANE_EXTRACT_PYTHON_PYTHON_IR_H_
