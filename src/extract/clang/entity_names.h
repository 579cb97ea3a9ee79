// Names and identities of the entities libclang reports: which cursors are functions or
// classes, the primary template behind a specialization, the readable qualified id with
// parameter types, and the kind words written in node properties.
#ifndef CORVANE_EXTRACT_CLANG_ENTITY_NAMES_H_
#define CORVANE_EXTRACT_CLANG_ENTITY_NAMES_H_

#include <clang-c/Index.h>

#include <string>

namespace corvane::extract {

bool IsFunctionCursor(CXCursorKind kind);
bool IsClassCursor(CXCursorKind kind);

// The primary template of a specialization or instantiation (also for members of class
// template instantiations); the cursor itself otherwise.
CXCursor PrimaryCursor(CXCursor cursor);

// The outermost function around `cursor` (the cursor itself included), so that code in a
// lambda or a local class belongs to the function that encloses it; a null cursor when none.
CXCursor EnclosingFunction(CXCursor cursor);

// True when the cursor lies inside a function (a local class, a lambda, a local variable).
bool IsInsideFunction(CXCursor cursor);

// "ns::Class::method(const ns::T &, int) const"; classes and variables without parameters.
// Empty when the entity or a class around it has no name (anonymous structs, lambdas).
std::string QualifiedId(CXCursor cursor);

// The kind word: "function", "method", "static_method", "constructor", "destructor",
// "conversion", "operator", "function_template", "class", "struct", "union", "class_template",
// "variable".
std::string KindWord(CXCursor cursor);

// A CXString's text, the string disposed.
std::string TakeString(CXString text);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_CLANG_ENTITY_NAMES_H_
