// The Go front end of corvane-extract (see sources/front_end.h for the three phases): packages by
// directory under their modules' paths, ids as Go's own tools print them
// (`example.com/m/store.Open`, `example.com/m/store.(*DB).Get`, `example.com/m/store.DB.Close`),
// calls resolved through imports, declared and inferred types, embedding and interfaces, and
// DISPATCHES from each interface method to the methods of every project type that satisfies the
// interface.
#ifndef CORVANE_EXTRACT_GO_GO_FRONT_END_H_
#define CORVANE_EXTRACT_GO_GO_FRONT_END_H_

#include <memory>
#include <string_view>

#include "extract/sources/front_end.h"
#include "extract/sources/languages.h"

namespace corvane::extract {

std::unique_ptr<FrontEnd> NewGoFrontEnd(const FrontEndSettings& settings);

// Generated Go files: `*.pb.go` and the `// Code generated ... DO NOT EDIT.` line Go's tools
// recognise (before the package clause).
FileRole ClassifyGoFile(std::string_view path, std::string_view head);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_GO_GO_FRONT_END_H_
