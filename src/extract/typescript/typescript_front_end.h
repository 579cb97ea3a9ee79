// The TypeScript and JavaScript front end of corvane-extract (see sources/front_end.h for the
// three phases): ES modules and CommonJS, classes and their hierarchy, receivers whose type the
// code shows, JSX components and callbacks passed as values.
#ifndef CORVANE_EXTRACT_TYPESCRIPT_TYPESCRIPT_FRONT_END_H_
#define CORVANE_EXTRACT_TYPESCRIPT_TYPESCRIPT_FRONT_END_H_

#include <memory>
#include <string_view>

#include "extract/sources/front_end.h"
#include "extract/sources/languages.h"

namespace corvane::extract {

std::unique_ptr<FrontEnd> NewTypeScriptFrontEnd(const FrontEndSettings& settings);

// The registry's hooks: the grammar for a path (tsx for .tsx, typescript for the other
// TypeScript endings, javascript for the JavaScript ones, which include JSX) and which files are
// generated (*.min.js, an @generated marker) or declarations only (*.d.ts).
const TSLanguage* TypeScriptGrammar(std::string_view path);
FileRole ClassifyTypeScript(std::string_view path, std::string_view head);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_TYPESCRIPT_TYPESCRIPT_FRONT_END_H_
