// The fatal-error line. The whole line is formatted first and written with one call, so it
// cannot interleave with other output; errors writing it are ignored (there is nowhere left to
// report them). The process is not ended here: the front end returns the status from Main.
#include "cli/logger.h"

#include <ctime>
#include <string>

namespace corvane::cli {

void WriteText(std::ostream& stream, std::string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
}

int Fatal(std::ostream& err, std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char prefix[32] = "0000/00/00 00:00:00 ";
  if (localtime_r(&now, &local) != nullptr) {
    std::strftime(prefix, sizeof prefix, "%Y/%m/%d %H:%M:%S ", &local);
  }
  std::string line = prefix;
  line += message;
  line += '\n';
  WriteText(err, line);
  return kFatalStatus;
}

}  // namespace corvane::cli
