// corvane-report's front end: parses the command line, loads the graph as corvane does (same
// rules, warnings and errors), computes the report and writes the HTML page and, when asked,
// the JSON document. Returns the exit status: 0 done (or help shown), 1 fatal error, 2
// command-line syntax error. `out` is standard output, `err` standard error.
#ifndef CORVANE_REPORT_REPORT_MAIN_H_
#define CORVANE_REPORT_REPORT_MAIN_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::report {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text with the invocation name in its places; ends with an empty line.
std::string UsageText(std::string_view argv0);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_REPORT_MAIN_H_
