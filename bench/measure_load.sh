#!/usr/bin/env bash
# Measures the cost of loading a generated graph (100000 nodes, 500000 edges by default):
# instructions per input byte of a whole load-only run under callgrind, and peak resident size
# against the budget 0.5 x input bytes + 32 MB. With --huge it also checks that a 1 GB nodes file
# of white space is rejected in bounded memory.
#   bench/measure_load.sh [--nodes N] [--edges M] [--huge] [--no-callgrind]
set -euo pipefail
cd "$(dirname "$0")/.."
nodes=100000 edges=500000 huge=0 callgrind=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --nodes) nodes="$2"; shift 2 ;;
    --edges) edges="$2"; shift 2 ;;
    --huge) huge=1; shift ;;
    --no-callgrind) callgrind=0; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

builddir=build-bench
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BENCHMARKS=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$builddir" -j2 --target load_only >/dev/null
bin="$builddir/bench/load_only"

data="$builddir/data-$nodes-$edges"
if [[ ! -f "$data/edges.json" ]]; then
  python3 bench/gen_graph.py --nodes "$nodes" --edges "$edges" --out "$data" --seed 1
fi
n="$data/nodes.json" e="$data/edges.json" g="$data/git_frequency.json"
bytes=$(( $(stat -c %s "$n") + $(stat -c %s "$e") + $(stat -c %s "$g") ))
echo "input: $(stat -c %s "$n") + $(stat -c %s "$e") + $(stat -c %s "$g") = $bytes bytes"

"$bin" "$n" "$e" "$g"
rss_kb=$( { /usr/bin/time -f "%M" "$bin" "$n" "$e" "$g" >/dev/null; } 2>&1 | tail -1)
budget_kb=$(( bytes / 2 / 1024 + 32 * 1024 ))
echo "peak RSS: $rss_kb KB (budget $budget_kb KB = 0.5 x input + 32 MB)"

if [[ $callgrind -eq 1 ]]; then
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" "$n" "$e" "$g" >/dev/null 2>&1
  ir=$(grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}')
  rm -f "$out"
  echo "instructions: $ir ($(awk -v i="$ir" -v b="$bytes" 'BEGIN{printf "%.1f", i/b}') per input byte, budget 40)"
fi

if [[ $huge -eq 1 ]]; then
  ws="$builddir/whitespace-1g.json"
  [[ -f "$ws" ]] || head -c 1073741824 /dev/zero | tr '\0' ' ' >"$ws"
  echo "1 GB of white space as the nodes file:"
  { /usr/bin/time -f "peak RSS: %M KB" "$bin" "$ws" "$e" || true; } 2>&1 | tail -3
fi
