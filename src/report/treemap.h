// The squarified treemap layout (Bruls, Huijsing and van Wijk): rectangles whose areas are
// proportional to the given values, laid out in rows along the shorter side of the remaining
// space so that tiles stay close to squares.
#ifndef CORVANE_REPORT_TREEMAP_H_
#define CORVANE_REPORT_TREEMAP_H_

#include <vector>

#include "report/report_data.h"

namespace corvane::report {

// One rectangle per value, in the order given, filling `bounds`. The values should be positive
// and sorted largest first (the layout is squarest then); zero or negative values get empty
// rectangles.
std::vector<Rect> Squarify(const std::vector<double>& values, const Rect& bounds);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_TREEMAP_H_
