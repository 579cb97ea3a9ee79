// The table of tree-sitter languages. C and C++ are not here: they are read through a
// compilation database by the clang front end, which extract_main runs beside these.
#include "extract/sources/languages.h"

#include <algorithm>

#include "extract/go/go_front_end.h"
#include "extract/java/java_front_end.h"
#include "extract/python/python_front_end.h"
#include "extract/typescript/typescript_front_end.h"

extern "C" const TSLanguage* tree_sitter_python(void);
extern "C" const TSLanguage* tree_sitter_go(void);
extern "C" const TSLanguage* tree_sitter_java(void);

namespace corvane::extract {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

const TSLanguage* pythonGrammar(std::string_view /*path*/) { return tree_sitter_python(); }
const TSLanguage* goGrammar(std::string_view /*path*/) { return tree_sitter_go(); }
const TSLanguage* javaGrammar(std::string_view /*path*/) { return tree_sitter_java(); }

FileRole classifyPython(std::string_view path, std::string_view head) {
  // Protocol Buffers and gRPC write modules named *_pb2.py and *_pb2_grpc.py.
  if (endsWith(path, "_pb2.py") || endsWith(path, "_pb2_grpc.py") || HasGeneratedMarker(head)) {
    return FileRole::kGenerated;
  }
  return FileRole::kSource;
}

const std::vector<Language>& table() {
  static const std::vector<Language> languages = [] {
    std::vector<Language> rows = {
        {"java", {".java"}, javaGrammar, ClassifyJava, NewJavaFrontEnd},
        {"python", {".py"}, pythonGrammar, classifyPython, NewPythonFrontEnd},
        {"go", {".go"}, goGrammar, ClassifyGoFile, NewGoFrontEnd},
        // One front end for both: TypeScript and JavaScript files import each other.
        {"typescript",
         {".ts", ".tsx", ".mts", ".cts", ".js", ".jsx", ".mjs", ".cjs"},
         TypeScriptGrammar,
         ClassifyTypeScript,
         NewTypeScriptFrontEnd},
    };
    std::sort(rows.begin(), rows.end(),
              [](const Language& a, const Language& b) { return a.name < b.name; });
    return rows;
  }();
  return languages;
}

}  // namespace

std::span<const Language> Languages() { return table(); }

const Language* LanguageForPath(std::string_view path) {
  const Language* best = nullptr;
  std::size_t bestLength = 0;
  for (const Language& language : table()) {
    for (std::string_view ending : language.endings) {
      if (ending.size() > bestLength && endsWith(path, ending)) {
        best = &language;
        bestLength = ending.size();
      }
    }
  }
  return best;
}

const Language* LanguageNamed(std::string_view name) {
  for (const Language& language : table()) {
    if (language.name == name) return &language;
  }
  return nullptr;
}

bool HasGeneratedMarker(std::string_view head) {
  std::size_t lineEnd = 0;
  for (int line = 0; line < 5 && lineEnd < head.size(); ++line) {
    std::size_t next = head.find('\n', lineEnd);
    if (next == std::string_view::npos) next = head.size();
    if (head.substr(lineEnd, next - lineEnd).find("@generated") != std::string_view::npos) {
      return true;
    }
    lineEnd = next + 1;
  }
  return false;
}

}  // namespace corvane::extract
