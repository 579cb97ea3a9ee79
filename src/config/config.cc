// The configuration's defaults, validation, and the file steps of loading and saving (the YAML
// text itself is read by yaml_reader and written by yaml_writer).
//
// Range rules are written as "must lie inside" tests (!(lo <= x && x <= hi)) so a NaN read from
// ".nan" fails them instead of slipping through two false comparisons. The precision rule is
// one unsigned comparison, so a negative precision fails like one above 10.
#include "config/config.h"

#include <cstdint>

#include "base/file_io.h"
#include "config/yaml_reader.h"
#include "config/yaml_writer.h"

namespace corvane::config {
namespace {

bool inRange(double value, double low, double high) { return low <= value && value <= high; }

// The directory part of a file path: "" for a bare name (the current directory), "/" for a
// file in the root.
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Config DefaultConfig() { return Config{}; }

base::Error Config::Validate() {
  using base::Error;
  if (Global.MaxNodes <= 0) return Error::New("global.max_nodes must be positive");
  if (Global.MaxEdges <= 0) return Error::New("global.max_edges must be positive");
  const PageRankConfig& pr = Algorithms.PageRank;
  if (!inRange(pr.DampingFactor, 0.1, 0.99)) {
    return Error::New("pagerank.damping_factor must be between 0.1 and 0.99");
  }
  if (pr.MaxIterations <= 0) return Error::New("pagerank.max_iterations must be positive");
  if (Algorithms.PageRank.Workers <= 0) Algorithms.PageRank.Workers = 4;
  if (!inRange(Algorithms.Degree.WeightIncoming, 0, 1)) {
    return Error::New("degree.weight_incoming must be between 0 and 1");
  }
  if (!inRange(Algorithms.Degree.WeightOutgoing, 0, 1)) {
    return Error::New("degree.weight_outgoing must be between 0 and 1");
  }
  double total = 0.0;
  for (const ComponentWeight& component : Algorithms.Composite.Components) {
    if (!(component.Weight >= 0))
      return Error::New("composite component weight cannot be negative");
    total += component.Weight;
  }
  if (!(total > 0)) return Error::New("composite total weight must be positive");
  if (!inRange(Git.Weight, 0, 1)) return Error::New("git.weight must be between 0 and 1");
  if (Git.DaysBack <= 0) return Error::New("git.days_back must be positive");
  if (Output.TopK <= 0) return Error::New("output.top_k must be positive");
  if (static_cast<std::uint64_t>(Output.Precision) > 10) {
    return Error::New("output.precision must be between 0 and 10");
  }
  return {};
}

base::Result<Config> LoadConfig(const std::string& path) {
  Config config = DefaultConfig();
  if (path.empty()) return config;
  if (base::QueryPath(path) == base::PathStatus::kNotExist) {
    return base::Error::New("config file does not exist: " + path);
  }
  base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) return base::Error::Wrap("failed to read config file: ", text.error());
  if (base::Error err = internal::DecodeConfig(*text, config)) {
    return base::Error::Wrap("failed to parse config YAML: ", err);
  }
  if (base::Error err = config.Validate()) {
    return base::Error::Wrap("invalid configuration: ", err);
  }
  return config;
}

base::Error Config::SaveConfig(const std::string& path) const {
  if (base::Error err = base::CreateDirectories(directoryOf(path), 0755)) {
    return base::Error::Wrap("failed to create config directory: ", err);
  }
  base::Result<std::string> text = internal::EncodeConfig(*this);
  if (!text.ok()) return base::Error::Wrap("failed to marshal config to YAML: ", text.error());
  if (base::Error err = base::ReplaceFile(path, *text, 0644)) {
    return base::Error::Wrap("failed to write config file: ", err);
  }
  return {};
}

}  // namespace corvane::config
