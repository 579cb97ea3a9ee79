// Running the git program as a child process (argument vector, no shell) with its output
// streamed to a callback; shared by corvane-gitfreq (history) and corvane-extract (file lists).
#ifndef CORVANE_BASE_GIT_PROCESS_H_
#define CORVANE_BASE_GIT_PROCESS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvane::base {

struct GitExit {
  int status = -1;         // the exit status, -1 when a signal ended git
  std::string stderrText;  // the last few kilobytes git wrote to standard error
};

// Runs `git` (found on PATH) with `args` after the program name; standard input is /dev/null,
// standard output is handed to `onOutput` chunk by chunk as it arrives. Fails only when git could
// not be started ("git is not installed or not on PATH" when it is not found); a git that runs
// and fails is reported through GitExit.
Result<GitExit> RunGit(const std::vector<std::string>& args,
                       const std::function<void(std::string_view)>& onOutput);

// The first line of git's complaint without its "fatal: " or "error: " prefix, for messages.
std::string GitComplaint(std::string_view stderrText);

}  // namespace corvane::base

#endif  // CORVANE_BASE_GIT_PROCESS_H_
