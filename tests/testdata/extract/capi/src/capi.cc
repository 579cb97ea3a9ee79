/*
 * Implements the C handle API with a C++ struct: capi_open allocates the handle and capi_close
 * must release it.
 */
#include "capi/capi.h"

namespace store {
int twice(int n) { return 2 * n; }
}  // namespace store

extern "C" {

struct capi_db {
  int size;
  int value() const { return store::twice(size); }
};

capi_db* capi_open(int size) { return new capi_db{size}; }
int capi_get(const capi_db* db) { return db->value(); }
void capi_close(capi_db* db) { delete db; }

namespace shim {
int adjust(int n) { return n + 1; }
}  // namespace shim

extern "C++" {
namespace shim {
// For example, check(3) is 2 * 3 + 1 = 7.
int check(int n) { return adjust(store::twice(n)); }
}  // namespace shim
}

}  // extern "C"
