// The four information commands: -version, -generate-config, -list and -info. Each writes to
// `out` (standard output); only a fatal message goes to `err`. Those that can fail return the
// exit status.
#ifndef CORVANE_CLI_INFO_COMMANDS_H_
#define CORVANE_CLI_INFO_COMMANDS_H_

#include <ostream>
#include <string>
#include <string_view>

#include "algorithms/algorithm.h"

namespace corvane::cli {

// The version every program of the tool set reports.
inline constexpr const char* kVersion = "v2.0.0";

// The sample configuration file -generate-config writes, in the current directory.
inline constexpr const char* kSampleConfigFile = "corvane-config.yaml";

void printVersion(std::ostream& out);

// Saves the default configuration as kSampleConfigFile and says so; 0, or 1 after a fatal
// "Error generating config file: ..." line.
int generateSampleConfig(std::ostream& out, std::ostream& err);

// Every algorithm's descriptor, one block each.
void listAvailableAlgorithms(std::ostream& out);

// The descriptor of the algorithm named `algoStr` (any accepted spelling); 0, or 1 after a fatal
// "Error: unknown algorithm: ..." line.
int showAlgorithmInfo(std::string_view algoStr, std::ostream& out, std::ostream& err);

// The text blocks of -list and -info for one descriptor.
std::string FormatListEntry(const algorithms::AlgorithmInfo& info);
std::string FormatAlgorithmInfo(const algorithms::AlgorithmInfo& info);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_INFO_COMMANDS_H_
