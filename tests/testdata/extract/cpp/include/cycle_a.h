/*
 * Includes cycle_b.h, which includes it back; the guards end the cycle.
 */
#ifndef CYCLE_A_H
#define CYCLE_A_H
#include "cycle_b.h"
inline int cycleA() { return 1; }
#endif
