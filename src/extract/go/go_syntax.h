// What the Go front end keeps of one file between Collect and Resolve: the package clause, the
// imports, the type declarations, the functions and methods, and for each function body the
// events resolution needs in source order (variables bound, calls made, functions named as
// values). Expressions and type expressions are kept as small trees in one arena per file, so
// resolution can type them once every package of the project is known.
#ifndef CORVANE_EXTRACT_GO_GO_SYNTAX_H_
#define CORVANE_EXTRACT_GO_GO_SYNTAX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extract/sources/front_end.h"

namespace corvane::extract::go {

enum class NodeKind : std::uint8_t {
  kOther,
  // expressions
  kIdent,       // text
  kSelector,    // a.text
  kCall,        // a(list...)
  kComposite,   // a{...}, a is a type
  kAddressOf,   // &a
  kDeref,       // *a
  kIndex,       // a[b]
  kSliceOf,     // a[i:j]
  kTypeAssert,  // a.(b)
  kFuncLit,     // func literal; list = result types
  // types
  kTypeName,  // text: "Name" or "pkg.Name"
  kPointer,   // *a
  kSlice,     // []a or [n]a
  kMap,       // map[a]b
  kChan,      // chan a
  kFuncType,  // func type; list = result types
  kStructType,
  kInterfaceType,
};

struct Node {
  NodeKind kind = NodeKind::kOther;
  std::string text;
  std::int32_t a = -1, b = -1;
  std::vector<std::int32_t> list;
};

using TypeParams = std::vector<std::pair<std::string, std::int32_t>>;  // name -> constraint

enum class EventKind : std::uint8_t {
  kBind,        // names = values (or of declared type)
  kRangeBind,   // names := range expr
  kSwitchBind,  // names[0] := expr.(type) in a case of `type` (-1: the value's own type)
  kCall,        // expr is a call
  kRef,         // expr is an identifier or selector used as a value
};

struct Event {
  EventKind kind = EventKind::kCall;
  std::vector<std::string> names;
  std::vector<std::int32_t> values;
  std::int32_t type = -1;
  std::int32_t expr = -1;
  std::int64_t line = 0, column = 0;
};

struct Function {
  std::string name;
  std::string receiverType;  // the receiver's type name for a method, else empty
  bool pointerReceiver = false;
  std::vector<std::string> receiverTypeArgs;  // `T` of `func (l *List[T]) ...`
  TypeParams typeParams;
  std::int32_t paramCount = 0;
  std::vector<std::int32_t> results;
  std::int64_t line = 0, endLine = 0;
  std::vector<Event> events;  // the parameters are the first binds
};

struct Field {
  std::string name;  // the type's name for an embedded field
  std::int32_t type = -1;
  bool embedded = false;
};

struct InterfaceMethod {
  std::string name;
  std::int32_t paramCount = 0;
  std::vector<std::int32_t> results;
  std::int64_t line = 0, endLine = 0;
};

struct TypeDecl {
  std::string name;
  std::int32_t type = -1;  // the type expression (kStructType / kInterfaceType for those)
  TypeParams typeParams;
  std::vector<Field> fields;
  std::vector<InterfaceMethod> methods;
  std::vector<std::int32_t> embeddedInterfaces;
  bool alias = false;
  std::int64_t line = 0, endLine = 0;
};

struct Import {
  std::string alias;  // "" (the package's name), ".", "_" or the name written
  std::string path;
  std::int64_t line = 0;
};

class GoFile final : public FileSummary {
 public:
  std::string packageName;
  std::vector<Import> imports;
  std::vector<TypeDecl> types;
  std::vector<Function> functions;
  Function topLevel;  // package-level variables and the calls in their initialisers
  std::vector<Node> nodes;
};

// Walks the tree of one file; never deeper than a fixed nesting (then `problem` says so).
std::unique_ptr<GoFile> CollectGoFile(const ParsedFile& file);

}  // namespace corvane::extract::go

#endif  // CORVANE_EXTRACT_GO_GO_SYNTAX_H_
