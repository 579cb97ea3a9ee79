// The process entry: collects the arguments and hands them, with the standard streams, to the
// front end. A write to a closed pipe must fail as an error the front end reports, not kill the
// process, so SIGPIPE is ignored.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/run.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  return corvane::cli::Main(args, std::cout, std::cerr);
}
