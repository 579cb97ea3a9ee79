#include "extract/java/java_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "extract/graph_merge.h"

extern "C" const TSLanguage* tree_sitter_java(void);

namespace corvane::extract {
namespace {

struct Project {
  std::vector<std::pair<std::string, std::string>> files;  // path, text; in path order
  bool external = false;
};

struct Extracted {
  std::vector<std::string> edges;  // "source -> target KIND via [dynamic]", no CONTAINS
  std::vector<std::string> nodes;  // ids
  std::vector<std::string> unresolved;
  std::vector<std::string> problems;
};

Extracted extract(const Project& project) {
  FrontEndSettings settings;
  settings.root = "/nowhere";
  settings.external = project.external;
  std::unique_ptr<FrontEnd> frontEnd = NewJavaFrontEnd(settings);
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_java());
  std::vector<std::unique_ptr<FileSummary>> summaries;
  std::vector<const FileSummary*> pointers;
  std::vector<std::string> paths;
  Extracted out;
  for (const auto& [path, text] : project.files) {
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(),
                                          static_cast<std::uint32_t>(text.size()));
    summaries.push_back(frontEnd->Collect(ParsedFile{path, text, ts_tree_root_node(tree)}));
    if (!summaries.back()->problem.empty()) out.problems.push_back(summaries.back()->problem);
    ts_tree_delete(tree);
    pointers.push_back(summaries.back().get());
    paths.push_back(path);
  }
  ts_parser_delete(parser);
  frontEnd->Link(pointers, paths);
  std::array<bool, kEdgeKindCount> kinds{};
  kinds.fill(true);
  GraphMerger merger(kinds);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    FileResult result;
    frontEnd->Resolve(*pointers[i], paths[i], result);
    result.facts.mainFile = paths[i];
    result.facts.projectFiles = {paths[i]};
    result.facts.language = "java";
    for (const UnresolvedCall& u : result.unresolved) {
      out.unresolved.push_back(paths[i] + ":" + std::to_string(u.line) + ": " + u.callee);
    }
    merger.Add(std::move(result.facts));
  }
  ExtractedGraph graph = merger.Finish();
  for (const OutputEdge& e : graph.edges) {
    if (e.kind == EdgeKind::kContains) continue;
    std::string line = e.sourceId + " -> " + e.targetId + " " + std::string(EdgeKindName(e.kind));
    if (!e.via.empty()) line += " " + e.via;
    if (e.dynamic) line += " dynamic";
    if (std::find(out.edges.begin(), out.edges.end(), line) == out.edges.end()) {
      out.edges.push_back(line);
    }
  }
  std::sort(out.edges.begin(), out.edges.end());
  for (const OutputNode& n : graph.nodes) {
    if (n.type != "file") out.nodes.push_back(n.id);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

struct Case {
  std::string name;
  Project project;
  std::string edges;  // expected, one per line, sorted (CONTAINS left out)
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JavaFrontEndTest : public ::testing::TestWithParam<Case> {};

TEST_P(JavaFrontEndTest, ResolvesExactlyTheseEdges) {
  const Case& c = GetParam();
  Extracted got = extract(c.project);
  EXPECT_EQ(joined(got.edges), c.edges) << "unresolved:\n" << joined(got.unresolved);
}

std::vector<Case> cases() {
  return {
      {"ImportsAndPackages",
       {{{"src/main/java/com/acme/store/Cache.java",
          "package com.acme.store;\n"
          "public class Cache {\n"
          "  public static Cache open() { return new Cache(); }\n"
          "  public String get(String key, int n) { return Keys.norm(key); }\n"
          "  public static class Entry { public void touch() {} }\n"
          "}\n"},
         {"src/main/java/com/acme/store/Keys.java",
          "package com.acme.store;\n"
          "class Keys { static String norm(String k) { return k; } }\n"},
         {"src/main/java/com/acme/util/Helpers.java",
          "package com.acme.util;\n"
          "public class Helpers { public static void help() {} public static int twice(int x) { "
          "return x; } }\n"},
         {"src/main/java/com/acme/app/Main.java",
          "package com.acme.app;\n"
          "import com.acme.store.Cache;\n"
          "import com.acme.util.*;\n"
          "import static com.acme.util.Helpers.twice;\n"
          "public class Main {\n"
          "  public static void main(String[] args) {\n"
          "    Cache c = Cache.open();\n"
          "    c.get(\"k\", twice(2));\n"
          "    Helpers.help();\n"
          "    new Cache.Entry().touch();\n"
          "    com.acme.store.Cache.open();\n"
          "    System.out.println(\"x\");\n"
          "  }\n"
          "}\n"}}},
       "com.acme.app.Main.main(String[]) -> com.acme.store.Cache$Entry.<init>() CALLS new\n"
       "com.acme.app.Main.main(String[]) -> com.acme.store.Cache$Entry.touch() CALLS type\n"
       "com.acme.app.Main.main(String[]) -> com.acme.store.Cache.get(String,int) CALLS type\n"
       "com.acme.app.Main.main(String[]) -> com.acme.store.Cache.open() CALLS static\n"
       "com.acme.app.Main.main(String[]) -> com.acme.util.Helpers.help() CALLS static\n"
       "com.acme.app.Main.main(String[]) -> com.acme.util.Helpers.twice(int) CALLS import\n"
       "com.acme.store.Cache.get(String,int) -> com.acme.store.Keys.norm(String) CALLS static\n"
       "com.acme.store.Cache.open() -> com.acme.store.Cache.<init>() CALLS new\n"
       "src/main/java/com/acme/app/Main.java -> src/main/java/com/acme/store/Cache.java IMPORTS\n"
       "src/main/java/com/acme/app/Main.java -> src/main/java/com/acme/util/Helpers.java "
       "IMPORTS\n"},
      {"ReceiversFromDeclaredTypes",
       {{{"p/A.java",
          "package p;\n"
          "import java.util.List;\n"
          "class B { C next() { return new C(); } void b() {} }\n"
          "class C { void c() {} B[] bs; }\n"
          "class A extends B {\n"
          "  B field;\n"
          "  void run(B param, List<String> names, Object o, int... counts) {\n"
          "    B local = param; local.b();\n"
          "    var inferred = new C(); inferred.c();\n"
          "    field.b(); this.field.b(); param.next().c();\n"
          "    this.b(); super.b(); b();\n"
          "    ((C) o).c();\n"
          "    if (o instanceof C cc) { cc.c(); }\n"
          "    inferred.bs[0].next();\n"
          "    for (B each : inferred.bs) each.b();\n"
          "    Runnable r = () -> param.b();\n"
          "    names.get(0).length();\n"
          "  }\n"
          "  @Override void b() {}\n"
          "}\n"}}},
       "p.A -> p.B INHERITS\n"
       "p.A.<init>() -> p.B.<init>() CALLS implicit\n"
       "p.A.run(B,List,Object,int...) -> p.A.b() CALLS direct\n"
       "p.A.run(B,List,Object,int...) -> p.A.b() CALLS type\n"
       "p.A.run(B,List,Object,int...) -> p.B.b() CALLS super\n"
       "p.A.run(B,List,Object,int...) -> p.B.b() CALLS type\n"
       "p.A.run(B,List,Object,int...) -> p.B.next() CALLS type\n"
       "p.A.run(B,List,Object,int...) -> p.C.<init>() CALLS new\n"
       "p.A.run(B,List,Object,int...) -> p.C.c() CALLS type\n"
       "p.B.b() -> p.A.b() DISPATCHES\n"
       "p.B.next() -> p.C.<init>() CALLS new\n"},
      {"OverloadsByArityAndType",
       {{{"o/O.java",
          "package o;\n"
          "class O {\n"
          "  void f(int x) {} void f(long x) {} void f(String s) {} void f(Object o) {}\n"
          "  void f(int a, int b) {} void g(String... s) {} void g(String a, String b) {}\n"
          "  void h(Integer x) {} void h(Object x) {}\n"
          "  void run(Object unknown) {\n"
          "    f(1); f(1L); f(\"s\"); f(this); f(1, 2); f(null == null);\n"
          "    g(\"a\", \"b\"); g(\"a\"); g(); g(\"a\", \"b\", \"c\");\n"
          "    h(3);\n"
          "    f(mystery());\n"
          "  }\n"
          "  static Undeclared mystery() { return null; }\n"
          "}\n"}}},
       "o.O.run(Object) -> o.O.f(Object) CALLS direct\n"
       "o.O.run(Object) -> o.O.f(Object) CALLS direct dynamic\n"
       "o.O.run(Object) -> o.O.f(String) CALLS direct\n"
       "o.O.run(Object) -> o.O.f(String) CALLS direct dynamic\n"
       "o.O.run(Object) -> o.O.f(int) CALLS direct\n"
       "o.O.run(Object) -> o.O.f(int) CALLS direct dynamic\n"
       "o.O.run(Object) -> o.O.f(int,int) CALLS direct\n"
       "o.O.run(Object) -> o.O.f(long) CALLS direct\n"
       "o.O.run(Object) -> o.O.f(long) CALLS direct dynamic\n"
       "o.O.run(Object) -> o.O.g(String,String) CALLS direct\n"
       "o.O.run(Object) -> o.O.g(String...) CALLS direct\n"
       "o.O.run(Object) -> o.O.h(Integer) CALLS direct\n"
       "o.O.run(Object) -> o.O.mystery() CALLS direct\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JavaFrontEndTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace corvane::extract
