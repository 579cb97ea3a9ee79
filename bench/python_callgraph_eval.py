#!/usr/bin/env python3
"""Precision and recall of corvane-extract's Python call graph on PyCG's micro-benchmark.

Usage: python_callgraph_eval.py BENCHMARK_CHECKOUT CORVANE_EXTRACT [-v] [--category NAME]

BENCHMARK_CHECKOUT is a checkout of the PyCG repository (its micro-benchmark/snippets/ holds one
directory per case: the program and a callgraph.json of the expected edges, written by hand).
Each case directory is extracted on its own as the project root, with -external so calls leaving
the project are kept, and corvane's edges are compared with the expected ones.

How corvane's graph is mapped onto the benchmark's conventions:
  - A file node is the module: "main.py" -> "main", "pkg/__init__.py" -> "pkg".
  - Function, method and class ids are already dotted module + qualified name, as the benchmark
    writes them. A call to a class is written by corvane as a call to the __init__ (or __new__)
    it reaches, which is what the benchmark expects too.
  - External nodes keep their import path; "builtins.X" is the benchmark's "<builtin>.X", and a
    method of a builtin type, "builtins.str.join", is its "<**PyStr**>.join".
  - CALLS edges are calls. A REFERENCES edge (a function passed or stored as a value) is counted
    as a call only where the benchmark would see the call happen on the caller's behalf: when the
    function is handed to a callee outside the project (map(f, xs), sorted(key=f)), the benchmark
    credits the caller with calling it. A REFERENCES edge whose function is only stored is not a
    call in either graph and is left out. Which REFERENCES edges are of the first kind is read
    from corvane's output: a function passed as an argument is referenced at the call's own
    site, so the reference has the same caller, line and column as a CALLS edge to an external
    node.
  - A call to a class that has no __init__ or __new__ in the project is written by corvane as a
    CALLS edge to the class node (the instantiation is what the ranking sees). The benchmark has
    no class nodes: it writes such a call as a call to the builtin object.__init__, which it
    leaves out of its graphs. These edges are left out of the comparison and counted apart
    (-v lists them, so that one to the wrong class would still be seen).
  - DISPATCHES, CONTAINS, INHERITS and IMPORTS are not calls and are not compared.
  - Lambdas are not nodes in corvane: a lambda's calls belong to the function that encloses it.
    The benchmark's lambda nodes ("main.<lambda1>") are therefore folded the same way before
    comparing: an edge from a lambda becomes an edge from its enclosing scope, and an edge to a
    lambda is dropped (it would be the enclosing scope calling its own code). Each case where
    this folding changed the expected graph is listed with -v.
  - Edges the benchmark's graph holds twice after folding count once; self edges created by the
    folding are dropped.

Printed: per category and overall, the edges expected, found, correct, precision and recall;
then each wrong edge (found, not expected) and each missing edge (expected, not found), by case.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

LAMBDA = re.compile(r"<lambda\d+>")


def module_of_file(path):
    name = path[:-3] if path.endswith(".py") else path
    if name.endswith("/__init__"):
        name = name[: -len("/__init__")]
    elif name == "__init__":
        name = ""
    return name.replace("/", ".")


# Methods of the builtin types, which corvane names by the type ("builtins.str.join").
BUILTIN_TYPES = {"str": "<**PyStr**>", "dict": "<**PyDict**>", "list": "<**PyList**>",
                 "set": "<**PySet**>", "tuple": "<**PyTuple**>"}


def external_name(node_id):
    if not node_id.startswith("builtins."):
        return node_id
    rest = node_id[len("builtins."):]
    head, dot, method = rest.partition(".")
    if dot and head in BUILTIN_TYPES:
        return BUILTIN_TYPES[head] + "." + method
    return "<builtin>." + rest


def fold_lambda(name):
    """The scope a benchmark node's code belongs to in corvane: a lambda's enclosing scope."""
    parts = name.split(".")
    while parts and LAMBDA.fullmatch(parts[-1]):
        parts.pop()
    return ".".join(parts)


def expected_edges(case_dir):
    with open(os.path.join(case_dir, "callgraph.json")) as f:
        graph = json.load(f)
    edges = set()
    folded = False
    for source, targets in graph.items():
        for target in targets:
            if LAMBDA.search(target.split(".")[-1]) or LAMBDA.search(source):
                folded = True
            if LAMBDA.fullmatch(target.split(".")[-1]):
                continue
            s = fold_lambda(source)
            if s == target:
                continue
            edges.add((s, target))
    return edges, folded


def corvane_edges(binary, case_dir, work):
    out = os.path.join(work, "out")
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(case_dir, root)
    proc = subprocess.run(
        [binary, "-root", root, "-lang", "python", "-external", "-quiet", "-o", out],
        cwd=root,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    if proc.returncode != 0:
        raise RuntimeError(f"{case_dir}: corvane-extract exited {proc.returncode}: {proc.stderr}")
    with open(os.path.join(out, "nodes.json")) as f:
        nodes = json.load(f)["nodes"]
    with open(os.path.join(out, "edges.json")) as f:
        edges = json.load(f)["edges"]
    names = {}
    external = set()
    classes = {n["id"] for n in nodes if n["type"] == "class"}
    for n in nodes:
        if n["type"] == "file":
            names[n["id"]] = module_of_file(n["id"])
        elif n["type"] == "external":
            external.add(n["id"])
            i = n["id"]
            names[i] = external_name(i)
        else:
            names[n["id"]] = n["id"]
    def site(e):
        return (e["source_id"], e["properties"].get("line"), e["properties"].get("column"))

    def named(e):
        return (names.get(e["source_id"], e["source_id"]), names.get(e["target_id"], e["target_id"]))

    calls = [e for e in edges if e["type"] == "CALLS"]
    external_sites = {site(e) for e in calls if e["target_id"] in external}
    found = set()
    class_calls = set()
    for e in calls:
        (class_calls if e["target_id"] in classes else found).add(named(e))
    for e in edges:
        if e["type"] == "REFERENCES" and site(e) in external_sites:
            found.add(named(e))
    return found, class_calls


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("checkout")
    parser.add_argument("binary")
    parser.add_argument("-v", action="store_true", help="also list the cases whose lambdas were folded")
    parser.add_argument("--category", help="only this category")
    args = parser.parse_args()
    snippets = os.path.join(args.checkout, "micro-benchmark", "snippets")
    if not os.path.isdir(snippets):
        sys.exit(f"{snippets}: no such directory (expected a checkout of the PyCG repository)")
    binary = os.path.abspath(args.binary)
    cases = []
    for category in sorted(os.listdir(snippets)):
        if args.category and category != args.category:
            continue
        cdir = os.path.join(snippets, category)
        if not os.path.isdir(cdir):
            continue
        for case in sorted(os.listdir(cdir)):
            if os.path.isfile(os.path.join(cdir, case, "callgraph.json")):
                cases.append((category, case))
    totals = {}
    wrong, missing, folded_cases = [], [], []
    class_call_list = []
    with tempfile.TemporaryDirectory() as work:
        for category, case in cases:
            case_dir = os.path.join(snippets, category, case)
            want, folded = expected_edges(case_dir)
            got, class_calls = corvane_edges(binary, case_dir, work)
            class_call_list += [f"{category}/{case}: {s} -> {d}" for s, d in sorted(class_calls)]
            if folded:
                folded_cases.append(f"{category}/{case}")
            t = totals.setdefault(category, [0, 0, 0, 0])
            t[0] += 1
            t[1] += len(want)
            t[2] += len(got)
            t[3] += len(want & got)
            for s, d in sorted(got - want):
                wrong.append(f"{category}/{case}: {s} -> {d}")
            for s, d in sorted(want - got):
                missing.append(f"{category}/{case}: {s} -> {d}")

    def ratio(a, b):
        return f"{a / b:.3f}" if b else "  -  "

    print(f"{'category':<14} {'cases':>5} {'expected':>8} {'found':>6} {'correct':>7} {'precision':>9} {'recall':>6}")
    all_t = [0, 0, 0, 0]
    for category, t in totals.items():
        all_t = [a + b for a, b in zip(all_t, t)]
        print(f"{category:<14} {t[0]:>5} {t[1]:>8} {t[2]:>6} {t[3]:>7} {ratio(t[3], t[2]):>9} {ratio(t[3], t[1]):>6}")
    t = all_t
    print(f"{'all':<14} {t[0]:>5} {t[1]:>8} {t[2]:>6} {t[3]:>7} {ratio(t[3], t[2]):>9} {ratio(t[3], t[1]):>6}")
    print(f"\nCalls to a class without a constructor in the project, left out: {len(class_call_list)}")
    if args.v:
        for line in class_call_list:
            print("  " + line)
    print(f"\nWrong edges (found, not expected): {len(wrong)}")
    for line in wrong:
        print("  " + line)
    print(f"\nMissing edges (expected, not found): {len(missing)}")
    for line in missing:
        print("  " + line)
    if args.v:
        print(f"\nCases whose lambda nodes were folded into their enclosing scope: {len(folded_cases)}")
        for c in folded_cases:
            print("  " + c)


if __name__ == "__main__":
    main()
