// What changed since a previous run: reads a report's JSON document (-json) as the baseline and
// compares this run's consensus and PageRank places with it, the top list's entries and exits,
// and the graph's shape. The JSON lists the first kPlacesListed places of both rankings, so a
// later run can compare against it without the baseline's graph.
#ifndef CORVANE_REPORT_BASELINE_H_
#define CORVANE_REPORT_BASELINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// The format of the report's JSON document, written as manifest.report_format. A baseline
// without it comes from a corvane-report that listed no places to compare.
inline constexpr std::int64_t kReportFormat = 2;
inline constexpr std::size_t kPlacesListed = 100;
inline constexpr std::int64_t kCompareTop = 20;
inline constexpr std::int64_t kNotableMove = 5;

struct Baseline {
  std::string program;      // manifest.program: "corvane-report"
  std::int64_t format = 0;  // 0: absent
  std::string version;
  GraphShape shape;
  std::vector<std::pair<std::string, std::int64_t>> consensus, pagerank;  // (id, place)
};

// Reads the fields a comparison needs; other fields are skipped. A syntax error is an error;
// missing fields stay at their defaults (the comparison says what is missing), and a listed
// entry without a node_id or with a place below 1 is left out.
base::Result<Baseline> ReadBaseline(std::string_view json);

// This run's first kPlacesListed places of a ranking, as (node, place), best first (equal
// places by identifier bytes).
std::vector<std::pair<NodeIndex, std::int64_t>> ListedPlaces(
    const std::vector<std::int64_t>& places, const graph::Graph& g);

// Compares this run (its places, shape and graph) with the baseline. When the baseline cannot be
// compared, `problem` says why and nothing else is filled in.
Comparison CompareWithBaseline(const Baseline& baseline, const std::string& path,
                               const Report& report, const graph::Graph& g);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_BASELINE_H_
