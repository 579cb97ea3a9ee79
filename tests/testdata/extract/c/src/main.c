/*
 * Bumps a counter directly and through a table; exits with 1 + 1 + 2 = 4.
 */
#include <stdlib.h>

#include "counter.h"

typedef void (*step_fn)(struct counter *);

static const step_fn steps[] = {counter_bump};

int main(void) {
  struct counter c = {0};
  counter_bump(&c);
  steps[0](&c);
  counter_add(&c, 2);
  return c.value + atoi("0");
}
