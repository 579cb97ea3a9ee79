#include "extract/typescript/module_resolver.h"

#include <gtest/gtest.h>

#include "testing/run_binary.h"

namespace corvane::extract {
namespace {

TEST(ModuleResolverTest, StripJsonCommentsKeepsStringsAndDropsTrailingCommas) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"{\"a\": 1, // note\n}", "{\"a\": 1 \n}"},
      {"{\"u\": \"http://x/*y*/\"}", "{\"u\": \"http://x/*y*/\"}"},
      {"{\"q\": \"a\\\"//b\",}", "{\"q\": \"a\\\"//b\"}"},
      {"[1, /* two */ 2, /* end */\n]", "[1,   2  \n]"},
      {"{\"a\": [1,],}", "{\"a\": [1]}"},
      {"/* unterminated", " "},
  };
  for (const Case& c : cases) EXPECT_EQ(StripJsonComments(c.in), c.out) << c.in;
}

TEST(ModuleResolverTest, ResolvesAsNodeAndTypeScriptDo) {
  testing::TempDir dir;
  dir.Write("tsconfig.json",
            "{\"compilerOptions\": {\"baseUrl\": \"src\", \"paths\": {\"@/*\": [\"*\"], "
            "\"@/ui/*\": [\"components/*\"]}}}");
  std::vector<std::string> files = {
      "src/a.ts",         "src/b/index.tsx", "src/c.mts",    "src/components/button.tsx",
      "src/ui/button.ts", "src/lib.js",      "tsconfig.json"};
  std::vector<std::string> problems;
  ModuleResolver resolver(dir.path(), files, problems);
  EXPECT_TRUE(problems.empty());
  struct Case {
    std::string from, spec, file, external;
  } cases[] = {
      {"src/x.ts", "./a", "src/a.ts", ""},
      {"src/x.ts", "./a.js", "src/a.ts", ""},  // TypeScript's own file for the emitted name
      {"src/x.ts", "./b", "src/b/index.tsx", ""},
      {"src/x.ts", "./c.mjs", "src/c.mts", ""},
      {"src/x.ts", "./lib", "src/lib.js", ""},
      {"src/x.ts", "@/ui/button", "src/components/button.tsx", ""},  // the longer prefix wins
      {"src/x.ts", "@/a", "src/a.ts", ""},
      {"src/x.ts", "b", "src/b/index.tsx", ""},  // baseUrl
      {"src/x.ts", "../../outside", "", "../../outside"},
      {"src/x.ts", "react", "", "react"},
      {"src/x.ts", "./missing", "", "./missing"},
  };
  for (const Case& c : cases) {
    ModuleTarget t = resolver.Resolve(c.from, c.spec);
    EXPECT_EQ(t.file, c.file) << c.spec;
    EXPECT_EQ(t.external, c.external) << c.spec;
  }
}

}  // namespace
}  // namespace corvane::extract
