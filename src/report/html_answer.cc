// The sections that lead the page: the most critical nodes by consensus with one line of why
// each, files and directories by their sums, the hotspots (critical and changed often) as a
// scatter and a list, and the one-hop neighbourhood of each critical node. The charts are laid
// out here, in fixed pixel grids, so the page needs no script to show them; every name in them
// goes through the writer's escaping, in <text>, <title> and href alike.
#include <algorithm>

#include "base/number_format.h"
#include "report/baseline.h"
#include "report/consensus.h"
#include "report/html_writer.h"
#include "report/svg_charts.h"

namespace corvane::report {
namespace {

// Writes five report sections as HTML and inline SVG: changes against a baseline, critical nodes,
// files and directories, hotspots, and neighbourhoods. Each public function reads the finished
// results in w.report, looks nodes up in w.graph and appends to w.out, so the page order is the
// order of the calls. Rankings and sums arrive computed; what is worked out here is layout,
// wording and how much of a list to show. A function that opens a section also closes it, on its
// early returns too. Sections with no data are either left out or reduced to a sentence saying
// why.
constexpr std::size_t kListed = 20;
// Characters of a label that fit the neighbourhood boxes; the full identifier goes into the box's
// title.
constexpr std::size_t kBoxChars = 40;
constexpr std::size_t kWhyChars = 28;

std::string percent(double share) { return base::FormatFixed(share * 100.0, 0) + " %"; }
// One decimal is what the scatter's SVG coordinates use.
std::string fixed(double v) { return base::FormatFixed(v, 1); }

// Zero takes the plural form: "0 callers", "1 caller", "2 callers".
std::string plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void fileLine(HtmlWriter& w, NodeIndex v) {
  const graph::Node& node = w.graph.NodeAt(v);
  // The lines vector may be shorter than the node list; a node past its end counts as having no
  // known line. Zero means unknown, and then no ":line" suffix is written.
  const std::int64_t line = v < w.report.lines.size() ? w.report.lines[v] : 0;
  w.FileLink(node.FilePath, line);
  if (line > 0 && !node.FilePath.empty()) w.out += ":" + std::to_string(line);
}

// Builds the reason in two parts: the call sites into the node, then the callers that give it most
// of its PageRank. The second part is dropped when there is no PageRank breakdown or it names no
// caller.
void whyLine(HtmlWriter& w, const CriticalNode& c) {
  w.out += c.callSites == 0 ? std::string("no call into it")
                            : plural(c.callSites, "call site", "call sites") + " in " +
                                  plural(c.callerFiles, "file", "files");
  if (!c.pagerank || c.pagerank->top.empty()) return;
  const std::size_t shown = std::min<std::size_t>(3, c.pagerank->top.size());
  double share = 0.0;
  // Sums the callers that are named below and no others, so the percentage matches the names
  // beside it: shares 0.4, 0.2 and 0.1 print as 70 %, even if a fourth caller exists.
  for (std::size_t i = 0; i < shown; ++i) share += c.pagerank->top[i].share;
  w.out += "; " + percent(share) + " of its PageRank from ";
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) w.out += ", ";
    w.NodeLink(c.pagerank->top[i].caller, kWhyChars);
  }
}

// A box of the neighbourhood chart, linked to the node's row.
void box(HtmlWriter& w, NodeIndex v, int x, int y, int width, const char* cls) {
  // Pieces are concatenated raw except for the anchor, label and identifier, which go through Attr
  // and Text. The rectangle is 18 high, with the text baseline 13 below its top and 6 in from its
  // left edge.
  w.out += "<a href=\"#";
  w.Attr(w.Anchor(v));
  w.out += "\"><rect class=\"" + std::string(cls) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"18\" rx=\"3\"/><text x=\"" + std::to_string(x + 6) + "\" y=\"" +
           std::to_string(y + 13) + "\">";
  w.Text(ClipText(w.Label(v), kBoxChars));
  w.out += "</text><title>";
  w.Text(w.graph.NodeAt(v).ID);
  w.out += "</title></a>";
  // The link above targets this node's anchor, so the node is recorded in w.mentioned along with
  // it.
  w.mentioned.insert(v);
}

// A place of zero or less means the node was not among the listed places of that run, so a bound
// is shown instead of a number.
std::string place(std::int64_t p) {
  return p > 0 ? std::to_string(p) : std::string("below ") + std::to_string(kPlacesListed);
}

// A node by identifier: linked when this graph has it, plain text when it left the graph.
void nodeById(HtmlWriter& w, const std::string& id) {
  if (std::optional<NodeIndex> v = w.graph.FindNode(id)) {
    w.NodeLink(*v);
  } else {
    w.Text(id);
    w.out += " <span class=\"muted\">(not in this graph)</span>";
  }
}

// Writes nothing for an empty list, not even a caption, so callers need no check of their own.
// Longer lists are cut at kListed rows: 27 moves give 20 rows and the note "7 more".
void moveTable(HtmlWriter& w, const std::string& caption, const std::vector<RankMove>& list) {
  if (list.empty()) return;
  w.TableStart(caption, {"node", "before", "now"}, false);
  for (std::size_t i = 0; i < list.size() && i < kListed; ++i) {
    w.out += "<tr><td class=\"label\">";
    nodeById(w, list[i].id);
    w.out += "</td>";
    // Sort key for an unlisted place. The cell reads "below ..." while data-v holds a large
    // number, so a numeric sort puts it after the listed places instead of first, where 0 would
    // go.
    const std::int64_t before = list[i].before > 0 ? list[i].before : 1000000;
    const std::int64_t after = list[i].after > 0 ? list[i].after : 1000000;
    w.out += "<td class=\"n\" data-v=\"" + std::to_string(before) + "\">" + place(list[i].before) +
             "</td><td class=\"n\" data-v=\"" + std::to_string(after) + "\">" +
             place(list[i].after) + "</td></tr>";
  }
  w.TableEnd();
  if (list.size() > kListed) {
    w.out += "<p class=\"note\">" + std::to_string(list.size() - kListed) +
             " more in the JSON document.</p>\n";
  }
}

}  // namespace

void WriteChanges(HtmlWriter& w) {
  if (!w.report.comparison) return;
  const Comparison& c = *w.report.comparison;
  w.out += "<section id=\"changes\"><h2>What changed</h2>\n";
  // When the baseline could not be compared, the section holds just the path and the problem.
  // Returning here keeps the before and after figures below from being shown.
  if (!c.problem.empty()) {
    w.out += "<p><strong>Baseline not compared:</strong> ";
    w.Text(c.path);
    w.out += ": ";
    w.Text(c.problem);
    w.out += ".</p></section>\n";
    return;
  }
  w.out += "<p>Compared with <code>";
  w.Text(c.path);
  w.out += "</code> (corvane-report ";
  w.Text(c.baselineVersion);
  w.out += "): the first " + std::to_string(kPlacesListed) +
           " places of the consensus and of PageRank in each run; moves of " +
           std::to_string(kNotableMove) +
           " places or more, and entries into and exits from the top " +
           std::to_string(kCompareTop) + ".</p>\n";
  w.TableStart("The graph before and after", {"measure", "before", "after"}, false);
  // Writes its three strings without escaping. That holds for the literals and formatted numbers
  // passed below; text from the input would have to go through w.Text.
  auto row = [&w](const char* name, const std::string& a, const std::string& b) {
    w.out += "<tr><td>";
    w.out += name;
    w.out += "</td><td class=\"n\">" + a + "</td><td class=\"n\">" + b + "</td></tr>";
  };
  row("nodes", std::to_string(c.before.nodes), std::to_string(c.after.nodes));
  row("edges", std::to_string(c.before.edges), std::to_string(c.after.edges));
  row("share of nodes with no outgoing edge", ShortNumber(c.before.danglingShare),
      ShortNumber(c.after.danglingShare));
  row("largest cycle (nodes)", std::to_string(c.before.largestCycle),
      std::to_string(c.after.largestCycle));
  w.TableEnd();
  // One paragraph serves both lists, so it opens if either has entries and each half checks its
  // own list.
  if (!c.newNodes.empty() || !c.removedNodes.empty()) {
    w.out += "<p>";
    if (!c.newNodes.empty()) {
      w.out += "In the top " + std::to_string(kCompareTop) +
               " and not among the baseline's first " + std::to_string(kPlacesListed) +
               " places (new, or far lower before): ";
      for (std::size_t i = 0; i < c.newNodes.size(); ++i) {
        if (i > 0) w.out += ", ";
        nodeById(w, c.newNodes[i]);
      }
      w.out += ". ";
    }
    if (!c.removedNodes.empty()) {
      w.out +=
          "In the baseline's top " + std::to_string(kCompareTop) + " and no longer in the graph: ";
      for (std::size_t i = 0; i < c.removedNodes.size(); ++i) {
        if (i > 0) w.out += ", ";
        // Plain text rather than nodeById: these nodes are gone from the graph, so there is no row
        // to link to, and the sentence already says so.
        w.Text(c.removedNodes[i]);
      }
      w.out += ".";
    }
    w.out += "</p>\n";
  }
  const std::string top = "top " + std::to_string(kCompareTop);
  // Pairs a heading with a pointer, so both rankings share the loop body without copying their
  // move lists.
  for (const auto& [name, changes] :
       {std::pair<const char*, const RankChanges*>{"Consensus", &c.consensus},
        {"PageRank", &c.pagerank}}) {
    const RankChanges& r = *changes;
    if (r.rose.empty() && r.fell.empty() && r.entered.empty() && r.left.empty()) {
      w.out += "<p>" + std::string(name) + ": no notable change.</p>\n";
      continue;
    }
    // Entries and rises go in the left half, exits and falls in the right. A half whose lists are
    // empty stays as an empty div, which keeps the other one in its column.
    w.out += "<div class=\"side\"><div class=\"half\">";
    moveTable(w, std::string(name) + ": entered the " + top, r.entered);
    moveTable(w, std::string(name) + ": rose", r.rose);
    w.out += "</div><div class=\"half\">";
    moveTable(w, std::string(name) + ": left the " + top, r.left);
    moveTable(w, std::string(name) + ": fell", r.fell);
    w.out += "</div></div>\n";
  }
  w.out += "</section>\n";
}

void WriteCritical(HtmlWriter& w) {
  const Report& r = w.report;
  std::int64_t ran = 0;
  // Counts the scorers that really ran; this is the denominator in the "top lists" column, as in
  // "3 of 5".
  for (const ScorerRanking& s : r.rankings) ran += s.ran ? 1 : 0;
  w.out += "<section id=\"critical\"><h2>Most critical</h2>\n";
  if (r.critical.empty()) {
    w.out += "<p>No scorer ran, so nothing is ranked.</p></section>\n";
    return;
  }
  w.out += "<p class=\"note\">The first " + std::to_string(r.critical.size()) +
           " by consensus of the " + std::to_string(ran) +
           " scorers that ran: the median of each node's ranks, ties broken by unblended "
           "PageRank's order. \"Top lists\": in how many scorers' top " +
           std::to_string(r.manifest.options.top) + " it stands.</p>\n";
  // These opening tags are written by hand but closed by TableEnd below, so the nesting has to
  // stay what TableEnd expects. The seven headings must keep the order of the cells written in the
  // loop.
  w.out +=
      "<table class=\"sortable critical\"><caption>Most critical by consensus</caption><thead>"
      "<tr><th scope=\"col\">#</th><th scope=\"col\">node</th><th scope=\"col\">kind</th>"
      "<th scope=\"col\">file:line</th><th scope=\"col\">top lists</th><th scope=\"col\">best "
      "rank</th><th scope=\"col\">why</th></tr></thead><tbody>";
  for (const CriticalNode& c : r.critical) {
    w.out += "<tr>";
    w.IntCell(c.rank);
    w.out += "<td class=\"label\">";
    w.NodeLink(c.node);
    w.out += "</td>";
    w.TextCell(w.graph.NodeAt(c.node).Type);
    w.out += "<td class=\"id\">";
    fileLine(w, c.node);
    // The visible text is "3 of 5", so data-v carries the bare count for sorting.
    w.out += "</td><td class=\"n\" data-v=\"" + std::to_string(c.inTopK) + "\">" +
             std::to_string(c.inTopK) + " of " + std::to_string(ran) + "</td>";
    w.IntCell(c.bestRank);
    w.out += "<td class=\"why\">";
    whyLine(w, c);
    w.out += "</td></tr>";
  }
  w.TableEnd();
  w.out += "</section>\n";
}

void WriteFilesAndDirectories(HtmlWriter& w) {
  const Where& wh = w.report.where;
  // An empty scorer name means there are no sums to rank by, and the section is left out
  // altogether.
  if (wh.scorer.empty()) return;
  w.out +=
      "<section id=\"files\"><h2>Files and directories</h2>\n<p class=\"note\">Ranked by "
      "the sum of their nodes' " +
      wh.scorer + " scores; the \"Where\" section below has the treemap and the rest.</p>\n";
  w.out += "<div class=\"side\"><div class=\"half\">";
  w.TableStart("Top files", {"#", "file", "sum", "nodes"}, false);
  for (std::size_t i = 0; i < wh.files.size() && i < kListed; ++i) {
    const FileAggregate& f = wh.files[i];
    w.out += "<tr>";
    // The number is the position in the list, so it is a rank only because wh.files arrives
    // ordered by sum. The directories below rely on the same.
    w.IntCell(static_cast<std::int64_t>(i + 1));
    w.out += "<td class=\"id\">";
    w.FileLink(f.path, 0);
    w.out += "</td>";
    w.NumCell(f.sum);
    w.IntCell(f.nodes);
    w.out += "</tr>";
  }
  w.TableEnd();
  w.out += "</div><div class=\"half\">";
  w.TableStart("Top directories", {"#", "directory", "sum", "nodes", "files"}, false);
  for (std::size_t i = 0; i < wh.directories.size() && i < kListed; ++i) {
    const DirectoryAggregate& d = wh.directories[i];
    w.out += "<tr>";
    w.IntCell(static_cast<std::int64_t>(i + 1));
    // An empty directory path would give a blank cell, so it gets a label.
    w.TextCell(d.path.empty() ? std::string("(top level)") : d.path);
    w.NumCell(d.sum);
    w.IntCell(d.nodes);
    w.IntCell(d.files);
    w.out += "</tr>";
  }
  w.TableEnd();
  w.out += "</div></div></section>\n";
}

void WriteHotspots(HtmlWriter& w) {
  const HotspotFacts& h = w.report.hotspots;
  w.out += "<section id=\"hotspots\"><h2>Hotspots</h2>\n";
  // Unlike the files section, this one stays on the page without data and tells the reader which
  // input is needed.
  if (!h.available) {
    w.out +=
        "<p>No change frequency (or PageRank did not run): pass -git with corvane-gitfreq's "
        "output to see the code that is both critical and changed often.</p></section>\n";
    return;
  }
  w.out +=
      "<p>Critical and changing often: <strong>hotspot score = rank percentile &times; change "
      "frequency</strong>, where the rank percentile is 1 &minus; (rank &minus; 1) / n under "
      "unblended PageRank (1 for the first node) and the change frequency is that of the "
      "node's file. The shaded corner holds the top fifth of the ranking in files changed at "
      "least half as often as the most changed one. " +
      std::to_string(h.withFrequency) + " nodes have a non-zero frequency";
  // Fewer points than nodes with a frequency means the list was cut, so the sentence says how many
  // are drawn. Its wording relies on the cut having kept the largest scores.
  if (h.points.size() < static_cast<std::size_t>(h.withFrequency)) {
    w.out += "; the " + std::to_string(h.points.size()) + " with the largest scores are drawn";
  }
  w.out += ".</p>\n";
  // The scatter: x = percentile, y = frequency, both 0..1.
  constexpr double kLeft = 48, kTop = 8, kWidth = 660, kHeight = 300;
  // Map 0..1 to pixels: px(0) is 48.0, px(0.8) is 576.0 and px(1) is 708.0, inside the 720 wide
  // drawing.
  auto px = [&](double p) { return fixed(kLeft + p * kWidth); };
  // SVG's y axis points down, hence 1 - f: py(1) is 8.0 at the top and py(0) is 308.0 at the
  // bottom.
  auto py = [&](double f) { return fixed(kTop + (1.0 - f) * kHeight); };
  w.out +=
      "<svg class=\"scatter\" width=\"720\" height=\"350\" viewBox=\"0 0 720 350\" role=\"img\" "
      "aria-labelledby=\"hotspots-title\"><title id=\"hotspots-title\">Rank percentile against "
      "change frequency</title>";
  // Runs from x 576 to 708 and from y 8 to 158, that is percentile 0.8 and up, frequency 0.5 and
  // up. With 100 nodes, rank 21 has percentile 1 - 20/100 = 0.8 and sits on its left edge.
  w.out += "<rect class=\"corner\" x=\"" + px(0.8) + "\" y=\"" + py(1.0) + "\" width=\"" +
           fixed(0.2 * kWidth) + "\" height=\"" + fixed(0.5 * kHeight) + "\"/>";
  // Each t gives a vertical and a horizontal grid line with their labels. For 0.25 the vertical is
  // at x 213 and the horizontal at y 233.
  for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    w.out += "<line class=\"grid\" x1=\"" + px(t) + "\" y1=\"" + py(0) + "\" x2=\"" + px(t) +
             "\" y2=\"" + py(1) + "\"/><line class=\"grid\" x1=\"" + px(0) + "\" y1=\"" + py(t) +
             "\" x2=\"" + px(1) + "\" y2=\"" + py(t) + "\"/>";
    w.out += "<text x=\"" + px(t) + "\" y=\"" + fixed(kTop + kHeight + 14) +
             "\" text-anchor=\"middle\">" + base::FormatFixed(t, 2) + "</text><text x=\"" +
             fixed(kLeft - 4) + "\" y=\"" + fixed(kTop + (1.0 - t) * kHeight + 4) +
             "\" text-anchor=\"end\">" + base::FormatFixed(t, 2) + "</text>";
  }
  w.out += "<text x=\"" + px(0.5) +
           "\" y=\"344\" text-anchor=\"middle\">rank percentile "
           "(unblended PageRank; 1 = first)</text><text x=\"12\" y=\"" +
           py(0.5) + "\" transform=\"rotate(-90 12 " + py(0.5) +
           ")\" text-anchor=\"middle\">change frequency</text>";
  // Points drawn first, the listed hotspots last (on top), each linked to its node's row.
  for (std::size_t i = h.points.size(); i-- > h.top.size();) {
    // The loop counts down and stops at h.top.size(), leaving out the leading points because they
    // are drawn below as hotspots. This needs h.points to begin with the same entries as h.top.
    // With 500 points and 20 hotspots, indices 499 to 20 are drawn here; with equal sizes, none.
    const Hotspot& p = h.points[i];
    w.out += "<circle class=\"pt\" cx=\"" + px(p.percentile) + "\" cy=\"" + py(p.frequency) +
             "\" r=\"2.5\"/>";
  }
  // Backwards, so that the first hotspot is painted last and stays visible where circles overlap.
  for (std::size_t i = h.top.size(); i-- > 0;) {
    const Hotspot& p = h.top[i];
    w.out += "<a href=\"#";
    w.Attr(w.Anchor(p.node));
    w.out += "\"><circle class=\"hot\" cx=\"" + px(p.percentile) + "\" cy=\"" + py(p.frequency) +
             "\" r=\"4\"><title>";
    w.Text("#" + std::to_string(i + 1) + " " + w.Label(p.node));
    w.out += "</title></circle></a>";
  }
  w.out += "</svg>\n";
  w.TableStart("Top " + std::to_string(h.top.size()) + " hotspots",
               {"#", "node", "file", "rank percentile", "change frequency", "hotspot score"},
               false);
  for (std::size_t i = 0; i < h.top.size(); ++i) {
    const Hotspot& p = h.top[i];
    w.out += "<tr>";
    w.IntCell(static_cast<std::int64_t>(i + 1));
    w.out += "<td class=\"label\">";
    w.NodeLink(p.node);
    w.out += "</td><td class=\"id\">";
    fileLine(w, p.node);
    w.out += "</td>";
    w.NumCell(p.percentile);
    w.NumCell(p.frequency);
    w.NumCell(p.score);
    w.out += "</tr>";
  }
  w.TableEnd();
  w.out += "</section>\n";
}

void WriteNeighbourhoods(HtmlWriter& w) {
  const std::vector<CriticalNode>& critical = w.report.critical;
  if (critical.empty()) return;
  w.out +=
      "<section id=\"neighbourhoods\"><h2>Neighbourhoods</h2>\n<p class=\"note\">Each "
      "critical node between its callers (left) and callees (right) over CALLS edges, one "
      "hop, at most " +
      std::to_string(kNeighboursShown) +
      " a side (best consensus place first); every box links to its node's row.</p>\n";
  // Three columns with 60 pixel gaps for the edges: callers at x 0 to 270, the node at 330 to 570,
  // callees at 630 to 900. kBoxWidth also fixes where edges start, so changing one width moves the
  // rest.
  constexpr int kBoxWidth = 270, kRow = 22, kGap = 60, kCentreWidth = 240;
  constexpr int kCentreX = kBoxWidth + kGap, kRightX = kCentreX + kCentreWidth + kGap;
  constexpr int kWidth = kRightX + kBoxWidth;
  for (const CriticalNode& c : critical) {
    // The counts cover all neighbours while the lists may be cut. With 25 callers and 10 listed,
    // moreIn is 15, and the left side takes an eleventh row for "+15 more".
    const std::int64_t moreIn = c.callerCount - static_cast<std::int64_t>(c.callers.size());
    const std::int64_t moreOut = c.calleeCount - static_cast<std::int64_t>(c.callees.size());
    const int left = static_cast<int>(c.callers.size()) + (moreIn > 0 ? 1 : 0);
    const int right = static_cast<int>(c.callees.size()) + (moreOut > 0 ? 1 : 0);
    // At least one row, so a node with neither callers nor callees still gets a drawing tall
    // enough for its own box.
    const int rows = std::max({left, right, 1});
    const int height = rows * kRow + 4;
    // Centres the 18 high box. Five rows give a height of 5 x 22 + 4 = 114 and centreY 48.
    const int centreY = (height - 18) / 2;
    // The rank is part of the element id, so ranks must differ among the critical nodes for the
    // ids to stay unique.
    w.out += "<h3 id=\"hood-" + std::to_string(c.rank) + "\">#" + std::to_string(c.rank) + " ";
    w.NodeLink(c.node);
    w.out += " <span class=\"muted\">(" + plural(c.callerCount, "caller", "callers") + ", " +
             plural(c.calleeCount, "callee", "callees") + ")</span></h3>\n";
    w.out += "<svg class=\"hood\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
             std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
             std::to_string(height) + "\" role=\"img\" aria-label=\"callers and callees\">";
    auto side = [&](const std::vector<NodeIndex>& list, std::int64_t more, int count, int x,
                    bool isLeft) {
      // Centres the shorter side against the taller. At height 114, five rows start at y 4 and two
      // rows at y 37.
      const int top = (height - count * kRow) / 2 + 2;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const int y = top + static_cast<int>(i) * kRow;
        // Edges run left to right in both cases: from a caller's right side (270) to the centre
        // box (330), or from the centre's right side (570) to a callee (630). The 9 added to y is
        // half a box height.
        const int from = isLeft ? x + kBoxWidth : kCentreX + kCentreWidth;
        const int to = isLeft ? kCentreX : x;
        w.out += "<line class=\"edge\" x1=\"" + std::to_string(from) + "\" y1=\"" +
                 std::to_string(isLeft ? y + 9 : centreY + 9) + "\" x2=\"" + std::to_string(to) +
                 "\" y2=\"" + std::to_string(isLeft ? centreY + 9 : y + 9) + "\"/>";
        box(w, list[i], x, y, kBoxWidth, "box");
      }
      if (more > 0) {
        // Takes the row after the last box, the one counted into left or right above; without that
        // extra row the text could fall outside the drawing.
        const int y = top + static_cast<int>(list.size()) * kRow;
        w.out += "<text class=\"more\" x=\"" + std::to_string(x + 6) + "\" y=\"" +
                 std::to_string(y + 13) + "\">+" + std::to_string(more) + " more</text>";
      }
    };
    side(c.callers, moreIn, left, 0, true);
    side(c.callees, moreOut, right, kRightX, false);
    box(w, c.node, kCentreX, centreY, kCentreWidth, "box centre");
    w.out += "</svg>\n";
  }
  w.out += "</section>\n";
}

}  // namespace corvane::report
