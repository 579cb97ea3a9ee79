// The Java front end of corvane-extract (see sources/front_end.h for the three phases): classes,
// methods and constructors with ids such as "com.acme.Cache.get(String,int)", and the calls
// between them resolved through the receivers' declared types, overloads chosen as javac chooses
// them where the argument types are known, and DISPATCHES edges from each overridden or
// interface method to its implementations.
#ifndef CORVANE_EXTRACT_JAVA_JAVA_FRONT_END_H_
#define CORVANE_EXTRACT_JAVA_JAVA_FRONT_END_H_

#include <memory>
#include <string_view>

#include "extract/sources/front_end.h"
#include "extract/sources/languages.h"

namespace corvane::extract {

std::unique_ptr<FrontEnd> NewJavaFrontEnd(const FrontEndSettings& settings);

// Generated Java: an "@generated" marker, a javax/jakarta @Generated annotation imported in the
// file's first bytes, or protoc's "DO NOT EDIT!" header.
FileRole ClassifyJava(std::string_view path, std::string_view head);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_JAVA_JAVA_FRONT_END_H_
