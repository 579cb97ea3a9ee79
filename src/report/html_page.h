// The report as one self-contained HTML page: no URL that the browser would load, a policy that
// forbids every outside load, charts as inline SVG laid out in C++, tables that read without
// JavaScript, and the JSON form of the report embedded for anyone who wants the data. Every
// node shown has a row with an anchor (#node-<encoded id>) in the "Nodes" table.
#ifndef CORVANE_REPORT_HTML_PAGE_H_
#define CORVANE_REPORT_HTML_PAGE_H_

#include <string>

#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// `json` is the report's JSON document (embedded as data).
std::string RenderPage(const Report& report, const graph::Graph& g, const std::string& json);

// The anchor of a node: "node-" and the identifier with every byte outside [A-Za-z0-9.-]
// written as '_' and two hex digits, so that equal anchors mean equal identifiers.
std::string NodeAnchor(const std::string& id);

// Rows a table of files or directories lists at most; the rest are counted under the table.
inline constexpr std::size_t kMaxTableRows = 2000;

}  // namespace corvane::report

#endif  // CORVANE_REPORT_HTML_PAGE_H_
