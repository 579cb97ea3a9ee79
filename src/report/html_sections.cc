// The page's later sections: where the scores sit (treemap, bars and their tables), the
// diagnostics with their verdicts and details, the PageRank attribution, and the table of every
// node the page mentions, whose rows carry the anchors that all node links point at.
#include <algorithm>

#include "base/number_format.h"
#include "report/html_page.h"
#include "report/html_writer.h"
#include "report/svg_charts.h"

namespace corvane::report {
namespace {

// Writes the later page sections from facts already computed in the report: score sums by place,
// diagnostics, PageRank shares and the table of nodes. Directories, files and callers are written
// in the order the report holds them. The diagnostics and the attribution register nodes through
// NodeLink, and WriteNodes turns the collected set into rows, so it must run after them.
// WriteWhere links files but no nodes, which lets the first pass over the page leave it out.
constexpr std::size_t kBars = 20;

std::string percent(double share) { return base::FormatFixed(share * 100.0, 1) + " %"; }

std::string shown(const std::string& path, const char* empty) {
  return path.empty() ? std::string(empty) : path;
}

// A missing frequency sorts as -1, below any frequency from zero up, and shows a dash so it is not
// mistaken for a frequency of zero.
void freqCell(HtmlWriter& w, const std::optional<double>& f) {
  if (f) {
    w.NumCell(*f);
  } else {
    w.out += "<td class=\"n\" data-v=\"-1\">-</td>";
  }
}

// Tells how many rows the cap cut off: 2350 directories give a note about 350 more, and exactly
// 2000 give none. The wording about smaller sums holds as long as the report lists the largest
// sums first.
void moreRows(HtmlWriter& w, std::size_t total, const char* what) {
  if (total > kMaxTableRows) {
    w.out += "<p class=\"note\">" + std::to_string(total - kMaxTableRows) + " more " + what +
             " with smaller sums are not listed here; the JSON document (-json, and embedded in "
             "this page) lists all " +
             std::to_string(total) + ".</p>\n";
  }
}

void writeDangling(HtmlWriter& w, const DanglingFacts& f) {
  w.TableStart("Nodes with no outgoing edge", {"measure", "value"}, false);
  w.out += "<tr><td>nodes</td>";
  w.IntCell(f.count);
  w.out += "</tr><tr><td>share of all nodes</td>";
  w.NumCell(f.share);
  // These three measures come from a PageRank run and appear when the lost mass is set. Each
  // string closes the row before it, and the end tag after this block closes whichever row came
  // last.
  if (f.leakedMass) {
    w.out += "</tr><tr><td>PageRank mass lost (1 - sum of scores)</td>";
    w.NumCell(*f.leakedMass);
    w.out += "</tr><tr><td>PageRank iterations run</td>";
    w.IntCell(f.iterations);
    w.out += "</tr><tr><td>iteration cap</td>";
    w.IntCell(f.iterationCap);
  }
  w.out += "</tr>";
  w.TableEnd();
}

void writeCycles(HtmlWriter& w, const CycleFacts& f) {
  w.TableStart("Strongly connected components", {"measure", "value"}, false);
  w.out += "<tr><td>components</td>";
  w.IntCell(f.components);
  w.out += "</tr><tr><td>largest component (nodes)</td>";
  w.IntCell(f.largest);
  w.out += "</tr><tr><td>components with a cycle</td>";
  w.IntCell(f.cyclicComponents);
  w.out += "</tr><tr><td>acyclic</td><td>";
  w.out += f.acyclic ? "yes" : "no";
  w.out += "</td></tr>";
  w.TableEnd();
}

void writeSampling(HtmlWriter& w, const SamplingFacts& f) {
  // Without sampling there are no seeds or rank ranges to show, so the verdict text stands alone.
  if (!f.ran || f.exact) return;
  w.out += "<p>Seeds: ";
  for (std::size_t i = 0; i < f.seeds.size(); ++i) {
    w.out += (i ? ", " : "") + std::to_string(f.seeds[i]);
  }
  w.out += ".</p>";
  w.TableStart(
      "Nodes in the top list of some sample: the share of samples that keep them, and "
      "their rank range over all samples",
      {"node", "kept in samples", "best rank", "worst rank"});
  for (const SampleNode& s : f.nodes) {
    w.out += "<tr><td class=\"id\">";
    w.NodeLink(s.node);
    w.out += "</td>";
    // The number of seeds is the number of samples, so a node kept in 4 samples out of 5 seeds
    // reads 4 of 5 and sorts as 4.
    w.out += "<td class=\"n\" data-v=\"" + std::to_string(s.keptIn) + "\">" +
             std::to_string(s.keptIn) + " of " + std::to_string(f.seeds.size()) + "</td>";
    w.IntCell(s.bestRank);
    w.IntCell(s.worstRank);
    w.out += "</tr>";
  }
  w.TableEnd();
}

void writeJoin(HtmlWriter& w, const JoinFacts& f) {
  // All counts below describe the match between nodes and a loaded file, so without one nothing is
  // written.
  if (!f.loaded) return;
  w.TableStart("Change-frequency join", {"measure", "value"}, false);
  const std::pair<const char*, std::int64_t> rows[] = {
      {"nodes whose file has an entry", f.nodesMatched},
      {"nodes whose file has no entry", f.nodesUnmatched},
      {"nodes without a file path", f.nodesWithoutPath},
      {"entries in the change-frequency file", f.entries},
      {"entries no node refers to", f.entriesUnused},
  };
  for (const auto& [name, value] : rows) {
    w.out += "<tr><td>";
    w.out += name;
    w.out += "</td>";
    w.IntCell(value);
    w.out += "</tr>";
  }
  w.TableEnd();
  for (const JoinCause& c : f.causes) {
    w.TableStart(
        "Likely cause: " + c.detail + " (" + std::to_string(c.paths) + " node paths would match)",
        {"node file path", "change-frequency path"}, false);
    for (const JoinExample& e : c.examples) {
      w.out += "<tr>";
      w.TextCell(e.nodePath);
      w.TextCell(e.gitPath);
      w.out += "</tr>";
    }
    w.TableEnd();
  }
  auto list = [&w](const char* caption, const std::vector<std::string>& items) {
    if (items.empty()) return;
    w.TableStart(caption, {"path"}, false);
    for (const std::string& p : items) {
      w.out += "<tr>";
      w.TextCell(p);
      w.out += "</tr>";
    }
    w.TableEnd();
  };
  list("Node file paths without an entry (examples)", f.unmatchedExamples);
  list("Entries no node refers to (examples)", f.unusedExamples);
}

void writeHubs(HtmlWriter& w, const HubFacts& f) {
  if (f.hubs.empty()) return;
  w.TableStart("Hubs: the nodes with the largest in-degree above the threshold",
               {"node", "in-degree"});
  for (const HubNode& h : f.hubs) {
    w.out += "<tr><td class=\"id\">";
    w.NodeLink(h.node);
    w.out += "</td>";
    w.IntCell(h.inDegree);
    w.out += "</tr>";
  }
  w.TableEnd();
}

}  // namespace

void WriteWhere(HtmlWriter& w) {
  const Where& wh = w.report.where;
  w.out += "<section id=\"where\"><h2>Where</h2>\n";
  // An empty scorer name means no scores were placed. The section is closed here because the early
  // return skips the end of the function.
  if (wh.scorer.empty()) {
    w.out += "<p>No scorer ran, so there are no scores to place.</p></section>\n";
    return;
  }
  // Decides the explanation, the treemap title and the legend together, so they agree on whether
  // colours carry meaning.
  const bool colours = w.report.manifest.gitLoaded;
  w.out += "<p>Per directory and per file: the sum and the largest of the <strong>" + wh.scorer +
           "</strong> scores of their nodes. In the treemap a tile's area is its file's sum";
  w.out += colours ? "; its colour is the file's change frequency (pale: rarely changed, dark "
                     "red: changed most)."
                   : " (no change-frequency file was given, so every tile has one colour).";
  w.out += " Tiles: " + std::to_string(wh.tilesDrawn) + " drawn";
  if (wh.filesFolded > 0) {
    w.out +=
        "; " + std::to_string(wh.filesFolded) + " smaller files are folded into \"other\" tiles";
  }
  if (wh.directoriesFolded > 0) {
    w.out += "; " + std::to_string(wh.directoriesFolded) +
             " smaller directories share the \"other directories\" group";
  }
  w.out += ".</p>\n";
  AppendTreemap(w.out, wh,
                "Treemap of " + wh.scorer + " score sums by directory and file" +
                    (colours ? ", coloured by change frequency" : ""));
  if (colours) {
    w.out += "<p class=\"legend\">Change frequency: ";
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      w.out += "<svg width=\"28\" height=\"12\" role=\"img\" aria-label=\"" +
               base::FormatFixed(f, 2) + "\"><rect width=\"28\" height=\"12\" fill=\"" +
               FrequencyColor(f) + "\"/></svg> " + base::FormatFixed(f, 2) + " ";
    }
    w.out += "</p>\n";
  }

  // The bars show the first 20 entries at most. The caption counts the bars actually made, so 7
  // directories are announced as 7.
  std::vector<Bar> dirBars;
  for (std::size_t i = 0; i < wh.directories.size() && i < kBars; ++i) {
    dirBars.push_back(Bar{shown(wh.directories[i].path, "(top level)"), wh.directories[i].sum, ""});
  }
  w.out += "<h3>Directories</h3>\n";
  AppendBars(w.out, dirBars,
             "The " + std::to_string(dirBars.size()) + " directories with the largest sums of " +
                 wh.scorer + " scores");
  w.TableStart("Directories by sum of " + wh.scorer + " scores",
               {"directory", "sum", "max", "nodes", "files", "change frequency (max)"});
  // Stops at the row cap or the end of the list, whichever comes first; moreRows then accounts for
  // the remainder.
  for (std::size_t i = 0; i < wh.directories.size() && i < kMaxTableRows; ++i) {
    const DirectoryAggregate& d = wh.directories[i];
    w.out += "<tr>";
    w.TextCell(shown(d.path, "(top level)"));
    w.NumCell(d.sum);
    w.NumCell(d.max);
    w.IntCell(d.nodes);
    w.IntCell(d.files);
    freqCell(w, d.changeFrequency);
    w.out += "</tr>";
  }
  w.TableEnd();
  moreRows(w, wh.directories.size(), "directories");

  std::vector<Bar> fileBars;
  for (std::size_t i = 0; i < wh.files.size() && i < kBars; ++i) {
    fileBars.push_back(Bar{shown(wh.files[i].path, "(no file)"), wh.files[i].sum, ""});
  }
  w.out += "<h3>Files</h3>\n";
  AppendBars(w.out, fileBars,
             "The " + std::to_string(fileBars.size()) + " files with the largest sums of " +
                 wh.scorer + " scores");
  w.TableStart("Files by sum of " + wh.scorer + " scores",
               {"file", "sum", "max", "nodes", "change frequency"});
  for (std::size_t i = 0; i < wh.files.size() && i < kMaxTableRows; ++i) {
    const FileAggregate& f = wh.files[i];
    w.out += "<tr><td class=\"id\">";
    w.FileLink(f.path, 0);
    w.out += "</td>";
    w.NumCell(f.sum);
    w.NumCell(f.max);
    w.IntCell(f.nodes);
    freqCell(w, f.changeFrequency);
    w.out += "</tr>";
  }
  w.TableEnd();
  moreRows(w, wh.files.size(), "files");
  w.out += "</section>\n";
}

void WriteDiagnostics(HtmlWriter& w) {
  const Diagnostics& d = w.report.diagnostics;
  w.out += "<section id=\"diagnostics\"><h2>Diagnostics</h2>\n";
  for (const Diagnostic& v : d.verdicts) {
    const std::string verdict = VerdictName(v.verdict);
    // The id must match the link that the page header builds from the same key.
    w.out += "<div class=\"diag v-" + verdict + "\" id=\"diag-" + v.key + "\"><h3>";
    w.Text(v.title);
    w.out += " <span class=\"verdict v-" + verdict + "\">" + verdict + "</span></h3><p>";
    w.Text(v.finding);
    w.out += "</p>";
    if (!v.fix.empty()) {
      w.out += "<p><strong>Fix:</strong> ";
      w.Text(v.fix);
      w.out += "</p>";
    }
    // The key picks the block of facts that belongs to the verdict. A key not named here gets its
    // title, finding and fix alone, and renaming a key in the report without changing it here
    // would silently drop the block.
    if (v.key == "dangling") writeDangling(w, d.dangling);
    if (v.key == "cycles") writeCycles(w, d.cycles);
    if (v.key == "betweenness_sampling") writeSampling(w, d.sampling);
    if (v.key == "change_frequency_join") writeJoin(w, d.join);
    if (v.key == "hubs") writeHubs(w, d.hubs);
    w.out += "</div>\n";
  }
  w.out += "</section>\n";
}

void WriteWhy(HtmlWriter& w) {
  const std::vector<Attribution>& all = w.report.attribution;
  w.out += "<section id=\"why\"><h2>Why this rank</h2>\n";
  if (all.empty()) {
    w.out += "<p>PageRank did not run, so there is nothing to attribute.</p></section>\n";
    return;
  }
  // With d = 0.85 and n = 4 the first term is 0.0375. A caller with score 0.2 and 2 outgoing edges
  // adds 0.085 for one edge to the node, or 0.17 if both edges lead there.
  w.out +=
      "<p>A node's PageRank is (1 - d) / n plus, for every caller, d &times; the caller's "
      "score / the caller's number of outgoing edges (once per edge). These are the callers "
      "that contribute most to each of the top nodes, with their share of its score.</p>\n";
  for (const Attribution& a : all) {
    w.out += "<h3>#" + std::to_string(a.rank) + " ";
    w.NodeLink(a.node);
    // The share of the random jump is its amount over the score: 0.0375 of 0.1225 shows as 30.6 %.
    // A score of zero would divide by zero, so it shows 0.0 %.
    w.out += "</h3><p>PageRank " + ShortNumber(a.score) + ": " + std::to_string(a.callers) +
             " callers; the random jump gives " + ShortNumber(a.teleport) + " (" +
             percent(a.score > 0 ? a.teleport / a.score : 0.0) + ")";
    if (a.otherShare > 0) {
      w.out += "; the callers not listed give " + percent(a.otherShare);
    }
    w.out += ".";
    if (a.blended) {
      w.out += " Blended score " + ShortNumber(*a.blended) + " = structural part " +
               ShortNumber(a.structural) + " + change-frequency part " + ShortNumber(a.changePart) +
               ".";
    }
    w.out += "</p>";
    // A node without listed callers keeps its paragraph and gets no empty table.
    if (a.top.empty()) continue;
    w.TableStart("Top callers of " + w.graph.NodeAt(a.node).ID,
                 {"caller", "edges", "contribution", "share"}, false);
    for (const Contribution& c : a.top) {
      w.out += "<tr><td class=\"id\">";
      w.NodeLink(c.caller);
      w.out += "</td>";
      w.IntCell(c.edges);
      w.NumCell(c.amount);
      // Sorting uses the full fraction, such as 0.6939, while the cell shows 69.4 %.
      w.out += "<td class=\"n\" data-v=\"" + base::FormatJSONFloat(c.share) + "\">" +
               percent(c.share) + "</td></tr>";
    }
    w.TableEnd();
  }
  w.out += "</section>\n";
}

void WriteNodes(HtmlWriter& w) {
  const Report& r = w.report;
  // Copies the set into a vector so it can be sorted by identifier; the set itself is ordered by
  // node index, which means little to a reader. Nodes first linked after this point would have no
  // row.
  std::vector<NodeIndex> nodes(w.mentioned.begin(), w.mentioned.end());
  std::sort(nodes.begin(), nodes.end(),
            [&w](NodeIndex a, NodeIndex b) { return w.graph.NodeAt(a).ID < w.graph.NodeAt(b).ID; });
  // One list drives the header and the cells, so both have the same scorers in the same order.
  std::vector<const ScorerRanking*> ran;
  for (const ScorerRanking& s : r.rankings) {
    if (s.ran) ran.push_back(&s);
  }
  w.out +=
      "<section id=\"nodes\"><h2>Nodes</h2>\n<p class=\"note\">Every node this page "
      "mentions, with its score and rank under each scorer that ran.</p>\n<div "
      "class=\"wide\">";
  // Built without TableStart because the number of columns grows by two for each scorer that ran.
  w.out +=
      "<table class=\"sortable filterable\"><caption>Nodes mentioned above</caption><thead>"
      "<tr><th scope=\"col\">node</th><th scope=\"col\">name</th><th scope=\"col\">type</th>"
      "<th scope=\"col\">file</th><th scope=\"col\">in</th><th scope=\"col\">out</th>";
  for (const ScorerRanking* s : ran) {
    w.out += "<th scope=\"col\">" + s->name + "</th><th scope=\"col\">" + s->name + " rank</th>";
  }
  w.out += "</tr></thead><tbody>";
  for (NodeIndex v : nodes) {
    const graph::Node& node = w.graph.NodeAt(v);
    w.out += "<tr id=\"";
    // Uses the same encoding as NodeLink's target, so links land on this row.
    w.Attr(NodeAnchor(node.ID));
    w.out += "\">";
    w.TextCell(node.ID);
    w.TextCell(node.Name);
    w.TextCell(node.Type);
    w.out += "<td class=\"id\">";
    // The list of lines may be shorter than the node count, hence the bounds check. Zero means no
    // known line: the suffix is left out, and FileLink still gets the zero.
    const std::int64_t line = v < r.lines.size() ? r.lines[v] : 0;
    w.FileLink(node.FilePath, line);
    if (line > 0) w.out += ":" + std::to_string(line);
    w.out += "</td>";
    w.IntCell(w.graph.InDegree(v));
    w.IntCell(w.graph.OutDegree(v));
    for (const ScorerRanking* s : ran) {
      w.NumCell(s->scores[v]);
      w.IntCell(s->ranks[v]);
    }
    w.out += "</tr>";
  }
  w.TableEnd();
  w.out += "</div></section>\n";
}

}  // namespace corvane::report
