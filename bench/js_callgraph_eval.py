#!/usr/bin/env python3
"""Precision and recall of corvane-extract's call edges on JavaScript call-graph suites with a
ground truth, per program and over each suite.

Usage:
  bench/js_callgraph_eval.py [-v] [--binary build/corvane-extract] SUITE_CHECKOUT...

Each SUITE_CHECKOUT is a checkout of one of these public suites (its layout tells which):
  recorded   a checkout of DynCallGraphJS: examples/testN.js with the calls recorded by
             running them (test_suite/expected_detailed/testN.txt: call site -> callee, both
             as file:row:col:row:col, natives named). Only recorded call sites count for
             precision: a call site that never ran may have any target.
  annotated  a checkout of js-callgraph (the field-based analyser's repository): tests/<dir>/*.js
             with hand-written tests/<dir>/X.truth files (file:caller:line -> file:callee:line)
             for the calls in X.js. Every call site of X.js counts for precision. Each X.js
             is one program, run with the files it requires or imports (transitively), as the
             suite's own harness runs it: the other tests of a directory define the same
             global names and are no part of it. Its tests import siblings by bare names
             (`from 'lib'` for ./lib.js), so each run gets a jsconfig.json with
             `"baseUrl": "."`, which resolves them that way.

How the two sides are compared: corvane's graph has one node per named function (callbacks and
immediately called functions are part of the function around them; module-level code belongs to
the file node). Each ground-truth callee is mapped to the node defined on its first line (a
class to its constructor when it has one), else to the node that contains it; a callee inside
the calling node itself (an immediately called function, a callback run in place) is no edge
and is dropped; one inside module-level code (a closure at a file's top level, called from a
function) maps to the file node, which corvane's CALLS edges never reach, so it counts as
missed. Calls into natives are dropped, except that `f.call(...)`/`f.apply(...)`
recorded as a native call of f, and a call of `g = f.bind(o)` recorded as one of the native
"bound f", count as calls of f at that site. Corvane's side is its CALLS
edges, each with the overrides its DISPATCHES edges lead to, except those to a class node
(`new C()` of a class without a constructor, which runs no function the truths could name).
A getter and its setter are one node, and so is a function declared twice at the top of a
file: a truth callee that is either maps to that node. Both sides are sets of
(file, call-site line, callee node) (with the call's column too where the ground truth has
it): precision = shared / corvane's, recall = shared / the
ground truth's, summed over the programs of a suite (micro-averaged); the per-program figures
are printed too. -v lists every missed and every wrong edge.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict


def run_corvane(binary, files, root, base_url=False):
    """Copies files (relative path -> source path) into a fresh directory, runs corvane-extract
    there and returns its parsed graph. base_url adds a jsconfig.json whose baseUrl is that
    directory, so that `from 'lib'` names ./lib.js."""
    work = tempfile.mkdtemp(prefix="jscg-")
    try:
        if base_url:
            with open(os.path.join(work, "jsconfig.json"), "w") as f:
                f.write('{"compilerOptions": {"baseUrl": "."}}\n')
        for rel, src in files.items():
            dst = os.path.join(work, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)
        out = os.path.join(work, ".out")
        subprocess.run([binary, "-quiet", "-o", out], cwd=work, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(os.path.join(out, "nodes.json")) as f:
            nodes = json.load(f)["nodes"]
        with open(os.path.join(out, "edges.json")) as f:
            edges = json.load(f)["edges"]
        return Graph(nodes, edges)
    finally:
        shutil.rmtree(work)


class Graph:
    def __init__(self, nodes, edges):
        self.by_id = {n["id"]: n for n in nodes}
        self.defs = defaultdict(list)  # file -> [(line, end_line, id, type)]
        for n in nodes:
            p = n.get("properties", {})
            if n["type"] != "file" and "line" in p:
                self.defs[n["file_path"]].append((p["line"], p.get("end_line", p["line"]), n["id"],
                                                  n["type"]))
        dispatch = defaultdict(set)
        for e in edges:
            if e["type"] == "DISPATCHES":
                dispatch[e["source_id"]].add(e["target_id"])
        self.calls = defaultdict(set)  # (file, line, column) -> callee ids
        for e in edges:
            if e["type"] != "CALLS" or e["target_id"] not in self.by_id:
                continue
            src = self.by_id.get(e["source_id"])
            if src is None or self.by_id[e["target_id"]]["type"] in ("file", "class"):
                continue
            p = e["properties"]
            key = (src["file_path"], p["line"], p.get("column", 0))
            todo = [e["target_id"]]
            while todo:
                t = todo.pop()
                if t not in self.calls[key]:
                    self.calls[key].add(t)
                    todo.extend(dispatch.get(t, ()))

    def enclosing(self, file, line):
        """The innermost node whose lines hold line, else the file node."""
        best = None
        for (l, e, i, _) in self.defs.get(file, ()):
            if l <= line <= e and (best is None or e - l < best[1] - best[0]):
                best = (l, e, i)
        return best[2] if best else file

    def callee(self, file, line, end_line=None, name=None):
        """The node a ground-truth function starting on line stands for, and whether it is only
        part of that node. Of several starting there (a one-line file), the one the truth names
        is taken."""
        here = [d for d in self.defs.get(file, ()) if d[0] == line]
        if end_line is not None and any(d[1] == end_line for d in here):
            here = [d for d in here if d[1] == end_line]
        short = lambda i: re.split(r"[.:]", i)[-1]
        if name and name != "anon" and any(short(d[2]) == name for d in here):
            here = [d for d in here if short(d[2]) == name]
        # A getter and its setter are one node, with the lines of the one written first.
        if not here and name and name.startswith(("get ", "set ")):
            pair = [d for d in self.defs.get(file, ()) if short(d[2]) == name[4:]]
            here = pair if len(pair) == 1 else []
        # So is a function declared twice at the top of a file (`function f` twice).
        if not here and name and self.enclosing(file, line) == file and \
                file + ":" + name in self.by_id:
            return file + ":" + name, False
        if here:
            l, e, i, t = min(here, key=lambda d: d[1] - d[0])
            if t == "class" and i + ".constructor" in self.by_id:
                return i + ".constructor", False
            return i, False
        return self.enclosing(file, line), True


LOC = re.compile(r"\(([^()]*?):(\d+):(\d+):(\d+):(\d+)\)\s*$")


def recorded_suite(root, binary, args):
    """DynCallGraphJS: one program per examples/testN.js."""
    expected = os.path.join(root, "test_suite", "expected_detailed")
    programs = []
    for name in sorted(os.listdir(expected), key=lambda s: (len(s), s)):
        if not name.endswith(".txt"):
            continue
        js = name[:-4] + ".js"
        src = os.path.join(root, "examples", js)
        if not os.path.exists(src):
            continue
        with open(os.path.join(expected, name)) as f:
            text = f.read()
        # A JavaScript object literal: 'caller (loc)': ['callee (loc)', ...]
        truth = []
        natives = {}  # native-call site loc -> [callee entries]
        for m in re.finditer(r"'([^']*)'\s*:\s*\[([^\]]*)\]", text):
            key = m.group(1)
            values = re.findall(r"'([^']*)'", m.group(2))
            if "(Native)" in key:
                natives[key.split("(Native)", 1)[1].strip()] = values
            else:
                truth.append((key, values))
        g = run_corvane(binary, {js: src}, root)
        gt = set()
        sites = set()
        for key, values in truth:
            km = LOC.search(key)
            if not km or km.group(1) != js:
                continue
            site = (js, int(km.group(2)), int(km.group(3)))
            sites.add(site)
            caller = g.enclosing(js, site[1])
            for v in values:
                targets = [v]
                if "(Native)" in v:
                    nat = v.split("(Native)", 1)
                    if nat[0].strip() not in ("call", "apply") and \
                            not nat[0].startswith("bound "):
                        continue
                    targets = natives.get(nat[1].strip(), [])
                for t in targets:
                    tm = LOC.search(t)
                    if not tm or "(Native)" in t or tm.group(1) != js:
                        continue
                    node, folded = g.callee(js, int(tm.group(2)), int(tm.group(4)),
                                            name=t[:tm.start()].strip())
                    if folded and node == caller:
                        continue
                    gt.add(site + (node,))
        found = {k + (t,) for k, ts in g.calls.items() if k in sites for t in ts}
        programs.append((js, gt, found))
    return programs


IMPORT = re.compile(r"""(?:require\(|import\s[^'"]*?from\s*|import\s*|export\s[^'"]*?from\s*)['"]([^'"]+)['"]""")


def loaded_files(full, stem_file):
    """The files one program of the annotated suite loads: its file and, transitively, what it
    requires or imports, as the suite's own harness collects them (a name without an ending is
    the .js or .ts file or the directory's index.js beside the importer, as Node finds it; a
    name found nowhere is left out)."""
    order, todo = [], [stem_file]
    while todo:
        rel = todo.pop(0)
        if rel in order:
            continue
        order.append(rel)
        with open(os.path.join(full, rel), errors="replace") as f:
            text = f.read()
        for name in IMPORT.findall(text):
            names = [name] if name.endswith((".js", ".ts")) else \
                [name + ".js", name + ".ts", name + "/index.js"]
            for n in names:
                dep = os.path.normpath(os.path.join(os.path.dirname(rel), n))
                if not dep.startswith("..") and os.path.isfile(os.path.join(full, dep)):
                    todo.append(dep)
                    break
    return order


def annotated_suite(root, binary, args):
    """js-callgraph's tests: one program per X.truth beside X.js, run with the files X.js loads."""
    tests = os.path.join(root, "tests")
    dirs = ["basics", "unexpected", "classes", "es6", "import-export/define", "import-export/es6",
            "import-export/module.exports", "typescript", "limits", "unhandled/classes",
            "unhandled/limits"]
    programs = []
    for d in dirs:
        full = os.path.join(tests, d)
        if not os.path.isdir(full):
            continue
        all_files = {}
        for dp, _, fn in os.walk(full):
            for f in fn:
                if f.endswith((".js", ".ts")):
                    p = os.path.join(dp, f)
                    all_files[os.path.relpath(p, full)] = p
        for t in sorted(f for f in os.listdir(full) if f.endswith(".truth")):
            stem = t[:-6]
            js = next((n for n in (stem + ".js", stem + ".ts") if n in all_files), None)
            if js is None:
                continue
            files = {rel: all_files[rel] for rel in loaded_files(full, js) if rel in all_files}
            g = run_corvane(binary, files, root, base_url=True)
            gt = set()
            with open(os.path.join(full, t)) as f:
                for line in f:
                    m = re.match(r"\s*([^:]+):([^:]*):(\d+)\s*->\s*(.*?)\s*$", line)
                    if not m:
                        continue
                    site = (m.group(1), int(m.group(3)))
                    tm = re.match(r"([^:]+):([^:]*):(\d+)$", m.group(4))
                    if not tm:
                        continue  # Native
                    # A truth names a file in a subdirectory by its base name.
                    named = [n for n in files if n == tm.group(1)] or \
                        [n for n in files if os.path.basename(n) == tm.group(1)]
                    if len(named) != 1:
                        continue
                    node, folded = g.callee(named[0], int(tm.group(3)), name=tm.group(2))
                    if folded and node == g.enclosing(site[0], site[1]):
                        continue
                    gt.add((site[0], site[1], node))
            found = {(f, l, x) for (f, l, _), ts in g.calls.items() if f == js for x in ts}
            programs.append((d + "/" + js, gt, found))
    return programs


def ratio(a, b):
    return a / b if b else 1.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("suites", nargs="+", help="suite checkouts")
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "..", "build", "corvane-extract"))
    ap.add_argument("-v", action="store_true", help="list missed and wrong edges")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    all_tp = all_found = all_gt = 0
    for root in args.suites:
        root = os.path.abspath(root)
        if os.path.isdir(os.path.join(root, "test_suite", "expected_detailed")):
            kind, programs = "recorded", recorded_suite(root, binary, args)
        elif os.path.isdir(os.path.join(root, "tests", "basics")):
            kind, programs = "annotated", annotated_suite(root, binary, args)
        else:
            sys.exit(f"{root}: neither a DynCallGraphJS nor a js-callgraph checkout")
        tp = nf = ng = 0
        print(f"== {os.path.basename(root)} ({kind})")
        print(f"{'program':44} {'truth':>5} {'found':>5} {'both':>5} {'prec':>6} {'recall':>6}")
        for name, gt, found in programs:
            both = gt & found
            tp, nf, ng = tp + len(both), nf + len(found), ng + len(gt)
            print(f"{name:44} {len(gt):5} {len(found):5} {len(both):5} "
                  f"{ratio(len(both), len(found)):6.3f} {ratio(len(both), len(gt)):6.3f}")
            if args.v:
                for e in sorted(gt - found):
                    print(f"    missed {':'.join(map(str, e[:-1]))} -> {e[-1]}")
                for e in sorted(found - gt):
                    print(f"    wrong  {':'.join(map(str, e[:-1]))} -> {e[-1]}")
        print(f"{'all ' + str(len(programs)) + ' programs':44} {ng:5} {nf:5} {tp:5} "
              f"{ratio(tp, nf):6.3f} {ratio(tp, ng):6.3f}")
        all_tp, all_found, all_gt = all_tp + tp, all_found + nf, all_gt + ng
    if len(args.suites) > 1:
        print(f"{'overall':44} {all_gt:5} {all_found:5} {all_tp:5} "
              f"{ratio(all_tp, all_found):6.3f} {ratio(all_tp, all_gt):6.3f}")


if __name__ == "__main__":
    main()
