// corvane-report end to end: it loads its inputs exactly as corvane does (the same warnings on
// standard output, the same fatal lines, the same exit statuses, checked by running both
// binaries on the same broken inputs), rejects bad flags before reading anything, never leaves
// an output behind on failure, gives the same bytes for the same inputs and seed (apart from
// the time taken), turns file paths into links with the -link template, and compares with a
// baseline (a previous -json output) or says why it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_main.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

// Selects the corvane-report binary. A RunCorvane call without these options, as in the loading
// test, runs corvane instead.
RunOptions reportOptions() {
  RunOptions options;
  options.binary = CORVANE_REPORT_BINARY;
  return options;
}

// Standard error without the logger's date and time prefixes.
std::string withoutDates(const std::string& text) {
  // The two binaries run one after the other, so their log times can differ by a second and raw
  // text would not compare equal. The multiline flag lets ^ match at the start of each line, so
  // the prefix goes from every line and not just from the first.
  return std::regex_replace(
      text, std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )", std::regex::multiline), "");
}

// The lines of standard output that start with "Warning:".
std::string warnings(const std::string& out) {
  std::istringstream lines(out);
  std::string line, kept;
  while (std::getline(lines, line)) {
    // rfind with position 0 can match only at the start, so this is a prefix test: a line with
    // "Warning:" further in is dropped. getline strips the newline, hence the one added back.
    if (line.rfind("Warning:", 0) == 0) kept += line + "\n";
  }
  return kept;
}

// Two nodes in different files and one call between them: the sound inputs that a case keeps while
// it breaks another one.
const std::string kNodes = R"([{"id":"A","file_path":"a.go"},{"id":"B","file_path":"b.go"}])";
const std::string kEdges = R"([{"source_id":"A","target_id":"B","type":"CALLS"}])";

// One set of inputs given to both binaries. The name becomes the suffix of the test's name, so it
// must be unique within the suite and hold only letters, digits and underscores.
struct InputCase {
  std::string name;
  std::string nodes;  // content, or "<missing>" / "<directory>"
  std::string edges;
  std::string git;     // "" for no -git
  std::string config;  // "" for no -config
};

class ReportLoadingTest : public ::testing::TestWithParam<InputCase> {};

// Turns a case's content into a path to pass on the command line. For "<missing>" nothing is
// created, so the path returned names no file. The markers are compared as whole strings, so any
// other content, even malformed, is written out as it stands.
std::string place(const TempDir& dir, const std::string& name, const std::string& content) {
  const std::string path = dir.path() + "/" + name;
  if (content == "<missing>") return path;
  if (content == "<directory>") {
    std::filesystem::create_directory(path);
    return path;
  }
  return dir.Write(name, content);
}

// The expected values are not written down here: corvane's own run supplies them, so a change to
// the shared loading shows up only if the two binaries stop agreeing. Both read the same files in
// the same directory, which keeps the paths in their messages equal.
TEST_P(ReportLoadingTest, SameWarningsErrorsAndStatusAsCorvane) {
  const InputCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {"-nodes", place(dir, "nodes.json", c.nodes), "-edges",
                                   place(dir, "edges.json", c.edges)};
  // An empty string leaves the flag out altogether. That is why the GitEmpty case holds a single
  // space: it gets a blank file passed with -git.
  if (!c.git.empty()) {
    args.insert(args.end(), {"-git", place(dir, "git.json", c.git)});
  }
  if (!c.config.empty()) {
    args.insert(args.end(), {"-config", place(dir, "config.yaml", c.config)});
  }
  RunOutput corvane = RunCorvane(args);
  // The copy is extended, not args, so -o goes to the report run alone.
  std::vector<std::string> reportArgs = args;
  const std::string html = dir.path() + "/out.html";
  reportArgs.insert(reportArgs.end(), {"-o", html});
  RunOutput report = RunCorvane(reportArgs, reportOptions());

  EXPECT_EQ(report.status, corvane.status);
  EXPECT_EQ(withoutDates(report.err), withoutDates(corvane.err));
  EXPECT_EQ(warnings(report.out), warnings(corvane.out));
  // The page must exist exactly when loading succeeded; after a fatal error not even an empty file
  // may remain.
  EXPECT_EQ(std::filesystem::exists(html), corvane.status == 0);
  // On success the report's whole standard output is pinned: the warnings, then one line with the
  // size of the file as found on disk. corvane's output is filtered first because it also carries
  // the result document.
  if (corvane.status == 0) {
    EXPECT_EQ(report.out, warnings(corvane.out) + "Wrote " + html + " (" +
                              std::to_string(std::filesystem::file_size(html)) + " bytes)\n");
  }
}

// NodesBinary passes the length 10 explicitly, because its literal ends in two null bytes and a
// constructor without a length would stop at the first of them. ConfigInvalid is broken YAML,
// while ConfigOutOfRange parses and fails only on its value. The lambda puts the case name in the
// test name in place of an index.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReportLoadingTest,
    ::testing::Values(
        InputCase{"NodesMissing", "<missing>", kEdges, "", ""},
        InputCase{"NodesDirectory", "<directory>", kEdges, "", ""},
        InputCase{"NodesTruncated", R"([{"id":"A")", kEdges, "", ""},
        InputCase{"NodesBinary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), kEdges, "", ""},
        InputCase{"EdgesMissing", kNodes, "<missing>", "", ""},
        InputCase{"EdgesWrongType", kNodes, R"({"edges":[{"source_id":"A"}],"generated_at":1})", "",
                  ""},
        InputCase{
            "EdgesToMissingNodes", kNodes,
            R"([{"source_id":"A","target_id":"B","type":"CALLS"},{"source_id":"A","target_id":"Z"}])",
            "", ""},
        InputCase{"NodesMissingWithGit", "<missing>", kEdges, "{}", ""},
        InputCase{"GitMissing", kNodes, kEdges, "<missing>", ""},
        InputCase{"GitEmpty", kNodes, kEdges, " ", ""},
        InputCase{"GitNotJson", kNodes, kEdges, "{\"file_frequencies\":", ""},
        InputCase{"ConfigInvalid", kNodes, kEdges, "", "algorithms: [unclosed"},
        InputCase{"ConfigOutOfRange", kNodes, kEdges, "",
                  "algorithms:\n  pagerank:\n    damping_factor: 5\n"}),
    [](const ::testing::TestParamInfo<InputCase>& p) { return p.param.name; });

// Standard error is compared in full in the first three runs, so the program name passed as
// RunCorvane's last argument is kept the same as the one given to UsageText.
TEST(ReportCommandLineTest, FlagErrorsAndRequiredInputs) {
  // The shared parser's error line, then the usage text; exit status 2.
  RunOutput syntax = RunCorvane({"-top", "x"}, reportOptions(), "corvane-report");
  EXPECT_EQ(syntax.status, 2);
  EXPECT_EQ(syntax.err, "invalid value \"x\" for flag -top: parse error\n" +
                            report::UsageText("corvane-report"));
  // Asking for help is not an error: the status is 0 and no error line precedes the usage, though
  // it still goes to standard error.
  RunOutput help = RunCorvane({"-h"}, reportOptions(), "corvane-report");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, report::UsageText("corvane-report"));

  RunOutput none = RunCorvane({}, reportOptions(), "corvane-report");
  // The status is 1 here and not 2: the command line parsed well, but required flags are absent.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "Error: Both -nodes and -edges are required\n\n" + report::UsageText("corvane-report"));

  // Checked before any file is read (the inputs named here do not exist).
  RunOutput top = RunCorvane({"-nodes", "x", "-edges", "y", "-top", "-1"}, reportOptions());
  // Had the files been opened first, the fatal line would be about x and not about -top.
  EXPECT_TRUE(IsFatalLine(top.err, "Error: -top must not be negative: -1")) << top.err;
  EXPECT_EQ(top.status, 1);
  RunOutput repeats = RunCorvane({"-nodes", "x", "-edges", "y", "-repeats", "0"}, reportOptions());
  EXPECT_TRUE(IsFatalLine(repeats.err, "Error: -repeats must be at least 1: 0")) << repeats.err;
}

// The inputs are sound, so the run gets as far as writing and fails there because the parent
// directories do not exist. Standard output must be empty, since a "Wrote" line would claim a page
// that is not there.
TEST(ReportOutputTest, UnwritableOutputIsAnErrorAndLeavesNothing) {
  TempDir dir;
  const std::string html = dir.path() + "/no/such/dir/r.html";
  RunOutput run = RunCorvane(
      {"-nodes", dir.Write("n.json", kNodes), "-edges", dir.Write("e.json", kEdges), "-o", html},
      reportOptions());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error writing report: "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(html));
}

TEST(ReportOutputTest, SameInputsAndSeedGiveTheSameBytesButTheTime) {
  TempDir dir;
  // Runs the report once and returns page and JSON joined, with the times masked. Each tag names
  // its own output files in the shared directory, so the comparison also fails if an output's own
  // path gets into its content.
  auto runOnce = [&dir](const std::string& tag, const std::string& seed) {
    RunOutput run = RunCorvane(
        {"-nodes", SourcePath("examples/nodes.json"), "-edges", SourcePath("examples/edges.json"),
         "-git", SourcePath("examples/git_frequency.json"), "-seed", seed, "-o",
         dir.path() + "/" + tag + ".html", "-json", dir.path() + "/" + tag + ".json"},
        reportOptions());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::regex htmlTime(R"(<span id="time-taken">\d+</span>)");
    const std::regex jsonTime(R"("time_ms":\d+)");
    const std::string html = ReadFileText(dir.path() + "/" + tag + ".html");
    const std::string json = ReadFileText(dir.path() + "/" + tag + ".json");
    // Both patterns must be seen to match before they are used for masking. If the format of the
    // time changed, the replacement would do nothing and the test would fail only when two runs
    // took different times.
    EXPECT_TRUE(std::regex_search(html, htmlTime));
    EXPECT_TRUE(std::regex_search(json, jsonTime));
    // The page embeds the JSON document, time included.
    return std::regex_replace(std::regex_replace(html, htmlTime, "T"), jsonTime, "T") +
           std::regex_replace(json, jsonTime, "T");
  };
  // The files written by run "a" stay in the directory and are read again below.
  EXPECT_EQ(runOnce("a", "1"), runOnce("b", "1"));

  // The document's top-level keys, in order; the page embeds the same document.
  const std::string json = ReadFileText(dir.path() + "/a.json");
  EXPECT_EQ(json.rfind("{\"manifest\":{\"program\":\"corvane-report\",\"version\":\"v2.0.0\"", 0),
            0u);
  // Each search starts where the previous key was found, which is what checks the order. Once a
  // key is not found, at is npos and the searches after it fail too.
  std::size_t at = 0;
  for (const char* key : {"\"rankings\":{\"scorers\":", "\"where\":{\"scorer\":\"pagerank\"",
                          "\"diagnostics\":{\"dangling\":", "\"attribution\":["}) {
    at = json.find(key, at);
    EXPECT_NE(at, std::string::npos) << key;
  }
  const std::string page = ReadFileText(dir.path() + "/a.html");
  const std::string marker = "<script type=\"application/json\" id=\"report-data\">";
  const std::string embedded = page.substr(page.find(marker) + marker.size());
  // The embedded text runs on to the end of the page, so it is cut to the document's length. The
  // last character of the JSON file is left out on both sides. No masking is needed, as both come
  // from the same run.
  EXPECT_EQ(embedded.substr(0, json.size() - 1), json.substr(0, json.size() - 1));
}

// The expected outcome for one kind of baseline. stdoutWarning holds only the reason, to which the
// test adds the text before it, and fatal writes PATH for the baseline's path, which is known only
// at run time.
struct BaselineCase {
  std::string name;
  std::string baseline;  // content, or "<missing>" / "<directory>" / "<self>" (this run's -json)
  int status;
  std::string stdoutWarning;  // the warning line, "" when none
  std::string fatal;          // the fatal line, "" when none
};

class ReportBaselineTest : public ::testing::TestWithParam<BaselineCase> {};

// Covers three outcomes: compared (both texts empty), not compared but still reported with status
// 0 (a warning), and fatal with no page written.
TEST_P(ReportBaselineTest, ComparesOrSaysWhyNot) {
  const BaselineCase& c = GetParam();
  TempDir dir;
  const std::vector<std::string> inputs = {"-nodes", SourcePath("examples/nodes.json"), "-edges",
                                           SourcePath("examples/edges.json")};
  std::string baseline;
  // A baseline of this very graph has to be made by a run of the program. The assertion stops the
  // test if that run fails, as there would be nothing to compare with.
  if (c.baseline == "<self>") {
    std::vector<std::string> args = inputs;
    args.insert(args.end(), {"-o", dir.path() + "/old.html", "-json", dir.path() + "/old.json"});
    ASSERT_EQ(RunCorvane(args, reportOptions()).status, 0);
    baseline = dir.path() + "/old.json";
  } else {
    baseline = place(dir, "old.json", c.baseline);
  }
  std::vector<std::string> args = inputs;
  const std::string html = dir.path() + "/r.html";
  // The new JSON goes to r.json, so it does not overwrite the baseline old.json while that is
  // still needed.
  args.insert(args.end(), {"-baseline", baseline, "-o", html, "-json", dir.path() + "/r.json"});
  RunOutput run = RunCorvane(args, reportOptions());
  EXPECT_EQ(run.status, c.status) << run.err;
  std::string expectedWarning = c.stdoutWarning;
  // An expected warning left empty stays empty, so the comparison below then demands that no
  // baseline warning was printed.
  if (!expectedWarning.empty()) {
    expectedWarning = "Warning: baseline " + baseline + " not compared: " + expectedWarning + "\n";
  }
  // The example's own loader warning (an edge to a missing node) comes first.
  std::string baselineWarnings = warnings(run.out);
  // Without a baseline warning find gives npos, and substr would throw on it. The minimum turns
  // that into the string's size, which yields an empty string.
  baselineWarnings = baselineWarnings.substr(
      std::min(baselineWarnings.size(), baselineWarnings.find("Warning: baseline")));
  EXPECT_EQ(baselineWarnings, expectedWarning);
  if (!c.fatal.empty()) {
    std::string fatal = std::regex_replace(c.fatal, std::regex("PATH"), baseline);
    EXPECT_TRUE(IsFatalLine(run.err, fatal)) << run.err;
    EXPECT_FALSE(std::filesystem::exists(html));
    // No page was written, so the checks of its content below do not apply.
    return;
  }
  const std::string json = ReadFileText(dir.path() + "/r.json");
  const std::string page = ReadFileText(html);
  // The section is there whether or not the comparison took place; only its content differs.
  EXPECT_NE(page.find("<section id=\"changes\">"), std::string::npos);
  if (c.stdoutWarning.empty()) {
    // The same graph: compared, nothing moved.
    EXPECT_NE(json.find("\"comparison\":{\"baseline\":"), std::string::npos);
    EXPECT_NE(json.find("\"compared\":true"), std::string::npos);
    EXPECT_NE(page.find("Consensus: no notable change."), std::string::npos);
  } else {
    EXPECT_NE(json.find("\"compared\":false,\"problem\":"), std::string::npos);
    EXPECT_NE(page.find("<strong>Baseline not compared:</strong>"), std::string::npos);
  }
}

// A baseline that parses but does not suit gives a warning and status 0; one that cannot be read
// or parsed is fatal. Truncated holds 28 characters, {"manifest":{"program":"corv, so the input
// ends at column 29, just past the last one.
INSTANTIATE_TEST_SUITE_P(
    Baselines, ReportBaselineTest,
    ::testing::Values(
        BaselineCase{"SameGraph", "<self>", 0, "", ""},
        BaselineCase{"OlderFormat",
                     R"({"manifest":{"program":"corvane-report","version":"v1.0.0"}})", 0,
                     "it was written by an older corvane-report, which lists no places to "
                     "compare; write it again with this version (-json)",
                     ""},
        BaselineCase{"NewerFormat",
                     R"({"manifest":{"program":"corvane-report","report_format":9}})", 0,
                     "its report format 9 is newer than this corvane-report's (2)", ""},
        BaselineCase{"AnotherGraph",
                     R"({"manifest":{"program":"corvane-report","report_format":2},)"
                     R"("places":{"consensus":[{"node_id":"elsewhere.F","place":1}]}})",
                     0,
                     "none of its listed nodes is a node of this graph: it comes from another "
                     "code base or from identifiers another extractor wrote",
                     ""},
        BaselineCase{"NotAReport", R"([{"id":"A"}])", 0,
                     "it is not a corvane-report JSON document (-json output)", ""},
        BaselineCase{"Truncated", R"({"manifest":{"program":"corv)", 1, "",
                     "Error reading baseline PATH: syntax error at line 1, column 29: unexpected "
                     "end of input in a string"},
        BaselineCase{"Missing", "<missing>", 1, "",
                     "Error reading baseline: open PATH: no such file or directory"},
        BaselineCase{"Directory", "<directory>", 1, "",
                     "Error reading baseline: read PATH: is a directory"}),
    [](const ::testing::TestParamInfo<BaselineCase>& p) { return p.param.name; });

TEST(ReportOutputTest, LinkTemplateTurnsPathsIntoLinks) {
  TempDir dir;
  const std::string html = dir.path() + "/r.html";
  RunOutput run = RunCorvane(
      {"-nodes", SourcePath("examples/nodes.json"), "-edges", SourcePath("examples/edges.json"),
       "-link", "https://example.org/r/blob/C/{path}#L{line}", "-o", html},
      reportOptions());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFileText(html);
  // A node with properties.line links to the line; the files table links to the file.
  EXPECT_NE(page.find("<a href=\"https://example.org/r/blob/C/internal/log/logger.go#L27\">"
                      "internal/log/logger.go</a>:27"),
            std::string::npos);
  // The files table has no line to fill in, so the whole "#L{line}" tail is gone from its links
  // and not just the placeholder.
  EXPECT_NE(page.find("<a href=\"https://example.org/r/blob/C/internal/log/logger.go\">"),
            std::string::npos);
  // Without -link no path is a link.
  RunOutput plain = RunCorvane({"-nodes", SourcePath("examples/nodes.json"), "-edges",
                                SourcePath("examples/edges.json"), "-o", html},
                               reportOptions());
  // The second run writes to the same path as the first. Were it to fail unnoticed, the first page
  // with its links could still be there to be read.
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(ReadFileText(html).find("href=\"https:"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
