// corvane-gitfreq: the change-frequency file from a git repository's history.
//
// Settings come from the configuration's git section (the file named by -config, else the
// defaults); a flag given on the command line wins over it even when it repeats the default
// value. The window ends at the committer date of HEAD, not at the wall clock, so the same
// history always gives the same document apart from "generated_at". Merge commits are left out:
// their changes already appear in the commits they merge, and counting the merge too would count
// them twice. They are listed without a diff (--diff-merges=off) and skipped by their parent
// count rather than dropped by --no-merges, so that a shallow boundary that is a merge is still
// seen.
//
// git runs three times: rev-parse to tell "not a repository" from other trouble, log -1 for the
// window's end, then the change listing itself, which is parsed while git writes it. In a
// shallow clone rev-parse also names the file listing the boundary commits: git shows such a
// commit as if it had created every file it holds, so it is not counted, and when the window
// reaches back past it the missing history is reported (a warning while some commits remain to
// count, an error when none does) with the fetch that would bring it. Options
// that user configuration could otherwise change (signatures in the log, a pager, colour,
// textconv filters, paths relative to a subdirectory) are pinned on the command line.
//
// The document goes to standard output, or with -o FILE to a temporary file renamed over FILE,
// so an existing file is never left half-written.
#include "gitfreq/gitfreq_main.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_set>

#include "base/file_io.h"
#include "base/git_process.h"
#include "base/number_format.h"
#include "cli/flag_parser.h"
#include "cli/logger.h"
#include "config/config.h"
#include "gitfreq/frequency.h"
#include "gitfreq/frequency_json.h"
#include "gitfreq/git_log.h"

namespace corvane::gitfreq {
namespace {

struct Options {
  std::string repo = ".";
  std::string configFile;
  std::int64_t daysBack = 0;
  std::int64_t minChanges = 0;
  double recencyDecay = 0.0;
  std::string pathPrefix;
  std::string output;
  bool daysBackGiven = false;
  bool minChangesGiven = false;
  bool recencyDecayGiven = false;
};

cli::ParseOutcome parseOptions(std::span<const std::string> args, Options& options) {
  const cli::FlagBinding table[] = {
      {"repo", &options.repo},
      {"config", &options.configFile},
      {"days-back", &options.daysBack, &options.daysBackGiven},
      {"min-changes", &options.minChanges, &options.minChangesGiven},
      {"recency-decay", &options.recencyDecay, &options.recencyDecayGiven},
      {"path-prefix", &options.pathPrefix},
      {"o", &options.output},
  };
  return cli::ParseFlagList(args, table);
}

// The settings of one run after the configuration and the flags are merged.
struct Settings {
  std::int64_t daysBack;
  std::int64_t minChanges;
  double recencyDecay;
};

// Runs git with `args`, collecting its whole standard output (only for short answers).
base::Result<base::GitExit> gitOutput(const std::vector<std::string>& args, std::string& text) {
  return base::RunGit(args, [&text](std::string_view chunk) { text += chunk; });
}

// HEAD's committer time, with the errors for "not a repository" and "no commits yet".
base::Result<std::int64_t> newestCommitTime(const std::string& repo) {
  if (base::QueryPath(repo) == base::PathStatus::kNotExist) {
    return base::Error::New("repository directory does not exist: " + repo);
  }
  std::string ignored;
  base::Result<base::GitExit> check = gitOutput({"-C", repo, "rev-parse", "--git-dir"}, ignored);
  if (!check.ok()) return check.error();
  if (check->status != 0) return base::Error::New("not a git repository: " + repo);

  std::string text;
  base::Result<base::GitExit> head = gitOutput(
      {"--no-pager", "-C", repo, "log", "-1", "--no-show-signature", "--format=%ct", "HEAD", "--"},
      text);
  if (!head.ok()) return head.error();
  if (head->status != 0) return base::Error::New("repository has no commits: " + repo);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::int64_t seconds = 0;
  std::string_view digits = text;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
    return base::Error::New("unexpected git log output: bad commit time " + cli::Quote(text));
  }
  return seconds;
}

// The object names of a shallow clone's boundary commits; empty for a complete history.
base::Result<std::unordered_set<std::string>> shallowBoundaries(const std::string& repo) {
  std::string text;
  base::Result<base::GitExit> shallow =
      gitOutput({"-C", repo, "rev-parse", "--is-shallow-repository"}, text);
  if (!shallow.ok()) return shallow.error();
  if (shallow->status != 0) {
    return base::Error::New("git rev-parse failed: " + base::GitComplaint(shallow->stderrText));
  }
  if (text.rfind("true", 0) != 0) return std::unordered_set<std::string>();
  std::string path;
  base::Result<base::GitExit> where =
      gitOutput({"-C", repo, "rev-parse", "--path-format=absolute", "--git-path", "shallow"}, path);
  if (!where.ok()) return where.error();
  if (where->status != 0) {
    return base::Error::New("git rev-parse failed: " + base::GitComplaint(where->stderrText));
  }
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  base::Result<std::string> listing = base::ReadFile(path);
  if (!listing.ok())
    return base::Error::Wrap("failed to read the shallow boundary list: ", listing.error());
  std::unordered_set<std::string> boundaries;
  std::string_view rest = *listing;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) boundaries.emplace(line);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return boundaries;
}

int generate(const Options& options, const Settings& settings, std::ostream& out,
             std::ostream& err) {
  base::Result<std::int64_t> newest = newestCommitTime(options.repo);
  if (!newest.ok()) return cli::Fatal(err, "Error: " + newest.error().Text());
  base::Result<std::unordered_set<std::string>> boundaries = shallowBoundaries(options.repo);
  if (!boundaries.ok()) return cli::Fatal(err, "Error: " + boundaries.error().Text());

  Window window{.since = std::numeric_limits<std::int64_t>::min(), .until = *newest};
  std::vector<std::string> args = {"--no-pager",
                                   "-C",
                                   options.repo,
                                   "-c",
                                   "log.showRoot=true",
                                   "log",
                                   "-z",
                                   "--numstat",
                                   "--format=%x01%ct %H %P",
                                   "--diff-merges=off",
                                   "-M",
                                   "--no-color",
                                   "--no-relative",
                                   "--no-textconv",
                                   "--no-ext-diff",
                                   "--no-show-signature"};
  // Days reaching back before the epoch leave the window open at the start.
  if (settings.daysBack <= (*newest) / kSecondsPerDay) {
    window.since = *newest - settings.daysBack * kSecondsPerDay;
    args.push_back("--since=@" + std::to_string(window.since));
  }
  args.emplace_back("HEAD");
  args.emplace_back("--");

  FrequencyBuilder builder(window, settings.recencyDecay, std::move(boundaries).value());
  NumstatParser parser(builder);
  base::Result<base::GitExit> log =
      base::RunGit(args, [&parser](std::string_view chunk) { parser.Feed(chunk); });
  if (!log.ok()) return cli::Fatal(err, "Error: " + log.error().Text());
  if (log->status != 0) {
    return cli::Fatal(err, "Error: git log failed: " + base::GitComplaint(log->stderrText));
  }
  if (base::Error error = parser.Finish()) {
    return cli::Fatal(err, "Error reading git history: " + error.Text());
  }

  FrequencyReport report = builder.Finish(settings.minChanges);
  if (window.since < 0) report.window.since = 0;
  const std::string fetchMore =
      "Fetch more history with git fetch --shallow-since=" + FormatUTC(report.window.since);
  if (report.boundaryCount > 0 && report.commitCount == 0) {
    return cli::Fatal(err, "Error: shallow clone: no commit between " +
                               FormatUTC(report.window.since) + " and " + FormatUTC(window.until) +
                               " can be counted; history before " +
                               FormatUTC(report.newestBoundary) + " is missing. " + fetchMore);
  }
  if (report.boundaryCount > 0) {
    cli::WriteText(err, "Warning: shallow clone: history before " +
                            FormatUTC(report.oldestCounted) + " is missing; the counts cover " +
                            FormatUTC(report.oldestCounted) + " to " + FormatUTC(window.until) +
                            ". " + fetchMore + "\n");
  }
  if (report.commitCount == 0) {
    return cli::Fatal(err, "Error: no commits between " + FormatUTC(report.window.since) + " and " +
                               FormatUTC(window.until) + " in " + options.repo +
                               " (merge commits are not counted)");
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string document = EncodeFrequencyJSON(
      report, options.pathPrefix, std::chrono::duration_cast<std::chrono::seconds>(now).count());
  if (options.output.empty() || options.output == "-") {
    if (base::Error error = base::WriteToStdout(out, document)) {
      return cli::Fatal(err, "Error writing output: " + error.Text());
    }
  } else if (base::Error error = base::ReplaceFile(options.output, document, 0644)) {
    return cli::Fatal(err, "Error writing output: " + error.Text());
  }
  return 0;
}

}  // namespace

std::string UsageText(std::string_view argv0) {
  std::string name(argv0);
  std::string text;
  text += "corvane-gitfreq: Change frequency of source files from git history\n\n";
  text += "Usage: " + name + " [options]\n\n";
  text +=
      "REPOSITORY:\n"
      "  -repo string           Path of the git repository or a directory inside it (default "
      "\".\")\n"
      "  -path-prefix string    Text put before every file path in the output\n"
      "\n"
      "WINDOW:\n"
      "  -days-back int         Days of history before the newest commit (default 30)\n"
      "  -min-changes int       Leave out files changed fewer times than this (default 2)\n"
      "  -recency-decay float   Weight factor per week of age; 1 or more counts all alike "
      "(default 0.9)\n"
      "\n"
      "CONFIGURATION AND OUTPUT:\n"
      "  -config string         YAML configuration whose git section sets the defaults "
      "(optional)\n"
      "  -o string              Output file; \"-\" or none is standard output\n"
      "\n"
      "EXAMPLES:\n"
      "  # Change frequency of the last 30 days\n";
  text += "  " + name + " -repo ~/src/project -o git_log.json\n\n";
  text += "  # Ninety days, every change counted alike, paths as the graph names them\n";
  text += "  " + name +
          " -repo . -days-back 90 -recency-decay 1 -path-prefix project/ -o git_log.json\n\n";
  return text;
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto [argv0, rest] = cli::SplitCommandLine(args);

  Options options;
  cli::ParseOutcome parsed = parseOptions(rest, options);
  if (std::optional<int> status = cli::FinishParse(parsed, UsageText(argv0), err)) return *status;

  config::Config cfg = config::DefaultConfig();
  if (!options.configFile.empty()) {
    base::Result<config::Config> loaded = config::LoadConfig(options.configFile);
    if (!loaded.ok()) {
      return cli::Fatal(err, "Error loading config file: " + loaded.error().Text());
    }
    cfg = std::move(loaded).value();
  }
  Settings settings{
      .daysBack = options.daysBackGiven ? options.daysBack : cfg.Git.DaysBack,
      .minChanges = options.minChangesGiven ? options.minChanges : cfg.Git.MinChanges,
      .recencyDecay = options.recencyDecayGiven ? options.recencyDecay : cfg.Git.RecencyDecay,
  };
  if (cfg.Git.Strategy != "frequency") {
    return cli::Fatal(err, "Error: unknown git strategy " + cli::Quote(cfg.Git.Strategy) +
                               " (supported: frequency)");
  }
  if (settings.daysBack <= 0) {
    return cli::Fatal(
        err, "Error: days back must be greater than 0, got " + std::to_string(settings.daysBack));
  }
  if (!(settings.recencyDecay > 0.0)) {
    return cli::Fatal(err, "Error: recency decay must be greater than 0, got " +
                               base::FormatGoFloat(settings.recencyDecay));
  }
  return generate(options, settings, out, err);
}

}  // namespace corvane::gitfreq
