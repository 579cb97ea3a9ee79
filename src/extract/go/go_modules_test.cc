/*
 * Checks the reading of a module path from go.mod text and the naming of a package directory
 * through a map of module directories. Both functions work on strings held in memory, so the cases
 * need no files.
 */
#include "extract/go/go_modules.h"

#include <gtest/gtest.h>

namespace corvane::extract::go {
namespace {

TEST(GoModulesTest, ModulePathIsReadAsTheGoCommandReadsIt) {
  EXPECT_EQ(ModulePathOf("module example.com/m\n\ngo 1.21\n"), "example.com/m");
  EXPECT_EQ(ModulePathOf("// comment\nmodule \"example.com/q\" // trailing\r\n"), "example.com/q");
  EXPECT_EQ(ModulePathOf("\tmodule   `example.com/raw`\n"), "example.com/raw");
  EXPECT_EQ(ModulePathOf("go 1.21\nrequire x v1.0.0\n"), "");
  // The keyword must be followed by a space or tab, so `modules` is not read as the directive.
  EXPECT_EQ(ModulePathOf("modules example.com/no\n"), "");
  EXPECT_EQ(ModulePathOf(""), "");
}

TEST(GoModulesTest, ImportPathComesFromTheNearestModuleAbove) {
  std::map<std::string, std::string> modules = {{"", "example.com/top"},
                                                {"sub", "example.com/sub"},
                                                {"src", "std"},
                                                {"src/cmd", "cmd"},
                                                {"sub/tools", ""}};
  EXPECT_EQ(ImportPathOf(modules, ""), "example.com/top");
  EXPECT_EQ(ImportPathOf(modules, "internal/store"), "example.com/top/internal/store");
  EXPECT_EQ(ImportPathOf(modules, "sub"), "example.com/sub");
  EXPECT_EQ(ImportPathOf(modules, "sub/x/y"), "example.com/sub/x/y");
  // Parents are found by cutting at slashes, so `subway` goes straight to the root and does not
  // match `sub`.
  EXPECT_EQ(ImportPathOf(modules, "subway"), "example.com/top/subway");
  EXPECT_EQ(ImportPathOf(modules, "src/net/http"), "net/http");
  // `src/cmd` is nearer than `src`, and only `std` loses its name.
  EXPECT_EQ(ImportPathOf(modules, "src/cmd/go"), "cmd/go");
  EXPECT_EQ(ImportPathOf(modules, "sub/tools/gen"), "sub/tools/gen");  // its go.mod names none
  EXPECT_EQ(ImportPathOf({}, "tools/gen"), "tools/gen");
}

}  // namespace
}  // namespace corvane::extract::go
