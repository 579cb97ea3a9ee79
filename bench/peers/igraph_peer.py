#!/usr/bin/env python3
"""python-igraph peer for bench/compare: the same job as one corvane run.

Reads both files with the standard json module, maps identifiers to vertex indices, builds a
directed igraph Graph with the node attributes (id, type, name, file path) and the edge type,
runs the measure, sorts the scores and prints the top k.

  igraph_peer.py ALGORITHM NODES EDGES [TOP]

Measures: degree -> degree(mode="all", loops counted twice) / (n - 1); pagerank -> pagerank
(PRPACK, damping 0.85: an exact solve that redistributes dangling rank); composite -> mean of
the two; betweenness -> betweenness over all sources (python-igraph 0.10 has no source subset,
so this row does n walks where the others do 1000); eigenvector -> eigenvector_centrality
(ARPACK) on the reversed graph, scaled to a maximum of 1.
"""
import sys

from peer_input import first_string, records

import igraph



def main():
    algo, nodes_path, edges_path = sys.argv[1:4]
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    index = {}
    ids, types, names, paths = [], [], [], []
    for n in records(nodes_path, "nodes"):
        if not isinstance(n, dict):
            continue
        node_id = n.get("id", "")
        if node_id in index:
            i = index[node_id]
            types[i], names[i], paths[i] = n.get("type", ""), n.get("name", ""), n.get("file_path", "")
            continue
        index[node_id] = len(ids)
        ids.append(node_id)
        types.append(n.get("type", ""))
        names.append(n.get("name", ""))
        paths.append(n.get("file_path", ""))
    edges, etypes, skipped = [], [], 0
    for e in records(edges_path, "edges"):
        if not isinstance(e, dict):
            continue
        s = index.get(first_string(e, ("source_id", "src", "source")))
        t = index.get(first_string(e, ("target_id", "dst", "target")))
        if s is None or t is None:
            skipped += 1
            continue
        edges.append((t, s) if algo == "eigenvector" else (s, t))
        etypes.append(e.get("type", ""))
    n = len(ids)
    g = igraph.Graph(n=n, edges=edges, directed=True,
                     vertex_attrs={"name": ids, "type": types, "label": names, "file_path": paths},
                     edge_attrs={"type": etypes})
    if algo == "degree":
        scores = [d / (n - 1) for d in g.degree(mode="all", loops=True)]
    elif algo == "pagerank":
        scores = g.pagerank(damping=0.85, directed=True)
    elif algo == "composite":
        pr = g.pagerank(damping=0.85, directed=True)
        scores = [(d / (n - 1) + p) / 2.0 for d, p in zip(g.degree(mode="all", loops=True), pr)]
    elif algo == "betweenness":
        scores = g.betweenness(directed=True)
    elif algo == "eigenvector":
        scores = g.eigenvector_centrality(directed=True, scale=True)
    else:
        sys.exit("unknown algorithm " + algo)
    ranked = sorted(range(n), key=lambda i: scores[i], reverse=True)[:top]
    out = ["%s %.6g" % (ids[i], scores[i]) for i in ranked]
    out.append("nodes %d edges %d skipped %d" % (n, g.ecount(), skipped))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
