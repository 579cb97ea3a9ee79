// The page's fixed parts: its style sheet, its script (sorting and filtering tables, and the
// marker `data-report-ready="ok"` on the root element once it finished without an error), and
// the Content-Security-Policy that allows exactly these two inline blocks and nothing else.
#ifndef CORVANE_REPORT_PAGE_ASSETS_H_
#define CORVANE_REPORT_PAGE_ASSETS_H_

#include <string>
#include <string_view>

namespace corvane::report {

std::string_view PageStyle();
std::string_view PageScript();

// default-src 'none', with the style and the script allowed by their SHA-256 hashes: no URL,
// font, frame or connection can be loaded, and no other script or inline handler runs.
std::string ContentSecurityPolicy();

}  // namespace corvane::report

#endif  // CORVANE_REPORT_PAGE_ASSETS_H_
