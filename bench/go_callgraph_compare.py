#!/usr/bin/env python3
"""Compares corvane-extract's Go edges with Go's own call-graph tool (golang.org/x/tools
cmd/callgraph, Debian's golang-golang-x-tools) on the same packages.

Usage: go_callgraph_compare.py EDGES_JSON STATIC_TXT CHA_TXT PREFIX...

STATIC_TXT and CHA_TXT are `callgraph -algo=static|cha -format
'{{.Caller}}\t{{.Callee}}\t{{.Description}}'` outputs. Only edges whose two ends lie in packages under one of the PREFIXes (import paths, e.g.
`encoding`) count. callgraph's names are SSA's; they are mapped to corvane's ids:
`(*p.T).M` -> `p.(*T).M`, `(p.T).M` -> `p.T.M`, a closure `p.F$1` -> its function `p.F`,
`p.init#1` -> `p.init.0`, generic instances `p.F[int]` -> `p.F`; a call of a closure itself is
left out (corvane gives the closure's calls to its function). The package initialiser
`p.init` (variable initialisers, which corvane attributes to the file) and synthetic wrappers
(`$bound`, `$thunk`) are left out of the reference.

static: recall and precision of corvane's non-dynamic CALLS (project function -> project
function) against the static edges. cha: the edges only CHA has (calls through interfaces),
matched by corvane's CALLS to the interface method followed by a DISPATCHES edge to the callee
(or a CALLS straight to it); CHA's edges for calls of function values are left out.
Precision counts corvane's edges between functions the reference names: files the reference's
build leaves out (other platforms, `//go:build ignore`) are in corvane's graph by design.
"""
import json
import re
import sys


def strip_generic(s):
    out, depth = [], 0
    for c in s:
        if c == '[':
            depth += 1
        elif c == ']':
            depth -= 1
        elif depth == 0:
            out.append(c)
    return ''.join(out)


METHOD = re.compile(r'^\((\*?)([^()]+)\.([^.()]+)\)\.(.+)$')


def to_id(name):
    if '$bound' in name or '$thunk' in name:
        return None
    name = strip_generic(name)
    name = name.split('$')[0]
    m = METHOD.match(name)
    if m:
        star, pkg, typ, meth = m.groups()
        return f'{pkg}.(*{typ}).{meth}' if star else f'{pkg}.{typ}.{meth}'
    if re.search(r'\.init$', name):
        return None  # the package initialiser
    m = re.match(r'^(.*)\.init#(\d+)$', name)
    if m:
        return f'{m.group(1)}.init.{int(m.group(2)) - 1}'
    return name


def package_of(ident):
    # The import path part of an id: everything before the last '.' that follows the last '/'.
    slash = ident.rfind('/')
    dot = ident.find('.', slash + 1)
    return ident[:dot] if dot >= 0 else ident


def in_tree(ident, prefixes):
    pkg = package_of(ident)
    return any(pkg == p or pkg.startswith(p + '/') for p in prefixes)


def read_callgraph(path, prefixes, methods_only=False):
    """The edges between functions of the tree, and every function named (its nodes)."""
    edges, nodes = set(), set()
    with open(path) as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) < 2:
                continue
            a, b = to_id(parts[0]), to_id(parts[1])
            nodes.update(x for x in (a, b) if x)
            if '$' in parts[1]:
                continue  # a call of a function literal: its calls are its function's
            if methods_only and (len(parts) < 3 or 'dynamic method call' not in parts[2]):
                continue  # CHA's calls of function values: not interface edges
            if a and b and in_tree(a, prefixes) and in_tree(b, prefixes):
                edges.add((a, b))
    return edges, nodes


def main():
    edges_json, static_txt, cha_txt = sys.argv[1:4]
    prefixes = sys.argv[4:]
    with open(edges_json) as f:
        edges = json.load(f)['edges']
    calls, dynamic_calls, dispatch = set(), {}, {}
    for e in edges:
        s, t = e['source_id'], e['target_id']
        if s.endswith('.go'):
            continue
        # An interface method may lie outside the tree (io.Writer.Write): only the composed
        # caller -> implementation pair has to be inside.
        if e['type'] == 'CALLS' and e['properties'].get('dynamic') and in_tree(s, prefixes):
            dynamic_calls.setdefault(s, set()).add(t)
        elif e['type'] == 'DISPATCHES' and in_tree(t, prefixes):
            dispatch.setdefault(s, set()).add(t)
        elif e['type'] == 'CALLS' and in_tree(s, prefixes) and in_tree(t, prefixes):
            calls.add((s, t))
    static, static_nodes = read_callgraph(static_txt, prefixes)
    cha, cha_nodes = read_callgraph(cha_txt, prefixes, methods_only=True)
    cha -= static
    # Precision over the functions the reference knows: files its build leaves out (other
    # platforms, `//go:build ignore`) are in corvane's graph by design.
    known = static_nodes | cha_nodes
    calls = {(a, b) for a, b in calls if a in known and b in known}
    # The implementations a caller reaches through its interface calls.
    reached = set(calls)
    for caller, methods in dynamic_calls.items():
        for m in methods:
            for impl in dispatch.get(m, ()):
                reached.add((caller, impl))
    hit = len(static & calls)
    print(f'static: reference {len(static)} edges, corvane {len(calls)}, both {hit}: '
          f'recall {hit / max(len(static), 1):.3f}, precision {hit / max(len(calls), 1):.3f}')
    hit_cha = len(cha & reached)
    print(f'cha (interface edges only CHA has): reference {len(cha)}, found {hit_cha}: '
          f'recall {hit_cha / max(len(cha), 1):.3f}')
    missed = sorted(static - calls)
    extra = sorted(calls - static)
    with open(edges_json + '.missed.txt', 'w') as f:
        f.write(''.join(f'{a}\t{b}\n' for a, b in missed))
    with open(edges_json + '.extra.txt', 'w') as f:
        f.write(''.join(f'{a}\t{b}\n' for a, b in extra))
    with open(edges_json + '.missed-cha.txt', 'w') as f:
        f.write(''.join(f'{a}\t{b}\n' for a, b in sorted(cha - reached)))


if __name__ == '__main__':
    main()
