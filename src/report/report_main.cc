// corvane-report: one HTML page (and optionally one JSON document) that shows what is critical,
// why, and whether to trust the ranking.
//
// Loading is corvane's: the same loader, the same warnings on standard output (edges with a
// missing endpoint, an unusable change-frequency file) and the same fatal messages. The
// configuration file's PageRank settings and git weight apply as they do for corvane when its
// flags are left at their defaults (corvane-report has no such flags), and git.enabled turns
// blending on. A negative -top and a -repeats below 1 are rejected before anything is read.
//
// Both outputs are written to a temporary file renamed over the target, so an existing report
// is never left half-written. The same inputs and seed give the same bytes except the time
// taken, which the manifest states (the page keeps it in one element, #time-taken).
#include "report/report_main.h"

#include <chrono>
#include <span>
#include <sstream>

#include "algorithms/algorithm.h"
#include "base/file_io.h"
#include "cli/flag_parser.h"
#include "cli/info_commands.h"
#include "cli/logger.h"
#include "config/config.h"
#include "graph/loader.h"
#include "report/baseline.h"
#include "report/build_report.h"
#include "report/html_page.h"
#include "report/input_scan.h"
#include "report/report_json.h"

namespace corvane::report {
namespace {

constexpr std::size_t kSkippedExamples = 10;

struct Options {
  std::string nodesFile;
  std::string edgesFile;
  std::string gitFile;
  std::string configFile;
  std::int64_t top = 25;
  std::string output = "corvane-report.html";
  std::string jsonOutput;
  std::int64_t repeats = 5;
  std::int64_t seed = 1;
  std::string link;
  std::string baseline;
};

cli::ParseOutcome parseOptions(std::span<const std::string> args, Options& o) {
  const cli::FlagBinding table[] = {
      {"nodes", &o.nodesFile},   {"edges", &o.edgesFile},   {"git", &o.gitFile},
      {"config", &o.configFile}, {"top", &o.top},           {"o", &o.output},
      {"json", &o.jsonOutput},   {"repeats", &o.repeats},   {"seed", &o.seed},
      {"link", &o.link},         {"baseline", &o.baseline},
  };
  return cli::ParseFlagList(args, table);
}

struct Loaded {
  graph::Graph graph;
  std::optional<graph::GitFrequencyData> git;
};

int run(const Options& o, std::string_view argv0, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  if (o.top < 0)
    return cli::Fatal(err, "Error: -top must not be negative: " + std::to_string(o.top));
  if (o.repeats < 1) {
    return cli::Fatal(err, "Error: -repeats must be at least 1: " + std::to_string(o.repeats));
  }
  if (o.output.empty()) return cli::Fatal(err, "Error: -o must name a file");

  config::Config cfg = config::DefaultConfig();
  if (!o.configFile.empty()) {
    base::Result<config::Config> loaded = config::LoadConfig(o.configFile);
    if (!loaded.ok()) return cli::Fatal(err, "Error loading config file: " + loaded.error().Text());
    cfg = std::move(loaded).value();
  }
  if (o.nodesFile.empty() || o.edgesFile.empty()) {
    cli::WriteText(err, "Error: Both -nodes and -edges are required\n\n" + UsageText(argv0));
    return cli::kFatalStatus;
  }

  // The loader's warnings go to standard output as corvane writes them; they are also read here
  // to know whether edges were skipped.
  std::ostringstream warnings;
  std::optional<Loaded> input;
  if (!o.gitFile.empty()) {
    base::Result<graph::GraphWithGit> loaded =
        graph::LoadGraphWithGit(o.nodesFile, o.edgesFile, o.gitFile, warnings);
    cli::WriteText(out, warnings.str());
    if (!loaded.ok()) {
      return cli::Fatal(err, "Error loading graph with git data: " + loaded.error().Text());
    }
    input.emplace(Loaded{std::move(loaded->graph), std::move(loaded->git)});
  } else {
    base::Result<graph::Graph> loaded = graph::LoadGraph(o.nodesFile, o.edgesFile, warnings);
    cli::WriteText(out, warnings.str());
    if (!loaded.ok()) return cli::Fatal(err, "Error loading graph: " + loaded.error().Text());
    input.emplace(Loaded{std::move(loaded).value(), std::nullopt});
  }
  const graph::Graph& g = input->graph;

  ReportInputs in;
  in.graph = &g;
  in.git = input->git ? &*input->git : nullptr;
  in.gitGiven = !o.gitFile.empty();
  algorithms::AlgorithmOptions& opts = in.scorerOptions;
  opts.DampingFactor = cfg.Algorithms.PageRank.DampingFactor;
  opts.MaxIterations = cfg.Algorithms.PageRank.MaxIterations;
  opts.Tolerance = cfg.Algorithms.PageRank.Tolerance;
  opts.GitWeight = cfg.Git.Weight;
  opts.GitData = in.git;
  opts.UseGitFrequency = in.git != nullptr && cfg.Git.Enabled;
  opts.EdgeTypes = {"CALLS"};
  in.options = EffectiveOptions{
      .top = o.top,
      .repeats = o.repeats,
      .seed = static_cast<std::uint64_t>(o.seed),
      .dampingFactor = opts.DampingFactor,
      .maxIterations = opts.MaxIterations,
      .tolerance = opts.Tolerance,
      .gitWeight = opts.GitWeight,
      .useGitFrequency = opts.UseGitFrequency,
      .link = o.link,
      .whereScorer = "",
  };

  // The baseline is read before the scorers run, so an unreadable one fails fast.
  std::optional<Baseline> baseline;
  if (!o.baseline.empty()) {
    base::Result<std::string> text = base::ReadFile(o.baseline);
    if (!text.ok()) return cli::Fatal(err, "Error reading baseline: " + text.error().Text());
    base::Result<Baseline> read = ReadBaseline(*text);
    if (!read.ok()) {
      return cli::Fatal(err, "Error reading baseline " + o.baseline + ": " + read.error().Text());
    }
    baseline = std::move(read).value();
  }

  Report report = BuildReport(in);
  if (baseline) {
    report.comparison = CompareWithBaseline(*baseline, o.baseline, report, g);
    if (!report.comparison->problem.empty()) {
      cli::WriteText(out, "Warning: baseline " + o.baseline +
                              " not compared: " + report.comparison->problem + "\n");
    }
  }
  Manifest& m = report.manifest;
  m.version = cli::kVersion;
  auto describe = [&m](const char* role, const std::string& path) {
    InputFileInfo info;
    info.role = role;
    DescribeFile(path, info);  // an unreadable file is shown without a digest
    m.inputs.push_back(std::move(info));
  };
  {
    InputFileInfo info;
    info.role = "nodes";
    DescribeNodesFile(o.nodesFile, g, info, report.lines);  // lines for file:line links
    m.inputs.push_back(std::move(info));
  }
  describe("edges", o.edgesFile);
  if (!o.gitFile.empty() && base::QueryPath(o.gitFile) == base::PathStatus::kExists) {
    describe("git", o.gitFile);
  }
  if (!o.configFile.empty()) describe("config", o.configFile);
  m.gitGiven = in.gitGiven;
  m.gitLoaded = in.git != nullptr;
  m.gitFiles = in.git ? static_cast<std::int64_t>(in.git->FileFrequencies.size()) : 0;
  if (warnings.str().find("Warning: skipped ") != std::string::npos) {
    m.skippedExamples = FindSkippedEdges(o.edgesFile, g, kSkippedExamples);
    const std::string text = warnings.str();
    const std::size_t at = text.find("Warning: skipped ") + 17;
    m.edgesSkipped = std::strtoll(text.c_str() + at, nullptr, 10);
  }
  m.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count();

  base::Result<std::string> json = EncodeReportJSON(report, g);
  if (!json.ok()) return cli::Fatal(err, "Error encoding report: " + json.error().Text());
  const std::string page = RenderPage(report, g, *json);
  if (base::Error e = base::ReplaceFile(o.output, page, 0644)) {
    return cli::Fatal(err, "Error writing report: " + e.Text());
  }
  std::string done = "Wrote " + o.output + " (" + std::to_string(page.size()) + " bytes)\n";
  if (!o.jsonOutput.empty()) {
    if (base::Error e = base::ReplaceFile(o.jsonOutput, *json, 0644)) {
      return cli::Fatal(err, "Error writing report: " + e.Text());
    }
    done += "Wrote " + o.jsonOutput + " (" + std::to_string(json->size()) + " bytes)\n";
  }
  cli::WriteText(out, done);
  return 0;
}

}  // namespace

std::string UsageText(std::string_view argv0) {
  std::string name(argv0);
  std::string text;
  text +=
      "corvane-report: One HTML page that shows what is critical, why, and whether to trust "
      "the ranking\n\n";
  text += "Usage: " + name + " -nodes FILE -edges FILE [options]\n\n";
  text +=
      "INPUT:\n"
      "  -nodes string      Path to the nodes JSON file (required)\n"
      "  -edges string      Path to the edges JSON file (required)\n"
      "  -git string        Path to a change-frequency JSON file (optional)\n"
      "  -config string     YAML configuration: PageRank settings, git weight, git.enabled "
      "(optional)\n"
      "\n"
      "REPORT:\n"
      "  -top int           Nodes listed per scorer (default 25)\n"
      "  -repeats int       Betweenness samples compared on graphs over 1000 nodes (default 5)\n"
      "  -seed int          Seed of the first betweenness sample; sample i uses seed + i "
      "(default 1)\n"
      "  -link string       Link template for files, e.g. "
      "https://example.org/repo/blob/COMMIT/{path}#L{line}\n"
      "  -baseline string   A previous run's -json output: show what changed since (optional)\n"
      "\n"
      "OUTPUT:\n"
      "  -o string          The HTML page (default \"corvane-report.html\")\n"
      "  -json string       Also write the report as one JSON document (optional)\n"
      "\n"
      "EXAMPLES:\n";
  text += "  " + name + " -nodes nodes.json -edges edges.json -git git_log.json\n";
  text += "  " + name +
          " -nodes nodes.json -edges edges.json -o report.html -json report.json -top 50\n\n";
  return text;
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto [argv0, rest] = cli::SplitCommandLine(args);
  Options options;
  cli::ParseOutcome parsed = parseOptions(rest, options);
  if (std::optional<int> status = cli::FinishParse(parsed, UsageText(argv0), err)) return *status;
  return run(options, argv0, out, err);
}

}  // namespace corvane::report
