#!/usr/bin/env bash
# corvane-extract's Go front end against Go's own tools, on package trees of the standard
# library (they build without downloading anything): for each tree,
#   - the edges against `callgraph -algo=static` and `-algo=cha` (golang.org/x/tools, Debian's
#     golang-golang-x-tools), compared by bench/go_callgraph_compare.py;
#   - the wall time and peak RSS of `corvane-extract -j 2` against `go build -a` of the same
#     packages from an empty build cache (GOCACHE in a fresh directory; -a because Go 1.19 ships
#     the standard library precompiled, so without it nothing is compiled), run alternately A B A B
#     so that a change in machine load falls on both alike; each round states the load average.
# The tree is copied under a directory with a go.mod naming the `std` module, as GOROOT/src has,
# so the ids are the standard library's import paths. Test files and testdata are left out
# (callgraph reads neither without -test); generated files are kept, as the compiler reads them.
#
# Usage: bench/go_bench.sh [path/to/corvane-extract] [rounds] [tree...]   (default: encoding go)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/corvane-extract}")
rounds=${2:-2}
shift $(($# > 2 ? 2 : $#))
trees=("$@")
if [ ${#trees[@]} -eq 0 ]; then trees=(encoding go); fi
goroot=$(go env GOROOT)
here=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tree in "${trees[@]}"; do
  echo "== $tree ($(go version | cut -d' ' -f3))"
  mkdir -p "$work/$tree/src"
  printf 'module std\n' >"$work/$tree/src/go.mod"
  mkdir -p "$work/$tree/src/$(dirname "$tree")"
  cp -r "$goroot/src/$tree" "$work/$tree/src/$tree"
  packages=$(cd "$work" && go list std | grep -E "^$tree(/|\$)" | grep -v '/internal/testenv')
  (cd "$work" && callgraph -algo=static -format '{{.Caller}}	{{.Callee}}	{{.Description}}' \
    $packages >"$work/$tree/static.txt")
  (cd "$work" && callgraph -algo=cha -format '{{.Caller}}	{{.Callee}}	{{.Description}}' \
    $packages >"$work/$tree/cha.txt")
  extract=("$binary" -quiet -keep-generated -lang go -j 2 -root "$work/$tree/src" -o
           "$work/$tree/out" -exclude '*_test.go' -exclude '*/testdata/*')
  "${extract[@]}" 2>"$work/$tree/summary.txt"
  grep -E '^(Indexed|Resolved|Nodes|Edges)' "$work/$tree/summary.txt"
  python3 "$here/bench/go_callgraph_compare.py" "$work/$tree/out/edges.json" \
    "$work/$tree/static.txt" "$work/$tree/cha.txt" "$tree"
  for round in $(seq "$rounds"); do
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    cache=$(mktemp -d)
    (cd "$work" && GOCACHE="$cache" /usr/bin/time -o "$work/t_go" -f '%e s %M KB' \
      go build -a $packages)
    rm -rf "$cache"
    /usr/bin/time -o "$work/t_ex" -f '%e s %M KB' "${extract[@]}" 2>/dev/null
    go_time=$(tail -1 "$work/t_go")
    ex_time=$(tail -1 "$work/t_ex")
    echo "round $round (load $load): go build $go_time; corvane-extract -j 2 $ex_time"
  done
done
