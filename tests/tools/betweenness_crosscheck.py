#!/usr/bin/env python3
"""Prints reference betweenness values for the unit test, computed with NetworkX.

The graphs are small random simple directed graphs from a fixed seed. NetworkX's
betweenness_centrality(G, normalized=True) on a directed graph divides the Brandes sums by
(n-1)(n-2), which is what corvane does when every node is a source. The output is a C++
initializer that is pasted into src/algorithms/betweenness_test.cc.
"""
import networkx as nx


def main():
    for seed, n, p in ((7, 9, 0.25), (11, 12, 0.2), (23, 8, 0.35)):
        g = nx.gnp_random_graph(n, p, seed=seed, directed=True)
        edges = sorted(g.edges())
        bc = nx.betweenness_centrality(g, normalized=True)
        edge_text = ", ".join(f'"n{u}->n{v}"' for u, v in edges)
        score_text = ", ".join(repr(bc[i]) for i in range(n))
        print(f"    // networkx {nx.__version__}: gnp_random_graph({n}, {p}, seed={seed}, directed=True)")
        print(f"    {{{n}, {{{edge_text}}},\n     {{{score_text}}}}},")


if __name__ == "__main__":
    main()
