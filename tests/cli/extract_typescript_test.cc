// End-to-end cases of the TypeScript/JavaScript front end: one small project per row and the
// exact edges it must give (CONTAINS left out: every definition has one), with the call sites
// left unresolved. Each row is a resolution rule a real code base leans on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/extract_project.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

struct ProjectCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> flags;
  std::string edges;       // "source -> target TYPE via [dynamic]" per line, in output order
  std::string unresolved;  // the -unresolved file
};

class ExtractTypeScriptTest : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ExtractTypeScriptTest, GivesTheExpectedEdges) {
  const ProjectCase& c = GetParam();
  TempDir dir;
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  std::vector<std::string> args = {"-quiet", "-unresolved", "u.txt", "-j", "2"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  RunOutput r = RunCorvane(args, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(EdgeLines(ReadFileText(dir.path() + "/edges.json")), c.edges);
  EXPECT_EQ(ReadFileText(dir.path() + "/u.txt"), c.unresolved);
}

const ProjectCase kProjects[] = {
    {"EsModules",
     {{"src/util/date.ts",
       "export function formatDate(d: Date) { return pad(d); }\n"
       "function pad(n: unknown) { return n; }\n"
       "export default function () { formatDate(null); }\n"},
      {"src/util/index.ts",
       "export * from './date';\nexport { formatDate as fmt } from './date';\n"},
      {"src/app.ts",
       "import { fmt } from './util';\n"
       "import * as util from './util/index';\n"
       "import run, { formatDate as f } from './util/date.js';\n"
       "export async function main() {\n"
       "  fmt(1); util.formatDate(2); f(3); run();\n"
       "  const m = await import('./lazy');\n"
       "  m.later();\n"
       "}\n"},
      {"src/lazy.ts", "export const later = () => {};\n"}},
     {},
     "src/app.ts -> src/lazy.ts IMPORTS\n"
     "src/app.ts -> src/util/date.ts IMPORTS\n"
     "src/app.ts -> src/util/index.ts IMPORTS\n"
     "src/app.ts:main -> src/util/date.ts:default CALLS import\n"
     "src/app.ts:main -> src/util/date.ts:formatDate CALLS import\n"
     "src/app.ts:main -> src/util/date.ts:formatDate CALLS import\n"
     "src/app.ts:main -> src/util/date.ts:formatDate CALLS import\n"
     "src/util/date.ts:default -> src/util/date.ts:formatDate CALLS direct\n"
     "src/util/date.ts:formatDate -> src/util/date.ts:pad CALLS direct\n"
     "src/util/index.ts -> src/util/date.ts IMPORTS\n",
     "src/app.ts:7:3: m.later\n"},
    {"CommonJs",
     {{"lib/store.js",
       "function open() { return 1; }\n"
       "exports.close = function () { open(); };\n"
       "module.exports.open = open;\n"},
      {"lib/api.js", "class Api { call() {} }\nmodule.exports = Api;\n"},
      {"lib/tools.cjs",
       "module.exports = { a, b: helper, c() { a(); } };\nfunction a() {}\nfunction helper() {}\n"},
      {"main.js",
       "const store = require('./lib/store');\n"
       "const { a, b: h } = require('./lib/tools.cjs');\n"
       "const Api = require('./lib/api');\n"
       "const cfg = require('./config.json');\n"
       "function main() {\n"
       "  store.open(); store.close(); a(); h();\n"
       "  const api = new Api(); api.call();\n"
       "  require('./missing');\n"
       "}\n"},
      {"config.json", "{}"}},
     {},
     "lib/store.js:close -> lib/store.js:open CALLS direct\n"
     "lib/tools.cjs:c -> lib/tools.cjs:a CALLS direct\n"
     "main.js -> lib/api.js IMPORTS\n"
     "main.js -> lib/store.js IMPORTS\n"
     "main.js -> lib/tools.cjs IMPORTS\n"
     "main.js:main -> lib/api.js:Api CALLS new\n"
     "main.js:main -> lib/api.js:Api.call CALLS inferred\n"
     "main.js:main -> lib/store.js:close CALLS import\n"
     "main.js:main -> lib/store.js:open CALLS import\n"
     "main.js:main -> lib/tools.cjs:a CALLS import\n"
     "main.js:main -> lib/tools.cjs:helper CALLS import\n",
     ""},
    {"TsconfigPathsAndExtends",
     {{"tsconfig.base.json",
       "{\n  // shared settings\n  \"compilerOptions\": {\n    \"baseUrl\": \"./src\",\n"
       "    \"paths\": { \"@core/*\": [\"core/*\"], \"@loop/*\": [\"@loop/*\"], },\n  },\n}\n"},
      {"tsconfig.json", "{ /* app */ \"extends\": \"./tsconfig.base.json\", }\n"},
      {"src/core/log.ts", "export function log() {}\n"},
      {"src/app/main.ts",
       "import { log } from '@core/log';\nimport { x } from '@loop/x';\n"
       "import { y } from 'core/log';\nexport function main() { log(); x(); }\n"}},
     {},
     "src/app/main.ts -> src/core/log.ts IMPORTS\n"
     "src/app/main.ts:main -> src/core/log.ts:log CALLS import\n",
     "src/app/main.ts:4:33: x\n"},
    {"WorkspacePackages",
     {{"package.json", "{\"name\": \"root\", \"workspaces\": [\"packages/*\"]}\n"},
      {"packages/core/package.json", "{\"name\": \"@acme/core\", \"main\": \"dist/index.js\"}\n"},
      {"packages/core/src/index.ts", "export function boot() {}\n"},
      // A package may import itself by its own name, as Node allows.
      {"packages/core/src/self.ts",
       "import { boot } from '@acme/core';\nexport const again = () => boot();\n"},
      {"packages/web/package.json",
       "{\"name\": \"@acme/web\", \"exports\": {\".\": {\"import\": \"./src/web.ts\"}}}\n"},
      {"packages/web/src/web.ts",
       "import { boot } from '@acme/core';\nimport { useState } from 'react';\n"
       "export function start() { boot(); useState(); }\n"}},
     {},
     "packages/core/src/self.ts -> packages/core/src/index.ts IMPORTS\n"
     "packages/core/src/self.ts:again -> packages/core/src/index.ts:boot CALLS import\n"
     "packages/web/src/web.ts -> packages/core/src/index.ts IMPORTS\n"
     "packages/web/src/web.ts:start -> packages/core/src/index.ts:boot CALLS import\n",
     "packages/web/src/web.ts:3:35: useState\n"},
    {"ExternalKept",
     {{"src/web.tsx",
       "import React, { useState } from 'react';\n"
       "export function View() { useState(); React.useEffect(); return <div />; }\n"}},
     {"-external"},
     "src/web.tsx:View -> react.useEffect CALLS external\n"
     "src/web.tsx:View -> react.useState CALLS external\n",
     ""},
    {"ClassesAndHierarchy",
     {{"src/shapes.ts",
       "export interface Shape { area(): number; }\n"
       "export abstract class Base implements Shape {\n"
       "  constructor() { this.init(); }\n"
       "  init() {}\n"
       "  abstract area(): number;\n"
       "  describe() { return this.area(); }\n"
       "  static create() { return new Square(); }\n"
       "}\n"
       "export class Square extends Base {\n"
       "  area() { return this.#side() * 2; }\n"
       "  #side() { return 1; }\n"
       "  get size() { return super.describe(); }\n"
       "}\n"
       "export class Cube extends Square {\n"
       "  constructor() { super(); }\n"
       "  area() { return super.area(); }\n"
       "}\n"
       "function total(s: Shape, q: Square) { Base.create(); new Cube(); s.area(); q.describe(); "
       "}\n"}},
     {},
     "src/shapes.ts:Base -> src/shapes.ts:Shape INHERITS\n"
     "src/shapes.ts:Base.area -> src/shapes.ts:Cube.area DISPATCHES dynamic\n"
     "src/shapes.ts:Base.area -> src/shapes.ts:Square.area DISPATCHES dynamic\n"
     "src/shapes.ts:Base.constructor -> src/shapes.ts:Base.init CALLS this\n"
     "src/shapes.ts:Base.create -> src/shapes.ts:Base.constructor CALLS new\n"
     "src/shapes.ts:Base.describe -> src/shapes.ts:Base.area CALLS this\n"
     "src/shapes.ts:Cube -> src/shapes.ts:Square INHERITS\n"
     "src/shapes.ts:Cube.area -> src/shapes.ts:Square.area CALLS super\n"
     "src/shapes.ts:Cube.constructor -> src/shapes.ts:Base.constructor CALLS super\n"
     "src/shapes.ts:Shape.area -> src/shapes.ts:Base.area DISPATCHES dynamic\n"
     "src/shapes.ts:Shape.area -> src/shapes.ts:Cube.area DISPATCHES dynamic\n"
     "src/shapes.ts:Shape.area -> src/shapes.ts:Square.area DISPATCHES dynamic\n"
     "src/shapes.ts:Square -> src/shapes.ts:Base INHERITS\n"
     "src/shapes.ts:Square.area -> src/shapes.ts:Cube.area DISPATCHES dynamic\n"
     "src/shapes.ts:Square.area -> src/shapes.ts:Square.#side CALLS this\n"
     "src/shapes.ts:Square.size -> src/shapes.ts:Base.describe CALLS super\n"
     "src/shapes.ts:total -> src/shapes.ts:Base.create CALLS direct\n"
     "src/shapes.ts:total -> src/shapes.ts:Base.describe CALLS annotation dynamic\n"
     "src/shapes.ts:total -> src/shapes.ts:Cube.constructor CALLS new\n"
     "src/shapes.ts:total -> src/shapes.ts:Shape.area CALLS annotation dynamic\n",
     ""},
    {"Receivers",
     {{"src/repo.ts",
       "export class Repo { find() {} save() {} }\n"
       "export function openRepo(): Repo { return new Repo(); }\n"},
      {"src/service.ts",
       "import { Repo, openRepo } from './repo';\n"
       "export class Service {\n"
       "  private cache: Repo = new Repo();\n"
       "  constructor(private repo: Repo) {}\n"
       "  run(other: Repo) {\n"
       "    this.repo.find(); this.cache.save(); other.find();\n"
       "    const r = openRepo(); r.save();\n"
       "    const n = new Repo(); n.find();\n"
       "    const t: Repo = pick(); t.save();\n"
       "    [1].forEach(() => { this.repo.save(); });\n"
       "    handlers[0](); eval('x');\n"
       "  }\n"
       "}\n"
       "export const api = { load() { api.store(); }, store: () => {} };\n"}},
     {},
     "src/repo.ts:openRepo -> src/repo.ts:Repo CALLS new\n"
     "src/service.ts -> src/repo.ts IMPORTS\n"
     "src/service.ts:Service -> src/repo.ts:Repo CALLS new\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo CALLS new\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.find CALLS this\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.find CALLS annotation\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.find CALLS inferred\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.save CALLS this\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.save CALLS inferred\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.save CALLS annotation\n"
     "src/service.ts:Service.run -> src/repo.ts:Repo.save CALLS this\n"
     "src/service.ts:Service.run -> src/repo.ts:openRepo CALLS import\n"
     "src/service.ts:api.load -> src/service.ts:api.store CALLS direct\n",
     "src/service.ts:9:21: pick\n"
     "src/service.ts:10:5: [1].forEach\n"
     "src/service.ts:11:5: handlers[0]\n"
     "src/service.ts:11:20: eval\n"},
    {"ReactAndCallbacks",
     {{"src/Cart.tsx",
       "import { useCart } from './hooks/useCart';\n"
       "function CartView() { return <ul />; }\n"
       "export default function App() {\n"
       "  const cart = useCart();\n"
       "  const onClick = () => cart.clear();\n"
       "  setTimeout(tick, 10);\n"
       "  return <div onClick={onClick}><CartView /></div>;\n"
       "}\n"
       "function tick() {}\n"},
      {"src/hooks/useCart.ts", "export const useCart = () => ({ clear() {} });\n"},
      {"src/server.js",
       "const express = require('express');\nconst app = express();\n"
       "function handler(req, res) {}\napp.get('/', handler);\n"}},
     {},
     "src/Cart.tsx -> src/hooks/useCart.ts IMPORTS\n"
     "src/Cart.tsx:App -> src/Cart.tsx:App.onClick REFERENCES\n"
     "src/Cart.tsx:App -> src/Cart.tsx:CartView CALLS jsx\n"
     "src/Cart.tsx:App -> src/Cart.tsx:tick REFERENCES\n"
     "src/Cart.tsx:App -> src/hooks/useCart.ts:useCart CALLS import\n"
     "src/Cart.tsx:App.onClick -> src/hooks/useCart.ts:useCart CALLS inferred\n"
     "src/server.js -> src/server.js:handler REFERENCES\n",
     "src/Cart.tsx:6:3: setTimeout\n"
     "src/server.js:2:13: express\n"
     "src/server.js:4:1: app.get\n"},
    // A function passed to a parameter is called where the parameter is; parameters, locals and
    // names assigned anew hide the functions of the same name.
    {"CallbacksAndHiddenNames",
     {{"lib/flow.js",
       "function each(items, fn) { for (const x of items) fn(x); }\n"
       "function run(task) { task.call(null); }\n"
       "function render() {}\n"
       "function save() {}\n"
       "function view(render, { save }) { render(); save(); }\n"
       "function main() {\n"
       "  each([1], render);\n"
       "  run(save);\n"
       "  render.apply(this, []);\n"
       "  const api = { load() {} };\n"
       "  api[\"load\"]();\n"
       "  let step = save;\n"
       "  step = pick();\n"
       "  step();\n"
       "  [2].forEach(function (each) { each(); });\n"
       "}\n"}},
     {},
     "lib/flow.js:each -> lib/flow.js:render CALLS argument\n"
     "lib/flow.js:main -> lib/flow.js:each CALLS direct\n"
     "lib/flow.js:main -> lib/flow.js:main.api.load CALLS direct\n"
     "lib/flow.js:main -> lib/flow.js:render CALLS direct\n"
     "lib/flow.js:main -> lib/flow.js:render REFERENCES\n"
     "lib/flow.js:main -> lib/flow.js:run CALLS direct\n"
     "lib/flow.js:main -> lib/flow.js:save REFERENCES\n"
     "lib/flow.js:run -> lib/flow.js:save CALLS argument\n",
     "lib/flow.js:5:35: render\n"
     "lib/flow.js:5:45: save\n"
     "lib/flow.js:13:10: pick\n"
     "lib/flow.js:14:3: step\n"
     "lib/flow.js:15:3: [2].forEach\n"
     "lib/flow.js:15:33: each\n"},
    // A name bound to an object's member stands for it; `x = new C()` types x; a loop's
    // variable hides only inside the loop.
    {"MembersBoundToNames",
     {{"lib/alias.js",
       "const api = { load() {}, save() {} };\n"
       "class Store { put() {} }\n"
       "let store;\n"
       "function main() {\n"
       "  const load = api.load;\n"
       "  const { save, load: fetch } = api;\n"
       "  load(); save(); fetch();\n"
       "  store = new Store();\n"
       "  store.put();\n"
       "  for (const main of [1]) main();\n"
       "  main();\n"
       "}\n"}},
     {},
     "lib/alias.js:main -> lib/alias.js:Store CALLS new\n"
     "lib/alias.js:main -> lib/alias.js:Store.put CALLS inferred\n"
     "lib/alias.js:main -> lib/alias.js:api.load CALLS direct\n"
     "lib/alias.js:main -> lib/alias.js:api.load CALLS direct\n"
     "lib/alias.js:main -> lib/alias.js:api.save CALLS direct\n"
     "lib/alias.js:main -> lib/alias.js:main CALLS direct\n",
     "lib/alias.js:10:27: main\n"},
    // Without a written return type: `new C()` returned types the variable, and the names of a
    // returned object literal are what a destructuring of the call binds (a hook's result).
    {"WhatFunctionsReturn",
     {{"src/hooks/useCart.ts",
       "import { t } from '../i18n';\n"
       "class Repo { find() {} }\n"
       "export function useCart() {\n"
       "  function addItem() {}\n"
       "  if (t('a')) return { addItem, t, label: t };\n"
       "  return { addItem, t, label: t };\n"
       "}\n"
       "export const openRepo = () => new Repo();\n"
       "export function either() { return t('b') ? new Repo() : { t }; }\n"},
      {"src/i18n.ts", "export function t(key: string) { return key; }\n"},
      {"src/Cart.tsx",
       "import { useCart, openRepo } from './hooks/useCart';\n"
       "export function Cart() {\n"
       "  const { addItem, t, label: l } = useCart();\n"
       "  const repo = openRepo();\n"
       "  addItem(); t('x'); l('y'); repo.find();\n"
       "  return null;\n"
       "}\n"}},
     {},
     "src/Cart.tsx -> src/hooks/useCart.ts IMPORTS\n"
     "src/Cart.tsx:Cart -> src/hooks/useCart.ts:Repo.find CALLS inferred\n"
     "src/Cart.tsx:Cart -> src/hooks/useCart.ts:openRepo CALLS import\n"
     "src/Cart.tsx:Cart -> src/hooks/useCart.ts:useCart CALLS import\n"
     "src/Cart.tsx:Cart -> src/hooks/useCart.ts:useCart.addItem CALLS direct\n"
     "src/Cart.tsx:Cart -> src/i18n.ts:t CALLS import\n"
     "src/Cart.tsx:Cart -> src/i18n.ts:t CALLS import\n"
     "src/hooks/useCart.ts -> src/i18n.ts IMPORTS\n"
     "src/hooks/useCart.ts:either -> src/hooks/useCart.ts:Repo CALLS new\n"
     "src/hooks/useCart.ts:either -> src/i18n.ts:t CALLS import\n"
     "src/hooks/useCart.ts:openRepo -> src/hooks/useCart.ts:Repo CALLS new\n"
     "src/hooks/useCart.ts:useCart -> src/i18n.ts:t CALLS import\n",
     ""},
    // A key spelled out in pieces is that key; a call of a call's result reaches the function
    // returned (the closure written in place is part of the function that returns it), also
    // through a variable that holds the result, unless the variable is assigned anew.
    {"ConstantKeysAndReturnedFunctions",
     {{"lib/make.js",
       "const api = { load() {}, save() {} };\n"
       "function makeCounter() {\n"
       "  let n = 0;\n"
       "  return () => n++;\n"
       "}\n"
       "function outer() {\n"
       "  function inner() {}\n"
       "  return inner;\n"
       "}\n"
       "function tools() { return { save: api.save }; }\n"
       "function main(k) {\n"
       "  api[\"lo\" + \"ad\"]();\n"
       "  api[`save`]();\n"
       "  api[\"lo\" + k]();\n"
       "  const count = makeCounter();\n"
       "  count();\n"
       "  outer()();\n"
       "  const t = tools();\n"
       "  t.save();\n"
       "  let again = makeCounter();\n"
       "  again = null;\n"
       "  again();\n"
       "}\n"}},
     {},
     "lib/make.js:main -> lib/make.js:api.load CALLS direct\n"
     "lib/make.js:main -> lib/make.js:api.load CALLS computed dynamic\n"
     "lib/make.js:main -> lib/make.js:api.save CALLS direct\n"
     "lib/make.js:main -> lib/make.js:api.save CALLS inferred\n"
     "lib/make.js:main -> lib/make.js:makeCounter CALLS direct\n"
     "lib/make.js:main -> lib/make.js:makeCounter CALLS direct\n"
     "lib/make.js:main -> lib/make.js:makeCounter CALLS direct\n"
     "lib/make.js:main -> lib/make.js:outer CALLS direct\n"
     "lib/make.js:main -> lib/make.js:outer.inner CALLS returned\n"
     "lib/make.js:main -> lib/make.js:tools CALLS direct\n",
     "lib/make.js:22:3: again\n"},
    // new F() of a constructor function has the members F.prototype was given; a closure
    // passed to a parameter that is called runs as part of the function around it; f.bind(o)
    // stands for f and Object.create(o) has o's members.
    {"ConstructorFunctionsAndBoundValues",
     {{"lib/proto.js",
       "function Person(name) { this.name = name; }\n"
       "Person.prototype.greet = function () { return this.name; };\n"
       "function run(task) { return task(); }\n"
       "const base = { hello() {} };\n"
       "function main() {\n"
       "  const p = new Person(\"a\");\n"
       "  p.greet();\n"
       "  run(() => p.greet());\n"
       "  const hi = base.hello.bind(base);\n"
       "  hi();\n"
       "  const child = Object.create(base);\n"
       "  child.hello();\n"
       "}\n"}},
     {},
     "lib/proto.js:main -> lib/proto.js:Person CALLS new\n"
     "lib/proto.js:main -> lib/proto.js:Person.greet CALLS inferred\n"
     "lib/proto.js:main -> lib/proto.js:Person.greet CALLS inferred\n"
     "lib/proto.js:main -> lib/proto.js:base.hello CALLS direct\n"
     "lib/proto.js:main -> lib/proto.js:base.hello CALLS direct\n"
     "lib/proto.js:main -> lib/proto.js:run CALLS direct\n"
     "lib/proto.js:run -> lib/proto.js:main CALLS argument\n",
     "lib/proto.js:9:14: base.hello.bind\n"
     "lib/proto.js:11:17: Object.create\n"},
    // this.m = function in a constructor function's body is a method of it (not in an object
    // literal's method, whose this is the object).
    {"ThisMembersOfConstructorFunctions",
     {{"lib/ctor.js",
       "function Book(title) {\n"
       "  this.title = title;\n"
       "  this.describe = function () { return format(this.title); };\n"
       "  this.print = function () { this.describe(); };\n"
       "}\n"
       "function format(t) { return t; }\n"
       "const shelf = {\n"
       "  init() { this.open = function () {}; },\n"
       "};\n"
       "function main() {\n"
       "  const b = new Book(\"x\");\n"
       "  b.print();\n"
       "  b.describe();\n"
       "  b.missing();\n"
       "}\n"}},
     {},
     "lib/ctor.js:Book.describe -> lib/ctor.js:format CALLS direct\n"
     "lib/ctor.js:Book.print -> lib/ctor.js:Book.describe CALLS this\n"
     "lib/ctor.js:main -> lib/ctor.js:Book CALLS new\n"
     "lib/ctor.js:main -> lib/ctor.js:Book.describe CALLS inferred\n"
     "lib/ctor.js:main -> lib/ctor.js:Book.print CALLS inferred\n",
     "lib/ctor.js:14:3: b.missing\n"},
    // Reading or writing a getter's or a setter's member is a call of it (the pair is one
    // node); reading any other member is no call site.
    {"GettersAndSetters",
     {{"src/shape.ts",
       "class Shape {\n"
       "  w = 1;\n"
       "  get area() { return this.calc(); }\n"
       "  set area(v: number) { this.w = v; }\n"
       "  calc() { return this.w; }\n"
       "  show() { return this.area + this.w; }\n"
       "}\n"
       "const settings = { get mode() { return \"x\"; }, plain: 1 };\n"
       "function main() {\n"
       "  const s = new Shape();\n"
       "  s.area = 2;\n"
       "  log(s.area, settings.mode, settings.plain, s.w);\n"
       "}\n"
       "function log(...a: unknown[]) {}\n"}},
     {},
     "src/shape.ts:Shape.area -> src/shape.ts:Shape.calc CALLS this\n"
     "src/shape.ts:Shape.show -> src/shape.ts:Shape.area CALLS accessor\n"
     "src/shape.ts:main -> src/shape.ts:Shape CALLS new\n"
     "src/shape.ts:main -> src/shape.ts:Shape.area CALLS accessor\n"
     "src/shape.ts:main -> src/shape.ts:Shape.area CALLS accessor\n"
     "src/shape.ts:main -> src/shape.ts:log CALLS direct\n"
     "src/shape.ts:main -> src/shape.ts:settings.mode CALLS accessor\n",
     ""},
    // A destructured parameter that is called reaches what the call's array or object literal
    // has in that place (a hole in an array counts, a closure is part of its function).
    {"DestructuredParameters",
     {{"lib/run.js",
       "function run([first, , third], { done, opts: { log } }) {\n"
       "  first(); third(); done(); log();\n"
       "}\n"
       "function a() {}\n"
       "function b() {}\n"
       "function main() {\n"
       "  run([a, b, b], { done: () => a(), opts: { log: b } });\n"
       "}\n"}},
     {},
     "lib/run.js:main -> lib/run.js:a CALLS direct\n"
     "lib/run.js:main -> lib/run.js:run CALLS direct\n"
     "lib/run.js:run -> lib/run.js:a CALLS argument\n"
     "lib/run.js:run -> lib/run.js:b CALLS argument\n"
     "lib/run.js:run -> lib/run.js:b CALLS argument\n"
     "lib/run.js:run -> lib/run.js:main CALLS argument\n",
     ""},
    // ({ load } = api) binds load as a declaration's pattern does; a name given a value twice
    // stands for neither.
    {"DestructuringAssignment",
     {{"lib/pat.js",
       "const api = { load() {}, save() {} };\n"
       "function main() {\n"
       "  let load, save;\n"
       "  ({ load } = api);\n"
       "  load();\n"
       "  const { save: keep } = api;\n"
       "  ({ keep } = api);\n"
       "  keep();\n"
       "}\n"}},
     {},
     "lib/pat.js:main -> lib/pat.js:api.load CALLS direct\n",
     "lib/pat.js:8:3: keep\n"},
    // options.onReady() of a parameter reaches what the calls pass there: a member of an object
    // literal written in the call (a closure is part of its function) or of a named one.
    {"ObjectArguments",
     {{"lib/setup.js",
       "function setup(options, config) {\n"
       "  options.onReady();\n"
       "  config.log();\n"
       "  options.missing();\n"
       "}\n"
       "const handlers = { log() {} };\n"
       "function ready() {}\n"
       "function main() {\n"
       "  setup({ onReady: ready }, handlers);\n"
       "  setup({ onReady: () => ready() }, handlers);\n"
       "}\n"}},
     {},
     "lib/setup.js:main -> lib/setup.js:ready CALLS direct\n"
     "lib/setup.js:main -> lib/setup.js:setup CALLS direct\n"
     "lib/setup.js:main -> lib/setup.js:setup CALLS direct\n"
     "lib/setup.js:setup -> lib/setup.js:handlers.log CALLS argument\n"
     "lib/setup.js:setup -> lib/setup.js:main CALLS argument\n"
     "lib/setup.js:setup -> lib/setup.js:ready CALLS argument\n",
     "lib/setup.js:4:3: options.missing\n"},
    // ops[k]() with a key no constant spells: each function member of ops, dynamic; only those
    // the key may name where every value it can have is known (a constant or ?: of them, an
    // element of an array of strings, the strings the calls pass to a parameter), and no longer
    // dynamic where that leaves one.
    {"ComputedMembers",
     {{"lib/ops.js",
       "const ops = { add() {}, sub() {}, size: 3 };\n"
       "const names = ['add', 'sub'];\n"
       "function pick(flag, name) {\n"
       "  ops[flag ? 'add' : 'sub']();\n"
       "  ops[names[0]]();\n"
       "  ops[name]();\n"
       "  for (const k in ops) ops[k]();\n"
       "  ops[flag]();\n"
       "  missing[name]();\n"
       "}\n"
       "pick(true, 'sub');\n"}},
     {},
     "lib/ops.js -> lib/ops.js:pick CALLS direct\n"
     "lib/ops.js:pick -> lib/ops.js:ops.add CALLS computed dynamic\n"
     "lib/ops.js:pick -> lib/ops.js:ops.add CALLS computed\n"
     "lib/ops.js:pick -> lib/ops.js:ops.add CALLS computed dynamic\n"
     "lib/ops.js:pick -> lib/ops.js:ops.add CALLS computed dynamic\n"
     "lib/ops.js:pick -> lib/ops.js:ops.sub CALLS computed dynamic\n"
     "lib/ops.js:pick -> lib/ops.js:ops.sub CALLS computed\n"
     "lib/ops.js:pick -> lib/ops.js:ops.sub CALLS computed dynamic\n"
     "lib/ops.js:pick -> lib/ops.js:ops.sub CALLS computed dynamic\n",
     "lib/ops.js:9:3: missing[name]\n"},
    // Function.prototype.apply.call(f, ...) is a call of f; Function.prototype.bind.call(f, o)
    // stands for f as f.bind(o) does.
    {"FunctionPrototypeCalls",
     {{"lib/fp.js",
       "function f() {}\n"
       "function main(o) {\n"
       "  Function.prototype.apply.call(f, o, []);\n"
       "  Function.prototype.call.call(f, o);\n"
       "  const g = Function.prototype.bind.call(f, o);\n"
       "  g();\n"
       "  Function.prototype.call.call(o, o);\n"
       "}\n"}},
     {},
     "lib/fp.js:main -> lib/fp.js:f CALLS direct\n"
     "lib/fp.js:main -> lib/fp.js:f CALLS direct\n"
     "lib/fp.js:main -> lib/fp.js:f CALLS direct\n"
     "lib/fp.js:main -> lib/fp.js:f REFERENCES\n"
     "lib/fp.js:main -> lib/fp.js:f REFERENCES\n"
     "lib/fp.js:main -> lib/fp.js:f REFERENCES\n",
     "lib/fp.js:5:13: Function.prototype.bind.call\n"
     "lib/fp.js:7:3: Function.prototype.call.call\n"},
    // a = b; a(): a name given functions in turn by statements of the function's own body holds
    // the last one given before the call; one given a value in a branch holds none for sure.
    {"NamesGivenFunctionsInTurn",
     {{"lib/turn.js",
       "function run(x) {\n"
       "  let a = function first() {};\n"
       "  let b = a;\n"
       "  a();\n"
       "  b = function second() {};\n"
       "  a = b;\n"
       "  a();\n"
       "  let c = 1;\n"
       "  if (x) c = a;\n"
       "  c();\n"
       "}\n"}},
     {},
     "lib/turn.js:run -> lib/turn.js:run.a CALLS direct\n"
     "lib/turn.js:run -> lib/turn.js:run.second CALLS direct\n",
     "lib/turn.js:10:3: c\n"},
    // Closures in the object literal or the array a function returns are part of it: a call of
    // one through what the call gave (a name, an index, a destructured place) reaches it.
    {"ReturnedClosures",
     {{"lib/ret.js",
       "function make() {\n"
       "  return { start() {}, stop: () => {}, name: 'x' };\n"
       "}\n"
       "function pair() { return [() => 1, () => 2]; }\n"
       "function main(i) {\n"
       "  const m = make();\n"
       "  m.start();\n"
       "  m.stop();\n"
       "  m.name();\n"
       "  const p = pair();\n"
       "  p[0]();\n"
       "  p[i]();\n"
       "  const [, second] = pair();\n"
       "  second();\n"
       "}\n"}},
     {},
     "lib/ret.js:main -> lib/ret.js:make CALLS direct\n"
     "lib/ret.js:main -> lib/ret.js:make CALLS inferred\n"
     "lib/ret.js:main -> lib/ret.js:make CALLS inferred\n"
     "lib/ret.js:main -> lib/ret.js:pair CALLS direct\n"
     "lib/ret.js:main -> lib/ret.js:pair CALLS inferred\n"
     "lib/ret.js:main -> lib/ret.js:pair CALLS computed dynamic\n"
     "lib/ret.js:main -> lib/ret.js:pair CALLS direct\n"
     "lib/ret.js:main -> lib/ret.js:pair CALLS direct\n",
     "lib/ret.js:9:3: m.name\n"},
    // An array bound to a name is an object whose members are its indexes: the names written
    // there, or assigned there by a constant index (x[0] = f).
    {"ArraysOfFunctions",
     {{"lib/arr.js",
       "function f() {}\n"
       "function g() {}\n"
       "function main() {\n"
       "  const fns = [f, 1, g];\n"
       "  fns[0]();\n"
       "  fns[2]();\n"
       "  fns[1]();\n"
       "  var later = [];\n"
       "  later[0] = g;\n"
       "  later[0]();\n"
       "}\n"}},
     {},
     "lib/arr.js:main -> lib/arr.js:f CALLS direct\n"
     "lib/arr.js:main -> lib/arr.js:g CALLS direct\n"
     "lib/arr.js:main -> lib/arr.js:g CALLS direct\n",
     "lib/arr.js:7:3: fns[1]\n"},
    // A function that returns a call gives what that call gives: return g(), an immediately
    // called named function, g().k, new G()[0]; a variable holding a returned closure is no
    // function of its own to look into.
    {"ReturnedCalls",
     {{"lib/calls.js",
       "function leaf() {}\n"
       "function inner() { return leaf; }\n"
       "function outer() { return inner(); }\n"
       "function wrap() { return (function mid() { return function deep() {}; })(); }\n"
       "function table() { return [() => 1, leaf]; }\n"
       "function second() { return new table()[1]; }\n"
       "function maker() { return () => 1; }\n"
       "function viaVariable() { const m = maker(); return m(); }\n"
       "function main() {\n"
       "  outer()();\n"
       "  wrap()();\n"
       "  second()();\n"
       "  viaVariable()();\n"
       "}\n"
       "export { main };\n"}},
     {},
     "lib/calls.js:main -> lib/calls.js:leaf CALLS returned\n"
     "lib/calls.js:main -> lib/calls.js:leaf CALLS returned\n"
     "lib/calls.js:main -> lib/calls.js:outer CALLS direct\n"
     "lib/calls.js:main -> lib/calls.js:second CALLS direct\n"
     "lib/calls.js:main -> lib/calls.js:viaVariable CALLS direct\n"
     "lib/calls.js:main -> lib/calls.js:wrap CALLS direct\n"
     "lib/calls.js:main -> lib/calls.js:wrap.mid.deep CALLS returned\n"
     "lib/calls.js:outer -> lib/calls.js:inner CALLS direct\n"
     "lib/calls.js:second -> lib/calls.js:table CALLS new\n"
     "lib/calls.js:viaVariable -> lib/calls.js:maker CALLS direct\n"
     "lib/calls.js:viaVariable -> lib/calls.js:maker CALLS direct\n"
     "lib/calls.js:wrap -> lib/calls.js:wrap.mid CALLS direct\n",
     "lib/calls.js:13:3: viaVariable()\n"},
    // F.prototype.constructor is F: new of it reaches F, and what it makes has F's members.
    {"PrototypeConstructor",
     {{"lib/proto.js",
       "function Person() {}\n"
       "Person.prototype.name = function () {};\n"
       "function main() {\n"
       "  const p = new Person.prototype.constructor();\n"
       "  p.name();\n"
       "}\n"}},
     {},
     "lib/proto.js:main -> lib/proto.js:Person CALLS new\n"
     "lib/proto.js:main -> lib/proto.js:Person.name CALLS inferred\n",
     ""},
    // Object.defineProperty(o, k, { value: f }) and defineProperties make f member k of o;
    // o[key] = f with a computed key makes f what a member o has no other way may be (dynamic).
    {"DefinedAndComputedMembers",
     {{"lib/props.js",
       "const o = {};\n"
       "const cache = {};\n"
       "function f() {}\n"
       "function g() {}\n"
       "function h() {}\n"
       "Object.defineProperty(o, 'one', { value: f, writable: false });\n"
       "Object.defineProperties(o, { two: { value: g }, three: { get: h } });\n"
       "function fill(key) { cache[key] = h; }\n"
       "function main() {\n"
       "  o.one();\n"
       "  o.two();\n"
       "  cache.any();\n"
       "}\n"
       "export { main, fill };\n"}},
     {},
     "lib/props.js:main -> lib/props.js:f CALLS direct\n"
     "lib/props.js:main -> lib/props.js:g CALLS direct\n"
     "lib/props.js:main -> lib/props.js:h CALLS direct dynamic\n",
     "lib/props.js:6:1: Object.defineProperty\n"
     "lib/props.js:7:1: Object.defineProperties\n"},
    // o.m(f) where o is a parameter the calls pass an object literal to: f flows into m's
    // parameter as it does for a direct call of m.
    {"ParameterObjectFlows",
     {{"lib/flow.js",
       "const obj = { run(cb) { cb(); } };\n"
       "function task() {}\n"
       "function main(o) { o.run(task); }\n"
       "function start() { main(obj); }\n"
       "export { start };\n"}},
     {},
     "lib/flow.js:main -> lib/flow.js:obj.run CALLS argument\n"
     "lib/flow.js:main -> lib/flow.js:task REFERENCES\n"
     "lib/flow.js:obj.run -> lib/flow.js:task CALLS argument\n"
     "lib/flow.js:start -> lib/flow.js:main CALLS direct\n",
     ""},
    // new Proxy(t, h) with a handler that has no traps has t's members; inside with (o) a
    // plain call of a member o has is that member; a function that returns its parameter
    // gives what the call passes there (also through f.call and f.apply).
    {"ForwardingValues",
     {{"lib/fwd.js",
       "var target = { run: function () {} };\n"
       "var none = {};\n"
       "var trapped = {};\n"
       "trapped.get = function () {};\n"
       "var p = new Proxy(target, none);\n"
       "var q = new Proxy(target, trapped);\n"
       "function id(x) { return x; }\n"
       "function job() {}\n"
       "function main() {\n"
       "  p.run();\n"
       "  q.run();\n"
       "  with (target) { run(); }\n"
       "  var a = id(job);\n"
       "  a();\n"
       "  var b = id.apply(null, [job]);\n"
       "  b();\n"
       "  var c = id.call(null, job);\n"
       "  c();\n"
       "}\n"}},
     {},
     "lib/fwd.js:main -> lib/fwd.js:id CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:id CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:id CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:job CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:job CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:job CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:job REFERENCES\n"
     "lib/fwd.js:main -> lib/fwd.js:job REFERENCES\n"
     "lib/fwd.js:main -> lib/fwd.js:target.run CALLS direct\n"
     "lib/fwd.js:main -> lib/fwd.js:target.run CALLS direct\n",
     "lib/fwd.js:5:9: Proxy\n"
     "lib/fwd.js:6:9: Proxy\n"
     "lib/fwd.js:11:3: q.run\n"},
    {"WrappedComponents",
     {{"src/ui.tsx",
       "import React, { memo, forwardRef } from 'react';\n"
       "function Plain() { return <b />; }\n"
       "export const Fast = memo(Plain);\n"
       "export const Field = React.forwardRef((props, ref) => { helper(); return <input />; });\n"
       "const Same = Fast;\n"
       "function helper() {}\n"
       "export function Page() { return <main><Fast /><Field /><Same /></main>; }\n"}},
     {},
     "src/ui.tsx -> src/ui.tsx:Plain REFERENCES\n"
     "src/ui.tsx:Field -> src/ui.tsx:helper CALLS direct\n"
     "src/ui.tsx:Page -> src/ui.tsx:Field CALLS jsx\n"
     "src/ui.tsx:Page -> src/ui.tsx:Plain CALLS jsx\n"
     "src/ui.tsx:Page -> src/ui.tsx:Plain CALLS jsx\n",
     "src/ui.tsx:3:21: memo\n"
     "src/ui.tsx:4:22: React.forwardRef\n"},
    {"JsDocTypes",
     {{"lib/RuntimeTemplate.js",
       "class RuntimeTemplate { basicFunction() {} }\n"
       "module.exports = RuntimeTemplate;\n"},
      {"lib/Mod.js",
       "/** @import RuntimeTemplate from \"./RuntimeTemplate\" */\n"
       "/** @typedef {import(\"./RuntimeTemplate\")} RT2 */\n"
       "class Mod {\n"
       "\t/**\n"
       "\t * @param {object} context context\n"
       "\t * @param {RuntimeTemplate} context.runtimeTemplate the chunk graph\n"
       "\t * @returns {string} x\n"
       "\t */\n"
       "\ta(dependencies, { chunkGraph, runtimeTemplate }) {\n"
       "\t\truntimeTemplate.basicFunction();\n"
       "\t}\n"
       "\t/**\n"
       "\t * @param {RT2=} rt the runtime template\n"
       "\t */\n"
       "\tb(rt) { rt.basicFunction(); }\n"
       "\tconstructor() {\n"
       "\t\t/** @type {RuntimeTemplate} */\n"
       "\t\tthis.t = undefined;\n"
       "\t}\n"
       "\tc() { this.t.basicFunction(); }\n"
       "}\n"}},
     {},
     "lib/Mod.js -> lib/RuntimeTemplate.js IMPORTS\n"
     "lib/Mod.js:Mod.a -> lib/RuntimeTemplate.js:RuntimeTemplate.basicFunction CALLS annotation\n"
     "lib/Mod.js:Mod.b -> lib/RuntimeTemplate.js:RuntimeTemplate.basicFunction CALLS annotation\n"
     "lib/Mod.js:Mod.c -> lib/RuntimeTemplate.js:RuntimeTemplate.basicFunction CALLS this\n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Projects, ExtractTypeScriptTest, ::testing::ValuesIn(kProjects),
                         [](const ::testing::TestParamInfo<ProjectCase>& param) {
                           return param.param.name;
                         });

struct BadProject {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> flags;
  std::string listed;  // the summary between its first line and the resolved share
  std::string nodeId;  // a node that must still be there
};

class ExtractTypeScriptBadInputTest : public ::testing::TestWithParam<BadProject> {};

TEST_P(ExtractTypeScriptBadInputTest, IsListedAndNeverStopsTheRun) {
  const BadProject& c = GetParam();
  TempDir dir;
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  std::vector<std::string> args = {"-quiet"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  RunOutput r = RunCorvane(args, options);
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t from = r.err.find('\n') + 1;
  EXPECT_EQ(r.err.substr(from, r.err.find("Resolved") - from), c.listed);
  EXPECT_NE(ReadFileText(dir.path() + "/nodes.json").find("\"id\":\"" + c.nodeId + "\""),
            std::string::npos);
}

std::string minifiedBundle(int functions) {
  std::string text = "!function(){";
  for (int i = 0; i < functions; ++i) {
    text += "function f" + std::to_string(i) + "(){f" + std::to_string(i + 1) + "()};";
  }
  return text + "}();";
}

const BadProject kBadProjects[] = {
    {"SyntaxErrorsAndUnfinishedJsx",
     {{"a/bad.ts", "export function f() { g(; }\nfunction g() {}\nexport function h() { g(); }\n"},
      {"a/view.jsx", "export function View() { return <div><Cart"}},
     {},
     "2 files with syntax errors (indexed as far as the parser got):\n"
     "  a/bad.ts: a/bad.ts:1:25: syntax error (missing \")\")\n"
     "  a/view.jsx: a/view.jsx:1:1: syntax error\n",
     "a/bad.ts:h"},
    {"ConfigurationFiles",
     {{"tsconfig.json",
       "{\n  // comments and trailing commas, as TypeScript accepts\n"
       "  \"compilerOptions\": { \"baseUrl\": \".\", },\n}\n"},
      {"a/tsconfig.json", "{\"extends\": \"./base.json\"}"},
      {"b/tsconfig.json", "{\"extends\": \"../c/tsconfig.json\"}"},
      {"c/tsconfig.json", "{\"extends\": \"../b\"}"},
      {"d/tsconfig.json", "{\"compilerOptions\": {\"baseUrl\": }}"},
      {"package.json", "{\"name\": \"app\"}"},
      {"copy/package.json", "{\"name\": \"app\"}"},
      {"a/m.ts", "import data from '../data.json';\nexport function m() {}\n"},
      {"data.json", "{}"}},
     {},
     "Configuration files not used as written:\n"
     "  a/tsconfig.json: \"extends\" names ./base.json, which is not there\n"
     "  b/tsconfig.json: \"extends\" leads back to c/tsconfig.json, not followed\n"
     "  c/tsconfig.json: \"extends\" leads back to b/tsconfig.json, not followed\n"
     "  d/tsconfig.json: syntax error at line 1, column 33: expected a value, found "
     "character '}', ignored\n"
     "  package.json: package name app is also used by copy/package.json, ignored\n",
     "a/m.ts:m"},
    {"MinifiedBundleKept",
     {{"dist.min.js", minifiedBundle(20000)}},
     {"-keep-generated"},
     "",
     "dist.min.js:f19999"},
    {"DeepNesting",
     {{"deep.js", "function deep() {" + std::string(3000, '[') + std::string(3000, ']') + "}\n"}},
     {},
     "1 file with syntax errors (indexed as far as the parser got):\n"
     "  deep.js: deep.js:1:515: nested more than 500 levels deep\n",
     "deep.js:deep"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtractTypeScriptBadInputTest, ::testing::ValuesIn(kBadProjects),
                         [](const ::testing::TestParamInfo<BadProject>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace corvane::testing
