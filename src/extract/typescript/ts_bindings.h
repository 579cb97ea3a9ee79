// The local names a function's parameter list or a destructuring pattern binds. They hide the
// functions of the same name around them, so a call of one is a call of whatever the caller
// passed, never of the outer function.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_TS_BINDINGS_H_
#define CORVANE_EXTRACT_TYPESCRIPT_TS_BINDINGS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/sources/syntax_tree.h"

namespace corvane::extract {

// Every name `pattern` binds: `a`, `{ a, b: c, d = 1, ...e }`, `[f, [g]]`, `h = 2`, `...i`, and
// TypeScript's `j: T`, `k?: T`, `private l: T`; appended to out.
void AddBoundNames(TSNode pattern, std::string_view text, std::vector<std::string>& out);

// The parameters of a function-like node by position: the name of a plain (or defaulted)
// parameter, "" for a destructured or rest one. `x => ...` has the one parameter x.
std::vector<std::string> ParameterNames(TSNode function, std::string_view text);

// The names destructured parameters bind, each with where in the arguments its value is:
// `f([x, y], { z, u: { v } })` gives x "0.0", y "0.1", z "1.z", v "1.u.v".
std::vector<std::pair<std::string, std::string>> ParameterPaths(TSNode function,
                                                                std::string_view text);

// Every name the parameters of a function-like node bind, destructured ones included.
std::vector<std::string> AllParameterNames(TSNode function, std::string_view text);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_TS_BINDINGS_H_
