// The fatal-error line: local date and time, the message, one write to standard error.
#ifndef CORVANE_CLI_LOGGER_H_
#define CORVANE_CLI_LOGGER_H_

#include <ostream>
#include <string_view>

namespace corvane::cli {

// Exit status after a fatal error.
inline constexpr int kFatalStatus = 1;

// Writes "YYYY/MM/DD HH:MM:SS <message>\n" (local time) to `err` in one write and returns
// kFatalStatus, so callers can `return Fatal(err, ...)`. It does not end the process.
int Fatal(std::ostream& err, std::string_view message);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_LOGGER_H_
