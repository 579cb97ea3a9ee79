// End-to-end cases of JavaScript as browsers and older loaders run it: classic scripts whose
// globals other scripts call, namespace objects filled across files, closures whose returned
// or published objects other scripts call, and AMD modules. One small project per row with the
// exact edges it must give (CONTAINS left out) and the call sites left unresolved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/extract_project.h"
#include "testing/run_binary.h"

namespace corvane::testing {
namespace {

struct ScriptCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string edges;       // "source -> target TYPE via [dynamic]" per line, in output order
  std::string unresolved;  // the -unresolved file
};

class ClassicScriptsTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ClassicScriptsTest, GivesTheExpectedEdges) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  RunOptions options;
  options.binary = CORVANE_EXTRACT_BINARY;
  options.cwd = dir.path();
  RunOutput r = RunCorvane({"-quiet", "-unresolved", "u.txt", "-j", "2"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(EdgeLines(ReadFileText(dir.path() + "/edges.json")), c.edges);
  EXPECT_EQ(ReadFileText(dir.path() + "/u.txt"), c.unresolved);
}

const ScriptCase kCases[] = {
    {"GlobalsAcrossScripts",
     {{"js/util.js",
       "function formatDate(d) { return pad(d); }\n"
       "function pad(n) { return n; }\n"
       "var trim = function (s) { return s; };\n"
       "window.log = function () {};\n"
       "count = function () {};\n"
       "function dup() {}\n"},
      {"js/other.js",
       "function dup() {}\nvar later = makeLater();\nfunction makeLater() {}\n"
       "var shared = makeLater();\n"},
      {"js/shared.js", "function shared() {}\n"},
      {"js/main.js",
       "function start(pad) {\n"
       "  formatDate(); trim(); log(); count(); dup();\n"
       "  pad();\n"  // a parameter: not the global
       "  setTimeout(formatDate, 10);\n"
       "  later();\n"   // a global of a value no script shows
       "  shared();\n"  // two scripts define it, one with a value no script shows
       "  undefinedHere();\n"
       "}\n"},
      // A CommonJS module does not run in the page: it sees no script's globals.
      {"node/build.js", "const fs = require('fs');\nfunction build() { formatDate(); }\n"}},
     "js/main.js:start -> js/other.js:dup CALLS global dynamic\n"
     "js/main.js:start -> js/shared.js:shared CALLS global dynamic\n"
     "js/main.js:start -> js/util.js:count CALLS global\n"
     "js/main.js:start -> js/util.js:dup CALLS global dynamic\n"
     "js/main.js:start -> js/util.js:formatDate CALLS global\n"
     "js/main.js:start -> js/util.js:formatDate REFERENCES\n"
     "js/main.js:start -> js/util.js:log CALLS global\n"
     "js/main.js:start -> js/util.js:trim CALLS global\n"
     "js/other.js -> js/other.js:makeLater CALLS direct\n"
     "js/other.js -> js/other.js:makeLater CALLS direct\n"
     "js/util.js:formatDate -> js/util.js:pad CALLS direct\n",
     "js/main.js:3:3: pad\n"
     "js/main.js:4:3: setTimeout\n"
     "js/main.js:5:3: later\n"
     "js/main.js:7:3: undefinedHere\n"
     "node/build.js:2:20: formatDate\n"},
    {"NamespacesAndClosures",
     {{"js/app.js",
       "var App = App || {};\n"
       "App.util = { trim: function (s) { return s; } };\n"
       "App.util.upper = function (s) { return App.util.trim(s); };\n"},
      {"js/lib.js",
       "var Lib = (function () {\n"
       "  function helper() {}\n"
       "  function run() { helper(); }\n"
       "  return { run: run, stop: function () { helper(); } };\n"
       "})();\n"
       "(function Widgets(root) {\n"
       "  function make() {}\n"
       "  root.Widgets = { make: make };\n"
       "  window.plain = function () {};\n"
       "})(this);\n"
       "(function () {\n"
       "  function hidden() {}\n"
       "  var local = {};\n"
       "  local.f = function () {};\n"
       "  App.lib = { go: function () { hidden(); local.f(); } };\n"
       "}).call(this);\n"
       "var Chart = (() => {\n"
       "  const api = {};\n"
       "  api.draw = function () {};\n"
       "  return api;\n"
       "})();\n"
       "var Shape = (function () {\n"
       "  function Shape() { function own() {} own(); }\n"
       "  Shape.create = function () { return new Shape(); };\n"
       "  return Shape;\n"
       "})();\n"},
      {"js/main.js",
       "function main() {\n"
       "  App.util.upper(); App.util.trim(); App.lib.go();\n"
       "  Lib.run(); Lib.stop(); Lib.helper();\n"
       "  Widgets.make(); plain(); Chart.draw();\n"
       "  hidden(); local.f();\n"
       "  Shape.create(); Shape.own();\n"
       "}\n"}},
     "js/app.js:App.util.upper -> js/app.js:App.util.trim CALLS global\n"
     "js/lib.js -> js/lib.js:Widgets CALLS direct\n"
     "js/lib.js:App.lib.go -> js/lib.js:hidden CALLS direct\n"
     "js/lib.js:App.lib.go -> js/lib.js:local.f CALLS direct\n"
     "js/lib.js:Lib.stop -> js/lib.js:helper CALLS direct\n"
     "js/lib.js:Shape -> js/lib.js:Shape.own CALLS direct\n"
     "js/lib.js:Shape.create -> js/lib.js:Shape CALLS new\n"
     "js/lib.js:run -> js/lib.js:helper CALLS direct\n"
     "js/main.js:main -> js/app.js:App.util.trim CALLS global\n"
     "js/main.js:main -> js/app.js:App.util.upper CALLS global\n"
     "js/main.js:main -> js/lib.js:App.lib.go CALLS global\n"
     "js/main.js:main -> js/lib.js:Lib.stop CALLS global\n"
     "js/main.js:main -> js/lib.js:Shape.create CALLS global\n"
     "js/main.js:main -> js/lib.js:Widgets.make CALLS global\n"
     "js/main.js:main -> js/lib.js:Widgets.plain CALLS global\n"
     "js/main.js:main -> js/lib.js:api.draw CALLS global\n"
     "js/main.js:main -> js/lib.js:run CALLS global\n",
     "js/main.js:3:26: Lib.helper\n"
     "js/main.js:5:3: hidden\n"
     "js/main.js:5:13: local.f\n"
     "js/main.js:6:19: Shape.own\n"},
    {"ConstructorsPrototypesAndChains",
     {{"js/clock.js",
       "function Clock(o) { this.init(o); }\n"
       "Clock.prototype = {\n"
       "  init: function (o) { this.render(); },\n"
       "  render: function () {}\n"
       "};\n"
       "Clock.prototype.stop = function () { this.render(); };\n"
       "Clock.start = function () { return new Clock({}); };\n"
       "(function (window) {\n"
       "  var jq = function () {};\n"
       "  window.jq2 = window.jq = jq;\n"
       "})(window);\n"},
      {"js/page.js",
       "function boot() { Clock.start(); jq(); jq2(); new Clock(); }\n"
       "function tick() { var c = new Clock({}); c.stop(); }\n"
       "/** @param {Clock} c */\n"
       "function show(c) { c.render(); }\n"
       "require(['lazy'], function (lazy) { lazy.go(); boot(); }, function () {});\n"
       "require(['lazy']);\n"},
      {"js/lazy.js", "define({ go: function () {} });\n"},
      {"js/grid.js", "class Grid {\n  insert() {}\n}\n"},
      {"js/game.js",
       "class Game {\n"
       "  setup() { this.grid = new Grid(); }\n"
       "  move() { this.grid.insert(); }\n"
       "}\n"}},
     "js/clock.js:Clock -> js/clock.js:Clock.init CALLS this\n"
     "js/clock.js:Clock.init -> js/clock.js:Clock.render CALLS this\n"
     "js/clock.js:Clock.start -> js/clock.js:Clock CALLS new\n"
     "js/clock.js:Clock.stop -> js/clock.js:Clock.render CALLS this\n"
     "js/game.js:Game.move -> js/grid.js:Grid.insert CALLS this\n"
     "js/game.js:Game.setup -> js/grid.js:Grid CALLS global\n"
     "js/page.js -> js/lazy.js IMPORTS\n"
     "js/page.js -> js/lazy.js:go CALLS import\n"
     "js/page.js -> js/page.js:boot CALLS direct\n"
     "js/page.js:boot -> js/clock.js:Clock CALLS global\n"
     "js/page.js:boot -> js/clock.js:Clock.start CALLS global\n"
     "js/page.js:boot -> js/clock.js:jq CALLS global\n"
     "js/page.js:boot -> js/clock.js:jq CALLS global\n"
     "js/page.js:show -> js/clock.js:Clock.render CALLS annotation\n"
     "js/page.js:tick -> js/clock.js:Clock CALLS global\n"
     "js/page.js:tick -> js/clock.js:Clock.stop CALLS inferred\n",
     ""},
    {"ModulePatternAndSharedGlobals",
     {{"js/page.js",
       "window.google = {};\n"
       "google.dom = {};\n"
       "google.dom.remove = function (a) { return a; };\n"
       "google.pml = function () { google.dom.remove(1); };\n"
       "function solo() {}\n"
       "solo();\n"},
      // Defines google.dom.remove again: each of the two scripts calls its own, a third one
      // either.
      {"js/game.js",
       "google.dom = {};\n"
       "google.dom.remove = function (a) { return a; };\n"
       "google.game || function () {\n"
       "  var g = {};\n"
       "  g.g = function () {};\n"
       "  g.start = function () { g.stop(); g.g(); google.dom.remove(2); };\n"
       "  g.stop = function () {};\n"
       "  var o = { a: function () { b(); }, b: function () {} };\n"  // b is no name a sees
       "  g.start();\n"
       "  o.a();\n"
       "}();\n"},
      {"js/other.js", "function later() { google.dom.remove(3); }\n"}},
     "js/game.js -> js/game.js:g.start CALLS direct\n"
     "js/game.js -> js/game.js:o.a CALLS direct\n"
     "js/game.js:g.start -> js/game.js:g.g CALLS direct\n"
     "js/game.js:g.start -> js/game.js:g.stop CALLS direct\n"
     "js/game.js:g.start -> js/game.js:google.dom.remove CALLS global\n"
     "js/other.js:later -> js/game.js:google.dom.remove CALLS global dynamic\n"
     "js/other.js:later -> js/page.js:google.dom.remove CALLS global dynamic\n"
     "js/page.js -> js/page.js:solo CALLS direct\n"
     "js/page.js:google.pml -> js/page.js:google.dom.remove CALLS direct\n",
     "js/game.js:8:30: b\n"},
    {"UniversalModules",
     {// The wrapper hands the factory its exports object, or root.Lib.
      {"js/lib.js",
       "(function (root, factory) {\n"
       "  if (typeof define === 'function' && define.amd) {\n"
       "    define(['exports'], factory);\n"
       "  } else if (typeof exports === 'object') {\n"
       "    factory(exports);\n"
       "  } else {\n"
       "    factory((root.Lib = {}));\n"
       "  }\n"
       "}(this, function (exports) {\n"
       "  function helper() {}\n"
       "  exports.run = function () { helper(); };\n"
       "}));\n"},
      // The factory's return value is the module, or root.Lib2.
      {"js/lib2.js",
       "(function (root, factory) {\n"
       "  if (typeof define === 'function' && define.amd) {\n"
       "    define(['./lib'], factory);\n"
       "  } else if (typeof module === 'object' && module.exports) {\n"
       "    module.exports = factory(require('./lib'));\n"
       "  } else {\n"
       "    root.Lib2 = factory(root.Lib);\n"
       "  }\n"
       "}(this, function (lib) {\n"
       "  function go() { lib.run(); }\n"
       "  return { go: go, stop: function () {} };\n"
       "}));\n"},
      // As rollup writes it: define(factory), global.Vue = factory().
      {"js/vue.js",
       "(function (global, factory) {\n"
       "  typeof exports === 'object' && typeof module !== 'undefined' ? module.exports = "
       "factory() :\n"
       "  typeof define === 'function' && define.amd ? define(factory) :\n"
       "  (global = global || self, global.Vue = factory());\n"
       "}(this, function () { 'use strict';\n"
       "  function Vue(options) { function local() {} this._init(options); }\n"
       "  Vue.prototype._init = function (options) {};\n"
       "  Vue.nextTick = function () {};\n"
       "  return Vue;\n"
       "}));\n"},
      {"js/page.js",
       "function main() { Lib.run(); Lib2.go(); Lib2.stop(); new Vue({}); }\n"
       "function later() { Vue.nextTick(); Vue.local(); }\n"},
      {"js/mod.js",
       "define(['./lib2', './vue'], function (lib2, Vue) { lib2.go(); new Vue(); });\n"},
      {"js/node.js",
       "const lib2 = require('./lib2');\n"
       "lib2.stop();\n"}},
     "js/lib.js:run -> js/lib.js:helper CALLS direct\n"
     "js/lib2.js -> js/lib.js IMPORTS\n"
     "js/lib2.js:go -> js/lib.js:run CALLS import\n"
     "js/mod.js -> js/lib2.js IMPORTS\n"
     "js/mod.js -> js/lib2.js:go CALLS import\n"
     "js/mod.js -> js/vue.js IMPORTS\n"
     "js/mod.js -> js/vue.js:Vue CALLS new\n"
     "js/node.js -> js/lib2.js IMPORTS\n"
     "js/node.js -> js/lib2.js:stop CALLS import\n"
     "js/page.js:later -> js/vue.js:Vue.nextTick CALLS global\n"
     "js/page.js:main -> js/lib.js:run CALLS global\n"
     "js/page.js:main -> js/lib2.js:go CALLS global\n"
     "js/page.js:main -> js/lib2.js:stop CALLS global\n"
     "js/page.js:main -> js/vue.js:Vue CALLS global\n"
     "js/vue.js:Vue -> js/vue.js:Vue._init CALLS this\n",
     "js/page.js:2:36: Vue.local\n"},
    {"GlobalThisAndCompiledClasses",
     {// As Underscore and Backbone begin: this of a closure run with .call(this) is the page.
      {"js/u.js",
       "(function () {\n"
       "  var root = this;\n"
       "  var _ = function (obj) {};\n"
       "  _.each = function () {};\n"
       "  root._ = _;\n"
       "}).call(this);\n"},
      // As CoffeeScript writes a class.
      {"js/c.js",
       "(function () {\n"
       "  var Greeter;\n"
       "  Greeter = (function () {\n"
       "    function Greeter() {}\n"
       "    Greeter.prototype.greet = function () {};\n"
       "    return Greeter;\n"
       "  })();\n"
       "  this.Greeter = Greeter;\n"
       "}).call(this);\n"},
      // Called with no receiver: this is the page only outside strict mode, so no global.
      {"js/plain.js",
       "(function () {\n"
       "  this.notGlobal = function () {};\n"
       "})();\n"},
      {"js/page.js",
       "function main() { _.each(); _(1); var g = new Greeter(); g.greet(); notGlobal(); }\n"}},
     "js/page.js:main -> js/c.js:Greeter CALLS global\n"
     "js/page.js:main -> js/c.js:Greeter.greet CALLS inferred\n"
     "js/page.js:main -> js/u.js:_ CALLS global\n"
     "js/page.js:main -> js/u.js:_.each CALLS global\n",
     "js/page.js:1:69: notGlobal\n"},
    {"TypeScriptCompiledToScripts",
     {// A class and nested namespaces as TypeScript compiles them without modules.
      {"js/ts.js",
       "var Greeter = /** @class */ (function () {\n"
       "    function Greeter(message) { this.greeting = message; }\n"
       "    Greeter.prototype.greet = function () { return this.greeting; };\n"
       "    Greeter.make = function () { return new Greeter(\"\"); };\n"
       "    return Greeter;\n"
       "}());\n"
       "var App;\n"
       "(function (App) {\n"
       "    var Util;\n"
       "    (function (Util) {\n"
       "        function fmt(s) { return s; }\n"
       "        Util.fmt = fmt;\n"
       "        Util.trim = function (s) { return s; };\n"
       "    })(Util = App.Util || (App.Util = {}));\n"
       "    function boot() { Util.fmt(\"\"); }\n"
       "    App.boot = boot;\n"
       "})(App || (App = {}));\n"},
      {"js/page.js",
       "function main() { var g = new Greeter(\"x\"); g.greet(); Greeter.make(); App.boot(); "
       "App.Util.fmt(); App.Util.trim(); }\n"}},
     "js/page.js:main -> js/ts.js:App.Util.trim CALLS global\n"
     "js/page.js:main -> js/ts.js:Greeter CALLS global\n"
     "js/page.js:main -> js/ts.js:Greeter.greet CALLS inferred\n"
     "js/page.js:main -> js/ts.js:Greeter.make CALLS global\n"
     "js/page.js:main -> js/ts.js:boot CALLS global\n"
     "js/page.js:main -> js/ts.js:fmt CALLS global\n"
     "js/ts.js:Greeter.make -> js/ts.js:Greeter CALLS new\n"
     "js/ts.js:boot -> js/ts.js:fmt CALLS direct\n",
     ""},
    {"AmdModules",
     {{"js/main.js",
       "require.config({ baseUrl: 'js/lib', paths: { app: '../app' } });\n"
       "require(['app/view', 'text!tpl.html', 'jquery'], function (view, tpl, $) {\n"
       "  view.render(); $.ajax();\n"
       "});\n"},
      {"js/app/view.js",
       "define(['./model', 'util', 'exports'], function (model, util, exports) {\n"
       "  function render() { model.load(); util.fmt(); }\n"
       "  exports.render = render;\n"
       "});\n"},
      {"js/app/model.js",
       "define('app/model', [], function () {\n"
       "  var Model = { load: function () {} };\n"
       "  return Model;\n"
       "});\n"},
      {"js/lib/util.js", "define({ fmt: function () {} });\n"},
      {"js/lib/shape.js",
       "define(['util'], function (u) {\n  return function () { u.fmt(); };\n});\n"},
      {"js/lib/computed.js",
       "var deps = ['util'];\n"
       "define(deps, function (util) { util.fmt(); });\n"}},
     "js/app/view.js -> js/app/model.js IMPORTS\n"
     "js/app/view.js -> js/lib/util.js IMPORTS\n"
     "js/app/view.js:render -> js/app/model.js:Model.load CALLS import\n"
     "js/app/view.js:render -> js/lib/util.js:fmt CALLS import\n"
     "js/lib/shape.js -> js/lib/util.js IMPORTS\n"
     "js/lib/shape.js:default -> js/lib/util.js:fmt CALLS import\n"
     "js/main.js -> js/app/view.js IMPORTS\n"
     "js/main.js -> js/app/view.js:render CALLS import\n",
     "js/lib/computed.js:2:1: define\n"
     "js/lib/computed.js:2:32: util.fmt\n"
     "js/main.js:3:18: $.ajax\n"},
    // MooTools classes with the library left out of the project: new Class({...}) makes a class
    // of the literal's functions (a top-level literal named there too), Extends and Implements
    // are its bases, X.implement({...}) adds methods, new X() runs initialize, and this.parent()
    // in method m is m of the class it Extends (none there: unresolved); another script's
    // Square.implement({...}) leaves Square that script's.
    {"MooToolsClassesWithoutTheLibrary",
     {{"js/base.js",
       "var Options = new Class({\n"
       "  setOptions: function (o) { this.options = o; }\n"
       "});\n"
       "var Shape = new Class({\n"
       "  Implements: [Options],\n"
       "  initialize: function (o) { this.setOptions(o); this.reset(); },\n"
       "  reset: function () {}\n"
       "});\n"
       "Shape.implement({\n"
       "  area: function () { return this.reset(); }\n"
       "});\n"
       "var Square = new Class({\n"
       "  Extends: Shape,\n"
       "  draw: function () { this.area(); this.parent(); },\n"
       "  reset: function () { this.parent(); }\n"
       "});\n"},
      {"js/game.js",
       "var gameOptions = {\n"
       "  Implements: Options,\n"
       "  initialize: function () { this.setOptions({}); this.board = new Square(); },\n"
       "  start: function () { this.board.draw(); this.stop(); },\n"
       "  stop: function () {}\n"
       "};\n"
       "var Game = new Class(gameOptions);\n"
       "Square.implement({ grow: function () {} });\n"
       "function run() { var g = new Game(); g.start(); }\n"}},
     "js/base.js:Shape -> js/base.js:Options INHERITS\n"
     "js/base.js:Shape.area -> js/base.js:Shape.reset CALLS this\n"
     "js/base.js:Shape.initialize -> js/base.js:Options.setOptions CALLS this dynamic\n"
     "js/base.js:Shape.initialize -> js/base.js:Shape.reset CALLS this\n"
     "js/base.js:Shape.reset -> js/base.js:Square.reset DISPATCHES dynamic\n"
     "js/base.js:Square -> js/base.js:Shape INHERITS\n"
     "js/base.js:Square.draw -> js/base.js:Shape.area CALLS this dynamic\n"
     "js/base.js:Square.reset -> js/base.js:Shape.reset CALLS this\n"
     "js/game.js:gameOptions -> js/base.js:Options INHERITS\n"
     "js/game.js:gameOptions.initialize -> js/base.js:Options.setOptions CALLS this dynamic\n"
     "js/game.js:gameOptions.initialize -> js/base.js:Shape.initialize CALLS global\n"
     "js/game.js:gameOptions.start -> js/base.js:Square.draw CALLS this\n"
     "js/game.js:gameOptions.start -> js/game.js:gameOptions.stop CALLS this\n"
     "js/game.js:run -> js/game.js:gameOptions.initialize CALLS new\n"
     "js/game.js:run -> js/game.js:gameOptions.start CALLS inferred\n",
     "js/base.js:1:15: Class\n"
     "js/base.js:4:13: Class\n"
     "js/base.js:9:1: Shape.implement\n"
     "js/base.js:12:14: Class\n"
     "js/base.js:14:36: this.parent\n"
     "js/game.js:7:12: Class\n"
     "js/game.js:8:1: Square.implement\n"},
    // MooTools in the project: new Native({initialize}) is a class whose constructor is
    // initialize, Function.implement adds members every function has (not bind, which engines
    // keep), Window's members are globals, Native.implement([A, B]) gives both the members, and
    // new X() of a Class calls the function Class's constructor returns; window.f() is the
    // global f unless a parameter named window hides it.
    {"MooToolsWithTheLibrary",
     {{"js/mootools.js",
       "var Native = function (options) {\n"
       "  var object = options.initialize;\n"
       "  object.implement = function (properties) {\n"
       "    for (var p in properties) object.prototype[p] = properties[p];\n"
       "  };\n"
       "  return object;\n"
       "};\n"
       "Native.implement = function (objects, properties) {\n"
       "  for (var i = 0; i < objects.length; i++) objects[i].implement(properties);\n"
       "};\n"
       "var Hash = new Native({\n"
       "  name: 'Hash',\n"
       "  initialize: function (object) { this.extend(object); }\n"
       "});\n"
       "Hash.implement({\n"
       "  extend: function (object) { return this; },\n"
       "  get: function (key) { return this[key]; }\n"
       "});\n"
       "Function.implement({\n"
       "  delay: function (ms, bind) { return setTimeout(this, ms); },\n"
       "  bind: function (bind) { return this; }\n"
       "});\n"
       "var Window = new Native({ name: 'Window', initialize: function (win) { return win; } });\n"
       "var Element = new Native({ name: 'Element', initialize: function (tag) { return $(tag); } "
       "});\n"
       "Window.implement({\n"
       "  $: function (el) { return el; }\n"
       "});\n"
       "Native.implement([Element, Window], {\n"
       "  addEvent: function (type, fn) { return this; }\n"
       "});\n"
       "var Class = new Native({\n"
       "  name: 'Class',\n"
       "  initialize: function (properties) {\n"
       "    var klass = function () { return this.initialize.apply(this, arguments); };\n"
       "    klass.prototype = properties;\n"
       "    return klass;\n"
       "  }\n"
       "});\n"
       "var Events = new Class({\n"
       "  fireEvent: function (type) { return this; }\n"
       "});\n"},
      {"js/game.js",
       "var Game = new Class({\n"
       "  Implements: Events,\n"
       "  initialize: function () {\n"
       "    this.tiles = new Hash();\n"
       "    $('start').addEvent('click', this.start.bind(this));\n"
       "  },\n"
       "  start: function () {\n"
       "    this.tiles.get('a');\n"
       "    this.fireEvent('start');\n"
       "    this.tick.delay(10, this);\n"
       "    var el = new Element('div');\n"
       "    el.addEvent('click');\n"
       "  },\n"
       "  tick: function () {}\n"
       "});\n"
       "function run() { new Game(); window.addEvent('domready'); }\n"
       "function local(window) { window.addEvent(); }\n"}},
     "js/game.js -> js/mootools.js:Class.initialize CALLS global\n"
     "js/game.js:Game -> js/mootools.js:Events INHERITS\n"
     "js/game.js:Game.initialize -> js/mootools.js:Hash.initialize CALLS global\n"
     "js/game.js:Game.initialize -> js/mootools.js:Window.$ CALLS global\n"
     "js/game.js:Game.start -> js/mootools.js:Element.addEvent CALLS inferred\n"
     "js/game.js:Game.start -> js/mootools.js:Element.initialize CALLS global\n"
     "js/game.js:Game.start -> js/mootools.js:Events.fireEvent CALLS this dynamic\n"
     "js/game.js:Game.start -> js/mootools.js:Function.delay CALLS this\n"
     "js/game.js:Game.start -> js/mootools.js:Hash.get CALLS this\n"
     "js/game.js:run -> js/mootools.js:Class.initialize.klass CALLS new\n"
     "js/game.js:run -> js/mootools.js:Element.addEvent CALLS global\n"
     "js/mootools.js -> js/mootools.js:Class.initialize CALLS new\n"
     "js/mootools.js -> js/mootools.js:Native CALLS new\n"
     "js/mootools.js -> js/mootools.js:Native CALLS new\n"
     "js/mootools.js -> js/mootools.js:Native CALLS new\n"
     "js/mootools.js -> js/mootools.js:Native CALLS new\n"
     "js/mootools.js -> js/mootools.js:Native.implement CALLS direct\n"
     "js/mootools.js:Element.initialize -> js/mootools.js:Window.$ CALLS global\n"
     "js/mootools.js:Hash.initialize -> js/mootools.js:Hash.extend CALLS this\n",
     "js/game.js:5:5: $('start').addEvent\n"
     "js/game.js:5:34: this.start.bind\n"
     "js/game.js:17:26: window.addEvent\n"
     "js/mootools.js:9:44: objects[i].implement\n"
     "js/mootools.js:15:1: Hash.implement\n"
     "js/mootools.js:19:1: Function.implement\n"
     "js/mootools.js:20:39: setTimeout\n"
     "js/mootools.js:25:1: Window.implement\n"
     "js/mootools.js:34:38: this.initialize.apply\n"},
    // Prototype's Class.create and addMethods, Backbone's extend (constructor, else initialize)
    // and the standard and library mixins onto X.prototype; a factory given no literal, a base
    // no known factory made and a copy onto a plain object are left alone.
    {"PrototypeBackboneAndPrototypeMixins",
     {{"js/shapes.js",
       "var Shape = Class.create({\n"
       "  initialize: function (name) { this.name = name; this.reset(); },\n"
       "  reset: function () {}\n"
       "});\n"
       "var Circle = Class.create(Shape, {\n"
       "  area: function () { this.reset(); }\n"
       "});\n"
       "Object.extend(Circle.prototype, {\n"
       "  grow: function () { this.area(); }\n"
       "});\n"
       "Circle.addMethods({\n"
       "  shrink: function () { this.grow(); }\n"
       "});\n"},
      {"js/views.js",
       "var ListView = Backbone.View.extend({\n"
       "  initialize: function () { this.render(); },\n"
       "  render: function () { return this; }\n"
       "});\n"
       "var SortedView = ListView.extend({\n"
       "  constructor: function () { this.sort(); },\n"
       "  sort: function () { this.render(); }\n"
       "});\n"
       "function show() {\n"
       "  new ListView(); new SortedView();\n"
       "  var c = new Circle('c'); c.shrink();\n"
       "}\n"},
      {"js/plain.js",
       "function Point(x) { this.x = x; }\n"
       "Object.assign(Point.prototype, {\n"
       "  move: function () { this.norm(); },\n"
       "  norm: function () {}\n"
       "});\n"
       "_.extend(Point.prototype, { scale: function () { this.move(); } });\n"
       "Object.defineProperties(Point.prototype, {\n"
       "  length: { get: function () { return this.norm(); } },\n"
       "  flip: { value: function () { this.scale(); } }\n"
       "});\n"
       "function Line() {}\n"
       "Line.prototype = {\n"
       "  draw: function () { this.clear(); },\n"
       "  clear: function () {}\n"
       "};\n"
       "var settings = {};\n"
       "Object.assign(settings, { save: function () {} });\n"
       "var Thing = new Class(makeOptions());\n"
       "var Other = Base.extend({ go: function () {} });\n"
       "function use() {\n"
       "  var p = new Point(1); p.flip(); p.length;\n"
       "  new Line().draw();\n"
       "  settings.save();\n"
       "  new Thing(); new Other().go();\n"
       "}\n"}},
     "js/plain.js:Line.draw -> js/plain.js:Line.clear CALLS this\n"
     "js/plain.js:Point.flip -> js/plain.js:Point.scale CALLS this\n"
     "js/plain.js:Point.length -> js/plain.js:Point.norm CALLS this\n"
     "js/plain.js:Point.move -> js/plain.js:Point.norm CALLS this\n"
     "js/plain.js:Point.scale -> js/plain.js:Point.move CALLS this\n"
     "js/plain.js:use -> js/plain.js:Line CALLS new\n"
     "js/plain.js:use -> js/plain.js:Point CALLS new\n"
     "js/plain.js:use -> js/plain.js:Point.flip CALLS inferred\n"
     "js/plain.js:use -> js/plain.js:Point.length CALLS accessor\n"
     "js/shapes.js:Circle -> js/shapes.js:Shape INHERITS\n"
     "js/shapes.js:Circle.area -> js/shapes.js:Shape.reset CALLS this dynamic\n"
     "js/shapes.js:Circle.grow -> js/shapes.js:Circle.area CALLS this\n"
     "js/shapes.js:Circle.shrink -> js/shapes.js:Circle.grow CALLS this\n"
     "js/shapes.js:Shape.initialize -> js/shapes.js:Shape.reset CALLS this\n"
     "js/views.js:ListView.initialize -> js/views.js:ListView.render CALLS this\n"
     "js/views.js:SortedView -> js/views.js:ListView INHERITS\n"
     "js/views.js:SortedView.constructor -> js/views.js:SortedView.sort CALLS this\n"
     "js/views.js:SortedView.sort -> js/views.js:ListView.render CALLS this dynamic\n"
     "js/views.js:show -> js/shapes.js:Circle.shrink CALLS inferred\n"
     "js/views.js:show -> js/shapes.js:Shape.initialize CALLS global\n"
     "js/views.js:show -> js/views.js:ListView.initialize CALLS new\n"
     "js/views.js:show -> js/views.js:SortedView.constructor CALLS new\n",
     "js/plain.js:2:1: Object.assign\n"
     "js/plain.js:6:1: _.extend\n"
     "js/plain.js:7:1: Object.defineProperties\n"
     "js/plain.js:17:1: Object.assign\n"
     "js/plain.js:18:13: Class\n"
     "js/plain.js:18:23: makeOptions\n"
     "js/plain.js:19:13: Base.extend\n"
     "js/plain.js:22:3: new Line().draw\n"
     "js/plain.js:23:3: settings.save\n"
     "js/plain.js:24:3: Thing\n"
     "js/plain.js:24:16: Other\n"
     "js/plain.js:24:16: new Other().go\n"
     "js/shapes.js:1:13: Class.create\n"
     "js/shapes.js:5:14: Class.create\n"
     "js/shapes.js:8:1: Object.extend\n"
     "js/shapes.js:11:1: Circle.addMethods\n"
     "js/views.js:1:16: Backbone.View.extend\n"
     "js/views.js:5:18: ListView.extend\n"},
    // xs[i].m() reaches m of each class the elements of xs are made from (xs[i] = new C(),
    // xs.push(new C()), xs = [new C()]; this.xs[i] of a class's field), marked dynamic when
    // several have it, and so does f.m() where every value f is given is an element of xs; an
    // element of any other value, or of an array never filled, is unknown.
    {"ElementsOfKnownClasses",
     {{"js/actors.js",
       "function Ghost() {}\n"
       "Ghost.prototype.move = function () {};\n"
       "function Pacman() {}\n"
       "Pacman.prototype.move = function () {};\n"
       "Pacman.prototype.eat = function () {};\n"
       "var game = {};\n"
       "game.actors = [];\n"
       "game.start = function () {\n"
       "  game.actors[0] = new Ghost();\n"
       "  game.actors.push(new Pacman());\n"
       "  for (var i in game.actors) game.actors[i].move();\n"
       "  for (var k in game.actors) game.actors[k].eat();\n"
       "  game.others[i].move();\n"
       "  var a = game.actors[i];\n"
       "  a.eat();\n"
       "  var b = game.actors[i];\n"
       "  b = game.mode;\n"
       "  b.eat();\n"
       "};\n"
       "game.mixed = [new Ghost(), 1];\n"
       "game.run = function (j) { game.mixed[j].move(); };\n"},
      {"js/board.js",
       "var Board = new Class({\n"
       "  initialize: function () { this.cells = {}; },\n"
       "  add: function (k) { this.cells[k] = new Ghost(); },\n"
       "  step: function (k) { this.cells[k].move(); }\n"
       "});\n"}},
     "js/actors.js -> js/actors.js:Ghost CALLS new\n"
     "js/actors.js:game.start -> js/actors.js:Ghost CALLS new\n"
     "js/actors.js:game.start -> js/actors.js:Ghost.move CALLS element dynamic\n"
     "js/actors.js:game.start -> js/actors.js:Pacman CALLS new\n"
     "js/actors.js:game.start -> js/actors.js:Pacman.eat CALLS element\n"
     "js/actors.js:game.start -> js/actors.js:Pacman.eat CALLS element\n"
     "js/actors.js:game.start -> js/actors.js:Pacman.move CALLS element dynamic\n"
     "js/board.js:Board.add -> js/actors.js:Ghost CALLS global\n"
     "js/board.js:Board.step -> js/actors.js:Ghost.move CALLS element\n",
     "js/actors.js:10:3: game.actors.push\n"
     "js/actors.js:13:3: game.others[i].move\n"
     "js/actors.js:18:3: b.eat\n"
     "js/actors.js:21:27: game.mixed[j].move\n"
     "js/board.js:1:13: Class\n"},
};

INSTANTIATE_TEST_SUITE_P(Projects, ClassicScriptsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace corvane::testing
