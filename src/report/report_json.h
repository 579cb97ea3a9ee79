// The report as one JSON document (the -json file, and the data embedded in the page). Keys are
// lower snake case; nodes are named by their identifiers; the README lists every key.
#ifndef CORVANE_REPORT_REPORT_JSON_H_
#define CORVANE_REPORT_REPORT_JSON_H_

#include <string>

#include "base/error.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// The compact document with a final newline, or the writer's error when a number is not finite.
base::Result<std::string> EncodeReportJSON(const Report& report, const graph::Graph& g);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_REPORT_JSON_H_
