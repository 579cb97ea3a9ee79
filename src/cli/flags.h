// The command line: the sixteen flags with their defaults, the parser with the syntax and error
// lines the user sees, and the usage text.
#ifndef CORVANE_CLI_FLAGS_H_
#define CORVANE_CLI_FLAGS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvane::cli {

// Flag defaults that the configuration overlay compares against.
inline constexpr double kDefaultDamping = 0.85;
inline constexpr std::int64_t kDefaultMaxIter = 100;
inline constexpr double kDefaultTolerance = 1e-6;
inline constexpr double kDefaultGitWeight = 0.3;

// The value of every flag after parsing; each member starts at its flag's default.
struct Flags {
  std::string nodesFile;
  std::string edgesFile;
  std::string gitFile;
  std::string configFile;
  std::string algorithm = "degree";
  std::int64_t topK = 50;
  bool verbose = false;
  bool showVersion = false;
  double dampingFactor = kDefaultDamping;
  std::int64_t maxIter = kDefaultMaxIter;
  double tolerance = kDefaultTolerance;
  bool useGit = false;
  double gitWeight = kDefaultGitWeight;
  bool showInfo = false;
  bool listAlgos = false;
  bool generateConfig = false;
};

enum class ParseStatus {
  kOk,
  kHelp,   // -h / -help: print the usage text, exit status 0
  kError,  // syntax error: print `errorLine`, then the usage text, exit status 2
};

struct ParseOutcome {
  ParseStatus status = ParseStatus::kOk;
  std::string errorLine;  // without its newline
};

// Parses the arguments that follow the invocation name into `flags`. Parsing stops at the first
// non-flag argument (or after "--"); what follows is ignored.
ParseOutcome ParseFlags(std::span<const std::string> args, Flags& flags);

// The usage text with the invocation name in its four places; ends with an empty line.
std::string UsageText(std::string_view argv0);

// A string in double quotes with backslash escapes, as the error lines show values: \" and \\,
// \a \b \f \n \r \t \v, other non-printable characters as \xNN, \uNNNN or \UNNNNNNNN, and each
// byte that is not part of valid UTF-8 as \xNN.
std::string Quote(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_FLAGS_H_
