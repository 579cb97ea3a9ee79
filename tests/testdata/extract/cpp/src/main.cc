/*
 * Uses shapes.h through virtual calls, templates, a macro, a lambda and a function pointer.
 */
#include "shapes.h"

#define LOG_SCALE(x) geo::scale(x)

int useA();
int useB();

static int negate(int v) { return -v; }

static int apply(int (*fn)(int), int v) { return fn(v); }

int main() {
  geo::Square square(2.0);
  geo::Circle* circle = new geo::Circle(1.0);
  // The square gives 4 + 0 + 2 = 6 and the circle 3 + 0 + 2 = 5, so total is 11.
  double total = geo::describe(square) + geo::describe(*circle);
  auto lambda = [](int v) { return geo::scale(v); };
  int n = geo::twice(3) + static_cast<int>(geo::twice(1.5)) + lambda(2);
  n += apply(negate, n) + LOG_SCALE(n) + LOG_SCALE(1) + useA() + useB();
  delete circle;
  return static_cast<int>(total) + n;
}
