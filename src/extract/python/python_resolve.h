// Python name resolution over the whole project: which function, method or class each call
// site reaches, and the definitions, inheritance, imports, overrides and references around them.
#ifndef CORVANE_EXTRACT_PYTHON_PYTHON_RESOLVE_H_
#define CORVANE_EXTRACT_PYTHON_PYTHON_RESOLVE_H_

#include <string>
#include <vector>

#include "extract/python/python_ir.h"
#include "extract/sources/front_end.h"

namespace corvane::extract::python {

// One result per file, in the order given. `files[i]` is the summary of `paths[i]`. With
// `done`, each file's definitions, calls, references and call sites are handed to it as soon as
// they are final, in path order; the result returned for the file then holds the rest (the
// dispatches it defines), with its definitions once more.
std::vector<FileResult> ResolvePythonProject(const std::vector<const PythonFile*>& files,
                                             const std::vector<std::string>& paths,
                                             const FrontEndSettings& settings,
                                             const FrontEnd::Finished* done = nullptr);

}  // namespace corvane::extract::python

#endif  // CORVANE_EXTRACT_PYTHON_PYTHON_RESOLVE_H_
