// The front end: parses the command line, dispatches to an information command or performs one
// scoring run, and returns the process's exit status (0 done, 1 fatal error or missing input,
// 2 command-line syntax error). `out` is standard output, `err` standard error.
#ifndef CORVANE_CLI_RUN_H_
#define CORVANE_CLI_RUN_H_

#include <ostream>
#include <string>
#include <vector>

namespace corvane::cli {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_RUN_H_
