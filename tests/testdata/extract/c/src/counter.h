#ifndef COUNTER_H
#define COUNTER_H

struct counter {
  int value;
};

void counter_add(struct counter* c, int amount);

/* Static inline in a header: each unit that includes it has its own copy. */
static inline int clamp(int v) { return v < 0 ? 0 : v; }

static inline void counter_bump(struct counter* c) { counter_add(c, clamp(1)); }

#endif
