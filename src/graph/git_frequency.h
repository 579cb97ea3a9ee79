// Change-frequency data of a code base: per source file, how often it changed in version
// control. Read from the change-frequency file; looked up by a node's file path.
#ifndef CORVANE_GRAPH_GIT_FREQUENCY_H_
#define CORVANE_GRAPH_GIT_FREQUENCY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane::graph {

struct AnalysisPeriod {
  std::string Since;
  std::string Until;
  std::int64_t CommitCount = 0;
};

struct FileChangeStats {
  std::int64_t ChangeCount = 0;
  double NormalizedFrequency = 0.0;
  std::string LastModified;
  std::int64_t LinesAdded = 0;
  std::int64_t LinesDeleted = 0;
};

// Transparent hashing so lookups by string_view do not allocate.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct GitFrequencyData {
  // The RFC 3339 text of "generated_at" as read; empty for the zero timestamp (null or absent).
  std::string GeneratedAt;
  graph::AnalysisPeriod AnalysisPeriod;
  std::unordered_map<std::string, FileChangeStats, StringHash, std::equal_to<>> FileFrequencies;

  bool HasFrequencyData() const { return !FileFrequencies.empty(); }
  // The file's normalised frequency, 0.0 when the path (compared byte for byte) has no entry.
  double GetFileFrequency(std::string_view filePath) const {
    auto it = FileFrequencies.find(filePath);
    return it == FileFrequencies.end() ? 0.0 : it->second.NormalizedFrequency;
  }
};

// Absent data has no frequency data.
inline bool HasFrequencyData(const GitFrequencyData* data) {
  return data != nullptr && data->HasFrequencyData();
}

}  // namespace corvane::graph

#endif  // CORVANE_GRAPH_GIT_FREQUENCY_H_
