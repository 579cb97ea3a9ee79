// Parses every file named on standard input (one path a line, relative to the current
// directory) with the TypeScript compiler's own parser, ts.createSourceFile, in this one process:
// the time a tool built on the compiler needs before it can look at a single name.
"use strict";
const fs = require("fs");
const path = require("path");
const ts = require("typescript");

const kinds = {
  ".ts": ts.ScriptKind.TS, ".mts": ts.ScriptKind.TS, ".cts": ts.ScriptKind.TS,
  ".tsx": ts.ScriptKind.TSX, ".jsx": ts.ScriptKind.JSX,
  ".js": ts.ScriptKind.JS, ".mjs": ts.ScriptKind.JS, ".cjs": ts.ScriptKind.JS,
};
const files = fs.readFileSync(0, "utf8").split("\n").filter(Boolean);
let nodes = 0;
for (const file of files) {
  const text = fs.readFileSync(file, "utf8");
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true,
                                     kinds[path.extname(file)] || ts.ScriptKind.TS);
  nodes += source.statements.length;
}
process.stderr.write(`parsed ${files.length} files (${nodes} top-level statements)\n`);
