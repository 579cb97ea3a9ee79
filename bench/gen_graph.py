#!/usr/bin/env python3
"""Generates a realistic code dependency graph for load and scoring measurements.

Functions are grouped into files under package/module directories; call fan-out follows a
power law (a few hubs, many leaves), some calls go back up the chain to form cycles, and most
edges are "CALLS" with a few other relation types. Writes nodes.json, edges.json and
git_frequency.json into --out. The output depends only on the arguments (--seed).
"""
import argparse
import json
import os
import random

EDGE_TYPES = ["CALLS"] * 16 + ["IMPORTS", "REFERENCES", "IMPLEMENTS", "CONTAINS"]
VERBS = ["Get", "Set", "Load", "Save", "Parse", "Build", "Handle", "Compute", "Resolve", "Update",
         "Validate", "Render", "Encode", "Decode", "Fetch", "Apply", "Merge", "Split", "Find", "Check"]
NOUNS = ["Config", "User", "Session", "Request", "Response", "Graph", "Node", "Edge", "Token",
         "Cache", "Index", "Record", "Schema", "Query", "Result", "Buffer", "Stream", "Metric",
         "Report", "Policy", "Account", "Order", "Payment", "Event", "Handler"]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--nodes", type=int, default=100000)
    ap.add_argument("--edges", type=int, default=500000)
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--missing", type=float, default=0.0,
                    help="fraction of edges whose target is not a node")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)

    n = args.nodes
    files = []
    per_file = 12
    for f in range(max(1, n // per_file)):
        pkg = "pkg%d" % (f % 40)
        module = "mod%d" % (f // 40 % 25)
        files.append("%s/%s/file%d.go" % (pkg, module, f))

    ids = []
    with open(os.path.join(args.out, "nodes.json"), "w") as out:
        out.write("[\n")
        for i in range(n):
            path = files[i % len(files)] if i < len(files) else files[rng.randrange(len(files))]
            name = "%s%s%d" % (rng.choice(VERBS), rng.choice(NOUNS), i)
            node_id = "%s::%s" % (path, name)
            ids.append(node_id)
            line = rng.randrange(1, 2000)
            node = {
                "id": node_id,
                "type": "function" if rng.random() < 0.85 else "method",
                "name": name,
                "file_path": path,
                "properties": {
                    "line": line,
                    "end_line": line + rng.randrange(3, 120),
                    "exported": name[0].isupper() and rng.random() < 0.6,
                    "complexity": rng.randrange(1, 30),
                    "signature": "func %s(ctx context.Context, arg%d int) error" % (name, i % 7),
                },
            }
            out.write("  " + json.dumps(node) + (",\n" if i + 1 < n else "\n"))
        out.write("]\n")

    # Power-law weights: rank r gets weight 1/(r+1)^0.9, over a shuffled order of nodes.
    order = list(range(n))
    rng.shuffle(order)
    weights = [0.0] * n
    for rank, node in enumerate(order):
        weights[node] = 1.0 / (rank + 1) ** 0.9
    cum = []
    total = 0.0
    for w in weights:
        total += w
        cum.append(total)

    with open(os.path.join(args.out, "edges.json"), "w") as out:
        out.write('{\n  "generated_at": "2024-05-01T12:00:00Z",\n  "edges": [\n')
        m = args.edges
        for e in range(m):
            src = rng.choices(range(n), cum_weights=cum)[0]
            if rng.random() < 0.05:
                # A call back to a hub closes a cycle.
                dst = order[rng.randrange(min(n, 50))]
            elif rng.random() < 0.5:
                # Calls within the same file or a neighbouring one.
                dst = (src + rng.randrange(-30, 31)) % n
            else:
                dst = rng.choices(range(n), cum_weights=cum)[0]
            target = ids[dst]
            if args.missing and rng.random() < args.missing:
                target = target + "_gone"
            edge = {
                "id": "e%d" % e,
                "source_id": ids[src],
                "target_id": target,
                "type": rng.choice(EDGE_TYPES),
                "properties": {"line": rng.randrange(1, 2000)},
            }
            out.write("    " + json.dumps(edge) + (",\n" if e + 1 < m else "\n"))
        out.write("  ]\n}\n")

    freq = {}
    for path in files:
        count = int(rng.paretovariate(1.2))
        freq[path] = {
            "change_count": count,
            "normalized_frequency": round(min(1.0, count / 50.0), 6),
            "last_modified": "2024-04-%02dT10:00:00Z" % rng.randrange(1, 29),
            "lines_added": count * rng.randrange(1, 40),
            "lines_deleted": count * rng.randrange(0, 20),
        }
    git = {
        "generated_at": "2024-05-01T12:00:00Z",
        "analysis_period": {"since": "2023-05-01", "until": "2024-05-01", "commit_count": 4321},
        "file_frequencies": freq,
    }
    with open(os.path.join(args.out, "git_frequency.json"), "w") as out:
        json.dump(git, out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
