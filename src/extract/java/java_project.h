// The Java project as Link builds it from every file's summary: each class with its id, its
// resolved supertypes and members, each method with its id and resolved parameter types, and the
// lookups resolution needs (a type name as written in a given place; a member by name through the
// class hierarchy). Read-only once built, so Resolve's threads share it.
#ifndef CORVANE_EXTRACT_JAVA_JAVA_PROJECT_H_
#define CORVANE_EXTRACT_JAVA_JAVA_PROJECT_H_

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "extract/java/java_summary.h"

namespace corvane::extract::java {

// A resolved type: a project class (`cls` >= 0, `name` its id), a type outside the project
// (`name` qualified as far as the imports tell, "java.util.List"), a primitive ("int"), "null",
// or unknown (empty name).
struct Type {
  std::int32_t cls = -1;
  std::string name;
  int dims = 0;
  bool typeVariable = false;  // a type parameter, resolved to its bound
  // The type arguments as written ("List<Repo>": Repo), one level deep: an argument carries no
  // arguments of its own. A wildcard `? extends T` is T; `?` and `? super T` are unknown.
  std::vector<Type> args = {};
  bool function = false;  // a lambda or method reference: of an interface type not yet known
  // For a method's own type parameter: the file and body declaring it, and its index there.
  std::int32_t variableFile = -1, variableBody = -1, variableIndex = -1;
  bool Known() const { return !name.empty(); }
  bool Primitive() const;
};

// One of the methods every object has (java.lang.Object's).
bool ObjectMethod(std::string_view name);

struct ClassInfo {
  std::int32_t file = -1;   // index into Project::files
  std::int32_t local = -1;  // index into that file's classes
  std::string id;           // "com.acme.Outer$Inner"
  std::string canonical;    // "com.acme.Outer.Inner"; empty for local and anonymous classes
  std::string kind;
  std::vector<std::int32_t> supers;                       // project supertypes, superclass first
  std::vector<std::string> externalSupers;                // supertypes outside the project
  std::int32_t superclass = -1;                           // the project superclass
  std::unordered_map<std::string, std::int32_t> members;  // member type simple name -> class
  std::unordered_map<std::string, std::vector<std::int32_t>> methods;  // name -> methods
  std::vector<std::int32_t> constructors;
  std::vector<std::int32_t> subclasses;  // the project classes naming this one as superclass
  std::string package;
  std::string sam;  // an interface's single abstract method; empty when it has none or several
  bool sharedId = false;  // another file defines a class with this id too
  bool isPublic = false;  // it and every class around it are public
  bool isFinal = false;   // final, an enum, a record, or local or anonymous
  // An interface some project class implements, or that a lambda or method reference is
  // declared as.
  bool implemented = false;
  bool Interface() const { return kind == "interface" || kind == "annotation"; }
};

struct MethodInfo {
  std::int32_t cls = -1;
  std::int32_t body = -1;  // index into the file's bodies
  std::string id;          // "com.acme.Cache.get(String,int)"
  std::vector<Type> params;
  bool varargs = false;
  bool isStatic = false;
  bool isPrivate = false;
  bool isPublic = false;
  bool isAbstract = false;
  bool isConstructor = false;
};

// Where a name is looked up: a file, the class and body the text is in.
struct Place {
  std::int32_t file = -1;
  std::int32_t cls = -1;   // local index into the file's classes
  std::int32_t body = -1;  // local index into the file's bodies; -1 outside bodies
};

class Project {
 public:
  // Keeps a copy of each file's declarations (not its expressions and locals): the shared layer
  // frees a file's summary as soon as that file is resolved, while others still look it up.
  void Build(const std::vector<const JavaFile*>& files, const std::vector<std::string>& paths);

  std::vector<const JavaFile*> files;  // the copies
  std::vector<std::string> paths;
  std::vector<ClassInfo> classes;
  std::vector<MethodInfo> methods;
  std::vector<std::vector<std::int32_t>> classOf;   // [file][local class] -> class
  std::vector<std::vector<std::int32_t>> methodOf;  // [file][body] -> method
  // For a generic method whose body calls a method on a value of one of its own type
  // parameters: the project classes each type parameter stands for at the project's call sites
  // (method -> [type parameter] -> classes, sorted). Filled in after Build, before resolution.
  std::unordered_map<std::int32_t, std::vector<std::vector<std::int32_t>>> typeArguments;

  // The type `written` names at `at` ("List<String>[]", "Map.Entry", "com.acme.Cache"), with
  // its type arguments.
  Type ResolveType(const std::string& written, const Place& at) const;
  // The project class named by a canonical name, preferring the copy in `file`'s source root
  // when two modules define it; -1 when none.
  std::int32_t ClassNamed(const std::string& canonical, std::int32_t file) const;
  // The project class a simple name means as a type at `at`, else -1.
  std::int32_t ClassInScope(const std::string& simple, const Place& at) const;
  // The type of field `name` of `cls` or its supertypes; unknown when there is none.
  bool FieldType(std::int32_t cls, const std::string& name, Type& type) const;
  // `cls` and its project supertypes, nearest first, each once.
  std::vector<std::int32_t> Ancestors(std::int32_t cls) const;
  // The methods named `name` that `cls` declares or inherits (an override hides what it
  // overrides), nearest first.
  std::vector<std::int32_t> MethodsNamed(std::int32_t cls, const std::string& name) const;
  // True when a value of type `from` may be passed where `to` is expected (subtyping, primitive
  // widening, and with `boxing` boxing and unboxing). Unknown types are compatible.
  bool Assignable(const Type& from, const Type& to, bool boxing) const;
  // True when `a` and `b` take the same parameters (type variables match anything), so one
  // overrides the other.
  bool SameParameters(const MethodInfo& a, const MethodInfo& b) const;
  // The implementations a subclass written outside the project could give the abstract
  // interface method `m` when no project class implements its interface: each public method of
  // the same signature that an accessible, non-final project class declares or inherits, for a
  // class `X extends C implements I` to take.
  std::vector<std::int32_t> SignatureImplementations(std::int32_t m) const;

 private:
  Type resolveType(const std::string& written, const Place& at, int depth) const;
  Type resolveErased(const std::string& written, const Place& at, int depth) const;
  std::string singleAbstractMethod(std::int32_t cls) const;
  std::int32_t memberType(std::int32_t cls, const std::string& simple) const;
  bool typeParameter(const std::string& simple, const Place& at, std::string& bound,
                     Place& boundPlace) const;

  std::deque<JavaFile> copies_;
  // [file]: "body/simple name" -> class, for classes declared in a method body.
  std::vector<std::unordered_map<std::string, std::int32_t>> localClasses_;
  std::unordered_map<std::string, std::vector<std::int32_t>> byCanonical_;
  std::unordered_map<std::string, bool> packages_;
  std::vector<std::string> roots_;  // each file's source root
  // name -> the public instance methods with a body of classes that may be extended
  std::unordered_map<std::string, std::vector<std::int32_t>> concreteByName_;
};

}  // namespace corvane::extract::java

#endif  // CORVANE_EXTRACT_JAVA_JAVA_PROJECT_H_
