// corvane-extract's front end: reads a compilation database, indexes its units with libclang in
// worker processes and writes nodes.json and edges.json for corvane. Returns the exit status:
// 0 done (or help shown), 1 fatal error (or, with -strict, a unit had errors), 2 command-line
// syntax error. `out` is standard output, `err` standard error; `errIsTerminal` selects the
// in-place progress line.
#ifndef CORVANE_EXTRACT_EXTRACT_MAIN_H_
#define CORVANE_EXTRACT_EXTRACT_MAIN_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::extract {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         bool errIsTerminal = false);

// The usage text with the invocation name in its places; ends with an empty line.
std::string UsageText(std::string_view argv0);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_EXTRACT_MAIN_H_
