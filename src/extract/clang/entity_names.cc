// Readable ids for functions and classes. A function's id is its qualified name and its
// parameter types as clang spells them (records fully qualified), plus "const", "&" or "&&"
// after a method's parameters, because those are what tell overloads apart. Nothing in an id
// comes from a source position or the order of indexing, so editing one function leaves every
// other id alone.
#include "extract/clang/entity_names.h"

#include <vector>

namespace corvane::extract {

// Takes ownership of `text` and disposes of it, so a CXString may be passed here only once. The
// characters are copied first because the pointer from clang_getCString dies with the string. A
// null pointer becomes "".
std::string TakeString(CXString text) {
  const char* c = clang_getCString(text);
  std::string s = c != nullptr ? c : "";
  clang_disposeString(text);
  return s;
}

bool IsFunctionCursor(CXCursorKind kind) {
  return kind == CXCursor_FunctionDecl || kind == CXCursor_CXXMethod ||
         kind == CXCursor_Constructor || kind == CXCursor_Destructor ||
         kind == CXCursor_ConversionFunction || kind == CXCursor_FunctionTemplate;
}

// An explicit full specialization needs no entry of its own: libclang reports it as a plain class,
// struct or union.
bool IsClassCursor(CXCursorKind kind) {
  return kind == CXCursor_ClassDecl || kind == CXCursor_StructDecl || kind == CXCursor_UnionDecl ||
         kind == CXCursor_ClassTemplate || kind == CXCursor_ClassTemplatePartialSpecialization;
}

// Walks from an instantiation or specialization back to the template it came from, repeating
// because that result may itself derive from another template. A cursor with no template behind it
// is returned unchanged. The guard bounds the walk at 16 steps.
CXCursor PrimaryCursor(CXCursor cursor) {
  for (int guard = 0; guard < 16; ++guard) {
    CXCursor from = clang_getSpecializedCursorTemplate(cursor);
    if (clang_Cursor_isNull(from) || clang_equalCursors(from, cursor)) break;
    cursor = from;
  }
  return cursor;
}

namespace {

bool isTop(CXCursor c) {
  CXCursorKind k = clang_getCursorKind(c);
  return clang_Cursor_isNull(c) || k == CXCursor_TranslationUnit || clang_isInvalid(k);
}

std::string parameterList(CXCursor cursor) {
  CXType type = clang_getCursorType(cursor);
  std::vector<std::string> params;
  int count = clang_getNumArgTypes(type);
  // A negative count means the cursor's type is not a function type; the parameters are then read
  // from the cursor's own arguments. If that count is negative too, the loop does not run and the
  // list is "()".
  if (count >= 0) {
    for (int i = 0; i < count; ++i) {
      params.push_back(
          TakeString(clang_getTypeSpelling(clang_getArgType(type, static_cast<unsigned>(i)))));
    }
  } else {
    int args = clang_Cursor_getNumArguments(cursor);
    for (int i = 0; i < args; ++i) {
      CXCursor arg = clang_Cursor_getArgument(cursor, static_cast<unsigned>(i));
      params.push_back(TakeString(clang_getTypeSpelling(clang_getCursorType(arg))));
    }
  }
  // A C-style variadic such as printf ends up as "(const char *, ...)".
  if (count >= 0 && clang_isFunctionTypeVariadic(type) != 0) params.emplace_back("...");
  std::string text = "(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) text += ", ";
    text += params[i];
  }
  text += ')';
  // The order is fixed, const before the reference qualifier, as in "(int) const &". Changing it
  // or the spacing would change existing ids.
  if (clang_CXXMethod_isConst(cursor) != 0) text += " const";
  CXRefQualifierKind ref = clang_Type_getCXXRefQualifier(type);
  if (ref == CXRefQualifier_LValue) text += " &";
  if (ref == CXRefQualifier_RValue) text += " &&";
  return text;
}

}  // namespace

// Returns the outermost function, not the nearest: the climb continues after a match and
// overwrites it. For a method of a class local to f, the result is f. The cursor itself counts,
// and a null cursor means no function was found.
CXCursor EnclosingFunction(CXCursor cursor) {
  CXCursor found = clang_getNullCursor();
  for (int guard = 0; guard < 256 && !isTop(cursor); ++guard) {
    if (IsFunctionCursor(clang_getCursorKind(cursor))) found = cursor;
    cursor = clang_getCursorSemanticParent(cursor);
  }
  return found;
}

// Starts at the parent, so an ordinary top-level function is not inside itself, while a class
// declared in its body is.
bool IsInsideFunction(CXCursor cursor) {
  return !clang_Cursor_isNull(EnclosingFunction(clang_getCursorSemanticParent(cursor)));
}

// Builds the id from the inside out: f(int) const in class C of namespace n starts as "f(int)
// const", then becomes "C::f(int) const" and "n::C::f(int) const". Enclosing functions contribute
// their name without parameters. An empty result means that no id can be formed, and callers must
// allow for it.
std::string QualifiedId(CXCursor cursor) {
  std::string name = TakeString(clang_getCursorSpelling(cursor));
  if (name.empty()) return "";
  std::string id = name;
  CXCursorKind kind = clang_getCursorKind(cursor);
  if (IsFunctionCursor(kind)) id += parameterList(cursor);
  CXCursor parent = clang_getCursorSemanticParent(cursor);
  for (int guard = 0; guard < 256 && !isTop(parent);
       ++guard, parent = clang_getCursorSemanticParent(parent)) {
    CXCursorKind pk = clang_getCursorKind(parent);
    // A linkage specification (extern "C" { }, extern "C++" { }) adds nothing to a name; libclang
    // shows it as a semantic parent of kind LinkageSpec or, in clang 14, as an unexposed
    // declaration.
    if (pk == CXCursor_LinkageSpec || pk == CXCursor_UnexposedDecl) continue;
    std::string part = TakeString(clang_getCursorSpelling(parent));
    if (part.empty()) {
      // An unnamed parent other than a namespace gives nothing stable to write, so the whole id is
      // abandoned rather than shortened to one that could collide.
      if (pk != CXCursor_Namespace) return "";
      part = "(anonymous namespace)";
    }
    id.insert(0, part + "::");
  }
  return id;
}

std::string KindWord(CXCursor cursor) {
  switch (clang_getCursorKind(cursor)) {
    case CXCursor_FunctionDecl: {
      std::string name = TakeString(clang_getCursorSpelling(cursor));
      return name.rfind("operator", 0) == 0 ? "operator" : "function";
    }
    case CXCursor_CXXMethod: {
      std::string name = TakeString(clang_getCursorSpelling(cursor));
      // Tested before static, so an operator is reported as "operator" whatever else it is.
      if (name.rfind("operator", 0) == 0) return "operator";
      return clang_CXXMethod_isStatic(cursor) != 0 ? "static_method" : "method";
    }
    case CXCursor_Constructor:
      return "constructor";
    case CXCursor_Destructor:
      return "destructor";
    case CXCursor_ConversionFunction:
      return "conversion";
    case CXCursor_FunctionTemplate:
      return "function_template";
    case CXCursor_ClassDecl:
      return "class";
    case CXCursor_StructDecl:
      return "struct";
    case CXCursor_UnionDecl:
      return "union";
    case CXCursor_ClassTemplate:
    case CXCursor_ClassTemplatePartialSpecialization:
      return "class_template";
    default:
      // Every kind not listed above lands here, so the word is right only if callers pass no other
      // sort of declaration than a variable.
      return "variable";
  }
}

}  // namespace corvane::extract
