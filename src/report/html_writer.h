// The small HTML writer the page's sections share: escaped text and attributes, cells of the
// sortable tables (exact value in data-v, a short form shown), node links that remember which
// nodes the page mentions, and file links built from the -link template.
#ifndef CORVANE_REPORT_HTML_WRITER_H_
#define CORVANE_REPORT_HTML_WRITER_H_

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// At most `chars` code points of `s` (0: all), ending in "…" when cut; never cuts a UTF-8
// sequence.
std::string ClipText(const std::string& s, std::size_t chars);

inline constexpr std::size_t kLabelChars = 40;

class HtmlWriter {
 public:
  HtmlWriter(const Report& r, const graph::Graph& g) : report(r), graph(g) {}

  void Raw(std::string_view markup) { out += markup; }
  void Text(std::string_view t);
  void Attr(std::string_view t);
  // <a href="#node-..." title="id">label</a>; the node joins the "Nodes" table. A label longer
  // than `maxChars` code points is cut (see ClipText), so that no table cell grows past two
  // lines; the title keeps the identifier.
  void NodeLink(NodeIndex v, std::size_t maxChars = kLabelChars);
  // The node's short label (its identifier until the labels are set).
  const std::string& Label(NodeIndex v) const;
  // The anchor of the node's row in the "Nodes" table, without '#'.
  std::string Anchor(NodeIndex v) const;
  void NumCell(double v);
  void IntCell(std::int64_t v);
  void TextCell(std::string_view t);
  // A sortable table (filterable when asked) with its caption, header row and <tbody> opened.
  void TableStart(std::string_view caption, std::initializer_list<std::string_view> columns,
                  bool filterable = true);
  void TableEnd() { out += "</tbody></table>\n"; }
  // The path, linked through the -link template when one was given.
  void FileLink(const std::string& path, std::int64_t line);

  const Report& report;
  const graph::Graph& graph;
  std::string out;
  std::set<NodeIndex> mentioned;
  // Short labels of the nodes the page mentions (labels.h); null while the page is written
  // once to find those nodes.
  const std::unordered_map<NodeIndex, std::string>* labels = nullptr;
};

// The sections that lead (html_answer.cc): the most critical nodes, files and directories, the
// hotspots, and the neighbourhoods of the critical nodes.
void WriteCritical(HtmlWriter& w);
// Only with -baseline: what changed since the baseline run, or why it was not compared.
void WriteChanges(HtmlWriter& w);
void WriteFilesAndDirectories(HtmlWriter& w);
void WriteHotspots(HtmlWriter& w);
void WriteNeighbourhoods(HtmlWriter& w);

// The sections after the rankings (html_sections.cc).
void WriteWhere(HtmlWriter& w);
void WriteDiagnostics(HtmlWriter& w);
void WriteWhy(HtmlWriter& w);
// Last: every node mentioned anywhere above, each row with its anchor.
void WriteNodes(HtmlWriter& w);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_HTML_WRITER_H_
