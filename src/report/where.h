// Where the scores sit: per source file and per directory (a file's directory is its path up to
// the last '/'), the sum and the largest of the node scores of one scorer, with the change
// frequency of each file when change-frequency data was given; and the treemap that draws them,
// directories as groups and files as tiles, with at most about 3000 drawn elements: small files
// fold into one "other" tile per directory and small directories into one "other directories"
// group, and the counts of what was folded are kept.
#ifndef CORVANE_REPORT_WHERE_H_
#define CORVANE_REPORT_WHERE_H_

#include <string>

#include "algorithms/algorithm.h"
#include "graph/git_frequency.h"
#include "graph/graph.h"
#include "report/report_data.h"

namespace corvane::report {

// Drawing budget: rectangles in all (directory frames, file tiles and "other" tiles), and of
// those at most kMaxGroups directory groups. Labels are drawn only on tiles large enough to
// hold one, so the whole drawing stays near 3000 elements.
inline constexpr std::size_t kMaxRects = 2600;
inline constexpr std::size_t kMaxGroups = 800;

Where BuildWhere(const algorithms::Scores& scores, const std::string& scorer, const graph::Graph& g,
                 const graph::GitFrequencyData* git);

// The directory part of a path ("" for a path without '/').
std::string DirectoryOf(const std::string& path);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_WHERE_H_
