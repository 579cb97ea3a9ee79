// What the Java front end keeps of one file between Collect and Resolve: its package and imports,
// its classes (nested, local and anonymous ones included) with their members, and every
// expression a call site needs to find its receiver's type, as a flat table of small records.
// Types are kept as written ("Map.Entry<K,V>[]"); they are resolved against the project in Link.
#ifndef CORVANE_EXTRACT_JAVA_JAVA_SUMMARY_H_
#define CORVANE_EXTRACT_JAVA_JAVA_SUMMARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "extract/sources/front_end.h"

namespace corvane::extract::java {

struct Import {
  std::string name;  // "java.util.List", "a.b" for "a.b.*", "a.B.m" for a static import
  bool isStatic = false;
  bool onDemand = false;
};

struct TypeParam {
  std::string name;
  std::string bound;  // the first bound as written; empty for Object
};

struct Local {
  std::string name;
  std::string type;        // as written, with type arguments; "var" takes the type of `init`
  std::int32_t init = -1;  // the initialiser's expression
  std::uint32_t from = 0;  // visible from this byte ...
  std::uint32_t to = 0;    // ... to this one
  // A name narrowed by a test that guards this range (`if (o instanceof T)`): `type` is T, and
  // the declaration it narrows is looked up past this one.
  bool narrows = false;
  bool element = false;  // `for (var x : init)`: an element of `init`
};

// A call on a parameter (`f.accept(x)` in a method taking `Consumer<T> f`): where a function
// passed to the method is run.
struct ParamCall {
  std::int32_t param = -1;
  std::string method;
  std::int64_t line = 0, column = 0;
};

// A method, constructor or initialiser: the code that call sites belong to.
struct Body {
  enum Kind : std::uint8_t { kMethod, kConstructor, kStaticInit, kInstanceInit };
  Kind kind = kMethod;
  std::int32_t cls = -1;  // index into JavaFile::classes
  std::string name;       // "<init>" for constructors, "<clinit>" for static initialisers
  std::vector<std::string> paramTypes;  // as written, "String..." for varargs
  std::string returnType;               // with type arguments
  std::vector<TypeParam> typeParams;
  std::vector<Local> locals;  // parameters first (visible in the whole body)
  std::vector<std::string> annotations;
  std::vector<std::string> assigned;  // the simple names assigned in the body, sorted
  std::vector<ParamCall> paramCalls;
  std::int64_t line = 0, endLine = 0;
  bool isStatic = false;
  bool isAbstract = false;
  bool isPrivate = false;
  bool isPublic = false;  // declared public, or a member of an interface
  bool varargs = false;
  bool implicit = false;    // a default constructor or record member javac writes
  bool callsThis = false;   // a constructor that starts with this(...)
  bool callsSuper = false;  // a constructor that starts with super(...)
  bool hasBlock = false;    // a static initialiser written as a block
};

struct ClassDecl {
  std::string name;         // as the id writes it inside the file: "Outer$Inner", "Outer.run$1"
  std::string simple;       // the name as declared; empty for anonymous classes
  std::string canonical;    // as source code names it: "Outer.Inner"; empty for local/anonymous
  std::string kind;         // "class", "interface", "enum", "record", "annotation"
  std::int32_t outer = -1;  // the lexically enclosing class
  std::int32_t enclosingBody = -1;  // for local and anonymous classes
  std::uint32_t position = 0;       // byte where it is declared (locals it captures)
  std::string superclass;           // as written; for an anonymous class, the type it extends
  std::vector<std::string> interfaces;
  std::vector<TypeParam> typeParams;
  // name, type as written (with type arguments, but a record's components erased)
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::int32_t> bodies;
  std::vector<std::string> annotations;
  std::int64_t line = 0, endLine = 0;
  bool isStatic = false;  // a static nested class, an interface, enum or record
  bool isPublic = false;
  bool isFinal = false;  // declared final, or an enum or record
  bool anonymous = false;
};

struct Expr {
  enum Kind : std::uint8_t {
    kUnknown,
    kName,         // name
    kField,        // object.name
    kCall,         // [object.]name(args)
    kNew,          // new name(args) [anonymous class `cls`]
    kNewArray,     // new name[]: its type is name
    kCtorCall,     // this(args) / super(args): name is "this" or "super"
    kThis,         // this, Outer.this (name "Outer")
    kSuper,        // super, Outer.super
    kCast,         // (name) object
    kLiteral,      // a literal of type name ("int", "String", "null", ...)
    kArrayAccess,  // object[...]
    kMethodRef,    // object::name, or name is the method and `type` the class
    kClassLit,     // Foo.class
    kConditional,  // c ? args[0] : args[1]
    kAssign,       // object = ...
    kStringConcat,
    kLambda,  // args are the call sites written in its body
  };
  Kind kind = kUnknown;
  std::string name;
  std::string type;  // the class of a method reference written with a type
  // For a lambda or method reference: the functional interface it is given to, where its
  // declaration, cast or return statement writes one.
  std::string target;
  std::int32_t object = -1;
  std::vector<std::int32_t> args;
  std::int32_t body = -1;  // the body it is in
  std::int32_t cls = -1;   // for kNew with a class body: the anonymous class
  std::uint32_t position = 0;
  std::int64_t line = 0, column = 0;
  std::string text;  // the callee as written, for the unresolved list
};

class JavaFile final : public FileSummary {
 public:
  std::string package;
  std::vector<Import> imports;
  std::vector<ClassDecl> classes;
  std::vector<Body> bodies;
  std::vector<Expr> exprs;
  std::vector<std::int32_t> sites;  // the call sites: kCall, kNew, kCtorCall, kMethodRef
  // The functional interfaces lambdas and method references are declared as (the `target`s),
  // with the body they are in.
  std::vector<std::pair<std::string, std::int32_t>> functionalTargets;
};

}  // namespace corvane::extract::java

#endif  // CORVANE_EXTRACT_JAVA_JAVA_SUMMARY_H_
