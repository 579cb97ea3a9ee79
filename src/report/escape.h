// The one place where text from the input becomes page markup. Every identifier, name and path
// in the report is untrusted: it goes through one of these functions, chosen by where it lands.
// Bytes that are not valid UTF-8 and control characters (other than tab and line feed) become
// U+FFFD, so the page stays well-formed whatever the input holds.
#ifndef CORVANE_REPORT_ESCAPE_H_
#define CORVANE_REPORT_ESCAPE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::report {

// Text content of an HTML or SVG element: & < > escaped.
void AppendHtmlText(std::string& out, std::string_view text);

// A double-quoted attribute value (HTML or SVG): & < > " ' escaped.
void AppendHtmlAttribute(std::string& out, std::string_view text);

// A URL for an href: the text of `link` with "{path}" replaced by the path percent-encoded
// (unreserved characters and '/' kept) and "{line}" by the line; when there is no line, the
// part from the '#' before "{line}" is dropped (or just "{line}" when there is no '#'). The
// result still needs AppendHtmlAttribute.
std::string ExpandLink(std::string_view link, std::string_view path, std::int64_t line);

// JSON inside a <script type="application/json"> element: the JSON writer already escapes
// < > & U+2028 U+2029, so "</script>" cannot end the element; this checks that promise.
bool SafeInScript(std::string_view json);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_ESCAPE_H_
