// The Python front end of corvane-extract (see sources/front_end.h for the three phases).
#ifndef CORVANE_EXTRACT_PYTHON_PYTHON_FRONT_END_H_
#define CORVANE_EXTRACT_PYTHON_PYTHON_FRONT_END_H_

#include <memory>

#include "extract/sources/front_end.h"

namespace corvane::extract {

std::unique_ptr<FrontEnd> NewPythonFrontEnd(const FrontEndSettings& settings);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_PYTHON_PYTHON_FRONT_END_H_
