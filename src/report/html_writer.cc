// Shared pieces of the page writer; every input text passes through escape.h here.
#include "report/html_writer.h"

#include <cmath>

#include "base/number_format.h"
#include "report/escape.h"
#include "report/html_page.h"
#include "report/svg_charts.h"

namespace corvane::report {

// Appends escaped text, attributes, links and table cells to one output string shared by the
// page's sections. NodeLink also records the node it links, so the set of mentioned nodes grows as
// a side effect of writing. Label and FileLink fall back to plain forms when no labels or no link
// template are given. TableStart leaves the table body open, and the caller must finish it with
// TableEnd.
void HtmlWriter::Text(std::string_view t) { AppendHtmlText(out, t); }
void HtmlWriter::Attr(std::string_view t) { AppendHtmlAttribute(out, t); }

std::string ClipText(const std::string& s, std::size_t chars) {
  if (chars == 0) return s;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a code point, so skipping them leaves i at the start of
    // one.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // Cuts once a further code point turns up: with a limit of 3, abcd becomes abc… and abc stays
    // whole.
    if (seen == chars) return s.substr(0, i) + "\u2026";
    ++seen;
  }
  return s;
}

void HtmlWriter::NodeLink(NodeIndex v, std::size_t maxChars) {
  mentioned.insert(v);
  out += "<a href=\"#";
  Attr(Anchor(v));
  out += "\" title=\"";
  Attr(graph.NodeAt(v).ID);
  out += "\">";
  // Clips before escaping, so a character reference such as the one for an ampersand is not cut in
  // half.
  Text(ClipText(Label(v), maxChars));
  out += "</a>";
}

const std::string& HtmlWriter::Label(NodeIndex v) const {
  if (labels != nullptr) {
    auto it = labels->find(v);
    if (it != labels->end()) return it->second;
  }
  return graph.NodeAt(v).ID;
}

std::string HtmlWriter::Anchor(NodeIndex v) const { return NodeAnchor(graph.NodeAt(v).ID); }

void HtmlWriter::NumCell(double v) {
  // JSON numbers cannot express NaN or infinity, so such values sort as zero, while the cell text
  // still comes from the real value.
  out += "<td class=\"n\" data-v=\"" + base::FormatJSONFloat(std::isfinite(v) ? v : 0.0) + "\">" +
         ShortNumber(v) + "</td>";
}

void HtmlWriter::IntCell(std::int64_t v) {
  out += "<td class=\"n\" data-v=\"" + std::to_string(v) + "\">" + std::to_string(v) + "</td>";
}

void HtmlWriter::TextCell(std::string_view t) {
  out += "<td class=\"id\">";
  Text(t);
  out += "</td>";
}

void HtmlWriter::TableStart(std::string_view caption,
                            std::initializer_list<std::string_view> columns, bool filterable) {
  out += filterable ? "<table class=\"sortable filterable\">" : "<table class=\"sortable\">";
  out += "<caption>";
  Text(caption);
  out += "</caption><thead><tr>";
  for (std::string_view c : columns) {
    out += "<th scope=\"col\">";
    Text(c);
    out += "</th>";
  }
  out += "</tr></thead><tbody>";
}

void HtmlWriter::FileLink(const std::string& path, std::int64_t line) {
  if (path.empty()) {
    out += "<span class=\"muted\">(none)</span>";
    return;
  }
  if (report.manifest.options.link.empty()) {
    Text(path);
    return;
  }
  out += "<a href=\"";
  Attr(ExpandLink(report.manifest.options.link, path, line));
  out += "\">";
  Text(path);
  out += "</a>";
}

}  // namespace corvane::report
