// Phase 1 of the Java front end: one parsed file into its JavaFile summary (package, imports,
// classes with their members, and the expressions its call sites need).
#ifndef CORVANE_EXTRACT_JAVA_JAVA_COLLECT_H_
#define CORVANE_EXTRACT_JAVA_JAVA_COLLECT_H_

#include <memory>

#include "extract/java/java_summary.h"

namespace corvane::extract::java {

std::unique_ptr<JavaFile> CollectJavaFile(const ParsedFile& file);

}  // namespace corvane::extract::java

#endif  // CORVANE_EXTRACT_JAVA_JAVA_COLLECT_H_
