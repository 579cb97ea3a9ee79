/*
 * Closes the cycle with cycle_a.h; either header may be included first.
 */
#ifndef CYCLE_B_H
#define CYCLE_B_H
#include "cycle_a.h"
inline int cycleB() { return 2; }
#endif
