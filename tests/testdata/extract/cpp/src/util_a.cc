/*
 * Computes useA as 2 + 6 = 8, partly through a file-local helper.
 */
#include "shapes.h"

static int helper(int x) { return geo::scale(x); }

int useA() { return helper(1) + geo::clampAdd(1, 2); }
