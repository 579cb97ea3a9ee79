// corvane-extract: the dependency graph of a code base. C and C++ come from a compilation
// database through libclang (worker processes); Python and the other tree-sitter languages from
// the files under the root (worker threads, see sources/). One graph holds them all.
//
// With -p and no -lang the run is the C/C++ run it always was: same root, same output, same
// messages. Without -p, the root is -root, else the top of the git work tree holding the current
// directory, else the current directory; every registered language with files under it is read,
// and C/C++ too when <root>/compile_commands.json or <root>/build/compile_commands.json exists.
// -lang restricts the languages ("cpp" names C and C++).
//
// The units are sorted by source path before they are handed to the workers, and the merge does
// not depend on the order results come back in, so the output files are the same bytes for any
// -j and any order of the database. An entry naming a file that an entry before it (in that
// sorted order) already names is left out: indexing the same file twice adds nothing. Entries
// whose source lies outside the root are left out with a warning (they could add no node), and
// so are assembler sources (counted in the summary: they are part of the build, not a fault).
//
// Failure is reported, never silent: a database that is missing or malformed stops the run; an
// entry whose source file is missing, a directory or unreadable is a warning; a unit with errors
// is indexed as far as clang gets and counted (so is a unit whose worker died or ran past
// -unit-timeout), and the summary at the end lists the first error of the first ten such
// units. Flags clang does not know (a database written for GCC) are listed apart: they do not
// stop clang from parsing the unit.
#include "extract/extract_main.h"

#include <clang-c/Index.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <thread>

#include "base/digest.h"
#include "base/file_io.h"
#include "cli/flag_parser.h"
#include "cli/info_commands.h"
#include "cli/logger.h"
#include "extract/clang/compile_db.h"
#include "extract/clang/entity_names.h"
#include "extract/clang/indexer.h"
#include "extract/clang/workers.h"
#include "extract/graph_json.h"
#include "extract/graph_merge.h"
#include "extract/progress.h"
#include "extract/shards.h"
#include "extract/sources/languages.h"
#include "extract/sources/source_files.h"
#include "extract/sources/source_run.h"
#include "extract/unit_cache.h"

namespace corvane::extract {
namespace {

constexpr std::size_t kErrorsListed = 10;

struct Options {
  std::string database;
  std::string root;
  std::string output = ".";
  std::int64_t jobs = 0;
  // Ten minutes: clang parses the heaviest real units in well under a minute even on a loaded
  // machine, so only a unit that never ends (a source that reads /dev/stdin or a FIFO) gets here.
  std::int64_t unitTimeout = 600;
  std::string kinds = "calls,inherits,contains,imports,dispatches,references";
  std::vector<std::string> excludes;
  bool external = false;
  bool strict = false;
  bool quiet = false;
  bool jobsGiven = false;
  std::string cache;
  bool noCache = false;
  std::string shard;
  bool merge = false;
  std::string languages;
  std::string unresolved;
  std::vector<std::string> pythonPath;
  bool keepGenerated = false;
};

constexpr std::string_view kCppLanguage = "cpp";

base::Result<std::array<bool, kEdgeKindCount>> parseKinds(const std::string& text) {
  std::array<bool, kEdgeKindCount> kinds{};
  std::size_t start = 0;
  bool any = false;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string word = text.substr(start, comma - start);
    start = comma + 1;
    if (word.empty()) continue;
    bool known = false;
    for (int k = 0; k < kEdgeKindCount; ++k) {
      if (word == EdgeKindFlag(static_cast<EdgeKind>(k))) {
        kinds[static_cast<std::size_t>(k)] = true;
        known = any = true;
      }
    }
    if (!known) {
      return base::Error::New("unknown edge kind " + cli::Quote(word) +
                              " (known: calls, inherits, contains, imports, dispatches, "
                              "references)");
    }
  }
  if (!any) return base::Error::New("-kinds names no edge kind");
  return kinds;
}

std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// The top of the git work tree holding `dir` (the nearest directory up with a .git entry).
std::string gitTop(const std::string& dir) {
  std::filesystem::path p(dir);
  for (int guard = 0; guard < 4096; ++guard) {
    if (base::QueryPath((p / ".git").string()) == base::PathStatus::kExists) return p.string();
    if (!p.has_parent_path() || p.parent_path() == p) break;
    p = p.parent_path();
  }
  return "";
}

// Why a source file cannot be indexed, or "" when it can.
std::string sourceProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == EACCES ? "cannot be read" : "not found";
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return "cannot be read";
  return "";
}

std::string shownPath(const std::string& absolute, const std::string& root) {
  if (absolute.size() > root.size() + 1 && absolute.compare(0, root.size(), root) == 0 &&
      absolute[root.size()] == '/') {
    return absolute.substr(root.size() + 1);
  }
  return absolute;
}

std::string countsByName(const std::map<std::string, std::size_t>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) {
    text += (text.empty() ? " (" : ", ") + name + " " + std::to_string(count);
  }
  return text.empty() ? text : text + ")";
}

// The summary lines every kind of run has: the units with errors and the flags clang did not
// know. `shown[i]` is the file of `facts[i]` as the summary names it.
std::string unitLines(const std::vector<std::string>& shown,
                      const std::vector<const UnitFacts*>& facts, std::size_t& unitsWithErrors) {
  std::string summary;
  std::vector<std::string> listed;
  std::map<std::string, std::size_t> unknownFlags;
  unitsWithErrors = 0;
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const UnitFacts& f = *facts[i];
    std::set<std::string> flags(f.unknownFlags.begin(), f.unknownFlags.end());
    for (const std::string& flag : flags) ++unknownFlags[flag];
    if (f.errorCount == 0) continue;
    if (unitsWithErrors++ < kErrorsListed) listed.push_back(shown[i] + ": " + f.firstError);
  }
  if (unitsWithErrors > 0) {
    summary += std::to_string(unitsWithErrors) + " with errors (indexed as far as clang got):\n";
    for (const std::string& line : listed) summary += "  " + line + "\n";
    if (unitsWithErrors > listed.size()) {
      summary += "  and " + std::to_string(unitsWithErrors - listed.size()) + " more\n";
    }
  }
  for (const auto& [flag, count] : unknownFlags) {
    summary += "Flag clang does not know, kept (" + std::to_string(count) + " unit" +
               (count == 1 ? "" : "s") + "): " + flag + "\n";
  }
  return summary;
}

// "Nodes: ..." and "Edges: ..." with the counts by type.
std::string graphLines(const ExtractedGraph& graph) {
  std::map<std::string, std::size_t> nodeCounts;
  for (const OutputNode& n : graph.nodes) ++nodeCounts[n.type];
  std::map<std::string, std::size_t> edgeCounts;
  for (const OutputEdge& e : graph.edges) ++edgeCounts[std::string(EdgeKindName(e.kind))];
  return "Nodes: " + std::to_string(graph.nodes.size()) + countsByName(nodeCounts) + "\n" +
         "Edges: " + std::to_string(graph.edges.size()) + countsByName(edgeCounts) + "\n";
}

// Writes nodes.json and edges.json into `output`; the "Wrote ..." line, or an error.
// With `twoWorkers`, the edges are encoded on a second thread while this one encodes the nodes.
base::Result<std::string> writeGraph(const std::string& output, const ExtractedGraph& graph,
                                     bool twoWorkers = false) {
  std::string nodesPath = (std::filesystem::path(output) / "nodes.json").string();
  std::string edgesPath = (std::filesystem::path(output) / "edges.json").string();
  if (base::Error error = base::CreateDirectories(output, 0755)) return error;
  std::string edges;
  std::exception_ptr failed;
  std::thread encoder;
  if (twoWorkers) {
    encoder = std::thread([&] {
      try {
        edges = EncodeEdges(graph);
      } catch (...) {
        failed = std::current_exception();
      }
    });
  }
  std::string nodes = EncodeNodes(graph);
  if (twoWorkers) {
    encoder.join();
    if (failed) std::rethrow_exception(failed);
  } else {
    edges = EncodeEdges(graph);
  }
  if (base::Error error = base::ReplaceFile(nodesPath, nodes, 0644)) return error;
  if (base::Error error = base::ReplaceFile(edgesPath, edges, 0644)) return error;
  return "Wrote " + nodesPath + " and " + edgesPath + "\n";
}

// What the extractor is: its version and the libclang it indexes with. Shards must agree on it.
// For tests, CORVANE_EXTRACT_TEST_VERSION stands for the whole version (of shards and cache).
std::string toolVersion() {
  if (const char* test = std::getenv("CORVANE_EXTRACT_TEST_VERSION")) return test;
  return std::string("corvane-extract ") + cli::kVersion + ", " +
         TakeString(clang_getClangVersion());
}

// The cache's version adds the digest of the running program, so a rebuilt extractor of the same
// version number never takes facts a different build wrote.
std::string cacheVersion(const std::string& settingsText) {
  std::string version = toolVersion();
  if (std::getenv("CORVANE_EXTRACT_TEST_VERSION") == nullptr) {
    base::Result<std::string> self = base::Sha256OfFile("/proc/self/exe");
    version += " build " + (self.ok() ? base::Hex(*self) : std::string("unknown"));
  }
  return version + "\n" + settingsText;
}

// One unit as the cache and the shard fingerprint identify it: directory, file and the
// arguments libclang is given, one per line (arguments cannot hold a line break unseen: each is
// written with its length).
std::string unitText(const CompileCommand& c) {
  std::string text = c.directory + "\n" + c.file + "\n";
  for (const std::string& a : ClangArguments(c)) text += std::to_string(a.size()) + ":" + a + "\n";
  return text;
}

// "a, b and 3 more files changed" from the changed inputs, shown relative to the root.
std::string changedText(const std::set<std::string>& changed, const std::string& root) {
  constexpr std::size_t kNamed = 3;
  std::string text;
  std::size_t i = 0;
  for (const std::string& path : changed) {
    if (i == kNamed) break;
    text += (i++ == 0 ? "" : ", ") + shownPath(path, root);
  }
  if (changed.size() > kNamed) {
    text += " and " + std::to_string(changed.size() - kNamed) + " more files";
  }
  return text + " changed";
}

int merge(const Options& options, const std::vector<std::string>& dirs, std::ostream& err) {
  std::vector<std::string> files;
  base::Result<std::vector<Shard>> shards = ReadShardSet(dirs, files);
  if (!shards.ok()) return cli::Fatal(err, "Error: " + shards.error().Text());
  std::array<bool, kEdgeKindCount> kinds{};
  kinds.fill(true);
  {
    base::Result<std::array<bool, kEdgeKindCount>> parsed = parseKinds(shards->front().kinds);
    if (parsed.ok()) kinds = *parsed;
  }
  GraphMerger merger(kinds);
  // The units in the order of the one-machine run (unit u of N shards is in shard u mod N).
  std::vector<std::pair<std::size_t, const ShardUnit*>> units;
  for (const Shard& shard : *shards) {
    for (std::size_t i = 0; i < shard.units.size(); ++i) {
      std::size_t unit =
          i * static_cast<std::size_t>(shard.count) + static_cast<std::size_t>(shard.index - 1);
      units.emplace_back(unit, &shard.units[i]);
    }
  }
  std::sort(units.begin(), units.end());
  std::vector<std::string> shown;
  std::vector<const UnitFacts*> facts;
  for (const auto& [unit, u] : units) {
    shown.push_back(u->file);
    facts.push_back(&u->facts);
    merger.Add(u->facts);
  }
  ExtractedGraph graph = merger.Finish();
  base::Result<std::string> wrote = writeGraph(options.output, graph);
  if (!wrote.ok()) return cli::Fatal(err, "Error writing output: " + wrote.error().Text());
  std::size_t unitsWithErrors = 0;
  std::string summary = "Merged " + std::to_string(shards->size()) + " shard" +
                        (shards->size() == 1 ? "" : "s") + " of " + std::to_string(units.size()) +
                        " translation unit" + (units.size() == 1 ? "" : "s") + "\n";
  summary += unitLines(shown, facts, unitsWithErrors);
  summary += graphLines(graph);
  summary += *wrote;
  cli::WriteText(err, summary);
  return options.strict && unitsWithErrors > 0 ? cli::kFatalStatus : 0;
}

std::int64_t jobCount(const Options& options) {
  if (!options.jobsGiven) return std::max<long>(1, ::sysconf(_SC_NPROCESSORS_ONLN));
  return options.jobs;
}

// The C/C++ part of a run: the units of the database, indexed by worker processes (or taken from
// the cache) and added to `merger`; with -shard, written to the shard file instead.
struct ClangOutcome {
  std::string summary;
  std::size_t unitsWithErrors = 0;
  bool wroteShard = false;
};

// Returns the exit status of a fatal error, or nothing when the units were merged (or written as
// a shard). `fixedRoot`, when not empty, is the root the whole run already chose.
std::optional<int> indexDatabase(const Options& options, std::string database,
                                 const std::string& fixedRoot, GraphMerger& merger,
                                 std::ostream& err, bool errIsTerminal, ClangOutcome& outcome) {
  if (base::QueryPath(database + "/compile_commands.json") == base::PathStatus::kExists &&
      std::filesystem::is_directory(database)) {
    database += "/compile_commands.json";
  } else if (std::error_code ec; std::filesystem::is_directory(database, ec)) {
    return cli::Fatal(
        err, "Error: compilation database not found: " + database + "/compile_commands.json");
  }
  if (base::QueryPath(database) == base::PathStatus::kNotExist) {
    return cli::Fatal(err, "Error: compilation database not found: " + database);
  }
  base::Result<std::vector<CompileCommand>> loaded = LoadCompileDatabase(database);
  if (!loaded.ok()) return cli::Fatal(err, "Error: " + loaded.error().Text());
  std::vector<CompileCommand> commands = std::move(loaded).value();
  std::sort(commands.begin(), commands.end(), [](const CompileCommand& a, const CompileCommand& b) {
    return std::tie(a.file, a.arguments, a.directory) < std::tie(b.file, b.arguments, b.directory);
  });
  commands.erase(std::unique(commands.begin(), commands.end(),
                             [](const CompileCommand& a, const CompileCommand& b) {
                               return a.file == b.file;
                             }),
                 commands.end());

  IndexSettings settings;
  settings.excludes = options.excludes;
  settings.external = options.external;
  if (!fixedRoot.empty()) {
    settings.root = fixedRoot;
  } else if (!options.root.empty()) {
    settings.root = realPath(options.root);
    if (settings.root.empty() || !std::filesystem::is_directory(settings.root)) {
      return cli::Fatal(err, "Error: root directory not found: " + options.root);
    }
  } else {
    std::string top;
    for (const CompileCommand& c : commands) {
      top = gitTop(std::filesystem::path(c.file).parent_path().string());
      if (!top.empty()) break;
    }
    if (top.empty())
      top = std::filesystem::path(AbsolutePath(std::filesystem::current_path().string(), database))
                .parent_path()
                .string();
    settings.root = realPath(top);
    if (settings.root.empty()) settings.root = top;
  }

  std::vector<CompileCommand> units;
  std::vector<std::string> shown;
  std::size_t outside = 0;
  std::size_t assembler = 0;
  for (CompileCommand& c : commands) {
    if (IsAssemblerSource(c)) {
      ++assembler;
      continue;
    }
    std::string problem = sourceProblem(c.file);
    std::string real = problem.empty() ? realPath(c.file) : std::string();
    if (real.empty()) {
      if (problem.empty()) problem = "not found";
      cli::WriteText(err, "Warning: source file " + problem + ": " + c.file + " (entry skipped)\n");
      continue;
    }
    std::string relative = shownPath(real, settings.root);
    if (relative == real) {
      ++outside;
      continue;
    }
    if (IsExcluded(relative, settings.excludes)) continue;
    units.push_back(std::move(c));
    shown.push_back(std::move(relative));
  }
  if (outside > 0) {
    cli::WriteText(err, "Warning: " + std::to_string(outside) + " entr" +
                            (outside == 1 ? "y" : "ies") + " with a source file outside the root " +
                            settings.root + " skipped (see -root)\n");
  }

  // Everything that shapes a unit's facts besides its own command line and sources.
  std::string settingsText =
      "root " + settings.root + "\nexternal " + (settings.external ? "1" : "0") + "\n";
  for (const std::string& e : settings.excludes) {
    settingsText += "exclude " + std::to_string(e.size()) + ":" + e + "\n";
  }

  std::int64_t shardIndex = 0, shardCount = 0;
  std::string fingerprint;
  std::size_t totalUnits = units.size();
  if (!options.shard.empty()) {
    std::string all = toolVersion() + "\n" + settingsText + "kinds " + options.kinds + "\n";
    for (const CompileCommand& c : units) all += unitText(c);
    fingerprint = base::Hex(base::Sha256(all));
    ParseShardSpec(options.shard, shardIndex, shardCount);
    std::vector<CompileCommand> mine;
    std::vector<std::string> mineShown;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (!InShard(i, shardIndex, shardCount)) continue;
      mine.push_back(std::move(units[i]));
      mineShown.push_back(std::move(shown[i]));
    }
    units = std::move(mine);
    shown = std::move(mineShown);
  }

  // The cache: each unit's entry is looked up; the units without a usable one are indexed.
  std::optional<UnitCache> cache;
  if (!options.noCache) {
    std::string dir = options.cache;
    if (dir.empty()) {
      dir = (std::filesystem::path(AbsolutePath(std::filesystem::current_path().string(), database))
                 .parent_path() /
             "corvane-extract-cache")
                .string();
    }
    cache.emplace(dir, cacheVersion(settingsText));
    settings.recordInputs = true;
  }
  std::vector<UnitFacts> results(units.size());
  std::vector<std::string> identities(units.size());
  std::vector<std::size_t> toIndex;
  std::set<std::string> changedFiles;
  std::size_t entriesFound = 0, absent = 0, missedFiles = 0, badEntries = 0;
  std::string notes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!cache) {
      toIndex.push_back(i);
      continue;
    }
    identities[i] = cache->Identity(unitText(units[i]));
    CacheLookup found = cache->Lookup(identities[i]);
    switch (found.outcome) {
      case CacheLookup::Outcome::kHit:
        ++entriesFound;
        results[i] = std::move(found.facts);
        continue;
      case CacheLookup::Outcome::kAbsent:
        ++absent;
        break;
      case CacheLookup::Outcome::kChanged:
        ++entriesFound;
        changedFiles.insert(found.changed.begin(), found.changed.end());
        break;
      case CacheLookup::Outcome::kMissedFile:
        ++entriesFound;
        ++missedFiles;
        break;
      case CacheLookup::Outcome::kBad:
        ++entriesFound;
        ++badEntries;
        notes += "Note: the cache entry of " + shown[i] + " is not usable (" + found.note +
                 "); indexed again\n";
        break;
    }
    toIndex.push_back(i);
  }
  if (!notes.empty()) cli::WriteText(err, notes);

  std::int64_t jobs = jobCount(options);
  Progress progress(err, toIndex.size(), errIsTerminal, !options.quiet);
  std::vector<CompileCommand> work;
  work.reserve(toIndex.size());
  for (std::size_t i : toIndex) work.push_back(units[i]);
  base::Error cacheError;
  std::size_t unstored = 0;
  base::Error poolError =
      RunWorkers(work, static_cast<int>(std::min<std::int64_t>(jobs, 1024)), settings,
                 options.unitTimeout, [&](std::size_t at, UnitFacts&& facts) {
                   std::size_t unit = toIndex[at];
                   if (cache && !facts.failed && !facts.inputs.empty()) {
                     if (base::Error error = cache->Store(identities[unit], facts)) {
                       if (!cacheError) cacheError = error;
                       ++unstored;
                     }
                   }
                   results[unit] = std::move(facts);
                   progress.UnitDone();
                 });
  progress.Finish();
  if (poolError) return cli::Fatal(err, "Error: " + poolError.Text());
  if (cacheError) {
    cli::WriteText(err, "Warning: " + std::to_string(unstored) + " unit" +
                            (unstored == 1 ? "" : "s") + " not kept in the cache (" +
                            cacheError.Text() + "); the next run indexes " +
                            (unstored == 1 ? "it" : "them") + " again\n");
  }

  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", progress.Elapsed());
  std::size_t indexed = toIndex.size();
  std::int64_t workers = std::min<std::int64_t>(jobs, static_cast<std::int64_t>(indexed));
  std::string summary;
  if (entriesFound == 0) {
    summary = "Indexed " + std::to_string(indexed) + " translation unit" +
              (indexed == 1 ? "" : "s") + " in " + seconds + " s (" + std::to_string(workers) +
              " worker" + (workers == 1 ? "" : "s") + ")";
  } else {
    std::vector<std::string> reasons;
    if (!changedFiles.empty()) reasons.push_back(changedText(changedFiles, settings.root));
    if (absent > 0) reasons.push_back(std::to_string(absent) + " not in the cache");
    if (missedFiles > 0) {
      reasons.push_back(std::to_string(missedFiles) + " missed an included file");
    }
    if (badEntries > 0) {
      reasons.push_back(std::to_string(badEntries) + " unusable cache entr" +
                        (badEntries == 1 ? "y" : "ies"));
    }
    if (reasons.empty()) reasons.push_back("nothing changed");
    summary =
        std::to_string(indexed) + " of " + std::to_string(units.size()) + " units indexed again: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) summary += (i ? "; " : "") + reasons[i];
    summary += std::string(" (") + seconds + " s";
    if (indexed > 0) {
      summary += ", " + std::to_string(workers) + " worker" + (workers == 1 ? "" : "s");
    }
    summary += ")";
  }
  if (shardCount > 0) {
    summary += ", shard " + std::to_string(shardIndex) + "/" + std::to_string(shardCount) + " of " +
               std::to_string(totalUnits) + " units";
  }
  summary += "\n";
  if (assembler > 0) {
    summary += std::to_string(assembler) + " assembler source" + (assembler == 1 ? "" : "s") +
               " left out\n";
  }

  std::vector<const UnitFacts*> facts;
  for (const UnitFacts& f : results) facts.push_back(&f);
  std::size_t unitsWithErrors = 0;
  if (shardCount > 0) {
    Shard shard;
    shard.version = toolVersion();
    shard.fingerprint = fingerprint;
    shard.kinds = options.kinds;
    shard.index = shardIndex;
    shard.count = shardCount;
    shard.totalUnits = static_cast<std::int64_t>(totalUnits);
    for (std::size_t i = 0; i < units.size(); ++i) {
      shard.units.push_back({shown[i], std::move(results[i])});
    }
    std::vector<const UnitFacts*> kept;
    for (const ShardUnit& u : shard.units) kept.push_back(&u.facts);
    summary += unitLines(shown, kept, unitsWithErrors);
    std::string path =
        (std::filesystem::path(options.output) / ShardFileName(shardIndex, shardCount)).string();
    if (base::Error error = base::CreateDirectories(options.output, 0755)) {
      return cli::Fatal(err, "Error writing output: " + error.Text());
    }
    if (base::Error error = base::ReplaceFile(path, EncodeShard(shard), 0644)) {
      return cli::Fatal(err, "Error writing output: " + error.Text());
    }
    summary += "Wrote " + path + "\n";
    outcome.wroteShard = true;
  } else {
    summary += unitLines(shown, facts, unitsWithErrors);
    for (UnitFacts& f : results) merger.Add(std::move(f));
  }
  outcome.summary = std::move(summary);
  outcome.unitsWithErrors = unitsWithErrors;
  return std::nullopt;
}

// Writes both files and adds the "Nodes", "Edges" and "Wrote" lines to `summary`; the exit status
// of a failure, or nothing.
std::optional<int> finishGraph(const Options& options, GraphMerger& merger, std::string& summary,
                               std::ostream& err) {
  ExtractedGraph graph = merger.Finish();
  base::Result<std::string> wrote = writeGraph(options.output, graph, jobCount(options) > 1);
  if (!wrote.ok()) return cli::Fatal(err, "Error writing output: " + wrote.error().Text());
  summary += graphLines(graph);
  summary += *wrote;
  return std::nullopt;
}

// The C/C++ run of a -p without -lang, exactly as it has always been.
int runDatabase(const Options& options, const std::array<bool, kEdgeKindCount>& kinds,
                std::ostream& err, bool errIsTerminal) {
  GraphMerger merger(kinds);
  ClangOutcome clang;
  if (std::optional<int> status =
          indexDatabase(options, options.database, "", merger, err, errIsTerminal, clang)) {
    return *status;
  }
  std::string summary = std::move(clang.summary);
  if (!clang.wroteShard) {
    if (std::optional<int> status = finishGraph(options, merger, summary, err)) return *status;
  }
  cli::WriteText(err, summary);
  return options.strict && clang.unitsWithErrors > 0 ? cli::kFatalStatus : 0;
}

std::string percent(std::int64_t part, std::int64_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%",
                100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

// The summary lines of the tree-sitter languages.
std::string sourcesSummary(const SourceRunResult& run, double seconds, std::int64_t jobs) {
  std::string text;
  std::map<std::string, std::size_t> perLanguage;
  for (const auto& [name, stats] : run.languages) perLanguage[name] = stats.files;
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
  std::int64_t workers = std::max<std::int64_t>(
      1, std::min<std::int64_t>(
             jobs, static_cast<std::int64_t>(std::max<std::size_t>(run.filesIndexed, 1))));
  text += "Indexed " + std::to_string(run.filesIndexed) + " file" +
          (run.filesIndexed == 1 ? "" : "s") + countsByName(perLanguage) + " in " + elapsed +
          " s (" + std::to_string(workers) + " worker" + (workers == 1 ? "" : "s") + ")\n";
  std::size_t leftOut = 0;
  for (const auto& [reason, count] : run.leftOut) leftOut += count;
  if (leftOut > 0) {
    text += "Left out " + std::to_string(leftOut) + " file" + (leftOut == 1 ? "" : "s") +
            countsByName(run.leftOut) + "\n";
  }
  for (bool notParsed : {false, true}) {
    std::vector<const FileProblem*> listed;
    std::size_t count = 0;
    for (const FileProblem& p : run.problems) {
      if (p.notParsed != notParsed) continue;
      if (count++ < kErrorsListed) listed.push_back(&p);
    }
    if (count == 0) continue;
    text += std::to_string(count) + " file" + (count == 1 ? "" : "s") +
            (notParsed ? " not parsed:\n"
                       : " with syntax errors (indexed as far as the parser got):\n");
    for (const FileProblem* p : listed) text += "  " + p->path + ": " + p->text + "\n";
    if (count > listed.size()) text += "  and " + std::to_string(count - listed.size()) + " more\n";
  }
  if (!run.configProblems.empty()) {
    text += "Configuration files not used as written:\n";
    for (const std::string& p : run.configProblems) text += "  " + p + "\n";
  }
  for (const auto& [name, stats] : run.languages) {
    text += "Resolved call sites, " + name + ": ";
    text += stats.callSites == 0 ? std::string("none found")
                                 : percent(stats.resolvedCalls, stats.callSites) + " (" +
                                       std::to_string(stats.resolvedCalls) + " of " +
                                       std::to_string(stats.callSites) + ")";
    text += "\n";
  }
  return text;
}

int runSources(const Options& options, const std::array<bool, kEdgeKindCount>& kinds,
               std::ostream& err, bool errIsTerminal) {
  // The languages asked for.
  bool cppAsked = false;
  std::vector<const Language*> languages;
  if (options.languages.empty()) {
    for (const Language& l : Languages()) languages.push_back(&l);
  } else {
    std::size_t start = 0;
    const std::string& text = options.languages;
    while (start <= text.size()) {
      std::size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      std::string word = text.substr(start, comma - start);
      start = comma + 1;
      if (word.empty()) continue;
      if (word == kCppLanguage) {
        cppAsked = true;
      } else if (const Language* l = LanguageNamed(word)) {
        if (std::find(languages.begin(), languages.end(), l) == languages.end()) {
          languages.push_back(l);
        }
      } else {
        std::string known(kCppLanguage);
        for (const Language& l2 : Languages()) known += ", " + std::string(l2.name);
        return cli::Fatal(
            err, "Error: unknown language " + cli::Quote(word) + " (known: " + known + ")");
      }
    }
    if (!cppAsked && languages.empty()) return cli::Fatal(err, "Error: -lang names no language");
    if (!options.database.empty() && !cppAsked) {
      return cli::Fatal(err, "Error: -p names a compilation database but -lang leaves out cpp");
    }
  }

  std::string root;
  if (!options.root.empty()) {
    root = realPath(options.root);
    if (root.empty() || !std::filesystem::is_directory(root)) {
      return cli::Fatal(err, "Error: root directory not found: " + options.root);
    }
  } else {
    std::string cwd = realPath(".");
    root = gitTop(cwd);
    if (root.empty()) root = cwd;
  }

  std::string database = options.database;
  if (database.empty() && (cppAsked || options.languages.empty())) {
    for (const char* candidate : {"/compile_commands.json", "/build/compile_commands.json"}) {
      if (base::QueryPath(root + candidate) == base::PathStatus::kExists) {
        database = root + candidate;
        break;
      }
    }
    if (database.empty() && cppAsked) {
      return cli::Fatal(err,
                        "Error: -lang cpp needs a compilation database: none named with -p "
                        "or found at " +
                            root + "/compile_commands.json or " + root +
                            "/build/compile_commands.json");
    }
  }

  GraphMerger merger(kinds);
  std::string summary;
  bool anyErrors = false;
  if (!database.empty()) {
    ClangOutcome clang;
    if (std::optional<int> status =
            indexDatabase(options, database, root, merger, err, errIsTerminal, clang)) {
      return *status;
    }
    summary += clang.summary;
    anyErrors = clang.unitsWithErrors > 0;
  }

  if (!languages.empty()) {
    base::Result<SourceListing> listing =
        FindSourceFiles({.root = root, .excludes = options.excludes, .languages = languages});
    if (!listing.ok()) return cli::Fatal(err, "Error: " + listing.error().Text());
    if (listing->sources.empty() && listing->leftOut.empty() && database.empty()) {
      std::string names;
      for (const Language* l : languages)
        names += (names.empty() ? "" : ", ") + std::string(l->name);
      return cli::Fatal(err, "Error: no source files found under " + root +
                                 " (languages: " + names + "; C/C++ needs a compilation database)");
    }
    SourceRunOptions runOptions;
    runOptions.settings.root = root;
    runOptions.settings.allFiles = listing->allFiles;
    runOptions.settings.pythonPath = options.pythonPath;
    runOptions.settings.external = options.external;
    runOptions.jobs = static_cast<int>(std::min<std::int64_t>(jobCount(options), 1024));
    runOptions.keepGenerated = options.keepGenerated;
    Progress progress(err, listing->sources.size(), errIsTerminal, !options.quiet);
    SourceRunResult run = RunSourceFrontEnds(*listing, runOptions, merger, progress);
    progress.Finish();
    summary += sourcesSummary(run, progress.Elapsed(), runOptions.jobs);
    anyErrors = anyErrors || !run.problems.empty();
    if (!options.unresolved.empty()) {
      std::string lines;
      for (const std::string& u : run.unresolved) lines += u + "\n";
      if (base::Error error = base::ReplaceFile(options.unresolved, lines, 0644)) {
        return cli::Fatal(err, "Error writing output: " + error.Text());
      }
      summary += "Wrote " + std::to_string(run.unresolved.size()) + " unresolved call site" +
                 (run.unresolved.size() == 1 ? "" : "s") + " to " + options.unresolved + "\n";
    }
  }
  if (std::optional<int> status = finishGraph(options, merger, summary, err)) return *status;
  cli::WriteText(err, summary);
  return options.strict && anyErrors ? cli::kFatalStatus : 0;
}

}  // namespace

std::string UsageText(std::string_view argv0) {
  std::string name(argv0);
  std::string text;
  text +=
      "corvane-extract: The dependency graph of a code base (C/C++ from its compilation\n"
      "database; Go, Java, Python, TypeScript and JavaScript from their sources)\n\n";
  text += "Usage: " + name + " [-p BUILD_DIR] [-lang LIST] [options]\n";
  text += "       " + name + " [-o DIR] -merge SHARD_DIR...\n\n";
  text +=
      "INPUT:\n"
      "  -p string          Build directory holding compile_commands.json, or the file itself;\n"
      "                     alone, only C/C++ is read\n"
      "  -lang string       Languages to read, comma-separated: cpp, go, java, python,\n"
      "                     typescript (TypeScript and JavaScript) (default: every language\n"
      "                     with files under the root; cpp when a compilation\n"
      "                     database is named or found at the root or in its build/)\n"
      "  -root string       Project root: files under it are the project (default: the top of\n"
      "                     the git work tree holding the sources, else the database's "
      "directory;\n"
      "                     without -p, the top of the work tree holding the current "
      "directory)\n"
      "  -exclude string    Glob over root-relative paths to leave out (repeatable)\n"
      "  -keep-generated    Read generated files too (@generated, *_pb2.py)\n"
      "  -python-path string\n"
      "                     A directory, relative to the root, to import Python modules from\n"
      "                     (repeatable)\n"
      "  -external          Keep called code outside the project as \"external\" nodes\n"
      "\n"
      "OUTPUT:\n"
      "  -o string          Directory receiving nodes.json and edges.json (default \".\")\n"
      "  -kinds string      Edge kinds to write (default "
      "\"calls,inherits,contains,imports,dispatches,references\")\n"
      "  -unresolved string File receiving the call sites no callee was found for\n"
      "\n"
      "RUN:\n"
      "  -j int             Workers (default: the number of cores)\n"
      "  -unit-timeout int  Seconds one translation unit may take before its worker is stopped\n"
      "                     and the unit reported with errors; 0: no limit (default 600)\n"
      "  -strict            Exit with status 1 when a translation unit or file had errors\n"
      "  -quiet             No progress line\n"
      "  -cache string      Directory keeping each unit's facts between runs, so a re-run indexes\n"
      "                     only the units whose sources changed (default: corvane-extract-cache\n"
      "                     beside compile_commands.json)\n"
      "  -no-cache          Index every unit; read and write no cache\n"
      "\n"
      "MANY MACHINES:\n"
      "  -shard string      K/N: index only the K-th of N slices of the units and write their\n"
      "                     facts into the -o directory, for a later -merge (with -p alone)\n"
      "  -merge             Merge the shard files in the directories (or files) named after the\n"
      "                     flags into nodes.json and edges.json in the -o directory\n"
      "\n"
      "EXAMPLES:\n"
      "  # Index a CMake build (configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)\n";
  text += "  " + name + " -p build -o graph\n\n";
  text += "  # Calls and inheritance only, leaving out third-party code\n";
  text += "  " + name + " -p build -kinds calls,inherits -exclude 'third_party/*'\n\n";
  text += "  # Three machines each index a third, then one merges them\n";
  text += "  " + name + " -p build -shard 2/3 -o shard2\n";
  text += "  " + name + " -o graph -merge shard1 shard2 shard3\n\n";
  text += "  # A Python project, from its top directory\n";
  text += "  " + name + " -o graph\n\n";
  return text;
}

int Main(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err,
         bool errIsTerminal) {
  const auto [argv0, rest] = cli::SplitCommandLine(args);

  Options options;
  const cli::FlagBinding table[] = {
      {"p", &options.database},
      {"root", &options.root},
      {"o", &options.output},
      {"j", &options.jobs, &options.jobsGiven},
      {"kinds", &options.kinds},
      {"exclude", &options.excludes},
      {"external", &options.external},
      {"strict", &options.strict},
      {"quiet", &options.quiet},
      {"cache", &options.cache},
      {"no-cache", &options.noCache},
      {"shard", &options.shard},
      {"merge", &options.merge},
      {"unit-timeout", &options.unitTimeout},
      {"lang", &options.languages},
      {"unresolved", &options.unresolved},
      {"python-path", &options.pythonPath},
      {"keep-generated", &options.keepGenerated},
  };
  cli::ParseOutcome parsed = cli::ParseFlagList(rest, table);
  if (std::optional<int> status = cli::FinishParse(parsed, UsageText(argv0), err)) return *status;
  std::vector<std::string> operands(rest.begin() + static_cast<std::ptrdiff_t>(parsed.consumed),
                                    rest.end());
  if (options.merge) {
    if (operands.empty()) {
      return cli::Fatal(err, "Error: -merge needs the directories (or files) of the shards");
    }
    if (!options.database.empty() || !options.shard.empty()) {
      return cli::Fatal(err, "Error: -merge reads shards; -p and -shard belong to the shard runs");
    }
    return merge(options, operands, err);
  }
  if (!operands.empty()) {
    return cli::Fatal(err, "Error: unexpected argument " + cli::Quote(operands.front()) +
                               " (only -merge takes directories)");
  }
  if (!options.shard.empty()) {
    std::int64_t k = 0, n = 0;
    if (!ParseShardSpec(options.shard, k, n)) {
      return cli::Fatal(
          err, "Error: -shard must be K/N with 1 <= K <= N, got " + cli::Quote(options.shard));
    }
  }
  if (!options.shard.empty() && (options.database.empty() || !options.languages.empty())) {
    return cli::Fatal(err,
                      "Error: -shard splits the units of a compilation database; use it with -p "
                      "and no -lang");
  }
  if (options.jobsGiven && options.jobs < 1) {
    return cli::Fatal(err, "Error: -j must be at least 1, got " + std::to_string(options.jobs));
  }
  if (options.unitTimeout < 0) {
    return cli::Fatal(
        err, "Error: -unit-timeout must be at least 0, got " + std::to_string(options.unitTimeout));
  }
  base::Result<std::array<bool, kEdgeKindCount>> kinds = parseKinds(options.kinds);
  if (!kinds.ok()) return cli::Fatal(err, "Error: " + kinds.error().Text());
  if (!options.database.empty() && options.languages.empty()) {
    if (!options.unresolved.empty()) {
      return cli::Fatal(err,
                        "Error: -unresolved counts the call sites of the tree-sitter "
                        "languages; with -p alone there are none (add -lang cpp,python)");
    }
    return runDatabase(options, *kinds, err, errIsTerminal);
  }
  return runSources(options, *kinds, err, errIsTerminal);
}

}  // namespace corvane::extract
