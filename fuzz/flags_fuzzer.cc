// Fuzz target for the command-line parser. The bytes are split into arguments at NUL and
// newline. Properties: parsing never fails hard; an error outcome carries a non-empty error
// line without a line break, the other outcomes none; parsing the same arguments twice gives
// the same outcome and the same flag values (floats compared bit for bit, so NaN counts as
// equal to itself); the usage text for any invocation name ends with an empty line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/flags.h"
#include "fuzz_support.h"

namespace corvane::fuzz {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameFlags(const cli::Flags& a, const cli::Flags& b) {
  return a.nodesFile == b.nodesFile && a.edgesFile == b.edgesFile && a.gitFile == b.gitFile &&
         a.configFile == b.configFile && a.algorithm == b.algorithm && a.topK == b.topK &&
         a.verbose == b.verbose && a.showVersion == b.showVersion &&
         sameBits(a.dampingFactor, b.dampingFactor) && a.maxIter == b.maxIter &&
         sameBits(a.tolerance, b.tolerance) && a.useGit == b.useGit &&
         sameBits(a.gitWeight, b.gitWeight) && a.showInfo == b.showInfo &&
         a.listAlgos == b.listAlgos && a.generateConfig == b.generateConfig;
}

void check(std::string_view bytes) {
  std::vector<std::string> args = SplitArgs(bytes);
  cli::Flags first, second;
  cli::ParseOutcome a = cli::ParseFlags(args, first);
  cli::ParseOutcome b = cli::ParseFlags(args, second);
  FUZZ_CHECK(a.status == b.status && a.errorLine == b.errorLine, "outcomes differ");
  FUZZ_CHECK(sameFlags(first, second), "flag values differ between two parses");
  if (a.status == cli::ParseStatus::kError) {
    FUZZ_CHECK(!a.errorLine.empty(), "error without a line");
    FUZZ_CHECK(a.errorLine.find('\n') == std::string::npos,
               "error line spans lines: " + a.errorLine);
  } else {
    FUZZ_CHECK(a.errorLine.empty(), "an error line without an error");
  }
  std::string quoted = cli::Quote(args[0]);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"', "Quote form");
  FUZZ_CHECK(IsValidUtf8(quoted), "Quote output is not UTF-8");
  for (char c : quoted) {
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "Quote left a control byte");
  }
  std::string usage = cli::UsageText(args[0]);
  FUZZ_CHECK(usage.size() >= 2 && usage.compare(usage.size() - 2, 2, "\n\n") == 0, "usage ending");
}

}  // namespace
}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvane::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
