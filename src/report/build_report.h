// Computes every fact of the report from a loaded graph: runs the five scorers in process
// (through the factory; betweenness with seeded sources, repeated for the stability check),
// ranks, compares, aggregates, diagnoses and attributes.
#ifndef CORVANE_REPORT_BUILD_REPORT_H_
#define CORVANE_REPORT_BUILD_REPORT_H_

#include <string>

#include "algorithms/algorithm.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

struct ReportInputs {
  const graph::Graph* graph = nullptr;
  const graph::GitFrequencyData* git = nullptr;  // absent when none was loaded
  bool gitGiven = false;
  algorithms::AlgorithmOptions scorerOptions;  // after the configuration overlay
  EffectiveOptions options;
};

// Everything but the manifest's input files, skipped edges, lines and time, which the front end
// fills in.
Report BuildReport(const ReportInputs& in);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_BUILD_REPORT_H_
