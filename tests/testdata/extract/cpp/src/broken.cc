/*
 * Defines one function, which returns geo::scale(3), that is 6.
 */
#include "missing.h"
#include "shapes.h"

int stillIndexed() { return geo::scale(3); }
