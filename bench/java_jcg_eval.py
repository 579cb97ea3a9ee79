#!/usr/bin/env python3
"""Scores corvane-extract's Java front end on the JCG call-graph test suite.

The suite's Java test cases are Markdown files (jcg_testcases/src/main/resources/java/*.md), one
per category; each case holds Java sources whose methods carry annotations on their call sites:
@DirectCall(name, line, resolvedTargets, prohibitedTargets) for a call written at that line, and
@IndirectCall(...) for a call the JVM makes on the code's behalf there (a lambda or method
reference invoked through its functional interface). Each case is written into its own
directory, extracted with `corvane-extract -lang java`, and every annotation is checked against
the graph:

  * the annotated method is the innermost method node whose lines hold the annotation;
  * the targets reached from a call site are the targets of the CALLS edges from that method at
    the annotation's line, together with everything DISPATCHES edges lead to from them (the
    implementations a virtual call may run; a `super` call dispatches nowhere);
  * an expected target "Lpkg/Cls;" counts as found when a reached method of class pkg.Cls has
    the annotation's name (and its parameter types, where the annotation gives them); a
    prohibited target counts as reached the same way.

A call graph the suite scores holds only what the program's entry points reach, while corvane's
graph holds every method of the sources; so a found target counts only when the annotated method
is reachable from the case's entry points through CALLS, DISPATCHES and REFERENCES edges (a
referenced method may be run by whoever is handed the reference). The entry points are the
case's main method (`[//]: # (MAIN: pkg.Cls)`), every method of a library case
(`[//]: # (LIBRARY)`), and, as the JVM runs them when it initialises a class, every static
initialiser: a call in a helper that only a static initialiser calls is found only when the
initialiser's call of it is drawn. A target found in an unreachable method is reported as
"unreached", apart from the misses.

Usage: bench/java_jcg_eval.py JCG_CHECKOUT [path/to/corvane-extract] [-v] [-category NAME]...
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# The categories a tool reading the sources can see (no class loading, reflection with computed
# names, serialisation, JVM internals).
CATEGORIES = [
    "NonVirtualCalls",
    "VirtualCalls",
    "Java8InterfaceMethods",
    "Types",
    "Library",
    "StaticInitializers",
    "Java8Invokedynamics",
]


def cases_of(markdown):
    """[(name, [(path, text)], entry)] of one category file; entry is the main class, or None
    for a library case (every method an entry point)."""
    cases = []
    for section in re.split(r"^## ", markdown, flags=re.M)[1:]:
        name = section.split("\n", 1)[0].strip()
        main = re.search(r"^\[//\]: # \(MAIN: ([\w.$]+)\)", section, flags=re.M)
        entry = main.group(1) if main else None
        files = []
        for block in re.findall(r"```java\n(.*?)```", section, flags=re.S):
            first, _, rest = block.partition("\n")
            match = re.match(r"\s*//\s*(\S+\.java)", first)
            if match:
                files.append((match.group(1), rest))
        if files:
            cases.append((name, files, entry))
    return cases


def balanced(text, start):
    """The index just past the parenthesis that closes the one at `start`."""
    depth = 0
    in_string = False
    for i in range(start, len(text)):
        c = text[i]
        if in_string:
            if c == "\\":
                continue
            if c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def strings(value):
    return re.findall(r'"([^"]*)"', value)


def annotations(text):
    """Every @DirectCall / @IndirectCall of one file as dicts."""
    found = []
    for match in re.finditer(r"@(DirectCall|IndirectCall)\s*\(", text):
        open_at = match.end() - 1
        body = text[open_at + 1 : balanced(text, open_at) - 1]
        attrs = {}
        for key in ("name", "line", "resolvedTargets", "prohibitedTargets", "parameterTypes"):
            m = re.search(r"\b" + key + r"\s*=\s*(\{[^}]*\}|\"[^\"]*\"|[^,)]+)", body)
            if m:
                attrs[key] = m.group(1).strip()
        params = None
        if "parameterTypes" in attrs:
            params = [p.split(".")[-2] if p.endswith(".class") else p
                      for p in re.findall(r"([\w.]+)\.class", attrs["parameterTypes"])]
        found.append({
            "kind": match.group(1),
            "at": text.count("\n", 0, match.start()) + 1,
            "name": strings(attrs.get("name", '""'))[0],
            "line": int(attrs.get("line", "-1")),
            "resolved": strings(attrs.get("resolvedTargets", "")),
            "prohibited": strings(attrs.get("prohibitedTargets", "")),
            "params": params,
        })
    return found


def class_of(jvm):
    """"Lpkg/Outer$Inner;" -> "pkg.Outer$Inner"."""
    return jvm.strip().lstrip("L").rstrip(";").replace("/", ".")


def method_parts(method_id):
    """"pkg.Cls.name(A,B)" -> ("pkg.Cls", "name", ["A", "B"])."""
    head, _, params = method_id.partition("(")
    owner, _, name = head.rpartition(".")
    params = params.rstrip(")")
    simple = [p.split(".")[-1] for p in params.split(",")] if params else []
    return owner, name, simple


def extract(binary, root):
    out = os.path.join(root, ".graph")
    run = subprocess.run([binary, "-root", root, "-lang", "java", "-quiet", "-o", out],
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"{root}: corvane-extract exited {run.returncode}: {run.stderr}")
    with open(os.path.join(out, "nodes.json")) as f:
        nodes = json.load(f)["nodes"]
    with open(os.path.join(out, "edges.json")) as f:
        edges = json.load(f)["edges"]
    return nodes, edges


def reachable_methods(methods, edges, entry):
    """The ids of the methods the entry points reach (see the module's comment)."""
    if entry is None:
        return {n["id"] for n in methods}
    out = {}
    for e in edges:
        if e["type"] in ("CALLS", "DISPATCHES", "REFERENCES"):
            out.setdefault(e["source_id"], []).append(e["target_id"])
    todo = [n["id"] for n in methods
            if n["id"] == entry + ".main(String[])" or n["id"].endswith(".<clinit>()")]
    seen = set(todo)
    while todo:
        for t in out.get(todo.pop(), []):
            if t not in seen:
                seen.add(t)
                todo.append(t)
    return seen


def score_case(binary, files, work, entry):
    os.makedirs(work)
    for path, text in files:
        full = os.path.join(work, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    nodes, edges = extract(binary, work)
    methods = [n for n in nodes if n["type"] == "method"]
    dispatches = {}
    calls = {}
    for e in edges:
        if e["type"] == "DISPATCHES":
            dispatches.setdefault(e["source_id"], []).append(e["target_id"])
        elif e["type"] == "CALLS":
            key = (e["source_id"], e["properties"].get("line"))
            calls.setdefault(key, []).append((e["target_id"], e["properties"].get("via")))
    reachable = reachable_methods(methods, edges, entry)
    results = []
    for path, text in files:
        for a in annotations(text):
            holders = [n for n in methods if n["file_path"] == path and
                       n["properties"]["line"] <= a["at"] <= n["properties"]["end_line"]]
            holders.sort(key=lambda n: n["properties"]["end_line"] - n["properties"]["line"])
            reached = set()
            if holders:
                todo = []
                for target, via in calls.get((holders[0]["id"], a["line"]), []):
                    reached.add(target)
                    if via != "super":
                        todo.append(target)
                while todo:
                    for t in dispatches.get(todo.pop(), []):
                        if t not in reached:
                            reached.add(t)
                            todo.append(t)

            def hit(jvm):
                cls = class_of(jvm)
                for r in reached:
                    owner, name, params = method_parts(r)
                    if owner == cls and name == a["name"] and (
                            a["params"] is None or params == a["params"]):
                        return True
                return False

            live = bool(holders) and holders[0]["id"] in reachable
            results.append({
                "where": f"{path}:{a['line']} {a['kind']} {a['name']}",
                "method": holders[0]["id"] if holders else None,
                "found": [t for t in a["resolved"] if hit(t) and live],
                "unreached": [t for t in a["resolved"] if hit(t) and not live],
                "missed": [t for t in a["resolved"] if not hit(t)],
                "prohibited": [t for t in a["prohibited"] if hit(t)],
                "reached": sorted(reached),
            })
    return results


def main(argv):
    verbose = "-v" in argv
    argv = [a for a in argv if a != "-v"]
    chosen = []
    while "-category" in argv:
        i = argv.index("-category")
        chosen.append(argv[i + 1])
        del argv[i : i + 2]
    if not argv:
        sys.exit(__doc__)
    suite = os.path.join(argv[0], "jcg_testcases", "src", "main", "resources", "java")
    here = os.path.dirname(os.path.abspath(__file__))
    binary = os.path.abspath(argv[1] if len(argv) > 1 else
                             os.path.join(here, "..", "build", "corvane-extract"))
    totals = [0, 0, 0, 0]  # cases, expected, found, prohibited reached
    print(f"{'category':<24}{'cases':>6}{'expected':>9}{'found':>7}{'recall':>8}"
          f"{'prohibited reached':>20}")
    with tempfile.TemporaryDirectory() as tmp:
        for category in chosen or CATEGORIES:
            with open(os.path.join(suite, category + ".md")) as f:
                cases = cases_of(f.read())
            expected = found = prohibited = 0
            for name, files, entry in cases:
                results = score_case(binary, files, os.path.join(tmp, category, name), entry)
                for r in results:
                    expected += len(r["found"]) + len(r["unreached"]) + len(r["missed"])
                    found += len(r["found"])
                    prohibited += len(r["prohibited"])
                    failed = r["missed"] or r["unreached"] or r["prohibited"]
                    if verbose or failed:
                        status = "FAIL" if failed else "ok"
                        print(f"  {status} {category}/{name} {r['where']} in {r['method']}"
                              f" missed {r['missed']} unreached {r['unreached']}"
                              f" prohibited {r['prohibited']} reached {r['reached']}")
            recall = found / expected if expected else 1.0
            print(f"{category:<24}{len(cases):>6}{expected:>9}{found:>7}{recall:>8.3f}"
                  f"{prohibited:>20}")
            for i, v in enumerate((len(cases), expected, found, prohibited)):
                totals[i] += v
    recall = totals[2] / totals[1] if totals[1] else 1.0
    print(f"{'all':<24}{totals[0]:>6}{totals[1]:>9}{totals[2]:>7}{recall:>8.3f}{totals[3]:>20}")


if __name__ == "__main__":
    main(sys.argv[1:])
