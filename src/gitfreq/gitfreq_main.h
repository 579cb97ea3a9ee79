// corvane-gitfreq's front end: parses the command line, reads the repository's history through
// git and writes the change-frequency document. Returns the exit status: 0 done (or help shown),
// 1 fatal error, 2 command-line syntax error. `out` is standard output, `err` standard error.
#ifndef CORVANE_GITFREQ_GITFREQ_MAIN_H_
#define CORVANE_GITFREQ_GITFREQ_MAIN_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::gitfreq {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text with the invocation name in its places; ends with an empty line.
std::string UsageText(std::string_view argv0);

}  // namespace corvane::gitfreq

#endif  // CORVANE_GITFREQ_GITFREQ_MAIN_H_
