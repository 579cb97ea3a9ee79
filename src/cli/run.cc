// Placeholder front end; the real dispatch replaces it.
#include "cli/run.h"

namespace corvane::cli {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  (void)args;
  (void)out;
  (void)err;
  return 0;
}

}  // namespace corvane::cli
