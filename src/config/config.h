// The configuration record tree, mirroring the YAML configuration file key by key, with its
// defaults, loading (defaults overlaid by a file, then validated), validation and saving.
// Fields are declared in the order a written file lists them.
#ifndef CORVANE_CONFIG_CONFIG_H_
#define CORVANE_CONFIG_CONFIG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace corvane::config {

struct GlobalConfig {
  std::string Version = "2.0.0";
  std::string Environment = "production";
  std::string LogLevel = "info";
  std::int64_t MaxNodes = 100000;
  std::int64_t MaxEdges = 500000;
  bool operator==(const GlobalConfig&) const = default;
};

struct DegreeConfig {
  bool Enabled = true;
  double WeightIncoming = 0.5;
  double WeightOutgoing = 0.5;
  std::vector<std::string> EdgeTypes = {"CALLS"};
  std::string Normalization = "standard";
  bool operator==(const DegreeConfig&) const = default;
};

struct PageRankConfig {
  bool Enabled = true;
  double DampingFactor = 0.85;
  std::int64_t MaxIterations = 100;
  double Tolerance = 1e-6;
  std::vector<std::string> EdgeTypes = {"CALLS"};
  bool Parallel = true;
  std::int64_t Workers = 4;
  std::int64_t BatchSize = 1000;
  bool operator==(const PageRankConfig&) const = default;
};

// One element of the composite section's components list. A list element read from a file
// starts from these empty values, not from the default list's entries.
struct ComponentWeight {
  std::string Algorithm;
  double Weight = 0.0;
  bool operator==(const ComponentWeight&) const = default;
};

struct CompositeConfig {
  bool Enabled = true;
  std::vector<ComponentWeight> Components = {{"degree", 0.6}, {"pagerank", 0.4}};
  std::string Strategy = "weighted_average";
  bool operator==(const CompositeConfig&) const = default;
};

struct BetweennessConfig {
  bool Enabled = false;
  std::int64_t SampleSize = 1000;
  std::vector<std::string> EdgeTypes = {"CALLS"};
  bool Parallel = true;
  std::int64_t Workers = 4;
  std::string Normalization = "standard";
  bool operator==(const BetweennessConfig&) const = default;
};

struct EigenvectorConfig {
  bool Enabled = false;
  std::int64_t MaxIterations = 100;
  double Tolerance = 1e-6;
  std::vector<std::string> EdgeTypes = {"CALLS"};
  std::string Normalization = "standard";
  bool operator==(const EigenvectorConfig&) const = default;
};

struct AlgorithmConfigs {
  std::string Default = "degree";
  DegreeConfig Degree;
  PageRankConfig PageRank;
  CompositeConfig Composite;
  BetweennessConfig Betweenness;
  EigenvectorConfig Eigenvector;
  bool operator==(const AlgorithmConfigs&) const = default;
};

struct GitConfig {
  bool Enabled = false;
  double Weight = 0.3;
  std::int64_t DaysBack = 30;
  std::int64_t MinChanges = 2;
  std::string Strategy = "frequency";
  double RecencyDecay = 0.9;
  bool AutoGenerate = true;
  bool operator==(const GitConfig&) const = default;
};

struct OutputConfig {
  std::string Format = "json";
  bool Pretty = true;
  std::int64_t TopK = 50;
  bool IncludeStats = true;
  bool IncludeMeta = true;
  std::int64_t Precision = 4;
  bool operator==(const OutputConfig&) const = default;
};

struct PerformanceConfig {
  bool EnableProfiling = false;
  std::string MemoryLimit = "1GB";
  std::int64_t TimeoutSeconds = 300;
  bool CacheEnabled = true;
  std::int64_t CacheSize = 100;
  bool ParallelLoading = true;
  bool operator==(const PerformanceConfig&) const = default;
};

struct Config {
  GlobalConfig Global;
  AlgorithmConfigs Algorithms;
  GitConfig Git;
  OutputConfig Output;
  PerformanceConfig Performance;

  // Checks the rules in a fixed order and returns the first failure. A PageRank worker count of
  // 0 or less is set to 4 on the way, even when a later rule fails.
  base::Error Validate();
  // Writes the record as YAML to `path`, creating missing directories (0755); the file (0644)
  // is replaced only once the new text is complete.
  base::Error SaveConfig(const std::string& path) const;

  bool operator==(const Config&) const = default;
};

// A fresh record with every default; callers may change it freely.
Config DefaultConfig();

// The defaults overlaid by the YAML file at `path`, then validated. An empty path gives the
// defaults without touching the file system or validating.
base::Result<Config> LoadConfig(const std::string& path);

}  // namespace corvane::config

#endif  // CORVANE_CONFIG_CONFIG_H_
