// What indexing one translation unit found, in a form that crosses a process boundary: the
// project entities declared, the references between them, the includes and the errors. Every
// string is already final (paths relative to the root, ids), so merging needs no libclang.
#ifndef CORVANE_EXTRACT_FACTS_H_
#define CORVANE_EXTRACT_FACTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::extract {

// One declaration of a function, class or global variable (or a referenced entity outside the
// project when external nodes are asked for).
struct DeclFact {
  std::string key;   // identity across units: the USR, with the file for internal linkage
  std::string id;    // the readable id
  std::string name;  // the entity's own name ("Write", "~DBImpl", "operator==")
  std::string usr;
  std::string nodeType;   // "function", "method", "class", "variable" or "external"
  std::string kind;       // "function", "method", "constructor", "class", "struct", ...
  std::string file;       // relative to the root; empty for external entities
  std::string parentKey;  // the class of a method, else empty
  std::string language;   // "python", ...: written as the node's "language"; empty for C/C++
  std::int64_t line = 0;
  std::int64_t endLine = 0;
  bool isDefinition = false;
  bool isVirtual = false;
  bool isInternal = false;
};

enum class EdgeKind : std::uint8_t {
  kCalls,
  kDispatches,
  kReferences,
  kInherits,
  kContains,
  kImports,
};
inline constexpr int kEdgeKindCount = 6;
// "CALLS", "DISPATCHES", ...
std::string_view EdgeKindName(EdgeKind kind);
// The -kinds word: "calls", "dispatches", ...
std::string_view EdgeKindFlag(EdgeKind kind);

// A reference from one entity to another at a site. Source and target are keys (file paths for
// IMPORTS). The site's expansion position places the edge; its spelling position tells apart
// two calls that one macro expansion wrote at the same place.
struct RefFact {
  std::string sourceKey;
  std::string targetKey;
  std::string siteFile;
  EdgeKind kind = EdgeKind::kCalls;
  bool dynamic = false;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int64_t spellingLine = 0;
  std::int64_t spellingColumn = 0;
  std::string via;  // how a call was resolved ("direct", "import", "self", ...); empty for C/C++
};

// A file a unit read (its main file or an included one) and the SHA-256 digest of the content
// the parse saw.
struct InputFile {
  std::string path;    // absolute, symbolic links resolved
  std::string digest;  // 32 bytes
  auto operator<=>(const InputFile&) const = default;
};

struct UnitFacts {
  std::string mainFile;                   // relative to the root (absolute when outside it)
  std::vector<std::string> projectFiles;  // every project file the unit read
  std::string language;                   // the language of those files; empty for C/C++
  std::vector<DeclFact> decls;
  std::vector<RefFact> refs;
  std::int64_t errorCount = 0;
  std::string firstError;                 // "file:line:col: error: text", or the failure
  std::vector<std::string> unknownFlags;  // driver complaints about flags clang does not know
  bool failed = false;                    // libclang gave up or the worker died
  bool missedFile = false;                // an #include named a file that was not found
  std::vector<InputFile> inputs;          // sorted by path; filled when the settings ask for it
};

// A compact binary form for the pipe between a worker and the parent.
std::string EncodeFacts(const UnitFacts& facts);
// False when `bytes` is not a complete encoding.
bool DecodeFacts(std::string_view bytes, UnitFacts& facts);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_FACTS_H_
