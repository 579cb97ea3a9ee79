// The information commands. Each builds its whole text first and writes it with one call;
// errors writing to standard output are ignored, as the commands have no failure path for
// them. Descriptors come from the scorers through the factory; this file fixes only how they
// are printed. -list prints in the order of the factory's map, which any order may serve.
#include "cli/info_commands.h"

#include <string>
#include <type_traits>
#include <variant>

#include "algorithms/factory.h"
#include "base/number_format.h"
#include "cli/algorithm_name.h"
#include "cli/logger.h"
#include "config/config.h"

namespace corvane::cli {
namespace {

constexpr const char* kBuildDate = "unknown";
constexpr const char* kCommit = "unknown";

// "%v" of a list of strings: [a b c].
std::string formatList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ' ';
    text += items[i];
  }
  text += ']';
  return text;
}

// "%v" of a parameter default.
std::string formatValue(const algorithms::ParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          return base::FormatGoFloat(v);
        } else {
          return std::to_string(v);
        }
      },
      value);
}

std::string formatRange(double low, double high, int precision) {
  return "[" + base::FormatFixed(low, precision) + ", " + base::FormatFixed(high, precision) + "]";
}

}  // namespace

void printVersion(std::ostream& out) {
  WriteText(out, std::string("corvane ") + kVersion + "\nBuild: " + kBuildDate +
                     "\nCommit: " + kCommit + "\n");
}

int generateSampleConfig(std::ostream& out, std::ostream& err) {
  if (base::Error error = config::DefaultConfig().SaveConfig(kSampleConfigFile)) {
    return Fatal(err, "Error generating config file: " + error.Text());
  }
  WriteText(out, std::string("Generated sample configuration file: ") + kSampleConfigFile +
                     "\nEdit this file to customize algorithm settings, then run with:\n"
                     "  corvane -config " +
                     kSampleConfigFile + " -nodes nodes.json -edges edges.json\n");
  return 0;
}

std::string FormatListEntry(const algorithms::AlgorithmInfo& info) {
  std::string text = "\xE2\x80\xA2 " + info.Name + "\n";
  text += "  Description: " + info.Description + "\n";
  text += "  Complexity: " + info.Complexity + "\n";
  text += "  Input edges: " + formatList(info.InputEdges) + "\n";
  text += "  Output range: " + formatRange(info.OutputRange[0], info.OutputRange[1], 1) + "\n";
  if (!info.Parameters.empty()) {
    text += "  Parameters:\n";
    for (const algorithms::Parameter& p : info.Parameters) {
      text += "    -" + p.Name + " (" + p.Type + "): " + p.Description +
              " (default: " + formatValue(p.Default) + ")\n";
    }
  }
  text += "\n";
  return text;
}

void listAvailableAlgorithms(std::ostream& out) {
  std::string text = "Available algorithms:\n\n";
  for (const auto& [type, info] : algorithms::AlgorithmFactory().GetAvailableAlgorithms()) {
    text += FormatListEntry(info);
  }
  WriteText(out, text);
}

std::string FormatAlgorithmInfo(const algorithms::AlgorithmInfo& info) {
  std::string text = "Algorithm: " + info.Name + "\n";
  text += "Description: " + info.Description + "\n";
  text += "Computational Complexity: " + info.Complexity + "\n";
  text += "Input Edge Types: " + formatList(info.InputEdges) + "\n";
  text += "Output Range: " + formatRange(info.OutputRange[0], info.OutputRange[1], 1) + "\n";
  text += "Normalization: " + info.Normalization + "\n";
  text += "Version: " + info.Version + "\n";
  if (info.Parameters.empty()) return text;
  text += "\nConfigurable Parameters:\n";
  for (const algorithms::Parameter& p : info.Parameters) {
    text += "  -" + p.Name + " (" + p.Type + ")\n";
    text += "    Default: " + formatValue(p.Default) + "\n";
    text += "    Description: " + p.Description + "\n";
    if (p.MinValue && p.MaxValue) {
      text += "    Range: " + formatRange(*p.MinValue, *p.MaxValue, 3) + "\n";
    }
    text += "\n";
  }
  return text;
}

int showAlgorithmInfo(std::string_view algoStr, std::ostream& out, std::ostream& err) {
  base::Result<std::string> type = parseAlgorithm(algoStr);
  if (!type.ok()) return Fatal(err, "Error: " + type.error().Text());
  base::Result<std::unique_ptr<algorithms::Algorithm>> scorer =
      algorithms::AlgorithmFactory().CreateAlgorithm(*type);
  // Every canonical name has a scorer; a failure here would be a missing factory row.
  if (!scorer.ok()) return Fatal(err, "Error: " + scorer.error().Text());
  WriteText(out, FormatAlgorithmInfo((*scorer)->GetInfo()));
  return 0;
}

}  // namespace corvane::cli
