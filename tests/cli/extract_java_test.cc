// End-to-end cases of corvane-extract over Java sources: a multi-module Maven layout with its
// summary and exact edges, deterministic bytes, generated files, and bad input, each with its
// exact line in the summary.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

RunOutput extract(const std::string& cwd, std::vector<std::string> args) {
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = cwd;
  args.insert(args.begin(), "-quiet");
  return RunCorvane(args, options);
}

std::string summaryOf(const RunOutput& r) {
  return std::regex_replace(r.err, std::regex(" in [0-9]+\\.[0-9] s "), " in T s ");
}

void writeModules(TempDir& dir) {
  dir.Write("core/src/main/java/com/acme/store/Store.java",
            "package com.acme.store;\n"
            "public interface Store { String get(String key); }\n");
  dir.Write("core/src/main/java/com/acme/store/MemoryStore.java",
            "package com.acme.store;\n"
            "public class MemoryStore implements Store {\n"
            "  @Override public String get(String key) { return key; }\n"
            "}\n");
  dir.Write("app/src/main/java/com/acme/app/App.java",
            "package com.acme.app;\n"
            "import com.acme.store.*;\n"
            "public class App {\n"
            "  public static void main(String[] args) {\n"
            "    Store s = new MemoryStore();\n"
            "    System.out.println(s.get(args[0]));\n"
            "    s.missing();\n"
            "  }\n"
            "}\n");
}

TEST(ExtractJavaTest, MultiModuleBuildGivesCallsDispatchesAndSummary) {
  TempDir dir;
  writeModules(dir);
  RunOutput r =
      extract(dir.path(), {"-unresolved", "u.txt", "-kinds", "calls,dispatches", "-j", "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(summaryOf(r),
            "Indexed 3 files (java 3) in T s (2 workers)\n"
            "Resolved call sites, java: 75.0% (3 of 4)\n"
            "Wrote 1 unresolved call site to u.txt\n"
            "Nodes: 11 (class 3, file 3, method 5)\n"
            "Edges: 3 (CALLS 2, DISPATCHES 1)\n"
            "Wrote ./nodes.json and ./edges.json\n");
  EXPECT_EQ(ReadFileText(dir.path() + "/u.txt"),
            "app/src/main/java/com/acme/app/App.java:7:5: s.missing\n");
  EXPECT_EQ(ReadFileText(dir.path() + "/edges.json"),
            "{\"edges\":[{\"source_id\":\"com.acme.app.App.main(String[])\",\"target_id\":"
            "\"com.acme.store.MemoryStore.\\u003cinit\\u003e()\",\"type\":\"CALLS\",\"properties\":"
            "{\"line\":5,"
            "\"column\":15,\"via\":\"new\"}},{\"source_id\":\"com.acme.app.App.main(String[])\","
            "\"target_id\":\"com.acme.store.MemoryStore.get(String)\",\"type\":\"CALLS\","
            "\"properties\":{\"line\":6,\"column\":24,\"via\":\"type\"}},{\"source_id\":"
            "\"com.acme.store.Store.get(String)\",\"target_id\":"
            "\"com.acme.store.MemoryStore.get(String)\",\"type\":\"DISPATCHES\",\"properties\":"
            "{\"line\":3}}]}\n");

  // Annotations are node properties, not edges.
  EXPECT_NE(ReadFileText(dir.path() + "/nodes.json")
                .find("\"kind\":\"method\",\"language\":\"java\",\"annotations\":[\"Override\"]"),
            std::string::npos);

  // The same bytes with two workers; -external adds the library callee.
  std::string edges = ReadFileText(dir.path() + "/edges.json");
  r = extract(dir.path(), {"-j", "2", "-kinds", "calls,dispatches"});
  EXPECT_EQ(ReadFileText(dir.path() + "/edges.json"), edges);
  r = extract(dir.path(), {"-external", "-kinds", "calls"});
  EXPECT_NE(ReadFileText(dir.path() + "/nodes.json")
                .find("{\"id\":\"java.io.PrintStream.println\",\"type\":\"external\""),
            std::string::npos);
}

TEST(ExtractJavaTest, GeneratedFileIsLeftOutUnlessKept) {
  TempDir dir;
  std::string text =
      "package gen;\nimport javax.annotation.Generated;\n@Generated(\"x\")\n"
      "public class Big {\n";
  for (int i = 0; text.size() < 4900 * 1024; ++i) {
    std::string n = std::to_string(i);
    text +=
        "  int m" + n + "(int a) { return m" + std::to_string(i > 0 ? i - 1 : 0) + "(a) + 1; }\n";
  }
  text += "}\n";
  dir.Write("src/main/java/gen/Big.java", text);
  dir.Write("src/main/java/gen/Small.java", "package gen;\nclass Small {}\n");
  RunOutput r = extract(dir.path(), {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(summaryOf(r).substr(0, summaryOf(r).find("Resolved")),
            "Indexed 1 file (java 1) in T s (1 worker)\n"
            "Left out 1 file (generated 1)\n");
  r = extract(dir.path(), {"-keep-generated", "-j", "2"});
  EXPECT_EQ(r.status, 0);
  std::string summary = summaryOf(r);
  EXPECT_EQ(summary.substr(0, summary.find("Nodes")),
            "Indexed 2 files (java 2) in T s (2 workers)\n"
            "Resolved call sites, java: 100.0% (109162 of 109162)\n");
}

struct BadInput {
  const char* name;
  const char* path;
  std::string content;
  const char* listed;  // the summary's lines about the file
  int status = 0;      // with -strict: 1
};

class ExtractJavaBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(ExtractJavaBadInputTest, IsListedAndNeverStopsTheRun) {
  const BadInput& c = GetParam();
  TempDir dir;
  dir.Write("src/main/java/a/Ok.java", "package a;\nclass Ok { void ok() { ok(); } }\n");
  dir.Write(c.path, c.content);
  RunOutput r = extract(dir.path(), {"-strict"});
  EXPECT_EQ(r.status, c.status) << r.err;
  std::string summary = summaryOf(r);
  std::size_t from = summary.find('\n') + 1;
  EXPECT_EQ(summary.substr(from, summary.find("Resolved") - from), c.listed);
  EXPECT_NE(ReadFileText(dir.path() + "/nodes.json").find("\"a.Ok.ok()\""), std::string::npos);
}

std::string nestedGenerics(int depth) {
  std::string type = "String";
  for (int i = 0; i < depth; ++i) type = "java.util.List<" + type + ">";
  return "package a;\nclass G { " + type + " deep(" + type + " x) { return deep(x); } }\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractJavaBadInputTest,
    ::testing::Values(
        BadInput{"SyntaxError", "src/main/java/a/Bad.java", "package a;\nclass Bad { void f( }\n",
                 "1 file with syntax errors (indexed as far as the parser got):\n"
                 "  src/main/java/a/Bad.java: src/main/java/a/Bad.java:2:13: syntax error\n",
                 1},
        BadInput{"PackageNotItsDirectory", "src/main/java/a/Wrong.java",
                 "package b;\nclass Wrong {}\n",
                 "1 file with syntax errors (indexed as far as the parser got):\n"
                 "  src/main/java/a/Wrong.java: src/main/java/a/Wrong.java: package b does not "
                 "match its directory, indexed under its package\n",
                 1},
        BadInput{"UnicodeEscapeInIdentifier", "src/main/java/a/U.java",
                 "package a;\nclass U { int \\u0061bc; }\n",
                 "1 file with syntax errors (indexed as far as the parser got):\n"
                 "  src/main/java/a/U.java: src/main/java/a/U.java:2:15: syntax error\n",
                 1},
        BadInput{"ModuleInfo", "src/main/java/module-info.java",
                 "module a.b { requires java.base; exports a; }\n", "", 0},
        BadInput{"DeeplyNestedGenerics", "src/main/java/a/G.java", nestedGenerics(2000), "", 0},
        BadInput{"DeepNesting", "src/main/java/a/D.java",
                 "package a;\nclass D { int x = " + std::string(100000, '(') + "1" +
                     std::string(100000, ')') + "; }\n",
                 "1 file with syntax errors (indexed as far as the parser got):\n"
                 "  src/main/java/a/D.java: src/main/java/a/D.java:2:417: nested more than 400 "
                 "levels deep\n",
                 1}),
    [](const ::testing::TestParamInfo<BadInput>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace corvane::testing
