#!/usr/bin/env python3
"""NetworkX peer for bench/compare: the same job as one corvane run.

Reads the nodes and edges files with the standard json module (bare array or wrapper object),
builds a MultiDiGraph with each node's type, name and file path and each edge's type (edges with
a missing endpoint are skipped), runs the measure, sorts the scores and prints the top k.

  nx_peer.py ALGORITHM NODES EDGES [TOP]

Measures: degree -> degree_centrality; pagerank -> pagerank (alpha 0.85, 100 iterations,
tol 1e-6); composite -> mean of the two; betweenness -> betweenness_centrality with k=1000
sampled sources when n > 1000; eigenvector -> eigenvector_centrality on the reversed graph
(corvane sums the values of the nodes a node points to), 100 iterations, tol 1e-6; it does not
take multigraphs, so the graph is first collapsed into a DiGraph (parallel edges count once).
"""
import sys

from peer_input import first_string, records

import networkx as nx



def main():
    algo, nodes_path, edges_path = sys.argv[1:4]
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    g = nx.MultiDiGraph()
    for n in records(nodes_path, "nodes"):
        if isinstance(n, dict):
            g.add_node(n.get("id", ""), type=n.get("type", ""), name=n.get("name", ""),
                       file_path=n.get("file_path", ""))
    skipped = 0
    for e in records(edges_path, "edges"):
        if not isinstance(e, dict):
            continue
        s = first_string(e, ("source_id", "src", "source"))
        t = first_string(e, ("target_id", "dst", "target"))
        if s in g and t in g:
            g.add_edge(s, t, type=e.get("type", ""))
        else:
            skipped += 1
    n = g.number_of_nodes()
    note = ""
    if algo == "degree":
        scores = nx.degree_centrality(g)
    elif algo == "pagerank":
        scores = nx.pagerank(g, alpha=0.85, max_iter=100, tol=1e-6)
    elif algo == "composite":
        d = nx.degree_centrality(g)
        p = nx.pagerank(g, alpha=0.85, max_iter=100, tol=1e-6)
        scores = {v: (d[v] + p[v]) / 2.0 for v in g}
    elif algo == "betweenness":
        scores = nx.betweenness_centrality(g, k=1000 if n > 1000 else None, seed=1)
    elif algo == "eigenvector":
        try:
            # eigenvector_centrality refuses multigraphs: parallel edges collapse into one.
            simple = nx.DiGraph(g).reverse(copy=False)
            scores = nx.eigenvector_centrality(simple, max_iter=100, tol=1e-6)
        except nx.PowerIterationFailedConvergence:
            scores = {v: 0.0 for v in g}
            note = " (did not converge in 100 iterations)"
    else:
        sys.exit("unknown algorithm " + algo)
    ranked = sorted(scores.items(), key=lambda kv: kv[1], reverse=True)[:top]
    out = ["%s %.6g" % (v, s) for v, s in ranked]
    out.append("nodes %d edges %d skipped %d%s" % (n, g.number_of_edges(), skipped, note))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
