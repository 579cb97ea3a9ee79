// corvane-report end to end: it loads its inputs exactly as corvane does (the same warnings on
// standard output, the same fatal lines, the same exit statuses, checked by running both
// binaries on the same broken inputs), rejects bad flags before reading anything, never leaves
// an output behind on failure, gives the same bytes for the same inputs and seed (apart from
// the time taken), and turns file paths into links with the -link template.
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

RunOptions reportOptions() {
  RunOptions options;
  options.binary = CORVANE_REPORT_BINARY;
  return options;
}

// Standard error without the logger's date and time prefixes.
std::string withoutDates(const std::string& text) {
  return std::regex_replace(
      text, std::regex(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )", std::regex::multiline), "");
}

// The lines of standard output that start with "Warning:".
std::string warnings(const std::string& out) {
  std::istringstream lines(out);
  std::string line, kept;
  while (std::getline(lines, line)) {
    if (line.rfind("Warning:", 0) == 0) kept += line + "\n";
  }
  return kept;
}

const std::string kNodes = R"([{"id":"A","file_path":"a.go"},{"id":"B","file_path":"b.go"}])";
const std::string kEdges = R"([{"source_id":"A","target_id":"B","type":"CALLS"}])";

struct InputCase {
  std::string name;
  std::string nodes;  // content, or "<missing>" / "<directory>"
  std::string edges;
  std::string git;     // "" for no -git
  std::string config;  // "" for no -config
};

class ReportLoadingTest : public ::testing::TestWithParam<InputCase> {};

std::string place(const TempDir& dir, const std::string& name, const std::string& content) {
  const std::string path = dir.path() + "/" + name;
  if (content == "<missing>") return path;
  if (content == "<directory>") {
    std::filesystem::create_directory(path);
    return path;
  }
  return dir.Write(name, content);
}

TEST_P(ReportLoadingTest, SameWarningsErrorsAndStatusAsCorvane) {
  const InputCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {"-nodes", place(dir, "nodes.json", c.nodes), "-edges",
                                   place(dir, "edges.json", c.edges)};
  if (!c.git.empty()) {
    args.insert(args.end(), {"-git", place(dir, "git.json", c.git)});
  }
  if (!c.config.empty()) {
    args.insert(args.end(), {"-config", place(dir, "config.yaml", c.config)});
  }
  RunOutput corvane = RunCorvane(args);
  std::vector<std::string> reportArgs = args;
  const std::string html = dir.path() + "/out.html";
  reportArgs.insert(reportArgs.end(), {"-o", html});
  RunOutput report = RunCorvane(reportArgs, reportOptions());

  EXPECT_EQ(report.status, corvane.status);
  EXPECT_EQ(withoutDates(report.err), withoutDates(corvane.err));
  EXPECT_EQ(warnings(report.out), warnings(corvane.out));
  EXPECT_EQ(std::filesystem::exists(html), corvane.status == 0);
  if (corvane.status == 0) {
    EXPECT_EQ(report.out, warnings(corvane.out) + "Wrote " + html + " (" +
                              std::to_string(std::filesystem::file_size(html)) + " bytes)\n");
  }
}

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

TEST(ReportCommandLineTest, FlagErrorsAndRequiredInputs) {
  // The shared parser's error line, then the usage text; exit status 2.
  RunOutput syntax = RunCorvane({"-top", "x"}, reportOptions(), "corvane-report");
  EXPECT_EQ(syntax.status, 2);
  EXPECT_EQ(syntax.err, "invalid value \"x\" for flag -top: parse error\n" +
                            report::UsageText("corvane-report"));
  RunOutput help = RunCorvane({"-h"}, reportOptions(), "corvane-report");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, report::UsageText("corvane-report"));

  RunOutput none = RunCorvane({}, reportOptions(), "corvane-report");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "Error: Both -nodes and -edges are required\n\n" + report::UsageText("corvane-report"));

  // Checked before any file is read (the inputs named here do not exist).
  RunOutput top = RunCorvane({"-nodes", "x", "-edges", "y", "-top", "-1"}, reportOptions());
  EXPECT_TRUE(IsFatalLine(top.err, "Error: -top must not be negative: -1")) << top.err;
  EXPECT_EQ(top.status, 1);
  RunOutput repeats = RunCorvane({"-nodes", "x", "-edges", "y", "-repeats", "0"}, reportOptions());
  EXPECT_TRUE(IsFatalLine(repeats.err, "Error: -repeats must be at least 1: 0")) << repeats.err;
}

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
    EXPECT_TRUE(std::regex_search(html, htmlTime));
    EXPECT_TRUE(std::regex_search(json, jsonTime));
    // The page embeds the JSON document, time included.
    return std::regex_replace(std::regex_replace(html, htmlTime, "T"), jsonTime, "T") +
           std::regex_replace(json, jsonTime, "T");
  };
  EXPECT_EQ(runOnce("a", "1"), runOnce("b", "1"));

  // The document's top-level keys, in order; the page embeds the same document.
  const std::string json = ReadFileText(dir.path() + "/a.json");
  EXPECT_EQ(json.rfind("{\"manifest\":{\"program\":\"corvane-report\",\"version\":\"v2.0.0\"", 0),
            0u);
  std::size_t at = 0;
  for (const char* key : {"\"rankings\":{\"scorers\":", "\"where\":{\"scorer\":\"pagerank\"",
                          "\"diagnostics\":{\"dangling\":", "\"attribution\":["}) {
    at = json.find(key, at);
    EXPECT_NE(at, std::string::npos) << key;
  }
  const std::string page = ReadFileText(dir.path() + "/a.html");
  const std::string marker = "<script type=\"application/json\" id=\"report-data\">";
  const std::string embedded = page.substr(page.find(marker) + marker.size());
  EXPECT_EQ(embedded.substr(0, json.size() - 1), json.substr(0, json.size() - 1));
}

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
  EXPECT_NE(page.find("<a href=\"https://example.org/r/blob/C/internal/log/logger.go\">"),
            std::string::npos);
  // Without -link no path is a link.
  RunOutput plain = RunCorvane({"-nodes", SourcePath("examples/nodes.json"), "-edges",
                                SourcePath("examples/edges.json"), "-o", html},
                               reportOptions());
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(ReadFileText(html).find("href=\"https:"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
