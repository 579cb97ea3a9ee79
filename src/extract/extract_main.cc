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

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "base/file_io.h"
#include "cli/flag_parser.h"
#include "cli/logger.h"
#include "extract/clang/compile_db.h"
#include "extract/clang/indexer.h"
#include "extract/clang/workers.h"
#include "extract/graph_json.h"
#include "extract/graph_merge.h"
#include "extract/progress.h"
#include "extract/sources/languages.h"
#include "extract/sources/source_files.h"
#include "extract/sources/source_run.h"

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

struct UnitReport {
  std::string file;
  std::string firstError;
};

std::int64_t jobCount(const Options& options) {
  if (!options.jobsGiven) return std::max<long>(1, ::sysconf(_SC_NPROCESSORS_ONLN));
  return options.jobs;
}

// The C/C++ part of a run, as far as the merge: the units of the database, indexed by worker
// processes. Returns the exit status of a fatal error, or nothing when the units were merged.
struct ClangOutcome {
  std::string summary;
  std::size_t unitsWithErrors = 0;
};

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
    std::string shown = shownPath(real, settings.root);
    if (shown == real) {
      ++outside;
      continue;
    }
    if (IsExcluded(shown, settings.excludes)) continue;
    units.push_back(std::move(c));
  }
  if (outside > 0) {
    cli::WriteText(err, "Warning: " + std::to_string(outside) + " entr" +
                            (outside == 1 ? "y" : "ies") + " with a source file outside the root " +
                            settings.root + " skipped (see -root)\n");
  }

  std::int64_t jobs = jobCount(options);
  Progress progress(err, units.size(), errIsTerminal, !options.quiet);
  std::vector<UnitReport> failures;
  std::size_t unitsWithErrors = 0;
  std::map<std::string, std::size_t> unknownFlags;
  std::vector<std::string> unitErrors(units.size());
  std::vector<bool> unitFailed(units.size(), false);
  base::Error poolError = RunWorkers(
      units, static_cast<int>(std::min<std::int64_t>(jobs, 1024)), settings, options.unitTimeout,
      [&](std::size_t unit, UnitFacts&& facts) {
        if (facts.errorCount > 0) {
          unitFailed[unit] = true;
          unitErrors[unit] = facts.firstError;
        }
        std::set<std::string> flags(facts.unknownFlags.begin(), facts.unknownFlags.end());
        for (const std::string& f : flags) ++unknownFlags[f];
        merger.Add(std::move(facts));
        progress.UnitDone();
      });
  progress.Finish();
  if (poolError) return cli::Fatal(err, "Error: " + poolError.Text());

  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", progress.Elapsed());
  std::string summary =
      "Indexed " + std::to_string(units.size()) + " translation unit" +
      (units.size() == 1 ? "" : "s") + " in " + seconds + " s (" +
      std::to_string(std::min<std::int64_t>(jobs, static_cast<std::int64_t>(units.size()))) +
      " worker" + (jobs == 1 || units.size() == 1 ? "" : "s") + ")\n";
  if (assembler > 0) {
    summary += std::to_string(assembler) + " assembler source" + (assembler == 1 ? "" : "s") +
               " left out\n";
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (!unitFailed[i]) continue;
    if (unitsWithErrors++ < kErrorsListed) {
      failures.push_back({shownPath(realPath(units[i].file), settings.root), unitErrors[i]});
    }
  }
  if (unitsWithErrors > 0) {
    summary += std::to_string(unitsWithErrors) + " with errors (indexed as far as clang got):\n";
    for (const UnitReport& f : failures) summary += "  " + f.file + ": " + f.firstError + "\n";
    if (unitsWithErrors > failures.size()) {
      summary += "  and " + std::to_string(unitsWithErrors - failures.size()) + " more\n";
    }
  }
  for (const auto& [flag, count] : unknownFlags) {
    summary += "Flag clang does not know, kept (" + std::to_string(count) + " unit" +
               (count == 1 ? "" : "s") + "): " + flag + "\n";
  }
  outcome.summary = std::move(summary);
  outcome.unitsWithErrors = unitsWithErrors;
  return std::nullopt;
}

// Writes both files; the exit status of a failure, or nothing.
std::optional<int> writeGraph(const Options& options, GraphMerger& merger, std::string& summary,
                              std::ostream& err) {
  ExtractedGraph graph = merger.Finish();
  std::string nodesPath = (std::filesystem::path(options.output) / "nodes.json").string();
  std::string edgesPath = (std::filesystem::path(options.output) / "edges.json").string();
  if (base::Error error = base::CreateDirectories(options.output, 0755)) {
    return cli::Fatal(err, "Error writing output: " + error.Text());
  }
  if (base::Error error = base::ReplaceFile(nodesPath, EncodeNodes(graph), 0644)) {
    return cli::Fatal(err, "Error writing output: " + error.Text());
  }
  if (base::Error error = base::ReplaceFile(edgesPath, EncodeEdges(graph), 0644)) {
    return cli::Fatal(err, "Error writing output: " + error.Text());
  }
  std::map<std::string, std::size_t> nodeCounts;
  for (const OutputNode& n : graph.nodes) ++nodeCounts[n.type];
  std::map<std::string, std::size_t> edgeCounts;
  for (const OutputEdge& e : graph.edges) ++edgeCounts[std::string(EdgeKindName(e.kind))];
  summary += "Nodes: " + std::to_string(graph.nodes.size()) + countsByName(nodeCounts) + "\n";
  summary += "Edges: " + std::to_string(graph.edges.size()) + countsByName(edgeCounts) + "\n";
  summary += "Wrote " + nodesPath + " and " + edgesPath + "\n";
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
  if (std::optional<int> status = writeGraph(options, merger, summary, err)) return *status;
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
  if (std::optional<int> status = writeGraph(options, merger, summary, err)) return *status;
  cli::WriteText(err, summary);
  return options.strict && anyErrors ? cli::kFatalStatus : 0;
}

}  // namespace

std::string UsageText(std::string_view argv0) {
  std::string name(argv0);
  std::string text;
  text +=
      "corvane-extract: The dependency graph of a code base (C/C++ from its compilation\n"
      "database; Python from its sources)\n\n";
  text += "Usage: " + name + " [-p BUILD_DIR] [-lang LIST] [options]\n\n";
  text +=
      "INPUT:\n"
      "  -p string          Build directory holding compile_commands.json, or the file itself;\n"
      "                     alone, only C/C++ is read\n"
      "  -lang string       Languages to read, comma-separated: cpp, python (default: every\n"
      "                     language with files under the root; cpp when a compilation\n"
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
      "\n"
      "EXAMPLES:\n"
      "  # Index a CMake build (configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)\n";
  text += "  " + name + " -p build -o graph\n\n";
  text += "  # Calls and inheritance only, leaving out third-party code\n";
  text += "  " + name + " -p build -kinds calls,inherits -exclude 'third_party/*'\n\n";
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
      {"lang", &options.languages},
      {"unresolved", &options.unresolved},
      {"python-path", &options.pythonPath},
      {"keep-generated", &options.keepGenerated},
      {"unit-timeout", &options.unitTimeout},
  };
  cli::ParseOutcome parsed = cli::ParseFlagList(rest, table);
  if (std::optional<int> status = cli::FinishParse(parsed, UsageText(argv0), err)) return *status;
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
