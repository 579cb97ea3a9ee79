/*
 * Reads fixtures as raw bytes and shapes them so end-to-end tests can compare the binary's output
 * with a stored reference byte for byte.
 */
#include "cli/cli_test_support.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "testing/run_binary.h"

namespace corvane::testing {

std::string CliFixture(const std::string& name) { return SourcePath("tests/testdata/cli/" + name); }

std::string ReadCliFixture(const std::string& name) {
  std::ifstream in(CliFixture(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ExpectedUsage(const std::string& argv0) {
  std::string reference = ReadCliFixture("usage.txt");
  std::string text;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    // At the last index compare sees one character, so a trailing % is copied as is; the extra ++i
    // skips the s.
    if (reference.compare(i, 2, "%s") == 0) {
      text += argv0;
      ++i;
    } else {
      text += reference[i];
    }
  }
  return text;
}

std::string ZeroComputationTime(const std::string& document) {
  // Matches only digits right after the colon, with no space between.
  static const std::regex time(R"("computation_time_ms":\d+)");
  return std::regex_replace(document, time, R"("computation_time_ms":0)");
}

}  // namespace corvane::testing
