/* A C API implemented in C++: the declarations are C in a C unit and extern "C" in a C++ one. */
#ifndef CAPI_CAPI_H
#define CAPI_CAPI_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct capi_db capi_db;

capi_db* capi_open(int size);
int capi_get(const capi_db* db);
void capi_close(capi_db* db);

#ifdef __cplusplus
}
#endif

#endif
