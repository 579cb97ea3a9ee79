// corvane-report's page in a real browser (headless chromium): the bundled example, a graph of
// hostile names and a generated 10000-node graph. Each test reads the DOM after the page's
// script ran and checks the marker the script sets when it finished without an error, the
// tables (with the filter boxes the script adds), the SVG charts, the anchors, and that no
// hostile name became markup or ran. Screenshots go to report-screenshots/ in the test's working
// directory (the build directory), where CI can keep them.
//
// Skipped, with a message, only when chromium is not installed; scripts/deps installs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/browser.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

RunOptions reportOptions() {
  RunOptions options;
  options.binary = CORVANE_REPORT_BINARY;
  return options;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// The part of `text` from `begin` up to the next `end`.
std::string between(const std::string& text, const std::string& begin, const std::string& end) {
  std::size_t a = text.find(begin);
  if (a == std::string::npos) return std::string();
  std::size_t b = text.find(end, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class ReportBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) {
      GTEST_SKIP() << "chromium is not installed; `bash scripts/deps` installs it (CI does)";
    }
  }

  // Loads the page and checks what every page must show; returns the DOM.
  std::string loadPage(const std::string& html) {
    RunOutput dom = DumpDom(chromium_, html);
    EXPECT_EQ(dom.status, 0) << dom.err;
    const std::string& d = dom.out;
    // The script's marker and error report are attributes of the root element.
    const std::string root = between(d, "<html", ">");
    EXPECT_NE(root.find("data-report-ready=\"ok\""), std::string::npos)
        << "the page's script did not finish: " << root;
    EXPECT_EQ(root.find("data-report-error"), std::string::npos) << root;
    for (const char* section : {"manifest", "rankings", "where", "diagnostics", "why", "nodes"}) {
      EXPECT_NE(d.find(std::string("<section id=\"") + section + "\""), std::string::npos)
          << section;
    }
    // The script put one filter box before every filterable table.
    EXPECT_GT(count(d, "sortable filterable"), 0u);
    EXPECT_EQ(count(d, "<input type=\"search\" class=\"filter\""), count(d, "sortable filterable"));
    EXPECT_NE(d.find("id=\"treemap-title\""), std::string::npos);
    return d;
  }

  void screenshot(const std::string& html, const std::string& name) {
    std::filesystem::create_directories("report-screenshots");
    const std::string png =
        (std::filesystem::current_path() / "report-screenshots" / (name + ".png")).string();
    std::filesystem::remove(png);
    RunOutput shot = Screenshot(chromium_, html, png, 1280, 1600);
    EXPECT_EQ(shot.status, 0) << shot.err;
    const std::string bytes = ReadFileText(png);
    ASSERT_GT(bytes.size(), 10000u) << png;
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
  }

  std::string chromium_;
};

TEST_F(ReportBrowserTest, BundledExampleShowsEverySectionAndRunsItsScript) {
  TempDir dir;
  const std::string html = dir.path() + "/report.html";
  RunOutput run = RunCorvane(
      {"-nodes", SourcePath("examples/nodes.json"), "-edges", SourcePath("examples/edges.json"),
       "-git", SourcePath("examples/git_frequency.json"), "-o", html},
      reportOptions());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string d = loadPage(html);
  // Every scorer ran on the example; the PageRank leader is linked to its row in the nodes table.
  EXPECT_EQ(count(d, "<strong>Not run:</strong>"), 0u);
  EXPECT_NE(d.find("<a href=\"#node-log.Errorf\">log.Errorf</a>"), std::string::npos);
  EXPECT_NE(d.find("<tr id=\"node-log.Errorf\">"), std::string::npos);
  // One treemap rectangle per file (ten files) and one frame per directory (six).
  const std::string treemap = between(d, "id=\"treemap-title\"", "</svg>");
  EXPECT_EQ(count(treemap, "<rect"), 16u);
  EXPECT_EQ(count(d, "class=\"diag v-"), 5u);
  screenshot(html, "example");
}

TEST_F(ReportBrowserTest, HostileNamesShowAsTextAndRunNothing) {
  TempDir dir;
  const std::string script =
      "</script><script>document.documentElement.setAttribute('data-pwned','1')</script>";
  const std::string img =
      "<img src=x onerror=\\\"document.documentElement.setAttribute("
      "'data-pwned','2')\\\">";
  const std::string attr = "\\\"><svg onload=alert(1)>";
  const std::string nodes = "[{\"id\":\"" + script + "\",\"name\":\"" + img + "\",\"type\":\"" +
                            attr + "\",\"file_path\":\"a/" + script +
                            ".go\",\"properties\":{\"line\":3}},"
                            "{\"id\":\"" +
                            img + "\",\"name\":\"x\\u2028y\\u2029z\",\"file_path\":\"" + attr +
                            "/b.go\"},"
                            "{\"id\":\"" +
                            attr +
                            "\",\"name\":\"\\u0000\\u001f\",\"file_path\":\"javascript:alert(1)\"},"
                            "{\"id\":\"plain\",\"file_path\":\"c.go\"}]";
  const std::string edges =
      "[{\"source_id\":\"" + script + "\",\"target_id\":\"" + img +
      "\",\"type\":\"CALLS\"},{\"source_id\":\"" + img + "\",\"target_id\":\"" + attr +
      "\",\"type\":\"CALLS\"},{\"source_id\":\"" + attr + "\",\"target_id\":\"" + script +
      "\",\"type\":\"" + script + "\"},{\"source_id\":\"plain\",\"target_id\":\"" + script +
      "\",\"type\":\"CALLS\"},{\"source_id\":\"" + img + "\",\"target_id\":\"gone " + script +
      "\",\"type\":\"CALLS\"}]";
  const std::string git = "{\"file_frequencies\":{\"A/" + script +
                          ".go\":{\"normalized_frequency\":1},\"" + img +
                          "\":{\"normalized_frequency\":0.5}}}";
  const std::string html = dir.path() + "/hostile.html";
  const std::string json = dir.path() + "/hostile.json";
  RunOutput run =
      RunCorvane({"-nodes", dir.Write("nodes.json", nodes), "-edges",
                  dir.Write("edges.json", edges), "-git", dir.Write("git.json", git), "-link",
                  "https://example.org/{path}#L{line}", "-o", html, "-json", json},
                 reportOptions());
  ASSERT_EQ(run.status, 0) << run.err;

  // The file itself: two script elements (the data and the page's own), the embedded JSON with
  // its < > escaped, no raw hostile markup anywhere.
  const std::string page = ReadFileText(html);
  EXPECT_EQ(count(page, "<script"), 2u);
  EXPECT_EQ(count(page, "<img"), 0u);
  EXPECT_EQ(count(page, "<svg onload"), 0u);
  EXPECT_NE(page.find("\\u003c/script\\u003e\\u003cscript\\u003e"), std::string::npos);
  EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;document"), std::string::npos);
  EXPECT_EQ(page.find("href=\"javascript:"), std::string::npos);
  EXPECT_NE(page.find("href=\"https://example.org/javascript%3Aalert%281%29\""), std::string::npos);

  const std::string d = loadPage(html);
  EXPECT_EQ(between(d, "<html", ">").find("data-pwned"), std::string::npos);
  EXPECT_EQ(count(d, "<script"), 2u);
  EXPECT_EQ(count(d, "<img"), 0u);
  EXPECT_NE(d.find("&lt;img src=x onerror="), std::string::npos);
  screenshot(html, "hostile");
}

TEST_F(ReportBrowserTest, GeneratedGraphOfTenThousandNodesStaysWithinTheDrawingBudget) {
  TempDir dir;
  RunOptions python;
  python.binary = "/usr/bin/python3";
  RunOutput gen = RunCorvane({SourcePath("bench/gen_graph.py"), "--nodes", "10000", "--edges",
                              "50000", "--out", dir.path()},
                             python);
  ASSERT_EQ(gen.status, 0) << gen.err;
  const std::string html = dir.path() + "/big.html";
  RunOutput run =
      RunCorvane({"-nodes", dir.path() + "/nodes.json", "-edges", dir.path() + "/edges.json",
                  "-git", dir.path() + "/git_frequency.json", "-o", html},
                 reportOptions());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LT(std::filesystem::file_size(html), 5u * 1000 * 1000);

  const std::string d = loadPage(html);  // the one page load of this size
  EXPECT_EQ(count(d, "<strong>Not run:</strong>"), 0u);
  const std::string treemap = between(d, "id=\"treemap-title\"", "</svg>");
  EXPECT_GT(count(treemap, "<rect"), 100u);
  EXPECT_LE(count(treemap, "<rect") + count(treemap, "<text"), 3000u);
  EXPECT_NE(d.find("smaller files are folded into \"other\" tiles"), std::string::npos);
  // Five betweenness samples with the recorded seeds 1..5.
  EXPECT_NE(d.find("Seeds: 1, 2, 3, 4, 5."), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
