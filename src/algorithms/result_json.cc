// Writes a CriticalityResult as one compact JSON document. Members come in the records' declared
// order; the members that are optional are left out when zero (negative zero included), options
// keys come out in byte order (the map is ordered), and the first non-finite float anywhere
// fails the whole encoding.
#include "algorithms/result_json.h"

#include <type_traits>
#include <utility>

#include "base/json_writer.h"

namespace corvane::algorithms {
namespace {

void floatUnlessZero(base::JSONWriter& w, const char* key, double value) {
  if (value == 0.0) return;  // true for -0.0 as well
  w.Key(key);
  w.Float(value);
}

void intUnlessZero(base::JSONWriter& w, const char* key, std::int64_t value) {
  if (value == 0) return;
  w.Key(key);
  w.Int(value);
}

void writeMetadata(base::JSONWriter& w, const NodeMetadata& m) {
  w.BeginObject();
  w.Key("degree_in");
  w.Int(m.DegreeIn);
  w.Key("degree_out");
  w.Int(m.DegreeOut);
  w.Key("file_path");
  w.String(m.FilePath);
  w.Key("node_type");
  w.String(m.NodeType);
  w.Key("node_name");
  w.String(m.NodeName);
  floatUnlessZero(w, "git_frequency", m.GitFrequency);
  floatUnlessZero(w, "base_score", m.BaseScore);
  floatUnlessZero(w, "git_bonus", m.GitBonus);
  floatUnlessZero(w, "pagerank_score", m.PageRankScore);
  floatUnlessZero(w, "degree_score", m.DegreeScore);
  w.EndObject();
}

void writeTopNode(base::JSONWriter& w, const TopNode& t) {
  w.BeginObject();
  w.Key("node_id");
  w.String(t.NodeID);
  w.Key("score");
  w.Float(t.Score);
  w.Key("rank");
  w.Int(t.Rank);
  w.Key("metadata");
  writeMetadata(w, t.Metadata);
  w.EndObject();
}

void writeStatistics(base::JSONWriter& w, const Statistics& s) {
  w.BeginObject();
  w.Key("max_score");
  w.Float(s.MaxScore);
  w.Key("min_score");
  w.Float(s.MinScore);
  w.Key("mean_score");
  w.Float(s.MeanScore);
  floatUnlessZero(w, "median_score", s.MedianScore);
  floatUnlessZero(w, "std_deviation", s.StdDeviation);
  w.Key("nodes_scored");
  w.Int(s.NodesScored);
  w.Key("edges_used");
  w.Int(s.EdgesUsed);
  intUnlessZero(w, "git_files_found", s.GitFilesFound);
  intUnlessZero(w, "convergence_iterations", s.Convergence);
  w.EndObject();
}

void writeOptionValue(base::JSONWriter& w, const OptionValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          w.String(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          w.Bool(v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          w.Int(v);
        } else if constexpr (std::is_same_v<T, double>) {
          w.Float(v);
        } else {
          static_assert(std::is_same_v<T, std::vector<std::string>>);
          w.BeginArray();
          for (const std::string& s : v) w.String(s);
          w.EndArray();
        }
      },
      value);
}

// A close upper estimate of the document's size for the common case of strings without
// escapes; one allocation then holds the whole document (touching fresh memory twice, as a
// growing string does, costs more than writing it).
std::size_t estimatedSize(const CriticalityResult& result) {
  constexpr std::size_t kFixed = 512;    // keys, statistics, punctuation
  constexpr std::size_t kPerNode = 256;  // member keys and numbers of one top node
  std::size_t size = kFixed + result.Algorithm.size();
  for (const TopNode& t : result.TopNodes) {
    size += kPerNode + t.NodeID.size() + t.Metadata.FilePath.size() + t.Metadata.NodeType.size() +
            t.Metadata.NodeName.size();
  }
  return size;
}

}  // namespace

base::Result<std::string> EncodeResultJSON(const CriticalityResult& result) {
  base::JSONWriter w;
  w.Reserve(estimatedSize(result));
  w.BeginObject();
  w.Key("algorithm");
  w.String(result.Algorithm);
  w.Key("computation_time_ms");
  w.Int(result.ComputationTime);
  w.Key("total_nodes");
  w.Int(result.TotalNodes);
  w.Key("top_nodes");
  w.BeginArray();
  for (const TopNode& t : result.TopNodes) writeTopNode(w, t);
  w.EndArray();
  w.Key("statistics");
  writeStatistics(w, result.Statistics);
  w.Key("options");
  w.BeginObject();
  for (const auto& [key, value] : result.Options) {
    w.Key(key);
    writeOptionValue(w, value);
  }
  w.EndObject();
  w.EndObject();
  if (w.Status()) return w.Status();
  std::string text = w.Take();
  text += '\n';
  return text;
}

}  // namespace corvane::algorithms
