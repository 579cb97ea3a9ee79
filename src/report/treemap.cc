// Squarified treemap. Values are scaled so that their sum is the area of the bounds; tiles are
// added to the current row while that does not make the row's worst aspect ratio worse, then the
// row is laid along the shorter side and the rest of the space is filled the same way. Linear in
// the number of values apart from the row checks, which look only at the row's sum and extremes.
#include "report/treemap.h"

#include <algorithm>
#include <cmath>

namespace corvane::report {
namespace {

// The worst aspect ratio of a row of total `sum` with extremes `lo`, `hi` along side `side`.
double worst(double sum, double lo, double hi, double side) {
  const double s2 = sum * sum;
  const double w2 = side * side;
  return std::max(w2 * hi / s2, s2 / (w2 * lo));
}

}  // namespace

std::vector<Rect> Squarify(const std::vector<double>& values, const Rect& bounds) {
  std::vector<Rect> rects(values.size(), Rect{bounds.x, bounds.y, 0, 0});
  double total = 0.0;
  for (double v : values) total += v > 0 ? v : 0.0;
  if (!(total > 0.0) || !(bounds.w > 0.0) || !(bounds.h > 0.0)) return rects;
  const double scale = bounds.w * bounds.h / total;

  Rect space = bounds;
  std::size_t i = 0;
  while (i < values.size() && !(values[i] > 0.0)) ++i;
  while (i < values.size()) {
    const double side = std::min(space.w, space.h);
    std::size_t end = i;
    double sum = 0.0, lo = 0.0, hi = 0.0;
    double current = HUGE_VAL;
    while (end < values.size()) {
      const double a = values[end] > 0 ? values[end] * scale : 0.0;
      if (a <= 0.0) {
        ++end;
        continue;
      }
      const double nsum = sum + a;
      const double nlo = sum == 0.0 ? a : std::min(lo, a);
      const double nhi = std::max(hi, a);
      const double next = worst(nsum, nlo, nhi, side);
      if (sum > 0.0 && next > current) break;
      sum = nsum, lo = nlo, hi = nhi, current = next;
      ++end;
    }
    // Lay the row [i, end) along the shorter side.
    const bool horizontal = space.w >= space.h;  // row stacks vertically at the left edge
    const double thickness = side > 0 ? sum / side : 0.0;
    double offset = 0.0;
    for (std::size_t j = i; j < end; ++j) {
      const double a = values[j] > 0 ? values[j] * scale : 0.0;
      if (a <= 0.0) continue;
      const double length = thickness > 0 ? a / thickness : 0.0;
      if (horizontal) {
        rects[j] = Rect{space.x, space.y + offset, thickness, length};
      } else {
        rects[j] = Rect{space.x + offset, space.y, length, thickness};
      }
      offset += length;
    }
    if (horizontal) {
      space.x += thickness;
      space.w = std::max(0.0, space.w - thickness);
    } else {
      space.y += thickness;
      space.h = std::max(0.0, space.h - thickness);
    }
    i = end;
  }
  return rects;
}

}  // namespace corvane::report
