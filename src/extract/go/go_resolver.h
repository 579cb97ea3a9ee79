// The Go front end's own model of a project (types, packages, files, values) and the resolver
// over it, shared by its three parts: go_typing.cc (types and values of expressions),
// go_link.cc (the project's tables and method sets) and go_front_end.cc (each file's nodes and
// edges). Nothing outside src/extract/go/ includes this header.
#ifndef CORVANE_EXTRACT_GO_GO_RESOLVER_H_
#define CORVANE_EXTRACT_GO_GO_RESOLVER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "extract/go/go_syntax.h"
#include "extract/sources/front_end.h"

namespace corvane::extract::go_resolve {

using go::EventKind;
using go::GoFile;
using go::NodeKind;

struct TypeInfo;
struct Callable;

struct Ty {
  // kOutside: a value from outside the project whose type is not known (the result of a call
  // into another module); whatever is called on it lies outside the project too.
  enum Kind : std::uint8_t {
    kNone,
    kBasic,
    kNamed,
    kPointer,
    kSlice,
    kMap,
    kChan,
    kFunc,
    kOutside
  };
  Kind kind = kNone;
  std::string name;                    // kBasic: "int"; kNamed: "path.Name"
  const TypeInfo* info = nullptr;      // kNamed: the project's type
  const Callable* callable = nullptr;  // kFunc: the function a value names
  std::vector<Ty> elems;               // element; map: key, value; func: results
};

struct Callable {
  std::string id;
  std::int32_t paramCount = 0;
  std::vector<Ty> results;
  bool interfaceMethod = false;
  bool external = false;  // a standard-library interface's method: an external node
};

struct Package;

struct FieldInfo {
  std::string name;
  Ty type;
  bool embedded = false;
};

struct TypeInfo {
  std::string id;
  const Package* pkg = nullptr;
  std::size_t file = 0;                // index of the declaring file
  const go::TypeDecl* decl = nullptr;  // valid during Link only (summaries go after Resolve)
  std::size_t declIndex = 0;           // in its file's types
  bool isInterface = false;
  bool isStruct = false;
  bool isAlias = false;
  bool aliasDone = false;
  Ty aliasOf;
  Ty underlying;  // of a type that is neither a struct nor an interface
  std::vector<Ty> typeParams;
  std::vector<FieldInfo> fields;
  std::map<std::string, Callable*> methods;  // declared: concrete or the interface's own
  std::vector<Ty> embeddedInterfaces;
  std::map<std::string, const Callable*> methodSet;  // with embedded ones / promoted ones
};

struct Package {
  std::string path;  // the ids' prefix
  std::string name;  // the package clause
  std::vector<std::size_t> files;
  std::unordered_map<std::string, Callable*> funcs;
  std::unordered_map<std::string, TypeInfo*> types;
  std::unordered_map<std::string, Ty> vars;
};

struct ImportRef {
  const Package* pkg = nullptr;  // null outside the project
  std::string path;
};

struct FileInfo {
  const GoFile* file = nullptr;
  std::string path;
  Package* pkg = nullptr;
  std::unordered_map<std::string, ImportRef> imports;  // by the name the file uses
  std::vector<const Package*> dotImports;
  std::vector<std::pair<const Package*, std::int64_t>> importedPackages;  // with the line
  std::vector<const Callable*> functions;  // per GoFile::functions; null for `_`
};

struct Value {
  std::vector<Ty> types;
  const Callable* func = nullptr;
  bool isType = false;
  bool local = false;
  const ImportRef* pkg = nullptr;
  std::string external;
  bool outside = false;  // something outside the project, not known by name
  const char* via = "";
};

using Locals = std::unordered_map<std::string, Ty>;

const std::unordered_set<std::string>& builtinFunctions();
const std::unordered_set<std::string>& basicTypes();
Ty basic(const char* name);
Ty named(const TypeInfo* info);  // the project's type `info`
Ty wrap(Ty::Kind kind, Ty elem);
// A package's name as importers use it by default: the last element of its path, without a
// major-version element (`example.com/m/v2`) or a `.vN` suffix (`gopkg.in/yaml.v3`).
std::string defaultName(const std::string& path);
bool endsWith(std::string_view text, std::string_view suffix);

class GoFrontEnd final : public FrontEnd {
 public:
  explicit GoFrontEnd(const FrontEndSettings& settings) : settings_(settings) {}

  std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const override {
    return go::CollectGoFile(file);
  }

  void Link(const std::vector<const FileSummary*>& summaries,
            const std::vector<std::string>& paths) override;
  std::vector<std::string> LinkProblems() const override { return problems_; }

  void Resolve(const FileSummary& summary, const std::string& path,
               FileResult& result) const override;

 private:
  // Typing, shared by Link (package variables) and Resolve.
  struct Scope {
    const FileInfo& file;
    const std::unordered_map<std::string, Ty>* typeParams;
    Locals locals;
  };
  const go::Node& node(const FileInfo& f, std::int32_t i) const {
    return f.file->nodes[static_cast<std::size_t>(i)];
  }
  Ty resolveType(const FileInfo& f, const std::unordered_map<std::string, Ty>* typeParams,
                 std::int32_t i, int depth = 0) const;
  Value eval(const Scope& s, std::int32_t i, int depth = 0) const;
  Value member(const Ty& t, const std::string& name, int depth) const;
  Ty underlying(Ty t) const;
  Ty first(const Value& v) const { return v.types.empty() ? Ty{} : v.types[0]; }
  std::string calleeText(const FileInfo& f, std::int32_t i, int depth = 0) const;
  void bindEvent(Scope& s, const go::Event& e) const;
  void computeMethodSet(TypeInfo& t, int depth);

  FrontEndSettings settings_;
  std::deque<Package> packages_;
  std::deque<TypeInfo> types_;
  std::deque<Callable> callables_;
  std::vector<FileInfo> files_;
  std::unordered_map<const FileSummary*, std::size_t> fileIndex_;
  std::map<std::string, const Package*> byDirectory_;  // import path -> the package importers get
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> dispatches_;  // by file
  std::unordered_map<const Package*, std::string> mainFile_;  // the target of IMPORTS edges
  // "io.ReadWriter.Read" -> the callable of io.Reader.Read, for every interface of the table.
  std::unordered_map<std::string, const Callable*> stdMethods_;
  std::vector<std::pair<std::string, std::string>> stdDispatches_;  // written by the first file
  std::vector<std::string> problems_;                               // go.mod files naming no module
};

}  // namespace corvane::extract::go_resolve

#endif  // CORVANE_EXTRACT_GO_GO_RESOLVER_H_
