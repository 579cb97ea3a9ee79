/*
 * Opens, reads and closes one handle; exits with 2 * 3 = 6.
 */
#include "capi/capi.h"

int main(void) {
  capi_db* db = capi_open(3);
  int value = capi_get(db);
  capi_close(db);
  return value;
}
