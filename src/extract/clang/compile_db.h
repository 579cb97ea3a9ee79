// The compilation database as build systems write it (compile_commands.json): each entry's
// working directory, source file and compiler command, turned into the argument list that
// libclang's front end needs to parse the file the way the named compiler did.
#ifndef CORVANE_EXTRACT_CLANG_COMPILE_DB_H_
#define CORVANE_EXTRACT_CLANG_COMPILE_DB_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvane::extract {

struct CompileCommand {
  std::string directory;               // absolute working directory of the compile
  std::string file;                    // the source file, absolute and lexically normal
  std::vector<std::string> arguments;  // the compiler's arguments as written (argv[0] first)
};

// Reads the database at `path` (a compile_commands.json file). Errors name the file: one that
// cannot be read, malformed JSON (with the line and column), or an entry without "directory",
// "file", or one of "arguments" / "command".
base::Result<std::vector<CompileCommand>> LoadCompileDatabase(const std::string& path);

// Splits a "command" string as a POSIX shell splits words: blanks separate, single quotes keep
// everything, double quotes keep everything but \" \\ \$ \`, a backslash outside quotes keeps
// the next character.
std::vector<std::string> SplitCommandLine(std::string_view command);

// The arguments for libclang (argv[0] first, the source file itself left out): output, "-c" and
// dependency-file options dropped, "-working-directory" added so relative paths resolve against
// the entry's directory, and for a GCC compiler that names no -std, GCC 12's default for C++
// (gnu++17, where clang 14 would assume C++14). Flags clang does not know are kept.
std::vector<std::string> ClangArguments(const CompileCommand& command);

// True when the compiler driver takes the entry's source for assembler: the last "-x" before
// the source names "assembler" or "assembler-with-cpp", or without one ("-x none" included) the
// file ends in .s, .S, .sx or .asm. Such entries are not C, C++ or Objective-C and are not indexed.
bool IsAssemblerSource(const CompileCommand& command);

// `path` made absolute against `base` (when relative) with "." and ".." removed lexically.
std::string AbsolutePath(const std::string& base, const std::string& path);

}  // namespace corvane::extract

#endif  // CORVANE_EXTRACT_CLANG_COMPILE_DB_H_
