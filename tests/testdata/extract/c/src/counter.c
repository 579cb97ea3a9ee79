/*
 * Adds a clamped amount to a counter: a negative one adds 0.
 */
#include "counter.h"

void counter_add(struct counter *c, int amount) { c->value += clamp(amount); }
