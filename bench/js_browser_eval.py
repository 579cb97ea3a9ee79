#!/usr/bin/env python3
"""Precision and recall of corvane-extract's call edges on browser programs whose calls were
recorded by running them: classic scripts that call one another through the page's globals.

Usage:
  bench/js_browser_eval.py [-v] [--binary build/corvane-extract] GIT_DIR

GIT_DIR is a clone (bare or not) of SanderBenschop/js-callgraph-graduation-project, a replication
of the approximate call graph study of Feldthaus et al. It holds, for some of that study's
browser programs, the scripts and the calls recorded in a browser (dynamic.json: call site ->
callees, each as file@line:start-end with character offsets, natives by name). Two programs have
both their scripts and their recorded calls in it:
  beslimed  game.js calling into the MooTools library (mootools-beta-1.js), both classic scripts;
            more than half of its recorded calls cross from one file to the other
  pacman    a page script (main.js) and the game (pacman10-hp.3.js)
The files are read with `git show` from the commits named below, so nothing is checked out;
BeSlimed's scripts are only in an older commit, so the clone needs its history (not --depth 1).

How the two sides are compared is as in bench/js_callgraph_eval.py (whose graph reading this
script shares): each recorded callee is the node defined on its first and last line, else the
node that contains it, and dropped when that is the calling node itself; natives are dropped.
Only recorded call sites count, keyed by file, line and column of the call. Besides the figures
over all edges, `cross` counts the recorded edges whose callee is in another file than the call
and `x-recall` is the share of them corvane finds.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, HERE)
import js_callgraph_eval as jscg  # noqa: E402

OLD = "a32c3bd06e48be054e8014e06ef83cee39e1edcd"
NEW = "49e1068fe84ca5597f1f9aec69d39ab68e0c932b"
SRC = "algorithms/src"
PROGRAMS = {
    "beslimed": {
        "calls": (NEW, SRC + "/callgraphs/beslimed/dynamic.json"),
        "files": {
            "game.js": (OLD, SRC + "/dynamicgraph/testing/snippets/beslimed/game.js"),
            "mootools-beta-1.js": (OLD, SRC + "/dynamicgraph/testing/snippets/beslimed/"
                                   "mootools-beta-1.js"),
        },
    },
    "pacman": {
        "calls": (NEW, SRC + "/callgraphs/pacman/dynamic.json"),
        "files": {
            "main.js": (NEW, SRC + "/dynamicanalysis/testing/snippets/main.js"),
            "pacman10-hp.3.js": (NEW, SRC + "/dynamicanalysis/testing/snippets/pacman10-hp.3.js"),
        },
    },
}
LOC = re.compile(r"^(.*)@(\d+):(\d+)-(\d+)$")


def git_show(git_dir, commit, path):
    return subprocess.run(["git", "--git-dir", git_dir, "show", f"{commit}:{path}"], check=True,
                          stdout=subprocess.PIPE).stdout


def position(text, offset):
    """1-based line and column of a character offset."""
    line = text.count("\n", 0, offset) + 1
    return line, offset - (text.rfind("\n", 0, offset) + 1) + 1


def program(git_dir, binary, sources):
    work = tempfile.mkdtemp(prefix="jsbrowser-")
    try:
        texts = {}
        files = {}
        for rel, (commit, path) in sources["files"].items():
            data = git_show(git_dir, commit, path)
            files[rel] = os.path.join(work, rel)
            with open(files[rel], "wb") as f:
                f.write(data)
            texts[rel] = data.decode("latin-1")
        recorded = json.loads(git_show(git_dir, *sources["calls"]))
        g = jscg.run_corvane(binary, files, work)
    finally:
        shutil.rmtree(work)
    gt, sites, cross = set(), set(), set()
    for key, callees in recorded.items():
        km = LOC.match(key)
        if not km or km.group(1) not in texts:
            continue
        file = km.group(1)
        site = (file,) + position(texts[file], int(km.group(3)))
        sites.add(site)
        caller = g.enclosing(file, site[1])
        for c in callees:
            cm = LOC.match(c)
            if not cm or cm.group(1) not in texts:
                continue  # a native
            text = texts[cm.group(1)]
            line, end_line = int(cm.group(2)), position(text, int(cm.group(4)))[0]
            node, folded = g.callee(cm.group(1), line, end_line)
            if folded and node == caller:
                continue
            gt.add(site + (node,))
            if cm.group(1) != file:
                cross.add(site + (node,))
    found = {k + (t,) for k, ts in g.calls.items() if k in sites for t in ts}
    return gt, found, cross


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("git_dir", help="a clone of SanderBenschop/js-callgraph-graduation-project")
    ap.add_argument("--binary", default=os.path.join(HERE, "..", "build", "corvane-extract"))
    ap.add_argument("-v", action="store_true", help="list missed and wrong edges")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    git_dir = os.path.abspath(args.git_dir)
    if os.path.isdir(os.path.join(git_dir, ".git")):
        git_dir = os.path.join(git_dir, ".git")
    print(f"{'program':12} {'truth':>5} {'found':>5} {'both':>5} {'prec':>6} {'recall':>6} "
          f"{'cross':>5} {'x-both':>6} {'x-recall':>8}")
    tot = [0] * 5
    for name, sources in PROGRAMS.items():
        gt, found, cross = program(git_dir, binary, sources)
        both = gt & found
        row = [len(gt), len(found), len(both), len(cross), len(cross & found)]
        tot = [a + b for a, b in zip(tot, row)]
        print(f"{name:12} {row[0]:5} {row[1]:5} {row[2]:5} {jscg.ratio(row[2], row[1]):6.3f} "
              f"{jscg.ratio(row[2], row[0]):6.3f} {row[3]:5} {row[4]:6} "
              f"{jscg.ratio(row[4], row[3]):8.3f}")
        if args.v:
            for e in sorted(gt - found):
                print(f"    missed{' cross' if e in cross else ''} "
                      f"{':'.join(map(str, e[:-1]))} -> {e[-1]}")
            for e in sorted(found - gt):
                print(f"    wrong  {':'.join(map(str, e[:-1]))} -> {e[-1]}")
    print(f"{'all':12} {tot[0]:5} {tot[1]:5} {tot[2]:5} {jscg.ratio(tot[2], tot[1]):6.3f} "
          f"{jscg.ratio(tot[2], tot[0]):6.3f} {tot[3]:5} {tot[4]:6} "
          f"{jscg.ratio(tot[4], tot[3]):8.3f}")


if __name__ == "__main__":
    main()
