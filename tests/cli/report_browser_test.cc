// corvane-report's page in a real browser (headless chromium): the bundled example, a graph of
// hostile names and a generated 10000-node graph. Each test reads the DOM after the page's
// script ran and checks the marker the script sets when it finished without an error, the
// tables (with the filter boxes the script adds), the SVG charts, the anchors, and that no
// hostile name became markup or ran. Screenshots go to report-screenshots/ in the test's working
// directory (the build directory, so build/report-screenshots/), where CI can keep them.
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
    for (const char* section : {"critical", "files", "hotspots", "neighbourhoods", "manifest",
                                "rankings", "where", "diagnostics", "why", "nodes"}) {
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
  EXPECT_NE(d.find("<a href=\"#node-log.Errorf\" title=\"log.Errorf\">log.Errorf</a>"),
            std::string::npos);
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
  const std::string git =
      "{\"file_frequencies\":{\"A/" + script + ".go\":{\"normalized_frequency\":1},\"a/" + script +
      ".go\":{\"normalized_frequency\":0.8},\"" + img + "\":{\"normalized_frequency\":0.5}}}";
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
  // The new charts hold the names as escaped text: the neighbourhood boxes and the hotspot
  // marks (SVG <title>), and their links are anchors of the page.
  const std::string hood = between(d, "<svg class=\"hood\"", "</svg>");
  EXPECT_NE(hood.find("&lt;/script&gt;&lt;script&gt;"), std::string::npos) << hood;
  EXPECT_NE(hood.find("&lt;img src=x"), std::string::npos) << hood;
  EXPECT_EQ(hood.find("href=\"javascript:"), std::string::npos);
  const std::string scatter = between(d, "<svg class=\"scatter\"", "</svg>");
  EXPECT_NE(scatter.find("<title>#1 "), std::string::npos) << scatter;
  EXPECT_EQ(count(scatter, "<script"), 0u) << scatter;
  screenshot(html, "hostile");
}

// A C++ code base in miniature: full signatures as identifiers (internal-linkage functions with
// their file in front, methods, one overloaded pair), eight files, deterministic calls and a
// change frequency per file.
struct CppFixture {
  std::string nodes, edges, git;
};

CppFixture cppFixture() {
  CppFixture f;
  std::vector<std::string> ids;
  for (int i = 0; i < 60; ++i) {
    const std::string mod = "mod" + std::to_string(i % 8);
    const std::string file =
        "src/subsystem_" + mod + "/implementation_part" + std::to_string(i % 8) + ".cc";
    std::string id;
    if (i == 0 || i == 1) {
      id = std::string("corvane::util::Parse(") + (i == 0 ? "int" : "double") + ")";
    } else if (i % 3 == 0) {
      id = file + ":corvane::" + mod + "::(anonymous namespace)::helper" + std::to_string(i) +
           "(const corvane::" + mod + "::(anonymous namespace)::Options &, std::string_view)";
    } else {
      id = "corvane::" + mod + "::Engine" + std::to_string(i % 8) + "::Step" + std::to_string(i) +
           "(const std::vector<std::string> &, int) const";
    }
    ids.push_back(id);
    f.nodes += std::string(f.nodes.empty() ? "[" : ",") + "{\"id\":\"" + id +
               "\",\"type\":\"method\",\"name\":\"n" + std::to_string(i) + "\",\"file_path\":\"" +
               file + "\",\"properties\":{\"line\":" + std::to_string(10 + i) + "}}";
  }
  f.nodes += "]";
  const std::size_t n = ids.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Both overloads are called from everywhere, so both lead and both are on the page.
    if (i >= 2) {
      f.edges += std::string(f.edges.empty() ? "[" : ",") + "{\"source_id\":\"" + ids[i] +
                 "\",\"target_id\":\"" + ids[i % 2] + "\",\"type\":\"CALLS\"}";
    }
    for (std::size_t step : {std::size_t{7}, std::size_t{11}, std::size_t{13}}) {
      const std::size_t j = (i * step + 3) % n;
      if (j == i) continue;
      f.edges += std::string(f.edges.empty() ? "[" : ",") + "{\"source_id\":\"" + ids[i] +
                 "\",\"target_id\":\"" + ids[j] + "\",\"type\":\"CALLS\"}";
    }
  }
  f.edges += "]";
  f.git = "{\"file_frequencies\":{";
  for (int m = 0; m < 8; ++m) {
    f.git += std::string(m ? "," : "") + "\"src/subsystem_mod" + std::to_string(m) +
             "/implementation_part" + std::to_string(m) +
             ".cc\":{\"normalized_frequency\":" + std::to_string((m + 1) / 8.0) + "}";
  }
  f.git += "}}";
  return f;
}

// Appended to a copy of the page (with its content policy removed, which changes no layout):
// measures the first screen and the tallest table cell, and writes them on the root element.
constexpr const char* kMeasure = R"JS(<script>(function () {
  var r = document.documentElement;
  var bottom = function (el) { return el ? Math.round(el.getBoundingClientRect().bottom) : -1; };
  // The first screen is the top 900 pixels (headless chromium's window is shorter than asked,
  // which moves nothing: the page has no height-dependent layout).
  r.setAttribute("data-width", innerWidth);
  r.setAttribute("data-h1-bottom", bottom(document.querySelector("h1")));
  r.setAttribute("data-verdicts-bottom", bottom(document.getElementById("verdicts")));
  var onScreen = 0;
  document.querySelectorAll("table.critical tbody tr").forEach(function (row) {
    if (row.getBoundingClientRect().bottom <= 900) onScreen++;
  });
  r.setAttribute("data-critical-on-screen", onScreen);
  var worst = 0, text = "";
  document.querySelectorAll("td").forEach(function (td) {
    var s = getComputedStyle(td);
    var h = td.getBoundingClientRect().height - parseFloat(s.paddingTop) -
        parseFloat(s.paddingBottom) - parseFloat(s.borderTopWidth) -
        parseFloat(s.borderBottomWidth);
    var lines = h / parseFloat(s.lineHeight);
    if (lines > worst) { worst = lines; text = td.parentElement.textContent.slice(0, 160); }
  });
  r.setAttribute("data-max-lines", worst.toFixed(2));
  r.setAttribute("data-max-lines-cell", text);
})();</script>)JS";

// The value of attribute `name` on the root element of a dumped DOM.
std::string rootAttr(const std::string& dom, const std::string& name) {
  const std::string root = between(dom, "<html", ">");
  const std::string key = name + "=\"";
  const std::size_t at = root.find(key);
  if (at == std::string::npos) return std::string();
  const std::size_t end = root.find('"', at + key.size());
  return root.substr(at + key.size(), end - at - key.size());
}

TEST_F(ReportBrowserTest, FirstScreenLeadsWithTheCriticalNodesUnderShortLabels) {
  TempDir dir;
  const CppFixture f = cppFixture();
  const std::string html = dir.path() + "/cpp.html";
  RunOutput run = RunCorvane(
      {"-nodes", dir.Write("nodes.json", f.nodes), "-edges", dir.Write("edges.json", f.edges),
       "-git", dir.Write("git.json", f.git), "-o", html},
      reportOptions());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string d = loadPage(html);

  // Twenty critical rows; their links show short labels and carry the full identifier.
  const std::string critical = between(d, "<table class=\"sortable critical\">", "</table>");
  EXPECT_EQ(count(critical, "<td class=\"label\">"), 20u);
  EXPECT_EQ(count(critical, ">corvane::"), 0u) << critical;
  // The overloads keep their parameter lists, because only those tell them apart.
  EXPECT_NE(d.find("title=\"corvane::util::Parse(int)\">util::Parse(int)</a>"), std::string::npos);
  EXPECT_NE(d.find("title=\"corvane::util::Parse(double)\">util::Parse(double)</a>"),
            std::string::npos);
  // Every critical node has its neighbourhood chart, the hotspots their scatter.
  EXPECT_EQ(count(d, "<svg class=\"hood\""), 20u);
  EXPECT_NE(d.find("<svg class=\"scatter\""), std::string::npos);
  EXPECT_NE(d.find("more</text>"), std::string::npos);

  // Laid out at 1400 x 900: title, verdicts and at least ten critical rows on the first screen;
  // no table cell taller than two lines.
  std::string page = ReadFileText(html);
  const std::size_t csp = page.find("<meta http-equiv=\"Content-Security-Policy\"");
  ASSERT_NE(csp, std::string::npos);
  page.erase(csp, page.find('>', csp) + 1 - csp);
  page.insert(page.rfind("</body>"), kMeasure);
  const std::string measured = dir.Write("measured.html", page);
  RunOutput dom = DumpDomAt(chromium_, measured, 1400, 900);
  ASSERT_EQ(dom.status, 0) << dom.err;
  EXPECT_EQ(rootAttr(dom.out, "data-width"), "1400");
  EXPECT_GT(std::stoi(rootAttr(dom.out, "data-h1-bottom")), 0);
  EXPECT_LE(std::stoi(rootAttr(dom.out, "data-verdicts-bottom")), 900);
  EXPECT_GE(std::stoi(rootAttr(dom.out, "data-critical-on-screen")), 10);
  EXPECT_LE(std::stod(rootAttr(dom.out, "data-max-lines")), 2.05)
      << rootAttr(dom.out, "data-max-lines-cell");
  screenshot(html, "first-screen");
}

TEST_F(ReportBrowserTest, BaselineComparisonShowsWhatChanged) {
  TempDir dir;
  const CppFixture f = cppFixture();
  const std::string nodes = dir.Write("nodes.json", f.nodes);
  const std::string git = dir.Write("git.json", f.git);
  RunOutput before =
      RunCorvane({"-nodes", nodes, "-edges", dir.Write("edges.json", f.edges), "-git", git, "-o",
                  dir.path() + "/main.html", "-json", dir.path() + "/main.json"},
                 reportOptions());
  ASSERT_EQ(before.status, 0) << before.err;
  // The change: the int overload loses every caller.
  std::string edges = f.edges;
  const std::string target = "\"target_id\":\"corvane::util::Parse(int)\"";
  for (std::size_t at = edges.find(target); at != std::string::npos; at = edges.find(target)) {
    edges.replace(at, target.size(), "\"target_id\":\"corvane::util::Parse(double)\"");
  }
  const std::string html = dir.path() + "/pr.html";
  RunOutput after = RunCorvane({"-nodes", nodes, "-edges", dir.Write("edges2.json", edges), "-git",
                                git, "-baseline", dir.path() + "/main.json", "-o", html},
                               reportOptions());
  ASSERT_EQ(after.status, 0) << after.err;
  const std::string d = loadPage(html);
  const std::string changes = between(d, "<section id=\"changes\">", "</section>");
  ASSERT_FALSE(changes.empty());
  EXPECT_NE(changes.find("Compared with <code>" + dir.path() + "/main.json</code>"),
            std::string::npos);
  const std::string left = between(changes, "Consensus: left the top 20", "</table>");
  EXPECT_NE(left.find("title=\"corvane::util::Parse(int)\""), std::string::npos) << left;
  // The edge count stays, the shape table says so.
  EXPECT_NE(changes.find("<td>edges</td>"), std::string::npos);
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
