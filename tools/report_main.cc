// The corvane-report process entry: collects the arguments and hands them, with the standard
// streams, to the front end. SIGPIPE is ignored so a closed output pipe is reported as a failed
// write instead of killing the process.
#include "report/report_main.h"

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  return corvane::report::Main(args, std::cout, std::cerr);
}
