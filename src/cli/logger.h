// Writing the programs' own output: whole texts in one write, and the fatal-error line (local
// date and time, the message) on standard error.
#ifndef CORVANE_CLI_LOGGER_H_
#define CORVANE_CLI_LOGGER_H_

#include <ostream>
#include <string_view>

namespace corvane::cli {

// Writes `text` with one call and flushes the stream, so that it cannot interleave with other
// output and is out before the process moves on.
void WriteText(std::ostream& stream, std::string_view text);

// Exit status after a fatal error.
inline constexpr int kFatalStatus = 1;

// Writes "YYYY/MM/DD HH:MM:SS <message>\n" (local time) to `err` in one write and returns
// kFatalStatus, so callers can `return Fatal(err, ...)`. It does not end the process.
int Fatal(std::ostream& err, std::string_view message);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_LOGGER_H_
