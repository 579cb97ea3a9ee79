/*
 * Has its own static helper, unrelated to util_a.cc's; useB returns 3.
 */
#include "shapes.h"

static int helper(int x) { return x + 1; }

int useB() {
  struct Local {
    static int run() { return helper(2); }
  };
  return Local::run();
}
