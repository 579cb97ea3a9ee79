// The Python front end over small programs, one construct each, with every edge it must write
// (CONTAINS left out) and nothing else: a missing edge and a wrong one both fail. Each expected
// edge was worked out by hand from Python's own rules for the program.
#include "extract/python/python_resolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "extract/python/python_front_end.h"

extern "C" const TSLanguage* tree_sitter_python(void);

namespace corvane::extract {
namespace {

struct Program {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, text
  std::vector<std::string> edges;            // "KIND source -> target (via)", sorted by the test
  std::vector<std::string> unresolved = {};  // "path:line: callee"
  std::vector<std::string> pythonPath = {};  // -python-path
  bool external = false;                     // -external
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

struct Outcome {
  std::vector<std::string> edges;
  std::vector<std::string> unresolved;
  std::set<std::string> decls;  // "file: id kind"
  std::int64_t callSites = 0, resolvedCalls = 0;
};

// `handing`: through LinkHanding, each file's result being what it handed over plus what
// Resolve gives after.
Outcome extractProgram(const Program& program, bool handing = false) {
  FrontEndSettings settings;
  settings.root = "/nonexistent";
  for (const auto& [path, text] : program.files) settings.allFiles.push_back(path);
  settings.pythonPath = program.pythonPath;
  settings.external = program.external;
  std::sort(settings.allFiles.begin(), settings.allFiles.end());
  std::unique_ptr<FrontEnd> frontEnd = NewPythonFrontEnd(settings);
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_python());
  std::vector<std::pair<std::string, std::string>> files = program.files;
  std::sort(files.begin(), files.end());
  std::vector<std::unique_ptr<FileSummary>> summaries;
  std::vector<const FileSummary*> pointers;
  std::vector<std::string> paths;
  for (const auto& [path, text] : files) {
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".py") != 0) continue;
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(),
                                          static_cast<std::uint32_t>(text.size()));
    summaries.push_back(frontEnd->Collect(ParsedFile{path, text, ts_tree_root_node(tree)}));
    ts_tree_delete(tree);
    pointers.push_back(summaries.back().get());
    paths.push_back(path);
  }
  ts_parser_delete(parser);
  std::vector<std::vector<FileResult>> parts(paths.size());
  if (handing) {
    frontEnd->LinkHanding(pointers, paths, [&](std::size_t i, FileResult&& part) {
      parts.at(i).push_back(std::move(part));
    });
  } else {
    frontEnd->Link(pointers, paths);
  }
  Outcome out;
  std::set<std::string> edges;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    parts[i].emplace_back();
    frontEnd->Resolve(*summaries[i], paths[i], parts[i].back());
    for (const FileResult& result : parts[i]) {
      out.callSites += result.callSites;
      out.resolvedCalls += result.resolvedCalls;
      for (const DeclFact& d : result.facts.decls) {
        out.decls.insert(d.file + ": " + d.id + " " + d.kind);
      }
      for (const RefFact& r : result.facts.refs) {
        if (r.kind == EdgeKind::kContains) continue;
        std::string text = std::string(EdgeKindName(r.kind)) + " " + r.sourceKey + " -> " +
                           r.targetKey + (r.via.empty() ? "" : " (" + r.via + ")") +
                           (r.dynamic ? " dynamic" : "");
        edges.insert(text);
      }
      for (const UnresolvedCall& u : result.unresolved) {
        out.unresolved.push_back(paths[i] + ":" + std::to_string(u.line) + ": " + u.callee);
      }
    }
  }
  out.edges.assign(edges.begin(), edges.end());
  std::sort(out.unresolved.begin(), out.unresolved.end());
  return out;
}

class PythonProgramTest : public ::testing::TestWithParam<Program> {};

TEST_P(PythonProgramTest, WritesExactlyTheExpectedEdges) {
  const Program& p = GetParam();
  Outcome got = extractProgram(p);
  std::vector<std::string> expected = p.edges;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got.edges, expected);
  std::vector<std::string> unresolved = p.unresolved;
  std::sort(unresolved.begin(), unresolved.end());
  EXPECT_EQ(got.unresolved, unresolved);
}

// Handing each file's calls over as soon as they are final, and the rest after, gives the same
// facts as giving all at the end.
TEST_P(PythonProgramTest, HandingResultsOverEarlyChangesNothing) {
  const Program& p = GetParam();
  Outcome whole = extractProgram(p);
  Outcome handed = extractProgram(p, true);
  EXPECT_EQ(handed.edges, whole.edges);
  EXPECT_EQ(handed.unresolved, whole.unresolved);
  EXPECT_EQ(handed.decls, whole.decls);
  EXPECT_EQ(handed.callSites, whole.callSites);
  EXPECT_EQ(handed.resolvedCalls, whole.resolvedCalls);
}

const Program kPrograms[] = {
    {"FunctionsAndModuleCode",
     {{"m.py",
       "def f():\n    g()\n\ndef g():\n    pass\n\nasync def h():\n    await f()\n\n"
       "f()\n"}},
     {"CALLS m.f -> m.g (direct)", "CALLS m.h -> m.f (direct)", "CALLS m.py -> m.f (direct)"}},
    {"MethodKinds",
     {{"m.py",
       "class C:\n"
       "    def inst(self):\n        self.helper()\n"
       "    def helper(self):\n        pass\n"
       "    @staticmethod\n    def st():\n        return C()\n"
       "    @classmethod\n    def cm(cls):\n        return cls()\n"
       "    @property\n    def p(self):\n        return self.helper()\n"
       "    @p.setter\n    def p(self, v):\n        self.helper()\n"
       "c = C()\nc.inst()\nC.st()\nC.cm()\n"}},
     {"CALLS m.C.inst -> m.C.helper (self)", "CALLS m.C.p -> m.C.helper (self)",
      "CALLS m.C.st -> m.C (direct)", "CALLS m.C.cm -> m.C (self)", "CALLS m.py -> m.C (direct)",
      "CALLS m.py -> m.C.inst (inferred)", "CALLS m.py -> m.C.st (direct)",
      "CALLS m.py -> m.C.cm (direct)"}},
    {"NestedFunctionsAndClasses",
     {{"m.py",
       "def outer():\n"
       "    def inner():\n        leaf()\n"
       "    class Local:\n        def m(self):\n            inner()\n"
       "    inner()\n    Local().m()\n"
       "def leaf():\n    pass\n"}},
     {"CALLS m.outer -> m.outer.inner (direct)", "CALLS m.outer.inner -> m.leaf (direct)",
      "CALLS m.outer.Local.m -> m.outer.inner (direct)", "CALLS m.outer -> m.outer.Local (direct)",
      "CALLS m.outer -> m.outer.Local.m (inferred)"}},
    {"ImportForms",
     {{"pkg/__init__.py", "from .impl import f as exported\n"},
      {"pkg/impl.py", "def f():\n    pass\ndef g():\n    pass\n"},
      {"pkg/sub/__init__.py", ""},
      {"pkg/sub/deep.py",
       "from ..impl import g\nfrom . import sibling\ndef d():\n    g()\n    sibling.s()\n"},
      {"pkg/sub/sibling.py", "def s():\n    pass\n"},
      {"main.py",
       "import pkg.impl\nimport pkg.impl as pi\nfrom pkg import exported\nimport pkg\n"
       "pkg.impl.f()\npi.g()\nexported()\npkg.exported()\n"}},
     {"IMPORTS pkg/__init__.py -> pkg/impl.py", "IMPORTS pkg/sub/deep.py -> pkg/impl.py",
      "IMPORTS pkg/sub/deep.py -> pkg/sub/sibling.py", "IMPORTS main.py -> pkg/impl.py",
      "IMPORTS main.py -> pkg/__init__.py", "CALLS pkg.sub.deep.d -> pkg.impl.g (import)",
      "CALLS pkg.sub.deep.d -> pkg.sub.sibling.s (import)", "CALLS main.py -> pkg.impl.f (import)",
      "CALLS main.py -> pkg.impl.g (import)"}},
    {"StarImportHonoursAll",
     {{"a.py", "__all__ = ['pub']\ndef pub():\n    pass\ndef other():\n    pass\n"},
      {"b.py", "from a import *\npub()\nother()\n"}},
     {"IMPORTS b.py -> a.py", "CALLS b.py -> a.pub (import)"},
     {"b.py:3: other"}},
    {"StarImportCycleAndImportCycle",
     {{"a.py", "from b import *\nimport b\ndef fa():\n    b.fb()\n"},
      {"b.py", "from a import *\nimport a\ndef fb():\n    a.fa()\n"}},
     {"IMPORTS a.py -> b.py", "IMPORTS b.py -> a.py", "CALLS a.fa -> b.fb (import)",
      "CALLS b.fb -> a.fa (import)"}},
    {"ConditionalImportTakesBoth",
     {{"fast.py", "def run():\n    pass\n"},
      {"slow.py", "def run():\n    pass\n"},
      {"m.py",
       "try:\n    from fast import run\nexcept ImportError:\n    from slow import run\n"
       "run()\n"}},
     {"IMPORTS m.py -> fast.py", "IMPORTS m.py -> slow.py", "CALLS m.py -> fast.run (import)",
      "CALLS m.py -> slow.run (import)"}},
    {"ImportInsideFunction",
     {{"util.py", "def helper():\n    pass\n"},
      {"m.py", "def f():\n    from util import helper\n    helper()\n"}},
     {"IMPORTS m.py -> util.py", "CALLS m.f -> util.helper (import)"}},
    // The module imported from comes later in path order and is loaded by the import; the
    // names it binds appear nowhere before it.
    {"AliasedImportFromAModuleLoadedByIt",
     {{"a.py", "from z import encode as _enc\ndef q():\n    _enc()\n_enc()\n"},
      {"z.py", "def encode():\n    pass\n"}},
     {"IMPORTS a.py -> z.py", "CALLS a.py -> z.encode (import)", "CALLS a.q -> z.encode (import)"}},
    {"PackageShadowsModule",
     {{"pkg/__init__.py", "def f():\n    pass\n"},
      {"pkg.py", "def f():\n    pass\n"},
      {"m.py", "import pkg\npkg.f()\n"}},
     {"IMPORTS m.py -> pkg/__init__.py", "CALLS m.py -> pkg.f (import)"}},
    {"DiamondMroAndDispatch",
     {{"m.py",
       "class A:\n    def m(self):\n        pass\n"
       "class B(A):\n    def m(self):\n        super().m()\n"
       "class C(A):\n    def m(self):\n        super(C, self).m()\n"
       "class D(B, C):\n    pass\n"
       "D().m()\n"}},
     {"INHERITS m.B -> m.A", "INHERITS m.C -> m.A", "INHERITS m.D -> m.B", "INHERITS m.D -> m.C",
      "DISPATCHES m.A.m -> m.B.m", "DISPATCHES m.A.m -> m.C.m", "CALLS m.B.m -> m.A.m (super)",
      "CALLS m.C.m -> m.A.m (super)", "CALLS m.py -> m.D (direct)",
      "CALLS m.py -> m.B.m (inferred)"}},
    {"ConstructorsThroughMro",
     {{"m.py",
       "class Base:\n    def __init__(self, x):\n        self.x = x\n"
       "class Child(Base):\n    pass\n"
       "class Made:\n    def __new__(cls):\n        return super().__new__(cls)\n"
       "    def __init__(self):\n        pass\n"
       "Child(1)\nMade()\n"}},
     {"INHERITS m.Child -> m.Base", "CALLS m.py -> m.Base.__init__ (direct)",
      "CALLS m.py -> m.Made.__new__ (direct)", "CALLS m.py -> m.Made.__init__ (direct)"},
     {"m.py:8: super().__new__"}},
    {"ClassAttributesAssignedAfterTheClass",
     {{"m.py",
       "def handler(self):\n    pass\n"
       "class C:\n    pass\n"
       "C.run = handler\n"
       "C().run()\n"}},
     {"CALLS m.py -> m.C (direct)", "CALLS m.py -> m.handler (inferred)",
      "REFERENCES m.py -> m.handler"}},
    {"FlowSensitiveReassignmentAndBranches",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\n"
       "def main(c):\n"
       "    x = f\n    x()\n    x = g\n    x()\n"
       "    if c:\n        y = f\n    else:\n        y = g\n    y()\n"
       "    z = f if c else g\n    z()\n"
       "    w = c or f\n    w()\n"}},
     {"CALLS m.main -> m.f (inferred)", "CALLS m.main -> m.g (inferred)"}},
    {"TupleAndStarredUnpacking",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\n"
       "def main():\n"
       "    a, b = f, g\n    b()\n"
       "    c, *rest = g, f, f\n    c()\n    rest()\n"}},
     {"CALLS m.main -> m.g (inferred)"},
     {"m.py:10: rest"}},
    {"WithStatement",
     {{"m.py",
       "class Session:\n"
       "    def __enter__(self):\n        return self\n"
       "    def __exit__(self, *a):\n        pass\n"
       "    def query(self):\n        pass\n"
       "def main():\n    with Session() as s:\n        s.query()\n"}},
     {"CALLS m.main -> m.Session (direct)", "CALLS m.main -> m.Session.__enter__ (with)",
      "CALLS m.main -> m.Session.__exit__ (with)", "CALLS m.main -> m.Session.query (inferred)"}},
    {"ReturnValues",
     {{"m.py",
       "class Job:\n    def run(self):\n        pass\n"
       "class Factory:\n    @classmethod\n    def create(cls):\n        return Job()\n"
       "def make():\n    return Job()\n"
       "def main():\n    make().run()\n    Factory.create().run()\n"}},
     {"CALLS m.Factory.create -> m.Job (direct)", "CALLS m.make -> m.Job (direct)",
      "CALLS m.main -> m.make (direct)", "CALLS m.main -> m.Job.run (inferred)",
      "CALLS m.main -> m.Factory.create (direct)"}},
    {"Annotations",
     {{"repo.py", "class Repo:\n    def save(self):\n        pass\n"},
      {"m.py",
       "from typing import Optional\nfrom repo import Repo\n"
       "def a(x: Repo):\n    x.save()\n"
       "def b(x: Optional[Repo]):\n    x.save()\n"
       "def c(xs: list[Repo]):\n    for x in xs:\n        x.save()\n    xs[0].save()\n"
       "def d(x: 'Repo'):\n    x.save()\n"
       "def e():\n    r: Repo = load()\n    r.save()\n"}},
     {"IMPORTS m.py -> repo.py", "CALLS m.a -> repo.Repo.save (annotation)",
      "CALLS m.b -> repo.Repo.save (annotation)", "CALLS m.c -> repo.Repo.save (annotation)",
      "CALLS m.c -> repo.Repo.save (inferred)", "CALLS m.d -> repo.Repo.save (annotation)",
      "CALLS m.e -> repo.Repo.save (inferred)"},
     {"m.py:14: load"}},
    {"DataclassAndNamedTupleConstructors",
     {{"m.py",
       "from dataclasses import dataclass\nfrom typing import NamedTuple\n"
       "@dataclass\nclass P:\n    x: int\n"
       "class T(NamedTuple):\n    a: int\n"
       "P(1)\nT(2)\n"}},
     {"CALLS m.py -> m.P (direct)", "CALLS m.py -> m.T (direct)"}},
    {"FunctionsPassedAsArguments",
     {{"m.py",
       "import threading\n"
       "def work():\n    pass\n"
       "def apply(fn):\n    fn()\n"
       "def main(xs):\n"
       "    apply(work)\n    map(work, xs)\n    sorted(xs, key=work)\n"
       "    threading.Thread(target=work)\n"}},
     {"CALLS m.main -> m.apply (direct)", "CALLS m.apply -> m.work (argument)",
      "REFERENCES m.main -> m.work"}},
    {"DecoratorReturningAWrapper",
     {{"m.py",
       "import functools\n"
       "def logged(fn):\n"
       "    @functools.wraps(fn)\n"
       "    def wrapper(*args, **kwargs):\n        return fn(*args, **kwargs)\n"
       "    return wrapper\n"
       "@logged\ndef task():\n    pass\n"
       "def main():\n    task()\n"}},
     {"CALLS m.py -> m.logged (decorator)", "CALLS m.logged.wrapper -> m.task (argument)",
      "CALLS m.main -> m.logged.wrapper (direct)"}},
    {"PartialAndLambdas",
     {{"m.py",
       "from functools import partial\n"
       "def f(a):\n    pass\n"
       "def main():\n    p = partial(f, 1)\n    p()\n    h = lambda: f(2)\n    h()\n"}},
     {"CALLS m.main -> m.f (direct)", "CALLS m.main -> m.f (inferred)",
      "REFERENCES m.main -> m.f"}},
    {"ArgsKwargsForwarding",
     {{"m.py",
       "def target(a, b=1):\n    pass\n"
       "def call(fn, *args, **kwargs):\n    return fn(*args, **kwargs)\n"
       "call(target, 1, b=2)\n"}},
     {"CALLS m.py -> m.call (direct)", "CALLS m.call -> m.target (argument)",
      "REFERENCES m.py -> m.target"}},
    {"DunderCallsAndIteration",
     {{"m.py",
       "class V:\n    def __add__(self, o):\n        return self\n"
       "    def __call__(self):\n        pass\n"
       "class It:\n    def __iter__(self):\n        return self\n"
       "    def __next__(self):\n        return V()\n"
       "def main():\n    v = V()\n    v + v\n    v()\n    for x in It():\n        x()\n"}},
     {"CALLS m.It.__next__ -> m.V (direct)", "CALLS m.main -> m.V (direct)",
      "CALLS m.main -> m.V.__call__ (inferred)", "CALLS m.main -> m.It (direct)",
      "CALLS m.main -> m.It.__iter__ (for)", "CALLS m.main -> m.It.__next__ (for)"}},
    {"DynamicCode",
     {{"m.py",
       "import importlib\n"
       "class C:\n    def m(self):\n        pass\n"
       "def main(name):\n    c = C()\n    getattr(c, 'm')()\n    getattr(c, name)()\n"
       "    eval(name)\n    importlib.import_module(name)\n"}},
     {"CALLS m.main -> m.C (direct)", "CALLS m.main -> m.C.m (inferred)"},
     {"m.py:8: getattr(c, name)", "m.py:9: eval", "m.py:10: importlib.import_module"}},
    {"ImportRoots",
     {{"src/acme/__init__.py", ""},
      {"src/acme/io.py", "def read():\n    pass\n"},
      {"libs/core/pyproject.toml", "[project]\nname = 'core'\n"},
      {"libs/core/core/__init__.py", "def base():\n    pass\n"},
      {"third/vendored.py", "def v():\n    pass\n"},
      {"main.py",
       "import acme.io\nfrom core import base\nimport vendored\n"
       "acme.io.read()\nbase()\nvendored.v()\n"}},
     {"IMPORTS main.py -> src/acme/io.py", "IMPORTS main.py -> libs/core/core/__init__.py",
      "IMPORTS main.py -> third/vendored.py", "CALLS main.py -> acme.io.read (import)",
      "CALLS main.py -> core.base (import)", "CALLS main.py -> vendored.v (import)"},
     {},
     {"third"}},
    {"FactoryReturnsWhatThisCallAsksFor",
     {{"m.py",
       "class A:\n    def go(self):\n        pass\n"
       "class B:\n    def go(self):\n        pass\n"
       "def build(kind=None):\n    return kind\n"
       "def main():\n    build(A()).go()\n    build(kind=B()).go()\n    build().go()\n"}},
     {"CALLS m.main -> m.A (direct)", "CALLS m.main -> m.B (direct)",
      "CALLS m.main -> m.build (direct)", "CALLS m.main -> m.A.go (inferred)",
      "CALLS m.main -> m.B.go (inferred)"},
     {"m.py:12: build().go"}},
    {"ContainersByKey",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\ndef h():\n    pass\n"
       "def keys():\n    table = {'a': f, 1: g}\n    table[1]()\n"
       "def replaced():\n    table = {'a': f}\n    table['a'] = h\n    table['a']()\n"
       "def nested():\n    items = [f, [g]]\n    items[1][0]()\n"
       "def unknown(k):\n    table = {'a': f, 'b': g}\n    table[k]()\n"
       "def appended():\n    items = []\n    items.append(h)\n    items[0]()\n"
       "def sliced():\n    items = [f, g]\n    items[1:][0]()\n"}},
     {"CALLS m.keys -> m.g (inferred)", "CALLS m.replaced -> m.h (inferred)",
      "CALLS m.nested -> m.g (inferred)", "CALLS m.unknown -> m.f (inferred)",
      "CALLS m.unknown -> m.g (inferred)", "CALLS m.appended -> m.h (inferred)",
      "REFERENCES m.keys -> m.f", "REFERENCES m.keys -> m.g", "REFERENCES m.replaced -> m.f",
      "REFERENCES m.replaced -> m.h", "REFERENCES m.nested -> m.f", "REFERENCES m.nested -> m.g",
      "REFERENCES m.unknown -> m.f", "REFERENCES m.unknown -> m.g", "REFERENCES m.appended -> m.h",
      "REFERENCES m.sliced -> m.f", "REFERENCES m.sliced -> m.g",
      "CALLS m.sliced -> m.g (inferred)"}},
    {"NestedAndStarredUnpackingByIndex",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\ndef h():\n    pass\n"
       "def one():\n    a, (b, c) = f, (g, h)\n    c()\n"
       "def two():\n    first, *rest, last = f, g, h, g\n    rest[1]()\n    last()\n"
       "def three():\n    pair = g, h\n    x, y = pair\n    y()\n"}},
     {"CALLS m.one -> m.h (inferred)", "CALLS m.two -> m.h (inferred)",
      "CALLS m.two -> m.g (inferred)", "CALLS m.three -> m.h (inferred)",
      "REFERENCES m.three -> m.g", "REFERENCES m.three -> m.h"}},
    {"ValuesThroughTwoCallsAndDefaults",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\n"
       "def run(cb=f):\n    cb()\n"
       "def relay(cb):\n    run(cb)\n"
       "def later(cb=f):\n    cb()\n"
       "class Store:\n    def get(self):\n        pass\n"
       "class Service:\n    def __init__(self, store):\n        self.store = store\n"
       "    def load(self):\n        self.store.get()\n"
       "def main():\n    relay(g)\n    later()\n    Service(Store()).load()\n"}},
     {"CALLS m.run -> m.g (argument)", "CALLS m.relay -> m.run (direct)",
      "CALLS m.later -> m.f (argument)", "CALLS m.main -> m.relay (direct)",
      "CALLS m.main -> m.later (direct)", "CALLS m.main -> m.Store (direct)",
      "CALLS m.main -> m.Service.__init__ (direct)", "CALLS m.main -> m.Service.load (inferred)",
      "CALLS m.Service.load -> m.Store.get (self)", "REFERENCES m.main -> m.g"}},
    {"RaiseAndGenerators",
     {{"m.py",
       "class Failed(Exception):\n    def __init__(self):\n        pass\n"
       "def task():\n    pass\n"
       "def tasks():\n    yield task\n"
       "def main():\n    for t in tasks():\n        t()\n    raise Failed\n"}},
     {"CALLS m.main -> m.tasks (direct)", "CALLS m.main -> m.task (inferred)",
      "CALLS m.main -> m.Failed.__init__ (direct)"}},
    {"OutsideBasesInstancesAndBuiltinTypes",
     {{"m.py",
       "from ext import Base, Client\n"
       "class Local(Base):\n    def run(self):\n        self.helper()\n"
       "def main():\n    Local()\n    c = Client()\n    c.send()\n"
       "    ' '.join([])\n    {}.items()\n"}},
     {"INHERITS m.Local -> external:ext.Base", "CALLS m.main -> m.Local (direct)",
      "CALLS m.main -> external:ext.Base.__init__ (direct)",
      "CALLS m.Local.run -> external:ext.Base.helper (self)",
      "CALLS m.main -> external:ext.Client (import)",
      "CALLS m.main -> external:ext.Client.send (inferred)",
      "CALLS m.main -> external:builtins.str.join (direct)",
      "CALLS m.main -> external:builtins.dict.items (inferred)"},
     {},
     {},
     true},
    {"SlicesAndIntegerConstants",
     {{"consts.py", "FIRST = 1\n"},
      {"m.py",
       "from consts import FIRST\n"
       "def f():\n    pass\ndef g():\n    pass\ndef h():\n    pass\n"
       "handlers = [f, g, h]\n"
       "def by_constant():\n    handlers[FIRST]()\n"
       "def sliced():\n    handlers[1:][1]()\n    handlers[::-1][2]()\n    handlers[-2:-1][0]()\n"
       "def unknown_bound(n):\n    handlers[n:][0]()\n"
       "def counter():\n    i = 0\n    while i < 3:\n        handlers[i]()\n        i += 1\n"
       "def reassigned():\n    k = 0\n    for x in range(3):\n        handlers[k]()\n"
       "        k = x\n"}},
     {"IMPORTS m.py -> consts.py", "REFERENCES m.py -> m.f", "REFERENCES m.py -> m.g",
      "REFERENCES m.py -> m.h", "CALLS m.by_constant -> m.g (inferred)",
      "CALLS m.sliced -> m.h (inferred)", "CALLS m.sliced -> m.f (inferred)",
      "CALLS m.sliced -> m.g (inferred)", "CALLS m.unknown_bound -> m.f (inferred)",
      "CALLS m.unknown_bound -> m.g (inferred)", "CALLS m.unknown_bound -> m.h (inferred)",
      "CALLS m.counter -> m.f (inferred)", "CALLS m.counter -> m.g (inferred)",
      "CALLS m.counter -> m.h (inferred)", "CALLS m.reassigned -> m.f (inferred)",
      "CALLS m.reassigned -> m.g (inferred)", "CALLS m.reassigned -> m.h (inferred)"}},
    {"SelfMembersTheSubclassesProvide",
     {{"m.py",
       "from ext import Remote\n"
       "class Base:\n    def run(self):\n        self.step()\n        self.callback()\n"
       "class Fast(Base):\n    def __init__(self):\n        self.callback = self.done\n"
       "    def step(self):\n        pass\n    def done(self):\n        pass\n"
       "class Slow(Base):\n    def step(self):\n        pass\n"
       "class Mixin:\n    def save_all(self):\n        self.save()\n"
       "class Store:\n    def save(self):\n        pass\n"
       "class Model(Mixin, Store):\n    pass\n"
       "class Proxy(Remote):\n    def go(self):\n        self.fetch()\n"
       "class Local(Proxy):\n    def fetch(self):\n        pass\n"
       "def main():\n    Base().step()\n"}},
     {"INHERITS m.Fast -> m.Base", "INHERITS m.Slow -> m.Base", "INHERITS m.Model -> m.Mixin",
      "INHERITS m.Model -> m.Store", "INHERITS m.Proxy -> external:ext.Remote",
      "INHERITS m.Local -> m.Proxy", "CALLS m.Base.run -> m.Fast.step (self)",
      "CALLS m.Base.run -> m.Slow.step (self)", "CALLS m.Base.run -> m.Fast.done (self)",
      "REFERENCES m.Fast.__init__ -> m.Fast.done", "CALLS m.Mixin.save_all -> m.Store.save (self)",
      "CALLS m.Proxy.go -> external:ext.Remote.fetch (self)", "CALLS m.main -> m.Base (direct)"},
     {"m.py:31: Base().step"},
     {},
     true},
    {"BasesOfAClassLoadedInAnImportCycle",
     {{"a.py",
       "from b import K\n"
       "class Base:\n    def hello(self):\n        pass\n"
       "class Child(Base):\n    def run(self):\n        self.hello()\n"
       "class Other(Base):\n    def hello(self):\n        pass\n"},
      {"b.py", "class K:\n    def m(self):\n        pass\nK().m()\n"}},
     {"IMPORTS a.py -> b.py", "INHERITS a.Child -> a.Base", "INHERITS a.Other -> a.Base",
      "CALLS a.Child.run -> a.Base.hello (self)", "DISPATCHES a.Base.hello -> a.Other.hello",
      "CALLS b.py -> b.K (direct)", "CALLS b.py -> b.K.m (inferred)"}},
    {"BuiltinsThatHandValuesOn",
     {{"m.py",
       "def f():\n    pass\ndef g():\n    pass\ndef make():\n    return f\n"
       "def copies():\n    for h in sorted([g]):\n        h()\n"
       "def mapped():\n    for r in map(make, [1]):\n        r()\n"
       "def by_key():\n    table = {'a': f, 'b': g}\n    table.get('a')()\n"
       "def by_unknown_key(k):\n    table = {'a': f, 'b': g}\n    table.get(k, make)()\n"
       "def values():\n    table = {'a': f}\n    for v in table.values():\n        v()\n"
       "def items():\n    table = {'b': g}\n    for key, v in table.items():\n        v()\n"
       "def iterators():\n    next(iter([g]))()\n    stack = [f]\n    stack.pop()()\n"
       "    list(filter(None, [g]))[0]()\n"
       "def by_name():\n    table = {'a': f}\n    for name in table:\n        name()\n"
       "    for name in table.keys():\n        table[name]()\n"
       "def paired():\n    for i, h in enumerate([f]):\n        h()\n"
       "    for a, b in zip([make], [g]):\n        b()\n"}},
     {"CALLS m.copies -> m.g (inferred)",
      "REFERENCES m.copies -> m.g",
      "CALLS m.mapped -> m.f (inferred)",
      "REFERENCES m.mapped -> m.make",
      "CALLS m.by_key -> m.f (inferred)",
      "REFERENCES m.by_key -> m.f",
      "REFERENCES m.by_key -> m.g",
      "CALLS m.by_unknown_key -> m.f (inferred)",
      "CALLS m.by_unknown_key -> m.g (inferred)",
      "CALLS m.by_unknown_key -> m.make (inferred)",
      "REFERENCES m.by_unknown_key -> m.f",
      "REFERENCES m.by_unknown_key -> m.g",
      "REFERENCES m.by_unknown_key -> m.make",
      "CALLS m.values -> m.f (inferred)",
      "REFERENCES m.values -> m.f",
      "CALLS m.items -> m.g (inferred)",
      "REFERENCES m.items -> m.g",
      "CALLS m.iterators -> m.g (inferred)",
      "CALLS m.iterators -> m.f (inferred)",
      "REFERENCES m.iterators -> m.g",
      "REFERENCES m.iterators -> m.f",
      "CALLS m.by_name -> m.f (inferred)",
      "REFERENCES m.by_name -> m.f",
      "CALLS m.paired -> m.f (inferred)",
      "CALLS m.paired -> m.g (inferred)",
      "REFERENCES m.paired -> m.f",
      "REFERENCES m.paired -> m.g",
      "REFERENCES m.paired -> m.make"},
     {"m.py:35: name"}},
    {"ExternalStarImportAndTheClassOfAnInstance",
     {{"fast.py", "from _speedups import *\ndef helper():\n    pass\n"},
      {"two.py", "from _a import *\nfrom _b import *\n"},
      {"m.py",
       "import fast\nimport two\n"
       "class Point:\n    def __init__(self, x):\n        self.x = x\n"
       "    def moved(self):\n        return self.__class__(self.x)\n"
       "    def copy(self):\n        return type(self)(self.x)\n"
       "def main():\n    fast.helper()\n    fast.encode()\n    two.encode()\n"
       "    p = Point(1)\n    p.moved().copy()\n"}},
     {"IMPORTS m.py -> fast.py", "IMPORTS m.py -> two.py", "CALLS m.main -> fast.helper (import)",
      "CALLS m.main -> external:_speedups.encode (import)",
      "CALLS m.Point.moved -> m.Point.__init__ (self)",
      "CALLS m.Point.copy -> external:builtins.type (direct)",
      "CALLS m.Point.copy -> m.Point.__init__ (inferred)",
      "CALLS m.main -> m.Point.__init__ (direct)", "CALLS m.main -> m.Point.moved (inferred)",
      "CALLS m.main -> m.Point.copy (inferred)"},
     {"m.py:13: two.encode"},
     {},
     true},
    {"ParameterShadowsGlobal",
     {{"m.py", "def f():\n    pass\ndef main(f):\n    f()\n"}},
     {},
     {"m.py:4: f"}},
};

INSTANTIATE_TEST_SUITE_P(Programs, PythonProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace corvane::extract
