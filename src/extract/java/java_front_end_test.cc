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
    summaries[i].reset();  // as the shared layer does: later files must not need it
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
      {"HierarchyDispatchesAndGenerics",
       {{{"h/Shapes.java",
          "package h;\n"
          "interface Shape { double area(); default String describe() { return name(); }\n"
          "  String name(); static Shape unit() { return new Square(1); } }\n"
          "abstract class Base implements Shape { public String name() { return \"base\"; } }\n"
          "class Square extends Base { Square(int s) {} public double area() { return 1; }\n"
          "  @Override public String name() { return \"sq\"; } }\n"
          "class Circle extends Base { public double area() { return 3; } }\n"
          "class Box<T extends Shape> { T item; double measure() { return item.area(); } }\n"
          "class Use { void run(Shape s, Base b) { s.area(); b.describe(); Shape.unit();\n"
          "  new Box<Square>().measure(); } }\n"}}},
       "h.Base -> h.Shape INHERITS\n"
       "h.Base.name() -> h.Square.name() DISPATCHES\n"
       "h.Box.measure() -> h.Shape.area() CALLS type\n"
       "h.Circle -> h.Base INHERITS\n"
       "h.Circle.<init>() -> h.Base.<init>() CALLS implicit\n"
       "h.Shape.area() -> h.Circle.area() DISPATCHES\n"
       "h.Shape.area() -> h.Square.area() DISPATCHES\n"
       "h.Shape.describe() -> h.Shape.name() CALLS direct\n"
       "h.Shape.name() -> h.Base.name() DISPATCHES\n"
       "h.Shape.name() -> h.Square.name() DISPATCHES\n"
       "h.Shape.unit() -> h.Square.<init>(int) CALLS new\n"
       "h.Square -> h.Base INHERITS\n"
       "h.Square.<init>(int) -> h.Base.<init>() CALLS implicit\n"
       "h.Use.run(Shape,Base) -> h.Box.<init>() CALLS new\n"
       "h.Use.run(Shape,Base) -> h.Box.measure() CALLS type\n"
       "h.Use.run(Shape,Base) -> h.Shape.area() CALLS type\n"
       "h.Use.run(Shape,Base) -> h.Shape.describe() CALLS type\n"
       "h.Use.run(Shape,Base) -> h.Shape.unit() CALLS static\n"},
      {"ConstructorsInitialisersAndNestedClasses",
       {{{"c/Outer.java",
          "package c;\n"
          "class Parent { Parent() {} Parent(int x) {} void hook() {} }\n"
          "class Outer extends Parent {\n"
          "  static final Registry REG = Registry.create();\n"
          "  static { Registry.create(); }\n"
          "  private final Registry own = new Registry();\n"
          "  Outer() { this(1); }\n"
          "  Outer(int x) { super(x); }\n"
          "  Outer(String s) { }\n"
          "  class Inner { void poke() { hook(); Outer.this.hook(); } }\n"
          "  static class Nested { Nested() { new Outer().new Inner().poke(); } }\n"
          "  void run() {\n"
          "    Runnable r = new Runnable() { public void run() { hook(); } };\n"
          "    class Local { void go() { run(); } }\n"
          "    new Local().go();\n"
          "  }\n"
          "}\n"
          "class Registry { static Registry create() { return new Registry(); } }\n"
          "enum Op { PLUS { int apply(int a) { return a; } }, MINUS(2);\n"
          "  Op() {} Op(int k) {} int apply(int a) { return 0; } }\n"
          "record Point(int x, int y) { Point { check(x); } static void check(int v) {}\n"
          "  int sum() { return x() + y; } }\n"}}},
       "c.Op.<clinit>() -> c.Op.<init>() CALLS new\n"
       "c.Op.<clinit>() -> c.Op.<init>(int) CALLS new\n"
       "c.Op.PLUS -> c.Op INHERITS\n"
       "c.Op.apply(int) -> c.Op.PLUS.apply(int) DISPATCHES\n"
       "c.Outer -> c.Parent INHERITS\n"
       "c.Outer$Inner.poke() -> c.Parent.hook() CALLS direct\n"
       "c.Outer$Inner.poke() -> c.Parent.hook() CALLS type\n"
       "c.Outer$Nested.<init>() -> c.Outer$Inner.<init>() CALLS new\n"
       "c.Outer$Nested.<init>() -> c.Outer$Inner.poke() CALLS type\n"
       "c.Outer$Nested.<init>() -> c.Outer.<init>() CALLS new\n"
       "c.Outer.<clinit>() -> c.Registry.create() CALLS static\n"
       "c.Outer.<init>() -> c.Outer.<init>(int) CALLS direct\n"
       "c.Outer.<init>(String) -> c.Parent.<init>() CALLS implicit\n"
       "c.Outer.<init>(String) -> c.Registry.<init>() CALLS new\n"
       "c.Outer.<init>(int) -> c.Parent.<init>(int) CALLS direct\n"
       "c.Outer.<init>(int) -> c.Registry.<init>() CALLS new\n"
       "c.Outer.run$1.run() -> c.Parent.hook() CALLS direct\n"
       "c.Outer.run$Local.go() -> c.Outer.run() CALLS direct\n"
       "c.Outer.run() -> c.Outer.run$Local.<init>() CALLS new\n"
       "c.Outer.run() -> c.Outer.run$Local.go() CALLS type\n"
       "c.Point.<init>(int,int) -> c.Point.check(int) CALLS direct\n"
       "c.Point.sum() -> c.Point.x() CALLS direct\n"
       "c.Registry.create() -> c.Registry.<init>() CALLS new\n"},
      {"ReferencesLambdasAndReflection",
       {{{"r/R.java",
          "package r;\n"
          "import java.util.function.Function;\n"
          "class R {\n"
          "  static int parse(String s) { return 0; }\n"
          "  int size() { return 0; }\n"
          "  R() {}\n"
          "  void run(java.util.List<String> xs) throws Exception {\n"
          "    Function<String, Integer> f = R::parse;\n"
          "    java.util.function.Supplier<R> make = R::new;\n"
          "    Runnable s = this::size;\n"
          "    xs.forEach(x -> parse(x));\n"
          "    Class.forName(\"r.R\").getMethod(\"size\");\n"
          "    R.class.getDeclaredMethod(\"parse\", String.class);\n"
          "  }\n"
          "}\n"}}},
       "r.R.run(java.util.List) -> r.R.<init>() REFERENCES reference\n"
       "r.R.run(java.util.List) -> r.R.parse(String) CALLS direct\n"
       "r.R.run(java.util.List) -> r.R.parse(String) REFERENCES reference\n"
       "r.R.run(java.util.List) -> r.R.parse(String) REFERENCES reflection\n"
       "r.R.run(java.util.List) -> r.R.size() REFERENCES reference\n"
       "r.R.run(java.util.List) -> r.R.size() REFERENCES reflection\n"},
      {"NarrowedReceiversAndInheritedImplementations",
       {{{"n/Use.java",
          "package n;\n"
          "interface Shape { String name(); }\n"
          "class Base { public String name() { return \"b\"; } }\n"
          "class Square extends Base implements Shape { }\n"
          "class Circle implements Shape {\n"
          "  public String name() { return \"c\"; } public String toString() { return \"C\"; } }\n"
          "interface Greeter { default String greet() { return \"\"; } }\n"
          "interface Polite extends Greeter { default String greet() { return \"please\"; } }\n"
          "class Root { public String greet() { return \"r\"; } }\n"
          "class Mid extends Root { }\n"
          "class Both extends Mid implements Greeter { }\n"
          "class Pick implements Greeter, Polite { }\n"
          "class Use {\n"
          "  void created(Shape s) {\n"
          "    Shape fixed = new Circle(); fixed.name();\n"
          "    Shape moved = new Circle(); moved = s; moved.name();\n"
          "  }\n"
          "  void tested(Object o) { if (o instanceof Circle) o.toString(); }\n"
          "  void sameClass(Object o) { if (o.getClass() == Circle.class && o != null) "
          "o.toString(); }\n"
          "  void isInstance(Object o) { if (Circle.class.isInstance(o)) { o.toString(); } }\n"
          "  void assignable(Object o) { if (Circle.class.isAssignableFrom(o.getClass())) "
          "o.toString(); }\n"
          "  void outside(Object o) { if (o instanceof Circle) { } else { o.toString(); } "
          "o.hashCode(); }\n"
          "  void unrelated(Shape s) { if (s instanceof Runnable) s.name(); }\n"
          "  void classesFirst() { new Both().greet(); new Pick().greet(); }\n"
          "}\n"}}},
       "n.Both -> n.Greeter INHERITS\n"
       "n.Both -> n.Mid INHERITS\n"
       "n.Both.<init>() -> n.Mid.<init>() CALLS implicit\n"
       "n.Circle -> n.Shape INHERITS\n"
       "n.Greeter.greet() -> n.Polite.greet() DISPATCHES\n"
       "n.Greeter.greet() -> n.Root.greet() DISPATCHES\n"
       "n.Mid -> n.Root INHERITS\n"
       "n.Mid.<init>() -> n.Root.<init>() CALLS implicit\n"
       "n.Pick -> n.Greeter INHERITS\n"
       "n.Pick -> n.Polite INHERITS\n"
       "n.Polite -> n.Greeter INHERITS\n"
       "n.Shape.name() -> n.Base.name() DISPATCHES\n"
       "n.Shape.name() -> n.Circle.name() DISPATCHES\n"
       "n.Square -> n.Base INHERITS\n"
       "n.Square -> n.Shape INHERITS\n"
       "n.Square.<init>() -> n.Base.<init>() CALLS implicit\n"
       "n.Use.assignable(Object) -> n.Circle.toString() CALLS type\n"
       "n.Use.classesFirst() -> n.Both.<init>() CALLS new\n"
       "n.Use.classesFirst() -> n.Pick.<init>() CALLS new\n"
       "n.Use.classesFirst() -> n.Polite.greet() CALLS type\n"
       "n.Use.classesFirst() -> n.Root.greet() CALLS type\n"
       "n.Use.created(Shape) -> n.Circle.<init>() CALLS new\n"
       "n.Use.created(Shape) -> n.Circle.name() CALLS type\n"
       "n.Use.created(Shape) -> n.Shape.name() CALLS type\n"
       "n.Use.isInstance(Object) -> n.Circle.toString() CALLS type\n"
       "n.Use.sameClass(Object) -> n.Circle.toString() CALLS type\n"
       "n.Use.tested(Object) -> n.Circle.toString() CALLS type\n"
       "n.Use.unrelated(Shape) -> n.Shape.name() CALLS type\n"},
      {"FunctionsAsValues",
       {{{"f/Each.java",
          "package f;\n"
          "import java.util.function.Consumer;\n"
          "interface Task { void run(); }\n"
          "class Each {\n"
          "  static void each(Consumer<String> f) { f.accept(\"x\"); f.andThen(f); }\n"
          "  static void later(Task t) { t.run(); }\n"
          "  static void keep(Task t) { }\n"
          "  static void pick(String s) { } static void pick(Task t) { t.run(); }\n"
          "}\n"},
         {"f/Use.java",
          "package f;\n"
          "import java.util.function.Supplier;\n"
          "class Use {\n"
          "  static void log(String s) {}\n"
          "  static String make() { return \"\"; }\n"
          "  Task task() { return () -> make(); }\n"
          "  void run() {\n"
          "    Supplier<String> s = Use::make; s.get();\n"
          "    Supplier<String> t = () -> make(); t.get();\n"
          "    Supplier<String> u = Use::make; u = null; u.get();\n"
          "    Each.each(Use::log);\n"
          "    Each.later(() -> log(\"a\"));\n"
          "    Each.keep(this::other);\n"
          "    Each.pick(() -> log(\"b\"));\n"
          "    Task r = (Task) this::other; r.run();\n"
          "  }\n"
          "  void other() {}\n"
          "}\n"}}},
       "f.Each.each(Consumer) -> f.Use.log(String) CALLS functional\n"
       "f.Each.later(Task) -> f.Task.run() CALLS type\n"
       "f.Each.later(Task) -> f.Use.log(String) CALLS functional\n"
       "f.Each.pick(Task) -> f.Task.run() CALLS type\n"
       "f.Each.pick(Task) -> f.Use.log(String) CALLS functional\n"
       "f.Task.run() -> f.Use.log(String) DISPATCHES functional\n"
       "f.Task.run() -> f.Use.make() DISPATCHES functional\n"
       "f.Task.run() -> f.Use.other() DISPATCHES functional\n"
       "f.Use.run() -> f.Each.each(Consumer) CALLS static\n"
       "f.Use.run() -> f.Each.keep(Task) CALLS static\n"
       "f.Use.run() -> f.Each.later(Task) CALLS static\n"
       "f.Use.run() -> f.Each.pick(Task) CALLS static\n"
       "f.Use.run() -> f.Task.run() CALLS type\n"
       "f.Use.run() -> f.Use.log(String) CALLS direct\n"
       "f.Use.run() -> f.Use.log(String) REFERENCES reference\n"
       "f.Use.run() -> f.Use.make() CALLS direct\n"
       "f.Use.run() -> f.Use.make() CALLS functional\n"
       "f.Use.run() -> f.Use.make() REFERENCES reference\n"
       "f.Use.run() -> f.Use.other() CALLS functional\n"
       "f.Use.run() -> f.Use.other() REFERENCES reference\n"
       "f.Use.task() -> f.Use.make() CALLS direct\n"},
      {"CallBySignatureWhereNoClassImplements",
       {{{"s/Listener.java",
          "package s;\n"
          "public interface Listener { void fire(); }\n"
          "interface Quiet { void hush(); }\n"
          "interface Used { void go(); }\n"
          "class Impl implements Used { public void go() {} }\n"
          "@interface Tag { String label(); }\n"
          "public class Button { public void fire() {} public void hush() {} public void go() {}\n"
          "  public String label() { return \"\"; } }\n"
          "final class Sealed { public void fire() {} }\n"
          "class Near { public void fire() {} void hush(int loud) {} }\n"},
         {"t/Far.java",
          "package t;\n"
          "class Hidden { public void hush() {} }\n"
          "public class Open extends Hidden { }\n"
          "public class Other { public void hush() {} static void fire() {} }\n"}}},
       "s.Impl -> s.Used INHERITS\n"
       "s.Listener.fire() -> s.Button.fire() DISPATCHES signature dynamic\n"
       "s.Listener.fire() -> s.Near.fire() DISPATCHES signature dynamic\n"
       "s.Quiet.hush() -> s.Button.hush() DISPATCHES signature dynamic\n"
       "s.Quiet.hush() -> t.Hidden.hush() DISPATCHES signature dynamic\n"
       "s.Quiet.hush() -> t.Other.hush() DISPATCHES signature dynamic\n"
       "s.Used.go() -> s.Impl.go() DISPATCHES\n"
       "t.Open -> t.Hidden INHERITS\n"
       "t.Open.<init>() -> t.Hidden.<init>() CALLS implicit\n"},
      {"OneLevelOfTypeArguments",
       {{{"g/Use.java",
          "package g;\n"
          "import java.util.*;\n"
          "import java.util.function.Supplier;\n"
          "class Repo { void a() {} void b() {} void c() {} void d() {} void e() {} void f() {}\n"
          "  void g() {} void h() {} void i() {} void j() {} void k() {} void z() {} }\n"
          "class Box<T> { T item; T get() { return item; } <U> U cast() { return null; } }\n"
          "class Use {\n"
          "  List<Repo> field;\n"
          "  Map<String, Repo> byName;\n"
          "  void run(List<Repo> repos, Map<String, Repo> m, Optional<? extends Repo> maybe,\n"
          "           Box<Repo> box, Supplier<Repo> s, List<?> anything, Repo[] array) {\n"
          "    repos.get(0).a();\n"
          "    field.get(0).b();\n"
          "    m.get(\"a\").c();\n"
          "    byName.getOrDefault(\"b\", null).d();\n"
          "    maybe.orElse(null).e();\n"
          "    box.get().f();\n"
          "    s.get().g();\n"
          "    repos.iterator().next().h();\n"
          "    for (var r : repos) r.i();\n"
          "    for (var r : array) r.j();\n"
          "    var made = new ArrayList<Repo>(); made.get(0).k();\n"
          "    anything.get(0).z(); box.<Repo>cast().z(); m.keySet().iterator().next().z();\n"
          "  }\n"
          "}\n"}}},
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Box.cast() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Box.get() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.a() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.b() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.c() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.d() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.e() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.f() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.g() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.h() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.i() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.j() CALLS type\n"
       "g.Use.run(List,Map,Optional,Box,Supplier,List,Repo[]) -> g.Repo.k() CALLS type\n"},
      {"LibraryHierarchyInOverloads",
       {{{"h/Sink.java",
          "package h;\n"
          "import java.util.*;\n"
          "import java.io.Reader;\n"
          "import java.io.StringReader;\n"
          "import java.lang.reflect.Type;\n"
          "class Bag extends ArrayList<String> { }\n"
          "class Sink {\n"
          "  static void take(List<String> l) {}\n"
          "  static void take(Map<String, String> m) {}\n"
          "  static void take(CharSequence s) {}\n"
          "  static void count(Collection<String> c) {}\n"
          "  static void count(Number n) {}\n"
          "  static void order(Collection<String> c) {}\n"
          "  static void order(List<String> l) {}\n"
          "  static void order(Deque<String> d) {}\n"
          "  void run(ArrayList<String> a, TreeMap<String, String> t, Short n, Bag bag) {\n"
          "    take(a); take(t); take(\"s\"); take(new StringBuilder());\n"
          "    count(bag); count(n); count(a);\n"
          "    order(a); order(bag); order(new ArrayDeque<String>());\n"
          "  }\n"
          "  static void parse(Class<?> c) {}\n"
          "  static void parse(Type t) {}\n"
          "  static void say(String s) {}\n"
          "  static void say(CharSequence s) {}\n"
          "  static void read(String s) {}\n"
          "  static void read(Reader r) {}\n"
          "  void more(CharSequence cs, Type t) {\n"
          "    parse(Sink.class); parse(t); say(cs); say(\"x\");\n"
          "    read(new StringReader(\"x\")); read(\"x\");\n"
          "  }\n"
          "}\n"}}},
       "h.Sink.more(CharSequence,Type) -> h.Sink.parse(Class) CALLS direct\n"
       "h.Sink.more(CharSequence,Type) -> h.Sink.parse(Type) CALLS direct\n"
       "h.Sink.more(CharSequence,Type) -> h.Sink.read(Reader) CALLS direct\n"
       "h.Sink.more(CharSequence,Type) -> h.Sink.read(String) CALLS direct\n"
       "h.Sink.more(CharSequence,Type) -> h.Sink.say(CharSequence) CALLS direct\n"
       "h.Sink.more(CharSequence,Type) -> h.Sink.say(String) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.count(Collection) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.count(Number) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.order(Deque) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.order(List) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.take(CharSequence) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.take(List) CALLS direct\n"
       "h.Sink.run(ArrayList,TreeMap,Short,Bag) -> h.Sink.take(Map) CALLS direct\n"},
      {"TypeParametersTakeTheClassesCallersPass",
       {{{"tv/Use.java",
          "package tv;\n"
          "class Target { public String toString() { return \"t\"; } }\n"
          "class Plain { }\n"
          "class Job implements Runnable { public void run() {} }\n"
          "class Task implements Runnable { public void run() {} }\n"
          "class Use {\n"
          "  static <T> void cast(Class<T> c, Object o) { T t = c.cast(o); t.toString(); }\n"
          "  static <T extends Runnable> void start(T... jobs) { for (T j : jobs) j.run(); }\n"
          "  static <R extends Runnable> void once(R r) { r.run(); }\n"
          "  static <S> void unused(S s) { s.toString(); }\n"
          "  void main() {\n"
          "    cast(Target.class, new Target());\n"
          "    cast(Plain.class, new Plain());\n"
          "    start(new Job());\n"
          "    once(new Task());\n"
          "  }\n"
          "}\n"}}},
       "tv.Use.cast(Class,Object) -> tv.Target.toString() CALLS type\n"
       "tv.Use.main() -> tv.Job.<init>() CALLS new\n"
       "tv.Use.main() -> tv.Plain.<init>() CALLS new\n"
       "tv.Use.main() -> tv.Target.<init>() CALLS new\n"
       "tv.Use.main() -> tv.Task.<init>() CALLS new\n"
       "tv.Use.main() -> tv.Use.cast(Class,Object) CALLS direct\n"
       "tv.Use.main() -> tv.Use.once(R) CALLS direct\n"
       "tv.Use.main() -> tv.Use.start(T...) CALLS direct\n"
       "tv.Use.once(R) -> tv.Task.run() CALLS type\n"
       "tv.Use.start(T...) -> tv.Job.run() CALLS type\n"},
      {"SameClassInTwoModulesKeptApart",
       {{{"a/src/main/java/x/Util.java",
          "package x;\npublic class Util { public static void go() {} }\n"},
         {"a/src/main/java/x/UseA.java", "package x;\nclass UseA { void f() { Util.go(); } }\n"},
         {"b/src/main/java/x/Util.java",
          "package x;\npublic class Util { public static void go() {} }\n"},
         {"b/src/main/java/x/UseB.java", "package x;\nclass UseB { void f() { Util.go(); } }\n"}}},
       "x.UseA.f() -> a/src/main/java/x/Util.java:x.Util.go() CALLS static\n"
       "x.UseB.f() -> b/src/main/java/x/Util.java:x.Util.go() CALLS static\n"},
  };
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JavaFrontEndTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace corvane::extract
