// The page: head with the policy and style, a summary with every verdict, the answer first (the
// sections of html_answer.cc), the rankings side by side, the sections of html_sections.cc, the
// run manifest last, then the embedded JSON and the script. The page depends only on the report, so
// equal reports give equal bytes.
#include "report/html_page.h"

#include <algorithm>

#include "base/number_format.h"
#include "report/escape.h"
#include "report/html_writer.h"
#include "report/labels.h"
#include "report/page_assets.h"
#include "report/svg_charts.h"

namespace corvane::report {
namespace {

// Renders a finished report into a single HTML string. RenderPage runs writeBody twice on separate
// writers: the dry run leaves its text unused and yields the set of nodes it linked, from which
// the short labels are made, and the second run writes the real page with those labels. Each
// section appends to the writer's shared output, and node links add to the writer's set of
// mentioned nodes. That set is what the nodes table is built from, so the table has to follow all
// sections that link nodes.
void writeHeader(HtmlWriter& w) {
  const Manifest& m = w.report.manifest;
  w.out += "<header><h1>corvane report</h1><p id=\"shape\">";
  w.out += std::to_string(m.nodes) + " nodes, " + std::to_string(m.edges) + " edges";
  if (m.edgesSkipped > 0) {
    w.out += " (" + std::to_string(m.edgesSkipped) +
             (m.edgesSkipped == 1 ? " edge skipped)" : " edges skipped)");
  }
  w.out += ".</p><p id=\"verdicts\">Diagnostics: ";
  bool first = true;
  for (const Diagnostic& d : w.report.diagnostics.verdicts) {
    if (!first) w.out += " &middot; ";
    first = false;
    std::string name = d.key;
    // The visible name swaps underscores for spaces, so betweenness_sampling reads as betweenness
    // sampling. The link target below keeps the key as it is, because WriteDiagnostics builds the
    // matching id from the raw key.
    std::replace(name.begin(), name.end(), '_', ' ');
    w.out += "<a href=\"#diag-" + d.key + "\" title=\"";
    w.Attr(d.title);
    w.out += "\">" + name + "</a> <span class=\"verdict v-" + std::string(VerdictName(d.verdict)) +
             "\">" + VerdictName(d.verdict) + "</span>";
  }
  w.out += "</p><nav><a href=\"#critical\">Most critical</a>";
  if (w.report.comparison) w.out += "<a href=\"#changes\">What changed</a>";
  w.out +=
      "<a href=\"#files\">Files</a>"
      "<a href=\"#hotspots\">Hotspots</a><a href=\"#neighbourhoods\">Neighbourhoods</a>"
      "<a href=\"#rankings\">Rankings</a><a href=\"#where\">Where</a>"
      "<a href=\"#diagnostics\">Diagnostics</a><a href=\"#why\">Why this rank</a>"
      "<a href=\"#nodes\">Nodes</a><a href=\"#manifest\">Run manifest</a></nav></header>\n";
}

// Opens a table row and leaves its value cell open. The caller appends the value and must close
// both with the cell and row end tags before the next call.
void row(HtmlWriter& w, std::string_view name) {
  w.out += "<tr><th scope=\"row\">";
  w.Text(name);
  w.out += "</th><td class=\"m\">";
}

void writeManifest(HtmlWriter& w) {
  const Manifest& m = w.report.manifest;
  const EffectiveOptions& o = m.options;
  w.out += "<section id=\"manifest\"><h2>Run manifest</h2>\n";
  w.out += "<table><caption>Program, inputs and options</caption><tbody>";
  row(w, "program");
  w.out += "corvane-report ";
  w.Text(m.version);
  w.out += "</td></tr>";
  for (const InputFileInfo& f : m.inputs) {
    row(w, f.role);
    w.Text(f.path);
    w.out += "<br><span class=\"muted\">" + std::to_string(f.bytes) + " bytes, SHA-256 " +
             (f.sha256.empty() ? std::string("(unreadable)") : f.sha256) + "</span></td></tr>";
  }
  row(w, "nodes");
  w.out += std::to_string(m.nodes) + "</td></tr>";
  row(w, "edges");
  w.out += std::to_string(m.edges);
  // The first type opens the bracket and later ones add a comma. Two types with 3 and 2 edges read
  // as 5 (calls: 3, imports: 2), and with no types the bracket is neither opened here nor closed
  // after the loop.
  for (std::size_t i = 0; i < m.edgesByType.size(); ++i) {
    w.out += i == 0 ? " (" : ", ";
    w.Text(m.edgesByType[i].first);
    w.out += ": " + std::to_string(m.edgesByType[i].second);
  }
  w.out += m.edgesByType.empty() ? "</td></tr>" : ")</td></tr>";
  row(w, "edges skipped");
  w.out += std::to_string(m.edgesSkipped);
  if (m.edgesSkipped > 0) w.out += " (an endpoint is not a node; examples below)";
  w.out += "</td></tr>";
  row(w, "change frequency");
  // Three outcomes: a file was given but did not load, none was given, or it loaded. In the last
  // case the text also tells whether the frequencies went into the scores or just colour the
  // treemap.
  w.out += !m.gitLoaded ? std::string(m.gitGiven ? "given but not usable" : "none")
                        : std::to_string(m.gitFiles) + " files" +
                              (o.useGitFrequency ? ", blended into the scores"
                                                 : ", not blended (treemap colours only)");
  w.out += "</td></tr>";
  row(w, "options");
  w.out += "top " + std::to_string(o.top) + ", repeats " + std::to_string(o.repeats) + ", seed " +
           std::to_string(o.seed) + ", damping " + base::FormatGoFloat(o.dampingFactor) +
           ", max iterations " + std::to_string(o.maxIterations) + ", tolerance " +
           base::FormatGoFloat(o.tolerance) + ", git weight " + base::FormatGoFloat(o.gitWeight) +
           ", blending " + (o.useGitFrequency ? "on" : "off");
  if (!o.link.empty()) {
    w.out += ", link ";
    w.Text(o.link);
  }
  w.out += "</td></tr>";
  row(w, "betweenness seeds");
  if (m.seeds.empty()) {
    w.out += "none (exact, or betweenness did not run)";
  } else {
    for (std::size_t i = 0; i < m.seeds.size(); ++i) {
      w.out += (i ? ", " : "") + std::to_string(m.seeds[i]);
    }
  }
  w.out += "</td></tr>";
  row(w, "time taken");
  w.out += "<span id=\"time-taken\">" + std::to_string(m.timeMs) + "</span> ms</td></tr>";
  w.out += "</tbody></table>\n";
  if (!m.skippedExamples.empty()) {
    w.TableStart("Skipped edges (the first " + std::to_string(m.skippedExamples.size()) + " of " +
                     std::to_string(m.edgesSkipped) + ")",
                 {"source", "target", "missing"}, false);
    for (const SkippedEdge& e : m.skippedExamples) {
      w.out += "<tr>";
      w.TextCell(e.sourceId);
      w.TextCell(e.targetId);
      w.TextCell(e.missing);
      w.out += "</tr>";
    }
    w.TableEnd();
  }
  w.out += "</section>\n";
}

void writeRankings(HtmlWriter& w) {
  const Report& r = w.report;
  const std::int64_t k = r.manifest.options.top;
  w.out += "<section id=\"rankings\"><h2>Rankings side by side</h2>\n";
  w.out += "<p class=\"note\">The top " + std::to_string(k) +
           " of every scorer, each within its node limit. Ranks are competition ranks: equal "
           "scores share the better rank and are listed by identifier.</p>\n";
  w.out += "<div class=\"side\">";
  for (const ScorerRanking& s : r.rankings) {
    w.out += "<div class=\"ranking\"><h3 id=\"ranking-" + s.name + "\">" + s.name +
             " <span class=\"muted\">(" + s.algorithm + ")</span></h3>\n";
    // A scorer that did not run gets its reason in place of a table. This branch closes the
    // ranking block itself because continue skips the closing tag at the end of the loop.
    if (!s.ran) {
      w.out += "<p><strong>Not run:</strong> ";
      w.Text(s.reason);
      w.out += "</p></div>\n";
      continue;
    }
    // A negative count means there is no iteration number to show; zero is printed.
    if (s.iterations >= 0) {
      w.out += "<p class=\"note\">" + std::to_string(s.iterations) + " iterations.</p>";
    }
    if (s.tieAtCutoff) {
      w.out += "<p><strong>Tie at the cut:</strong> " + std::to_string(s.tiedBeyond) +
               (s.tiedBeyond == 1 ? " more node shares" : " more nodes share") +
               " the last listed score, not listed.</p>\n";
    }
    w.TableStart("Top " + std::to_string(s.top.size()) + " by " + s.name,
                 {"rank", "node", "score"});
    for (const RankedNode& t : s.top) {
      w.out += "<tr>";
      w.IntCell(t.rank);
      w.out += "<td class=\"id\">";
      w.NodeLink(t.node);
      w.out += "</td>";
      w.NumCell(t.score);
      w.out += "</tr>";
    }
    w.TableEnd();
    w.out += "</div>";
  }
  w.out += "</div>\n";

  // Pointers into the report's rankings, kept in report order. The header cells, the rank cells
  // and the matrix names below all walk this list, which keeps columns and values lined up.
  std::vector<const ScorerRanking*> ran;
  for (const ScorerRanking& s : r.rankings) {
    if (s.ran) ran.push_back(&s);
  }
  w.out += "<h3>Listed nodes across scorers</h3>\n<div class=\"wide\">";
  // Written by hand because the column count depends on which scorers ran, while TableStart takes
  // a list of columns fixed at the call. The markup must still leave the body open for TableEnd.
  w.out += "<table class=\"sortable filterable\"><caption>Every node in some top " +
           std::to_string(k) +
           ": in how many top lists it stands, its best and worst rank, and its rank under each "
           "scorer</caption><thead><tr><th scope=\"col\">node</th><th scope=\"col\">in top "
           "lists</th><th scope=\"col\">best rank</th><th scope=\"col\">worst rank</th>";
  for (const ScorerRanking* s : ran) w.out += "<th scope=\"col\">" + s->name + "</th>";
  w.out += "</tr></thead><tbody>";
  for (const ListedNode& l : r.listed) {
    w.out += "<tr><td class=\"id\">";
    w.NodeLink(l.node);
    w.out += "</td>";
    w.IntCell(l.inTopK);
    w.IntCell(l.bestRank);
    w.IntCell(l.worstRank);
    for (const ScorerRanking* s : ran) w.IntCell(s->ranks[l.node]);
    w.out += "</tr>";
  }
  w.TableEnd();
  w.out += "</div>";

  w.out += "<h3>Agreement between scorers</h3>\n";
  if (r.agreement.empty()) {
    w.out += "<p>Fewer than two scorers ran, so there is nothing to compare.</p>\n";
  } else {
    std::vector<std::string> names;
    for (const ScorerRanking* s : ran) names.push_back(s->name);
    AppendAgreementMatrix(w.out, names, r.agreement,
                          "Kendall's tau-b between the scores of every pair of scorers");
    w.TableStart(
        "Agreement: Kendall's tau-b over all nodes' scores, and the overlap of the top "
        "lists",
        {"scorer", "scorer", "Kendall's tau-b", "top-list overlap"}, false);
    for (const PairAgreement& a : r.agreement) {
      w.out += "<tr>";
      w.TextCell(a.a);
      w.TextCell(a.b);
      if (a.kendallTauB) {
        w.NumCell(*a.kendallTauB);
      } else {
        // Tau-b lies between -1 and 1, so the sort value -2 puts undefined pairs below all real
        // ones.
        w.out += "<td class=\"n\" data-v=\"-2\">undefined</td>";
      }
      w.out += "<td class=\"n\" data-v=\"" + std::to_string(a.topKOverlap) + "\">" +
               std::to_string(a.topKOverlap) + " of " + std::to_string(a.k) + "</td></tr>";
    }
    w.TableEnd();
  }
  w.out += "</section>\n";
}

}  // namespace

// Walks the identifier byte by byte. The underscore is itself encoded, which keeps it free as the
// escape mark: a/b_c becomes node-a_2Fb_5Fc. A character of several UTF-8 bytes yields one escape
// per byte.
std::string NodeAnchor(const std::string& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string a = "node-";
  for (char ch : id) {
    // Plain char may be signed; without this cast a byte above 127 could turn negative and index
    // outside the hex table.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.') {
      a.push_back(ch);
    } else {
      a.push_back('_');
      a.push_back(kHex[c >> 4]);
      a.push_back(kHex[c & 15]);
    }
  }
  return a;
}

namespace {

// Every section from the header to the run manifest, in page order. With `nodesOnly` only the
// sections that mention nodes are written (to find them; the page is not kept).
void writeBody(HtmlWriter& w, bool nodesOnly) {
  writeHeader(w);
  WriteCritical(w);
  WriteChanges(w);
  if (!nodesOnly) WriteFilesAndDirectories(w);
  WriteHotspots(w);
  WriteNeighbourhoods(w);
  writeRankings(w);
  if (!nodesOnly) WriteWhere(w);
  WriteDiagnostics(w);
  WriteWhy(w);
  // The dry run stops here: the sections run so far have recorded their links, and the nodes table
  // and the manifest add none.
  if (nodesOnly) return;
  // Reads the nodes recorded by the sections above, so a section that links nodes must be placed
  // before this call, or its links could lack a row to land on.
  WriteNodes(w);
  writeManifest(w);
}

}  // namespace

std::string RenderPage(const Report& report, const graph::Graph& g, const std::string& json) {
  // Labels depend on which nodes the page mentions, so the body is written once to find them.
  std::unordered_map<NodeIndex, std::string> labels;
  {
    HtmlWriter dry(report, g);
    writeBody(dry, true);
    labels = ShortLabels(g, std::vector<NodeIndex>(dry.mentioned.begin(), dry.mentioned.end()));
  }
  HtmlWriter w(report, g);
  // The writer keeps a plain pointer, so the map has to outlive all writing done through it.
  w.labels = &labels;
  w.out.reserve(1 << 16);
  w.out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  w.out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  w.Attr(ContentSecurityPolicy());
  w.out += "\">\n<meta name=\"referrer\" content=\"no-referrer\">\n";
  w.out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  w.out += "<meta name=\"color-scheme\" content=\"light dark\">\n";
  w.out += "<title>corvane report: " + std::to_string(report.manifest.nodes) + " nodes</title>\n";
  w.out += "<style>";
  // Goes in unescaped, since a browser does not decode character references inside a style
  // element.
  w.out += PageStyle();
  w.out += "</style>\n</head>\n<body>\n";
  writeBody(w, false);
  w.out +=
      "<p id=\"script-status\" class=\"note\">The tables are in the order written; the "
      "page's script, which sorts and filters them, has not run.</p>\n";
  w.out += "<script type=\"application/json\" id=\"report-data\">";
  // The JSON writer escapes < > & U+2028 U+2029, so nothing in it can close the element.
  w.out += SafeInScript(json) ? json : std::string("{}");
  // An inline script runs as soon as the parser reaches it, so it stands last, after the tables
  // and the data element.
  w.out += "</script>\n<script>";
  w.out += PageScript();
  w.out += "</script>\n</body>\n</html>\n";
  // The string is a member of a local object, so a plain return would copy the whole page.
  return std::move(w.out);
}

}  // namespace corvane::report
