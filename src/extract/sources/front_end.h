// The interface every tree-sitter front end implements (Python, TypeScript/JavaScript, Go,
// Java). The shared layer finds the files, reads them, parses each with the front end's grammar
// on worker threads and merges the facts; a front end only turns trees into facts, in three
// phases:
//
//   1. Collect(file)   worker threads, one call per file, any order. Walk the tree and keep a
//                      compact summary of the file (its definitions, imports, call sites as the
//                      front end needs them). The tree and the text are freed right after, so
//                      keep no TSNode and no string_view into them.
//   2. Link(files)     once, on one thread, after every file is collected: the whole project in
//                      path order. Build what resolution needs across files (module table,
//                      class hierarchy, exported names). A front end that resolves during Link
//                      may hand each file's result over as soon as it is final (LinkHanding), to
//                      be merged on another thread while Link goes on.
//   3. Resolve(file)   worker threads again, one call per file, any order, with Link's state
//                      read-only: the file's nodes and edges as DeclFact/RefFact (keys are the
//                      ids; the module-level code's source key is the file path), and its call
//                      sites counted, resolved or not. Each summary is freed as soon as its own
//                      file is resolved (a large project never holds them all at the end), so
//                      Resolve reads only its own summary and Link's state: whatever resolving
//                      one file needs from another file, Link copies into its own tables.
//
// Output must depend only on the files' contents and paths, never on thread timing: the shared
// layer sorts and merges, so emitting facts in any order is fine.
//
// Adding a language: a directory src/extract/<lang>/ with a class implementing FrontEnd and a
// factory, and one row in the table in sources/languages.cc (name, extensions, grammar,
// generated-file test, factory).
#ifndef CORVANE_EXTRACT_SOURCES_FRONT_END_H_
#define CORVANE_EXTRACT_SOURCES_FRONT_END_H_

#include <tree_sitter/api.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/facts.h"

namespace corvane::extract {

// One parsed file, valid only during Collect.
struct ParsedFile {
  const std::string& path;  // relative to the root, as git writes it
  std::string_view text;    // the file's bytes
  TSNode root;              // the tree's root node
  bool typesOnly = false;   // read for its declarations only, not a node (TypeScript's .d.ts)
};

// What a front end keeps of one file between Collect and Resolve.
class FileSummary {
 public:
  virtual ~FileSummary() = default;
  // A problem to list in the summary ("syntax error", "Python 2 file, not parsed"); empty when
  // the file parsed cleanly. The shared layer fills in the first syntax error when the front
  // end leaves this empty and the tree has one.
  std::string problem;
  bool notParsed = false;  // listed as not parsed rather than "indexed as far as it got"
};

// A call site that no project function (nor, with -external, outside function) was found for.
struct UnresolvedCall {
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::string callee;  // the callee as written ("self.db.get", "handlers[k]")
};

// What resolving one file yields.
struct FileResult {
  UnitFacts facts;  // mainFile and projectFiles are filled in by the shared layer
  std::int64_t callSites = 0;
  std::int64_t resolvedCalls = 0;
  std::vector<UnresolvedCall> unresolved;
};

// Settings every front end sees.
struct FrontEndSettings {
  std::string root;                     // absolute
  std::vector<std::string> allFiles;    // every file found under the root (any language, sorted)
  std::vector<std::string> pythonPath;  // -python-path, root-relative
  bool external = false;                // keep callees outside the project as external nodes
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Phase 1; must be safe to call from several threads at once.
  virtual std::unique_ptr<FileSummary> Collect(const ParsedFile& file) const = 0;
  // Phase 2; `files[i]` belongs to `paths[i]`, both in path order.
  virtual void Link(const std::vector<const FileSummary*>& files,
                    const std::vector<std::string>& paths) = 0;
  // Phase 2, handing results over early: `done(i, part)`, called on Link's thread, gives file
  // i's result as far as it is final (the whole of it, or a first part); Resolve later gives the
  // rest, which is merged with it. By default nothing is handed over: Link alone.
  using Finished = std::function<void(std::size_t index, FileResult&& part)>;
  virtual void LinkHanding(const std::vector<const FileSummary*>& files,
                           const std::vector<std::string>& paths, const Finished& done) {
    (void)done;
    Link(files, paths);
  }
  // What Link found wrong with the project's configuration files ("tsconfig.json: \"extends\"
  // names ./base.json, which is not there"), for the summary; none by default.
  virtual std::vector<std::string> LinkProblems() const { return {}; }
  // Phase 3; must be safe to call from several threads at once.
  virtual void Resolve(const FileSummary& file, const std::string& path,
                       FileResult& result) const = 0;
};

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_SOURCES_FRONT_END_H_
