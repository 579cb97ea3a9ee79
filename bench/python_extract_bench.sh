#!/usr/bin/env bash
# Measures corvane-extract on Python against CPython's own parser: `corvane-extract -j 2` over a
# code base, against one process of Debian's CPython (/usr/bin/python3, the build that ships the
# standard library measured here, compiled with profile-guided and link-time optimization) that
# reads and `ast.parse`s the same files one after another (nothing more: no compile, no import).
# When the python3 found first on PATH is another build, it is timed too, for comparison.
# Also timed: the parsing floor, tree-sitter's parse of the same files on two threads and nothing
# else (bench/tree_sitter_parse_only.cc, built in build-bench/): what corvane-extract spends
# beyond it is its own work. Reported per run: wall time, CPU time (user + system) and peak RSS
# (/usr/bin/time), alternating A B C A B C so a change in machine load falls on all alike, with
# the load average at the start of each round; then corvane-extract's share of resolved call
# sites and the top of corvane's PageRank ranking of the graph.
#
# Two code bases: CPython's standard library as Debian ships it (/usr/lib/python3.11, leaving
# out test/) and NetworkX (Debian's python3-networkx, copied under a temporary root so that its
# modules are named networkx.*).
#
# Usage: bench/python_extract_bench.sh [path/to/build] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
if [ ! -x "$build/corvane-extract" ]; then bash scripts/build >/dev/null; fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCHMARKS=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target tree_sitter_parse_only >/dev/null
floor=build-bench/bench/tree_sitter_parse_only
python=/usr/bin/python3
other=""
if [ "$(readlink -f "$(command -v python3)")" != "$(readlink -f "$python")" ]; then
  other=$(command -v python3)
  echo "$other is $("$other" -c 'import sys; print(sys.version.split()[0])'), $python is" \
    "$("$python" -c 'import sys; print(sys.version.split()[0])')"
fi
if [ ! -d /usr/lib/python3/dist-packages/networkx ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends python3-networkx >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/nx"
cp -r /usr/lib/python3/dist-packages/networkx "$work/nx/"
find "$work/nx" -name __pycache__ -prune -exec rm -rf {} +

# The same files corvane-extract reads: *.py under the root, hidden directories skipped,
# excluded directories (root-relative) left out.
cat >"$work/ast_parse.py" <<'PY'
import ast, os, sys
listing = sys.argv[1] == "--list"  # print the files' paths instead of parsing them
if listing:
    del sys.argv[1]
root, excluded = sys.argv[1], sys.argv[2:]
count = lines = 0
for d, dirs, files in os.walk(root):
    dirs[:] = sorted(x for x in dirs if not x.startswith("."))
    rel = os.path.relpath(d, root)
    if any(rel == e or rel.startswith(e + "/") for e in excluded):
        continue
    for f in sorted(files):
        if f.endswith(".py"):
            if listing:
                print(os.path.join(d, f))
                continue
            with open(os.path.join(d, f), "rb") as source:
                text = source.read()
            lines += text.count(b"\n")
            try:
                ast.parse(text)
            except (SyntaxError, ValueError):
                pass
            count += 1
print(f"{count} files, {lines} lines", file=sys.stderr)
PY

measure() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -f "$label %e s wall, %U+%S s CPU, %M KB peak" "$@" 2>&1 >/dev/null | tail -1
}

bench() {  # name, root, exclusion (root-relative directory or "")
  local name=$1 root=$2 exclude=$3
  local flags=(-root "$root" -j 2 -quiet -o "$work/out-$name" -unresolved "$work/unresolved-$name")
  local parseArgs=("$root")
  if [ -n "$exclude" ]; then
    flags+=(-exclude "$exclude/*")
    parseArgs+=("$exclude")
  fi
  local files
  mapfile -t files < <("$python" "$work/ast_parse.py" --list "${parseArgs[@]}" 2>/dev/null)
  echo "== $name ($("$python" "$work/ast_parse.py" "${parseArgs[@]}" 2>&1))"
  for round in $(seq "$rounds"); do
    echo "round $round, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    measure "  corvane-extract -j 2:" "$build/corvane-extract" "${flags[@]}"
    measure "  $python ast.parse:" "$python" "$work/ast_parse.py" "${parseArgs[@]}"
    if [ -n "$other" ]; then
      measure "  $other ast.parse:" "$other" "$work/ast_parse.py" "${parseArgs[@]}"
    fi
    measure "  tree-sitter parse only, 2 threads:" "$floor" 2 "${files[@]}"
  done
  "$build/corvane-extract" "${flags[@]}" 2>&1 | grep -E "^(Indexed|Resolved|Nodes|Edges|Left)"
  echo "top of corvane's PageRank ranking:"
  "$build/corvane" -nodes "$work/out-$name/nodes.json" -edges "$work/out-$name/edges.json" \
    -algorithm pagerank -top 15 2>/dev/null |
    python3 -c 'import json, sys
for n in json.load(sys.stdin)["top_nodes"]:
    print("  %2d %s" % (n["rank"], n["node_id"]))'
}

bench stdlib /usr/lib/python3.11 test
bench networkx "$work/nx" ""
