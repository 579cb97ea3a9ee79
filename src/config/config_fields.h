// The one table of YAML keys of the configuration records: for each record, its fields in
// declared order as (key, member pointer) pairs. The reader and the writer both walk these
// tables, so a key is spelt once and the two can never disagree about names or order.
#ifndef CORVANE_CONFIG_CONFIG_FIELDS_H_
#define CORVANE_CONFIG_CONFIG_FIELDS_H_

#include <string_view>
#include <tuple>

#include "config/config.h"

namespace corvane::config::internal {

// T is the member's own type, so code that walks a table can choose by type how to treat a value.
// The pair holds no record: the value is reached as record.*member, for reading or for writing.
template <class Record, class T>
struct Field {
  // A view, not a copy: the tables below pass string literals, which live as long as the program.
  std::string_view key;
  T Record::*member;
};

// Deduces Record and T from the member pointer, so a table row names neither.
template <class Record, class T>
constexpr Field<Record, T> field(std::string_view key, T Record::*member) {
  return {key, member};
}

// Schema<R>::kName names the record in messages; Schema<R>::Fields() lists its fields.
template <class Record>
struct Schema;

// True for the types specialised below. Schema is otherwise only declared, so for a string, number
// or list the expression is invalid and the concept is false, which tells a nested section from a
// plain value. A specialisation must come before the concept is first checked for its type.
template <class Record>
concept ConfigRecord = requires {
  Schema<Record>::Fields();
};

template <>
struct Schema<GlobalConfig> {
  static constexpr std::string_view kName = "GlobalConfig";
  static constexpr auto Fields() {
    using R = GlobalConfig;
    // Nothing here compares a table with its struct: a member added to the record without a row
    // still compiles, but is absent from the walk.
    return std::tuple{field("version", &R::Version), field("environment", &R::Environment),
                      field("log_level", &R::LogLevel), field("max_nodes", &R::MaxNodes),
                      field("max_edges", &R::MaxEdges)};
  }
};

template <>
struct Schema<DegreeConfig> {
  static constexpr std::string_view kName = "DegreeConfig";
  static constexpr auto Fields() {
    using R = DegreeConfig;
    return std::tuple{field("enabled", &R::Enabled), field("weight_incoming", &R::WeightIncoming),
                      field("weight_outgoing", &R::WeightOutgoing),
                      field("edge_types", &R::EdgeTypes),
                      field("normalization", &R::Normalization)};
  }
};

template <>
struct Schema<PageRankConfig> {
  static constexpr std::string_view kName = "PageRankConfig";
  static constexpr auto Fields() {
    using R = PageRankConfig;
    // Keys need to be unique only within one record; "enabled", "edge_types" and "workers" return
    // in other tables.
    return std::tuple{field("enabled", &R::Enabled),
                      field("damping_factor", &R::DampingFactor),
                      field("max_iterations", &R::MaxIterations),
                      field("tolerance", &R::Tolerance),
                      field("edge_types", &R::EdgeTypes),
                      field("parallel", &R::Parallel),
                      field("workers", &R::Workers),
                      field("batch_size", &R::BatchSize)};
  }
};

// The element type of the composite section's list, not a section of its own.
template <>
struct Schema<ComponentWeight> {
  static constexpr std::string_view kName = "ComponentWeight";
  static constexpr auto Fields() {
    using R = ComponentWeight;
    return std::tuple{field("algorithm", &R::Algorithm), field("weight", &R::Weight)};
  }
};

template <>
struct Schema<CompositeConfig> {
  static constexpr std::string_view kName = "CompositeConfig";
  static constexpr auto Fields() {
    using R = CompositeConfig;
    // The type behind "components" is a vector, which is not a ConfigRecord although its elements
    // are. Code walking this table has to handle the list and then each element.
    return std::tuple{field("enabled", &R::Enabled), field("components", &R::Components),
                      field("strategy", &R::Strategy)};
  }
};

template <>
struct Schema<BetweennessConfig> {
  static constexpr std::string_view kName = "BetweennessConfig";
  static constexpr auto Fields() {
    using R = BetweennessConfig;
    return std::tuple{
        field("enabled", &R::Enabled),      field("sample_size", &R::SampleSize),
        field("edge_types", &R::EdgeTypes), field("parallel", &R::Parallel),
        field("workers", &R::Workers),      field("normalization", &R::Normalization)};
  }
};

template <>
struct Schema<EigenvectorConfig> {
  static constexpr std::string_view kName = "EigenvectorConfig";
  static constexpr auto Fields() {
    using R = EigenvectorConfig;
    return std::tuple{field("enabled", &R::Enabled), field("max_iterations", &R::MaxIterations),
                      field("tolerance", &R::Tolerance), field("edge_types", &R::EdgeTypes),
                      field("normalization", &R::Normalization)};
  }
};

template <>
struct Schema<AlgorithmConfigs> {
  static constexpr std::string_view kName = "AlgorithmConfigs";
  static constexpr auto Fields() {
    using R = AlgorithmConfigs;
    // Except for "default", these members are records with their own Schema, so a walk can go down
    // a level: algorithms, then pagerank, then damping_factor.
    return std::tuple{field("default", &R::Default),         field("degree", &R::Degree),
                      field("pagerank", &R::PageRank),       field("composite", &R::Composite),
                      field("betweenness", &R::Betweenness), field("eigenvector", &R::Eigenvector)};
  }
};

template <>
struct Schema<GitConfig> {
  static constexpr std::string_view kName = "GitConfig";
  static constexpr auto Fields() {
    using R = GitConfig;
    // The keys use snake_case while the members do not, and neither is derived from the other:
    // renaming a member leaves the file format alone, and changing a string here changes it.
    return std::tuple{
        field("enabled", &R::Enabled),           field("weight", &R::Weight),
        field("days_back", &R::DaysBack),        field("min_changes", &R::MinChanges),
        field("strategy", &R::Strategy),         field("recency_decay", &R::RecencyDecay),
        field("auto_generate", &R::AutoGenerate)};
  }
};

template <>
struct Schema<OutputConfig> {
  static constexpr std::string_view kName = "OutputConfig";
  static constexpr auto Fields() {
    using R = OutputConfig;
    // Row order is the order of a written file, so moving a row changes the saved text even though
    // loading by key gives the same record.
    return std::tuple{field("format", &R::Format),
                      field("pretty", &R::Pretty),
                      field("top_k", &R::TopK),
                      field("include_stats", &R::IncludeStats),
                      field("include_meta", &R::IncludeMeta),
                      field("precision", &R::Precision)};
  }
};

template <>
struct Schema<PerformanceConfig> {
  static constexpr std::string_view kName = "PerformanceConfig";
  static constexpr auto Fields() {
    using R = PerformanceConfig;
    return std::tuple{field("enable_profiling", &R::EnableProfiling),
                      field("memory_limit", &R::MemoryLimit),
                      field("timeout_seconds", &R::TimeoutSeconds),
                      field("cache_enabled", &R::CacheEnabled),
                      field("cache_size", &R::CacheSize),
                      field("parallel_loading", &R::ParallelLoading)};
  }
};

template <>
struct Schema<Config> {
  static constexpr std::string_view kName = "Config";
  static constexpr auto Fields() {
    using R = Config;
    // The root of the tree: its members are the top-level sections, each described by a table
    // above.
    return std::tuple{field("global", &R::Global), field("algorithms", &R::Algorithms),
                      field("git", &R::Git), field("output", &R::Output),
                      field("performance", &R::Performance)};
  }
};

// Calls fn(field) for every field of Record, in declared order.
template <ConfigRecord Record, class Fn>
constexpr void ForEachField(Fn&& fn) {
  // The comma fold runs left to right, which gives the declared order; for Config, fn is called
  // five times, from "global" to "performance". Field types differ, so fn has to accept them all,
  // usually as a generic lambda. Its results are dropped, so it cannot stop the walk early and
  // must keep an error in captured state. The fields belong to a temporary tuple: copy one to keep
  // it after the call.
  std::apply([&](const auto&... fields) { (fn(fields), ...); }, Schema<Record>::Fields());
}

}  // namespace corvane::config::internal

#endif  // CORVANE_CONFIG_CONFIG_FIELDS_H_
