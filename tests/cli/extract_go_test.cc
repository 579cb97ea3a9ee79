// The Go front end of corvane-extract on small fixture modules, each a row with its exact
// expected edges (CONTAINS left out: every definition has one): package-qualified and
// same-package calls, receivers from declarations and inference, embedding, generics,
// interfaces with their DISPATCHES edges, function values, modules, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

struct GoCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string edges;  // one "KIND source -> target line:column via [dynamic]" per line
};

// The edges file as lines, CONTAINS left out.
std::string edgeLines(const std::string& json) {
  static const std::regex edge(
      "\\{\"source_id\":\"([^\"]*)\",\"target_id\":\"([^\"]*)\",\"type\":\"([A-Z]+)\","
      "\"properties\":\\{([^}]*)\\}\\}");
  static const std::regex line("\"line\":([0-9]+)"), column("\"column\":([0-9]+)"),
      via("\"via\":\"([^\"]*)\"");
  std::vector<std::string> lines;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), edge); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[3] == "CONTAINS") continue;
    std::string props = m[4],
                text = std::string(m[3]) + " " + std::string(m[1]) + " -> " + std::string(m[2]);
    std::smatch p;
    if (std::regex_search(props, p, line) && p[1] != "0") text += " " + std::string(p[1]);
    if (std::regex_search(props, p, column) && p[1] != "0") text += ":" + std::string(p[1]);
    if (std::regex_search(props, p, via)) text += " " + std::string(p[1]);
    if (props.find("\"dynamic\":true") != std::string::npos) text += " dynamic";
    lines.push_back(text + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

class ExtractGoTest : public ::testing::TestWithParam<GoCase> {};

TEST_P(ExtractGoTest, WritesExactlyTheExpectedEdges) {
  const GoCase& c = GetParam();
  TempDir dir;
  for (const auto& [path, text] : c.files) dir.Write(path, text);
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet", "-lang", "go"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  // Both sides sorted: the order of the file is the determinism tests' concern.
  std::vector<std::string> expected;
  for (std::size_t at = 0; at < c.edges.size();) {
    std::size_t end = c.edges.find('\n', at) + 1;
    expected.push_back(c.edges.substr(at, end - at));
    at = end;
  }
  std::sort(expected.begin(), expected.end());
  std::string want;
  for (const std::string& l : expected) want += l;
  EXPECT_EQ(edgeLines(ReadFileText(dir.path() + "/edges.json")), want) << r.err;
}

const char* kGoMod = "module example.com/m\n\ngo 1.19\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractGoTest,
    ::testing::Values(
        // Calls through imports (an alias, a dot import; a `_` import is an IMPORTS edge only),
        // within a package across files, and init functions called by their file.
        GoCase{"ImportsAndPackages",
               {{"go.mod", kGoMod},
                {"a/a.go", "package a\n\nfunc A() { b() }\n\nfunc init() { A() }\n"},
                {"a/b.go", "package a\n\nfunc b() {}\n\nfunc init() {}\n"},
                {"c/c.go", "package c\n\nfunc C() {}\n"},
                {"d/d.go", "package d\n\nfunc init() {}\n"},
                {"main.go",
                 "package main\n\nimport (\n\taa \"example.com/m/a\"\n\t. \"example.com/m/c\"\n"
                 "\t_ \"example.com/m/d\"\n\t\"fmt\"\n)\n\nfunc main() {\n\taa.A()\n\tC()\n"
                 "\tfmt.Println()\n}\n"}},
               "CALLS a/a.go -> example.com/m/a.init.0 5:1 init\n"
               "IMPORTS main.go -> a/a.go 4\n"
               "IMPORTS main.go -> c/c.go 5\n"
               "IMPORTS main.go -> d/d.go 6\n"
               "CALLS a/b.go -> example.com/m/a.init.1 5:1 init\n"
               "CALLS d/d.go -> example.com/m/d.init.0 3:1 init\n"
               "CALLS example.com/m.main -> example.com/m/a.A 11:2 import\n"
               "CALLS example.com/m.main -> example.com/m/c.C 12:2 import\n"
               "CALLS example.com/m/a.A -> example.com/m/a.b 3:12 direct\n"
               "CALLS example.com/m/a.init.0 -> example.com/m/a.A 5:15 direct\n"},
        // Receiver types: declared variables, composite literals, constructors' declared
        // results (several), fields, parameters, range variables, type switches and
        // assertions, embedded structs and a generic type.
        GoCase{"Receivers",
               {{"go.mod", kGoMod},
                {"s/s.go",
                 "package s\n\ntype T struct{ in *Inner }\n\ntype Inner struct{}\n\n"
                 "func (i *Inner) Do() {}\n\nfunc (t T) Val() {}\n\nfunc (t *T) Ptr() *Inner "
                 "{ return t.in }\n\nfunc NewT() (*T, error) { return &T{}, nil }\n\n"
                 "type Outer struct {\n\t*T\n}\n\ntype List[E any] struct{ items []E }\n\n"
                 "func (l *List[E]) Push(e E) {}\n\nfunc NewList[E any]() *List[E] { return "
                 "&List[E]{} }\n"},
                {"main.go",
                 "package main\n\nimport \"example.com/m/s\"\n\nfunc main() {\n"
                 "\tvar a s.T\n\ta.Val()\n"                                              // 7
                 "\tb := s.T{}\n\tb.Ptr()\n"                                             // 8, 9
                 "\tc := &s.T{}\n\tc.Ptr().Do()\n"                                       // 10, 11
                 "\td, _ := s.NewT()\n\td.Val()\n"                                       // 12, 13
                 "\tts := []*s.T{d}\n\tfor _, t := range ts {\n\t\tt.Val()\n\t}\n"       // 16
                 "\tm := map[string]s.T{}\n\tfor _, v := range m {\n\t\tv.Val()\n\t}\n"  // 20
                 "\tvar x interface{} = d\n\tswitch y := x.(type) {\n\tcase *s.T:\n"
                 "\t\ty.Ptr()\n\t}\n"                          // 25
                 "\tx.(*s.T).Val()\n"                          // 27
                 "\to := s.Outer{}\n\to.Val()\n\to.in.Do()\n"  // 29, 30
                 "\tl := s.NewList[int]()\n\tl.Push(1)\n"      // 32
                 "\tuse(d)\n}\n\nfunc use(p *s.T) { p.Ptr() }\n"}},
               "CALLS example.com/m.main -> example.com/m.use 33:2 direct\n"
               "CALLS example.com/m.main -> example.com/m/s.(*Inner).Do 11:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.(*Inner).Do 30:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.(*List).Push 32:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.(*T).Ptr 9:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.(*T).Ptr 11:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.(*T).Ptr 25:3 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.NewList 31:7 import\n"
               "CALLS example.com/m.main -> example.com/m/s.NewT 12:10 import\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 7:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 13:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 16:3 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 20:3 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 27:2 inferred\n"
               "CALLS example.com/m.main -> example.com/m/s.T.Val 29:2 inferred\n"
               "CALLS example.com/m.use -> example.com/m/s.(*T).Ptr 36:20 inferred\n"
               "IMPORTS main.go -> s/s.go 3\n"},
        // A call through an interface goes to the interface method; DISPATCHES lead from it to
        // every type whose method set has the interface's methods (pointer or value
        // receivers, promoted methods, embedded interfaces); a type missing a method or with
        // another arity does not satisfy it.
        GoCase{"Interfaces",
               {{"go.mod", kGoMod},
                {"i.go",
                 "package main\n\ntype Reader interface{ Read(p []byte) (int, error) }\n\n"
                 "type Closer interface{ Close() error }\n\ntype ReadCloser interface {\n"
                 "\tReader\n\tCloser\n}\n\ntype File struct{}\n\nfunc (f *File) Read(p []byte) "
                 "(int, error) { return 0, nil }\n\nfunc (f File) Close() error { return nil }\n"
                 "\ntype Wrapped struct{ File }\n\ntype Half struct{}\n\nfunc (Half) Read(p "
                 "[]byte) (int, error) { return 0, nil }\n\ntype Odd struct{}\n\nfunc (Odd) "
                 "Close() {}\n\nfunc use(rc ReadCloser) {\n\trc.Read(nil)\n\trc.Close()\n}\n\n"
                 "func gen[T Reader](r T) { r.Read(nil) }\n"}},
               "DISPATCHES example.com/m.Closer.Close -> example.com/m.File.Close dynamic\n"
               "DISPATCHES example.com/m.Reader.Read -> example.com/m.(*File).Read dynamic\n"
               "DISPATCHES example.com/m.Reader.Read -> example.com/m.Half.Read dynamic\n"
               "CALLS example.com/m.gen -> example.com/m.Reader.Read 33:27 interface dynamic\n"
               "CALLS example.com/m.use -> example.com/m.Closer.Close 30:2 interface dynamic\n"
               "CALLS example.com/m.use -> example.com/m.Reader.Read 29:2 interface dynamic\n"},
        // The standard library's interfaces are not parsed, yet a call through `io.Writer`, an
        // `error` or a project interface embedding `io.Reader` reaches an external node with
        // DISPATCHES to the project's implementations.
        GoCase{"StandardLibraryInterfaces",
               {{"go.mod", kGoMod},
                {"w.go",
                 "package main\n\nimport \"io\"\n\ntype Buf struct{}\n\nfunc (b *Buf) Write(p "
                 "[]byte) (int, error) { return 0, nil }\n\nfunc (b *Buf) Read(p []byte) (int, "
                 "error) { return 0, nil }\n\ntype E struct{}\n\nfunc (E) Error() string { return "
                 "\"\" }\n\ntype Source interface {\n\tio.Reader\n}\n\nfunc use(w io.Writer, err "
                 "error, s Source) {\n\tw.Write(nil)\n\t_ = err.Error()\n\ts.Read(nil)\n}\n"}},
               "CALLS example.com/m.use -> error.Error 21:6 interface dynamic\n"
               "CALLS example.com/m.use -> io.Reader.Read 22:2 interface dynamic\n"
               "CALLS example.com/m.use -> io.Writer.Write 20:2 interface dynamic\n"
               "DISPATCHES error.Error -> example.com/m.E.Error dynamic\n"
               "DISPATCHES io.Reader.Read -> example.com/m.(*Buf).Read dynamic\n"
               "DISPATCHES io.Writer.Write -> example.com/m.(*Buf).Write dynamic\n"},
        // Function values: arguments, struct fields and map values (handler tables), method
        // values and method expressions, a variable that is called, go and defer, and
        // http.HandleFunc.
        GoCase{"FunctionValues",
               {{"go.mod", kGoMod},
                {"main.go",
                 "package main\n\nimport \"net/http\"\n\ntype S struct{ h func() }\n\n"
                 "func (s *S) M() {}\n\nfunc a() {}\n\nfunc b(w http.ResponseWriter, r "
                 "*http.Request) {}\n\nvar table = map[string]func(){\"a\": a}\n\n"
                 "func run(f func()) { f() }\n\nfunc main() {\n"                     // 17
                 "\trun(a)\n\ts := &S{h: a}\n\tmv := s.M\n\tmv()\n\tme := (*S).M\n"  // 22
                 "\tme(s)\n\tgo a()\n\tdefer a()\n\thttp.HandleFunc(\"/\", b)\n\ts.h()\n}\n"}},
               "REFERENCES example.com/m.main -> example.com/m.(*S).M 20:10\n"
               "REFERENCES example.com/m.main -> example.com/m.(*S).M 22:13\n"
               "CALLS example.com/m.main -> example.com/m.(*S).M 21:2 value\n"
               "CALLS example.com/m.main -> example.com/m.(*S).M 23:2 value\n"
               "REFERENCES example.com/m.main -> example.com/m.a 18:6\n"
               "REFERENCES example.com/m.main -> example.com/m.a 19:13\n"
               "CALLS example.com/m.main -> example.com/m.a 24:5 direct\n"
               "CALLS example.com/m.main -> example.com/m.a 25:8 direct\n"
               "REFERENCES example.com/m.main -> example.com/m.b 26:23\n"
               "CALLS example.com/m.main -> example.com/m.run 18:2 direct\n"
               "REFERENCES main.go -> example.com/m.a 13:36\n"},
        // Modules: a go.work with two modules, a module nested in another, an external test
        // package, a directory whose name differs from its package clause, and files under no
        // go.mod, or under a nested go.mod naming no module, named by their directory.
        GoCase{
            "Modules",
            {{"go.work", "go 1.19\n\nuse (\n\t./api\n\t./web\n)\n"},
             {"api/go.mod", "module example.com/api // the API\n"},
             {"api/store/db.go", "package storage\n\nfunc Open() {}\n"},
             {"api/store/db_test.go",
              "package storage_test\n\nimport \"example.com/api/store\"\n\n"
              "func TestOpen() { storage.Open() }\n"},
             {"api/plugin/go.mod", "module \"example.com/plugin\"\n"},
             {"api/plugin/p.go", "package plugin\n\nfunc P() {}\n"},
             {"api/tools/go.mod", "go 1.19\n"},
             {"api/tools/t.go", "package tools\n\nfunc T() { u() }\n\nfunc u() {}\n"},
             {"web/go.mod", "module example.com/web\n"},
             {"web/main.go",
              "package main\n\nimport (\n\t\"example.com/api/store\"\n\t\"example.com/plugin\"\n)"
              "\n\nfunc main() {\n\tstorage.Open()\n\tplugin.P()\n}\n"},
             {"tools/gen/gen.go",
              "package main\n\nfunc main() { helper() }\n\nfunc helper() {}\n"}},
            "CALLS example.com/api/store_test.TestOpen -> example.com/api/store.Open 5:19 import\n"
            "CALLS api/tools.T -> api/tools.u 3:12 direct\n"
            "CALLS example.com/web.main -> example.com/api/store.Open 9:2 import\n"
            "CALLS example.com/web.main -> example.com/plugin.P 10:2 import\n"
            "CALLS tools/gen.main -> tools/gen.helper 3:15 direct\n"
            "IMPORTS api/store/db_test.go -> api/store/db.go 3\n"
            "IMPORTS web/main.go -> api/plugin/p.go 5\n"
            "IMPORTS web/main.go -> api/store/db.go 4\n"}),
    [](const ::testing::TestParamInfo<GoCase>& param) { return std::string(param.param.name); });

// Bad input in one Go package: a syntax error (indexed as far as the parser got), a cgo file
// (the C calls unresolved, the Go side complete), generated files left out unless
// -keep-generated, and a go.mod that names no module (packages named by their directory, the
// package clause at the root, the go.mod listed).
TEST(ExtractGoBadInputTest, IsListedAndTheRestIsIndexed) {
  TempDir dir;
  dir.Write("go.mod", "go 1.19\n");
  dir.Write("cgo.go",
            "package p\n\n// #include <stdio.h>\nimport \"C\"\n\nfunc Hello() { C.puts(nil); "
            "world() }\n\nfunc world() {}\n");
  dir.Write("broken.go", "package p\n\nfunc Broken( {\n\tworld()\n}\n");
  dir.Write("api.pb.go", "package p\n\nfunc FromProto() { world() }\n");
  dir.Write("gen.go",
            "// Code generated by stringer. DO NOT EDIT.\n\npackage p\n\nfunc Gen() {}\n");
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet", "-unresolved", "u.txt", "-strict"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::regex_replace(r.err, std::regex(" in [0-9]+\\.[0-9] s "), " in T s "),
            "Indexed 2 files (go 2) in T s (2 workers)\n"
            "Left out 2 files (generated 2)\n"
            "1 file with syntax errors (indexed as far as the parser got):\n"
            "  broken.go: broken.go:3:13: syntax error (missing \")\")\n"
            "Configuration files not used as written:\n"
            "  go.mod: no module line; packages under it are named by their directory\n"
            "Resolved call sites, go: 66.7% (2 of 3)\n"
            "Wrote 1 unresolved call site to u.txt\n"
            "Nodes: 5 (file 2, function 3)\n"
            "Edges: 5 (CALLS 2, CONTAINS 3)\n"
            "Wrote ./nodes.json and ./edges.json\n");
  EXPECT_EQ(ReadFileText(dir.path() + "/u.txt"), "cgo.go:6:16: C.puts\n");
  EXPECT_EQ(edgeLines(ReadFileText(dir.path() + "/edges.json")),
            "CALLS p.Broken -> p.world 4:2 direct\nCALLS p.Hello -> p.world 6:29 direct\n");

  r = RunCorvane({"-quiet", "-keep-generated", "-o", "all"}, options);
  EXPECT_NE(ReadFileText(dir.path() + "/all/nodes.json").find("\"p.FromProto\""),
            std::string::npos);
  EXPECT_NE(ReadFileText(dir.path() + "/all/nodes.json").find("\"p.Gen\""), std::string::npos);
}

// A table file (one composite literal) just under the 5 MB limit is read whole; one over it is
// left out and counted. (Its speed is measured by hand, about 1 s: a test does not time it.)
TEST(ExtractGoBadInputTest, TableFilesUpTo5MBAreRead) {
  auto table = [](std::size_t bytes) {
    std::string text = "package p\n\nfunc F() { g() }\n\nfunc g() {}\n\nvar table = []int{\n";
    while (text.size() + 16 < bytes) text += "\t1234567890,\n";
    return text + "}\n";
  };
  TempDir dir;
  dir.Write("go.mod", "module example.com/m\n");
  dir.Write("table.go", table(5 * 1024 * 1024 - 100));
  dir.Write("big/big.go", table(5 * 1024 * 1024 + 100));
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet", "-strict"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::regex_replace(r.err, std::regex(" in [0-9]+\\.[0-9] s "), " in T s "),
            "Indexed 1 file (go 1) in T s (1 worker)\n"
            "Left out 1 file (over 5 MB 1)\n"
            "Resolved call sites, go: 100.0% (1 of 1)\n"
            "Nodes: 3 (file 1, function 2)\n"
            "Edges: 3 (CALLS 1, CONTAINS 2)\n"
            "Wrote ./nodes.json and ./edges.json\n");
  EXPECT_EQ(edgeLines(ReadFileText(dir.path() + "/edges.json")),
            "CALLS example.com/m.F -> example.com/m.g 3:12 direct\n");
}

// Hostile nesting stops the walk at a fixed depth, never the run: the file is listed and what
// lies beside the deep expression is indexed.
TEST(ExtractGoBadInputTest, DeepNestingIsListed) {
  TempDir dir;
  dir.Write("d.go", "package p\n\nvar x = " + std::string(100000, '(') + "1" +
                        std::string(100000, ')') + "\n\nfunc F() { g() }\n\nfunc g() {}\n");
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("1 file with syntax errors (indexed as far as the parser got):\n"
                       "  d.go: d.go:3:1007: nested more than 1000 levels deep\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(edgeLines(ReadFileText(dir.path() + "/edges.json")), "CALLS p.F -> p.g 5:12 direct\n");
}

// Calls into other modules count as resolved: by name with -external (`fmt.Println`, a method
// of a declared outside type), without one where the type is not known (the result of an outside
// call). Calls of function-typed parameters are what stays unresolved.
TEST(ExtractGoOutsideTest, CallsOutsideTheProjectCountAsResolved) {
  TempDir dir;
  dir.Write("go.mod", "module example.com/m\n");
  dir.Write("main.go",
            "package main\n\nimport (\n\t\"bytes\"\n\t\"fmt\"\n\t\"os\"\n\t\"reflect\"\n)\n\n"
            "func run(f func()) {\n\tfmt.Println()\n\tvar b bytes.Buffer\n\tb.WriteString(\"\")\n"
            "\tos.Stdout.Write(nil)\n\tt := reflect.TypeOf(b)\n\tt.Elem().Kind()\n\tf()\n}\n");
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet", "-external", "-unresolved", "u.txt"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Resolved call sites, go: 85.7% (6 of 7)\n"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileText(dir.path() + "/u.txt"), "main.go:17:2: f\n");
  EXPECT_EQ(edgeLines(ReadFileText(dir.path() + "/edges.json")),
            "CALLS example.com/m.run -> bytes.Buffer.WriteString 13:2 import\n"
            "CALLS example.com/m.run -> fmt.Println 11:2 import\n"
            "CALLS example.com/m.run -> reflect.TypeOf 15:7 import\n");
}

// Test files are read, and what they declare is marked "test": true.
TEST(ExtractGoOutsideTest, DeclarationsOfTestFilesAreMarked) {
  TempDir dir;
  dir.Write("a.go", "package p\n\nfunc A() {}\n");
  dir.Write("a_test.go", "package p\n\nfunc TestA() { A() }\n");
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet"}, options);
  EXPECT_EQ(r.status, 0);
  std::string nodes = ReadFileText(dir.path() + "/nodes.json");
  EXPECT_NE(nodes.find("{\"id\":\"p.A\",\"type\":\"function\",\"name\":\"A\",\"file_path\":"
                       "\"a.go\",\"properties\":{\"line\":3,\"end_line\":3,\"kind\":"
                       "\"function\",\"language\":\"go\"}}"),
            std::string::npos)
      << nodes;
  EXPECT_NE(nodes.find("{\"id\":\"p.TestA\",\"type\":\"function\",\"name\":\"TestA\","
                       "\"file_path\":\"a_test.go\",\"properties\":{\"line\":3,\"end_line\":3,"
                       "\"kind\":\"function\",\"language\":\"go\",\"test\":true}}"),
            std::string::npos)
      << nodes;
}

}  // namespace
}  // namespace corvane::testing
