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

#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

class HtmlWriter {
 public:
  HtmlWriter(const Report& r, const graph::Graph& g) : report(r), graph(g) {}

  void Raw(std::string_view markup) { out += markup; }
  void Text(std::string_view t);
  void Attr(std::string_view t);
  // <a href="#node-...">id</a>; the node joins the "Nodes" table.
  void NodeLink(NodeIndex v);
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
};

// The sections after the rankings (html_sections.cc).
void WriteWhere(HtmlWriter& w);
void WriteDiagnostics(HtmlWriter& w);
void WriteWhy(HtmlWriter& w);
// Last: every node mentioned anywhere above, each row with its anchor.
void WriteNodes(HtmlWriter& w);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_HTML_WRITER_H_
