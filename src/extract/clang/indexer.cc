// One translation unit through libclang's indexer (clang_indexSourceFileFullArgv), which calls
// back for every declaration, every reference to a declared entity, every #include and the
// diagnostics. The callbacks turn what they are given into UnitFacts at once; no AST is kept.
//
// Files are classified once per unit: a file is part of the project when its real path lies
// under the root and no -exclude pattern matches its root-relative path. An entity belongs to
// the file of its first declaration, so a library function stays outside the project even when
// the project declares it again.
//
// Call sites: the indexer marks calls with the "call" role (plain, member, operator calls,
// constructions) and virtual calls through an unqualified member access with "dynamic". Any
// other reference to a function that is an expression (a name used as a value: its address
// taken, or converted to a pointer) is a REFERENCES edge. The source is the outermost function
// around the site, or the global variable whose initialiser holds it.
//
// Implicit template instantiations are indexed too: a call in a function template's body that
// depends on the template argument resolves only in an instantiation, and it is reported with
// the instantiation as its container, which maps back to the one node of the primary template.
//
// Every unit gets an index action of its own. With CXIndexOpt_SkipParsedBodiesInSession libclang
// skips every function body in a system header, and within one action the project bodies an
// earlier unit parsed; the action is not shared, because what a body shows depends on the unit:
// a call in a template member that depends on the template argument resolves only in a unit that
// instantiates it. Sharing would let whichever unit reached the header first (timing, with two
// workers) decide whether the edge exists. So each unit parses the project header bodies it
// includes, the edges of a header body are the union of what every unit including it sees (the
// merge keeps each once), and the output depends on the sources and the database alone. System
// header bodies, most of the parsing that skipping saves, are still skipped in every unit.
// Warnings are suppressed; errors are counted.
//
// With IndexSettings::recordInputs the unit's main file and every file it included are listed
// with the SHA-256 digest of the content the parse read (taken from the translation unit, so a
// file changed while the unit is parsed is seen as changed on the next run). Since a unit's facts
// depend on its own sources alone, the cache can keep them and shards from other machines merge
// into the same graph.
// KeepGoing lets a unit with a fatal error (a header that is missing) be indexed as far as
// clang gets.
#include "extract/clang/indexer.h"

#include <clang-c/Index.h>
#include <fnmatch.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string_view>
#include <unordered_map>

#include "base/digest.h"
#include "extract/clang/entity_names.h"

namespace corvane::extract {
namespace {

struct FileClass {
  bool project = false;
  std::string path;  // root-relative for project files, else the absolute real path
  std::string real;  // the absolute real path
};

struct Position {
  CXFile file = nullptr;
  unsigned line = 0;
  unsigned column = 0;
};

Position expansionOf(CXSourceLocation location) {
  Position p;
  clang_getExpansionLocation(location, &p.file, &p.line, &p.column, nullptr);
  return p;
}

Position spellingOf(CXSourceLocation location) {
  Position p;
  clang_getSpellingLocation(location, &p.file, &p.line, &p.column, nullptr);
  return p;
}

// Identity of one entity as far as the unit can tell.
struct Entity {
  bool valid = false;
  bool project = false;
  bool internal = false;
  std::string key;
  std::string file;  // of the first declaration
};

class UnitState {
 public:
  UnitState(const IndexSettings& settings) : settings_(settings) {}

  UnitFacts facts;

  const FileClass& classify(CXFile file) {
    auto [it, inserted] = files_.try_emplace(file);
    if (!inserted) return it->second;
    FileClass& fc = it->second;
    if (file == nullptr) return fc;
    std::string real = TakeString(clang_File_tryGetRealPathName(file));
    if (real.empty()) {
      std::string name = TakeString(clang_getFileName(file));
      char buffer[PATH_MAX];
      real = ::realpath(name.c_str(), buffer) != nullptr ? std::string(buffer) : name;
    }
    fc.path = real;
    fc.real = real;
    const std::string& root = settings_.root;
    if (real.size() > root.size() + 1 && real.compare(0, root.size(), root) == 0 &&
        (real[root.size()] == '/' || root == "/")) {
      std::string relative = real.substr(root == "/" ? 1 : root.size() + 1);
      if (!IsExcluded(relative, settings_.excludes)) {
        fc.project = true;
        fc.path = relative;
        if (projectFiles_.insert(relative).second) facts.projectFiles.push_back(relative);
      }
    }
    return fc;
  }

  Entity entity(CXCursor primary) {
    Entity e;
    std::string usr = TakeString(clang_getCursorUSR(primary));
    if (usr.empty()) return e;
    CXCursor first = clang_getCanonicalCursor(primary);
    const FileClass& fc = classify(expansionOf(clang_getCursorLocation(first)).file);
    CXLinkageKind linkage = clang_getCursorLinkage(primary);
    e.internal = linkage == CXLinkage_Internal || linkage == CXLinkage_UniqueExternal;
    e.project = fc.project;
    e.file = fc.path;
    e.key = e.internal ? fc.path + "\n" + usr : usr;
    e.valid = true;
    return e;
  }

  std::string idOf(CXCursor primary, const Entity& e) {
    std::string id = QualifiedId(clang_getCanonicalCursor(primary));
    if (id.empty()) return id;
    return e.internal ? e.file + ":" + id : id;
  }

  // Adds an external node for an entity outside the project (with -external); false when the
  // entity can be neither a project node nor an external one.
  bool admitTarget(CXCursor primary, const Entity& e) {
    if (e.project) return true;
    if (!settings_.external) return false;
    if (!externals_.insert(e.key).second) return true;
    std::string id = QualifiedId(clang_getCanonicalCursor(primary));
    if (id.empty()) return false;
    DeclFact d;
    d.key = e.key;
    d.id = id;
    d.usr = TakeString(clang_getCursorUSR(primary));
    d.name = TakeString(clang_getCursorSpelling(primary));
    d.nodeType = "external";
    d.kind = KindWord(primary);
    facts.decls.push_back(std::move(d));
    return true;
  }

  void addRef(const std::string& source, const std::string& target, EdgeKind kind,
              CXSourceLocation site, bool dynamic) {
    Position at = expansionOf(site);
    Position spelled = spellingOf(site);
    RefFact r;
    r.sourceKey = source;
    r.targetKey = target;
    r.siteFile = classify(at.file).path;
    r.kind = kind;
    r.dynamic = dynamic;
    r.line = at.line;
    r.column = at.column;
    r.spellingLine = spelled.line;
    r.spellingColumn = spelled.column;
    facts.refs.push_back(std::move(r));
  }

  void declaration(const CXIdxDeclInfo* info) {
    CXCursor cursor = info->cursor;
    CXCursorKind kind = clang_getCursorKind(cursor);
    bool function = IsFunctionCursor(kind);
    bool record = IsClassCursor(kind);
    bool variable = kind == CXCursor_VarDecl;
    if (!function && !record && !variable) return;
    if (IsInsideFunction(cursor)) return;
    if (variable && clang_getCursorLinkage(cursor) == CXLinkage_NoLinkage) return;
    CXCursor primary = PrimaryCursor(cursor);
    Entity e = entity(primary);
    if (!e.valid || !e.project) return;
    Position at = expansionOf(clang_getCursorLocation(cursor));
    const FileClass& fc = classify(at.file);
    if (!fc.project) return;
    DeclFact d;
    d.key = e.key;
    d.id = idOf(primary, e);
    if (d.id.empty()) return;
    d.usr = TakeString(clang_getCursorUSR(primary));
    d.name = TakeString(clang_getCursorSpelling(primary));
    d.kind = KindWord(primary);
    d.file = fc.path;
    d.line = at.line;
    d.endLine = expansionOf(clang_getRangeEnd(clang_getCursorExtent(cursor))).line;
    d.isDefinition = info->isDefinition != 0;
    d.isInternal = e.internal;
    CXCursor parent = clang_getCursorSemanticParent(primary);
    if (function && IsClassCursor(clang_getCursorKind(parent))) {
      d.nodeType = "method";
      d.isVirtual = clang_CXXMethod_isVirtual(primary) != 0;
      Entity owner = entity(PrimaryCursor(parent));
      if (owner.valid && owner.project) d.parentKey = owner.key;
    } else {
      d.nodeType = function ? "function" : (record ? "class" : "variable");
    }
    bool firstDeclaration = clang_equalCursors(cursor, clang_getCanonicalCursor(cursor)) != 0;
    if (function && firstDeclaration) overrides(cursor, d.key);
    if (record && d.isDefinition) bases(info, d.key);
    facts.decls.push_back(std::move(d));
  }

  void overrides(CXCursor cursor, const std::string& key) {
    CXCursor* overridden = nullptr;
    unsigned count = 0;
    clang_getOverriddenCursors(cursor, &overridden, &count);
    for (unsigned i = 0; i < count; ++i) {
      CXCursor base = PrimaryCursor(overridden[i]);
      Entity e = entity(base);
      if (e.valid && admitTarget(base, e)) {
        addRef(e.key, key, EdgeKind::kDispatches, clang_getCursorLocation(cursor), false);
      }
    }
    if (overridden != nullptr) clang_disposeOverriddenCursors(overridden);
  }

  void bases(const CXIdxDeclInfo* info, const std::string& key) {
    const CXIdxCXXClassDeclInfo* cls = clang_index_getCXXClassDeclInfo(info);
    if (cls == nullptr) return;
    for (unsigned i = 0; i < cls->numBases; ++i) {
      const CXIdxBaseClassInfo* b = cls->bases[i];
      if (b == nullptr || b->base == nullptr) continue;
      CXCursor base = PrimaryCursor(b->base->cursor);
      Entity e = entity(base);
      if (e.valid && admitTarget(base, e)) {
        addRef(key, e.key, EdgeKind::kInherits, clang_indexLoc_getCXSourceLocation(b->loc), false);
      }
    }
  }

  void reference(const CXIdxEntityRefInfo* info) {
    if (info->referencedEntity == nullptr || info->container == nullptr) return;
    CXCursor target = info->referencedEntity->cursor;
    if (!IsFunctionCursor(clang_getCursorKind(target))) return;
    bool call = (info->role & CXSymbolRole_Call) != 0;
    if (!call) {
      CXCursorKind site = clang_getCursorKind(info->cursor);
      if (site != CXCursor_DeclRefExpr && site != CXCursor_MemberRefExpr &&
          site != CXCursor_OverloadedDeclRef) {
        return;
      }
    }
    CXCursor container = info->container->cursor;
    CXCursor source = EnclosingFunction(container);
    if (clang_Cursor_isNull(source)) {
      // At file scope the container is the file; the variable being initialised is the parent.
      if (info->parentEntity == nullptr) return;
      CXCursor global = info->parentEntity->cursor;
      if (clang_getCursorKind(global) != CXCursor_VarDecl || IsInsideFunction(global)) return;
      source = global;
    }
    source = PrimaryCursor(source);
    Entity from = entity(source);
    if (!from.valid || !from.project) return;
    CXCursor primary = PrimaryCursor(target);
    Entity to = entity(primary);
    if (!to.valid || !admitTarget(primary, to)) return;
    addRef(from.key, to.key, call ? EdgeKind::kCalls : EdgeKind::kReferences,
           clang_indexLoc_getCXSourceLocation(info->loc),
           call && (info->role & CXSymbolRole_Dynamic) != 0);
  }

  // The files the unit read, for UnitFacts::inputs.
  void read(CXFile file) {
    if (file != nullptr) read_.insert(file);
  }

  void recordInputs(CXTranslationUnit unit) {
    std::set<InputFile> inputs;
    for (CXFile file : read_) {
      std::size_t size = 0;
      const char* content = clang_getFileContents(unit, file, &size);
      const FileClass& fc = classify(file);
      if (content == nullptr || fc.real.empty()) continue;
      inputs.insert(InputFile{fc.real, base::Sha256(std::string_view(content, size))});
    }
    facts.inputs.assign(inputs.begin(), inputs.end());
  }

  void include(const CXIdxIncludedFileInfo* info) {
    read(info->file);
    CXFile from = nullptr;
    unsigned line = 0;
    clang_indexLoc_getFileLocation(info->hashLoc, nullptr, &from, &line, nullptr, nullptr);
    const FileClass& source = classify(from);
    const FileClass& target = classify(info->file);
    if (!source.project || !target.project) return;
    RefFact r;
    r.sourceKey = source.path;
    r.targetKey = target.path;
    r.siteFile = source.path;
    r.kind = EdgeKind::kImports;
    r.line = line;
    facts.refs.push_back(std::move(r));
  }

  void diagnostics(CXDiagnosticSet set) {
    unsigned count = clang_getNumDiagnosticsInSet(set);
    for (unsigned i = 0; i < count; ++i) {
      CXDiagnostic diagnostic = clang_getDiagnosticInSet(set, i);
      CXDiagnosticSeverity severity = clang_getDiagnosticSeverity(diagnostic);
      if (severity >= CXDiagnostic_Error) {
        std::string text = TakeString(clang_getDiagnosticSpelling(diagnostic));
        Position at = expansionOf(clang_getDiagnosticLocation(diagnostic));
        if (at.file == nullptr && text.rfind("unknown argument", 0) == 0) {
          facts.unknownFlags.push_back(text);
        } else {
          ++facts.errorCount;
          constexpr std::string_view kNotFound = "file not found";
          if (text.size() >= kNotFound.size() &&
              text.compare(text.size() - kNotFound.size(), kNotFound.size(), kNotFound) == 0) {
            facts.missedFile = true;
          }
          if (facts.firstError.empty()) {
            std::string where = at.file != nullptr
                                    ? classify(at.file).path + ":" + std::to_string(at.line) + ":" +
                                          std::to_string(at.column) + ": "
                                    : std::string();
            facts.firstError =
                where + (severity == CXDiagnostic_Fatal ? "fatal error: " : "error: ") + text;
          }
        }
      }
      clang_disposeDiagnostic(diagnostic);
    }
  }

 private:
  const IndexSettings& settings_;
  std::unordered_map<CXFile, FileClass> files_;
  std::set<std::string> projectFiles_;
  std::set<std::string> externals_;
  std::set<CXFile> read_;
};

UnitState* stateOf(CXClientData data) { return static_cast<UnitState*>(data); }

IndexerCallbacks callbacks() {
  IndexerCallbacks cb{};
  cb.diagnostic = [](CXClientData data, CXDiagnosticSet set, void*) {
    stateOf(data)->diagnostics(set);
  };
  cb.enteredMainFile = [](CXClientData data, CXFile file, void*) -> CXIdxClientFile {
    UnitState* state = stateOf(data);
    state->facts.mainFile = state->classify(file).path;
    state->read(file);
    return nullptr;
  };
  cb.ppIncludedFile = [](CXClientData data, const CXIdxIncludedFileInfo* info) -> CXIdxClientFile {
    stateOf(data)->include(info);
    return nullptr;
  };
  cb.indexDeclaration = [](CXClientData data, const CXIdxDeclInfo* info) {
    stateOf(data)->declaration(info);
  };
  cb.indexEntityReference = [](CXClientData data, const CXIdxEntityRefInfo* info) {
    stateOf(data)->reference(info);
  };
  return cb;
}

}  // namespace

bool IsExcluded(const std::string& relative, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (::fnmatch(pattern.c_str(), relative.c_str(), 0) == 0) return true;
  }
  return false;
}

UnitIndexer::UnitIndexer(IndexSettings settings)
    : settings_(std::move(settings)), index_(clang_createIndex(0, 0)) {}

UnitIndexer::~UnitIndexer() { clang_disposeIndex(index_); }

UnitFacts UnitIndexer::Index(const CompileCommand& command) {
  UnitState state(settings_);
  std::vector<std::string> arguments = ClangArguments(command);
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  IndexerCallbacks cb = callbacks();
  CXIndexAction action = clang_IndexAction_create(index_);
  CXTranslationUnit unit = nullptr;
  int status = clang_indexSourceFileFullArgv(
      action, &state, &cb, sizeof cb,
      CXIndexOpt_SkipParsedBodiesInSession | CXIndexOpt_SuppressWarnings |
          CXIndexOpt_IndexImplicitTemplateInstantiations,
      command.file.c_str(), argv.data(), static_cast<int>(argv.size()), nullptr, 0,
      settings_.recordInputs ? &unit : nullptr, CXTranslationUnit_KeepGoing);
  if (unit != nullptr) {
    state.recordInputs(unit);
    clang_disposeTranslationUnit(unit);
  }
  clang_IndexAction_dispose(action);
  if (state.facts.mainFile.empty()) {
    const FileClass& fc = state.classify(nullptr);
    state.facts.mainFile = fc.path.empty() ? command.file : fc.path;
  }
  if (status != 0) {
    state.facts.failed = true;
    ++state.facts.errorCount;
    if (state.facts.firstError.empty()) {
      state.facts.firstError =
          status == CXError_Crashed
              ? "libclang crashed on this unit"
              : "libclang could not parse this unit (error " + std::to_string(status) + ")";
    }
  }
  return std::move(state.facts);
}

}  // namespace corvane::extract
