#!/usr/bin/env bash
# Checks that corvane-extract's output is a function of the sources and the database alone: RUNS
# runs over one database, alternating -j 1 and -j 2 and the database as written and reversed
# (-j 1 as written, -j 2 as written, -j 1 reversed, -j 2 reversed, ...), every output compared
# byte for byte with the first. Each line gives the run's wall and CPU time and the load average
# when it began. Exits 1 at the end when any run differed.
#
# Usage: bench/extract_stable.sh [runs] [binary] [compile_commands.json] [root] [extract args...]
# Default: 10 runs of build/corvane-extract over this repository's build/compile_commands.json,
# rooted here, tests left out (the README's extraction; the -exclude flags only when no database
# is named).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
binary=${2:-build/corvane-extract}
db=${3:-build/compile_commands.json}
root=${4:-$PWD}
given=$#
shift $((given < 4 ? given : 4))
extra=("$@")
if [ "$given" -lt 3 ]; then extra=(-exclude 'tests/*' -exclude '*_test.cc'); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); d.reverse(); json.dump(d, open(sys.argv[2], "w"), indent=1)' \
  "$db" "$work/reversed.json"
status=0
for ((i = 0; i < runs; i++)); do
  jobs=$((i % 2 + 1))
  input=$db
  order=written
  if [ $((i / 2 % 2)) -eq 1 ]; then input=$work/reversed.json order=reversed; fi
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$binary" -p "$input" -root "$root" -j "$jobs" \
    -quiet -o "$work/run$i" "${extra[@]}" 2>"$work/err$i" || true
  read -r wall user sys <"$work/time"
  same=same
  if [ "$i" -gt 0 ]; then
    for f in nodes.json edges.json; do
      cmp -s "$work/run0/$f" "$work/run$i/$f" || { same=DIFFERENT; status=1; }
    done
  else
    same=$(grep -E '^(Nodes|Edges):' "$work/err0" | tr '\n' ' ')
  fi
  printf 'run %d: -j %d, database %s: %s s wall, %.1f s CPU (load average %s): %s\n' \
    "$i" "$jobs" "$order" "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$load" "$same"
done
exit $status
