// What a function without a written return type visibly returns: `new C()`, an object literal
// whose members are names (`return { t, load: loadAll }`, what a React hook often returns), or
// a function (`return inner`, `return () => ...`). The resolver types
// `const r = f()` by the first, looks up `const { t } = f()` and `r.t()` in the second, and
// follows `f()()` and `const g = f(); g()` to the third.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_TS_RETURNS_H_
#define CORVANE_EXTRACT_TYPESCRIPT_TS_RETURNS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract {

struct TsReturned {
  std::string newClass;  // "Repo", "ns.Repo" for `return new Repo()`
  std::vector<std::pair<std::string, std::string>> members;  // key -> name or chain returned
  // The function returned: a name or chain as written, or kReturnedClosure for a function
  // written in place (a closure: part of the function that returns it).
  std::string function;
};

inline constexpr std::string_view kReturnedClosure = "()";

// The value the return statements of a function-like node give (an arrow's expression body
// too), ignoring functions nested in it. Empty when none is of these shapes, or when two
// returns disagree.
TsReturned ReturnedValue(TSNode function, std::string_view text);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_TS_RETURNS_H_
