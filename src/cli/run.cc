// The front end: parse the command line, dispatch to an information command, or perform one
// scoring run: configuration, input check, algorithm name, loading, scorer and options (with
// the configuration file's values laid over flags still at their defaults), scoring, and the
// result document on standard output.
//
// Streams: the front end's own verbose lines and every fatal message go to `err`; the result
// document, loader warnings and scorer progress lines go to `out`. Errors writing verbose lines
// are ignored; only the result document's write is checked, and a failed write is a fatal
// error, never a success.
//
// A negative -top is rejected before anything else of the run happens (before the
// configuration file or any input is read): a ranking cannot have a negative length, and
// silently treating it as zero would hide a typing mistake.
#include "cli/run.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <span>

#include "algorithms/algorithm.h"
#include "algorithms/factory.h"
#include "algorithms/result.h"
#include "algorithms/result_json.h"
#include "base/file_io.h"
#include "base/number_format.h"
#include "cli/algorithm_name.h"
#include "cli/flags.h"
#include "cli/info_commands.h"
#include "cli/logger.h"
#include "config/config.h"
#include "graph/loader.h"

namespace corvane::cli {
namespace {

// One write; errors are ignored (usage text, verbose lines).
// The flag value when it differs from the flag's default, else the configuration's value. A
// flag given with its default value is indistinguishable from an absent one; NaN always
// differs.
double mergeFloat64(double configVal, double cliVal, double defaultVal) {
  return cliVal != defaultVal ? cliVal : configVal;
}

std::int64_t mergeInt(std::int64_t configVal, std::int64_t cliVal, std::int64_t defaultVal) {
  return cliVal != defaultVal ? cliVal : configVal;
}

struct LoadedInput {
  graph::Graph graph;
  std::optional<graph::GitFrequencyData> git;
};

int scoringRun(const Flags& flags, std::string_view argv0, std::ostream& out, std::ostream& err) {
  if (flags.topK < 0) {
    return Fatal(err, "Error: -top must not be negative: " + std::to_string(flags.topK));
  }

  config::Config cfg = config::DefaultConfig();
  if (!flags.configFile.empty()) {
    base::Result<config::Config> loaded = config::LoadConfig(flags.configFile);
    if (!loaded.ok()) return Fatal(err, "Error loading config file: " + loaded.error().Text());
    cfg = std::move(loaded).value();
    if (flags.verbose) WriteText(err, "Loaded configuration from " + flags.configFile + "\n");
  }

  if (flags.nodesFile.empty() || flags.edgesFile.empty()) {
    WriteText(err, "Error: Both -nodes and -edges are required\n\n" + UsageText(argv0));
    return kFatalStatus;
  }

  base::Result<std::string> algorithmType = parseAlgorithm(flags.algorithm);
  if (!algorithmType.ok()) return Fatal(err, "Error: " + algorithmType.error().Text());

  if (flags.verbose) {
    WriteText(err, "Loading graph from " + flags.nodesFile + " and " + flags.edgesFile + "...\n");
  }
  std::optional<LoadedInput> input;
  if (!flags.gitFile.empty()) {
    base::Result<graph::GraphWithGit> loaded =
        graph::LoadGraphWithGit(flags.nodesFile, flags.edgesFile, flags.gitFile, out);
    if (!loaded.ok()) {
      return Fatal(err, "Error loading graph with git data: " + loaded.error().Text());
    }
    input.emplace(LoadedInput{std::move(loaded->graph), std::move(loaded->git)});
    if (flags.verbose && input->git) {
      WriteText(err, "Loaded git frequency data with " +
                         std::to_string(input->git->FileFrequencies.size()) + " files\n");
    }
  } else {
    base::Result<graph::Graph> loaded = graph::LoadGraph(flags.nodesFile, flags.edgesFile, out);
    if (!loaded.ok()) return Fatal(err, "Error loading graph: " + loaded.error().Text());
    input.emplace(LoadedInput{std::move(loaded).value(), std::nullopt});
  }
  const graph::Graph& g = input->graph;
  if (flags.verbose) {
    WriteText(err, "Graph loaded: " + std::to_string(g.GetNodeCount()) + " nodes, " +
                       std::to_string(g.GetEdgeCount()) + " edges\nCALLS edges: " +
                       std::to_string(g.GetEdgeCountByType("CALLS")) + "\n");
  }

  base::Result<std::unique_ptr<algorithms::Algorithm>> scorer =
      algorithms::AlgorithmFactory().CreateAlgorithm(*algorithmType);
  // Every canonical name has a scorer; a failure here would be a missing factory row.
  if (!scorer.ok()) return Fatal(err, "Error: " + scorer.error().Text());

  algorithms::AlgorithmOptions options;
  options.DampingFactor =
      mergeFloat64(cfg.Algorithms.PageRank.DampingFactor, flags.dampingFactor, kDefaultDamping);
  options.MaxIterations =
      mergeInt(cfg.Algorithms.PageRank.MaxIterations, flags.maxIter, kDefaultMaxIter);
  options.Tolerance =
      mergeFloat64(cfg.Algorithms.PageRank.Tolerance, flags.tolerance, kDefaultTolerance);
  options.GitWeight = mergeFloat64(cfg.Git.Weight, flags.gitWeight, kDefaultGitWeight);
  options.GitData = input->git ? &*input->git : nullptr;
  options.UseGitFrequency = input->git.has_value() && (flags.useGit || cfg.Git.Enabled);
  options.EdgeTypes = {"CALLS"};
  options.Verbose = flags.verbose;
  options.Progress = &out;

  if (flags.verbose) WriteText(err, "Running " + flags.algorithm + " algorithm...\n");
  base::Result<algorithms::CriticalityResult> result =
      (*scorer)->CalculateTopK(&g, flags.topK, &options);
  if (!result.ok()) return Fatal(err, "Error calculating scores: " + result.error().Text());
  if (flags.verbose) {
    WriteText(err, "Computation completed in " + std::to_string(result->ComputationTime) +
                       "ms\nTop score: " + base::FormatFixed(result->Statistics.MaxScore, 4) +
                       ", mean score: " + base::FormatFixed(result->Statistics.MeanScore, 4) +
                       "\n");
  }

  base::Result<std::string> document = algorithms::EncodeResultJSON(*result);
  if (!document.ok()) return Fatal(err, "Error encoding results: " + document.error().Text());
  if (base::Error error = base::WriteToStdout(out, *document)) {
    return Fatal(err, "Error encoding results: " + error.Text());
  }
  return 0;
}

}  // namespace

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto [argv0, rest] = SplitCommandLine(args);

  Flags flags;
  ParseOutcome parsed = ParseFlags(rest, flags);
  if (std::optional<int> status = FinishParse(parsed, UsageText(argv0), err)) return *status;

  if (flags.showVersion) {
    printVersion(out);
    return 0;
  }
  if (flags.generateConfig) return generateSampleConfig(out, err);
  if (flags.listAlgos) {
    listAvailableAlgorithms(out);
    return 0;
  }
  if (flags.showInfo) return showAlgorithmInfo(flags.algorithm, out, err);
  return scoringRun(flags, argv0, out, err);
}

}  // namespace corvane::cli
