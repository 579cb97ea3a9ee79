// The corvane-extract process entry: collects the arguments and hands them, with the standard
// streams, to the front end, telling it whether standard error is a terminal (for the progress
// line). SIGPIPE is ignored so a closed pipe is reported as a failed write.
#include "extract/extract_main.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  return corvane::extract::Main(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
