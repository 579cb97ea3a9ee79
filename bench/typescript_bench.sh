#!/usr/bin/env bash
# Times corvane-extract's TypeScript/JavaScript front end against the TypeScript compiler's own
# parser over the same files of a checkout: `corvane-extract -j 2` (the whole run: listing,
# parsing, resolution, both output files) against `node parse_all.js`, which only parses every
# file with ts.createSourceFile in one Node process (typescript 5.9.3 from the npm registry,
# installed once into bench/typescript/node_modules with its scripts disabled). It runs
# the two alternately, one after the other, each run timed whole by /usr/bin/time (wall, CPU,
# peak RSS). The load average is printed before and after: the machine is shared.
#
# The parser gets the files corvane-extract reads: git's listing (tracked and untracked files
# not ignored) with a TypeScript or JavaScript ending, outside dependency and build trees, not
# *.min.js, at most 5 MB.
#
# Usage: bench/typescript_bench.sh CHECKOUT [path/to/corvane-extract] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$1" && pwd)
binary=$(realpath "${2:-$here/../build/corvane-extract}")
runs=${3:-3}

if [ ! -d "$here/typescript/node_modules/typescript" ]; then
  (cd "$here/typescript" && npm install --ignore-scripts --no-audit --no-fund >/dev/null)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$checkout"
git ls-files -co --exclude-standard |
  grep -E '\.(ts|tsx|mts|cts|js|jsx|mjs|cjs)$' |
  grep -Ev '(^|/)(node_modules|site-packages|\.venv|venv|dist|build|target|out)/' |
  grep -Ev '\.min\.m?js$' |
  while IFS= read -r f; do
    if [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 5242880 ]; then printf '%s\n' "$f"; fi
  done >"$work/files.txt"
echo "$(wc -l <"$work/files.txt") files, $(cat "$work/files.txt" | tr '\n' '\0' | du -ch --files0-from=- | tail -1 | cut -f1)"
uptime

# Alternating runs (A B A B ...), each timed whole by /usr/bin/time: wall, user + system CPU and
# peak RSS; the ratio is taken pair by pair, so a change of the machine's speed during the call
# moves both sides of a pair alike. One warm-up pair first.
run() {  # run NAME COMMAND...: one timed run, appends "wall cpu rss_kb" to $work/NAME
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" >/dev/null 2>&1 </dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/t" >>"$work/$name"
}
corvane() { run "$1" "$binary" -quiet -j 2 -o "$work/out"; }
parser() { run "$1" sh -c "exec node '$here/typescript/parse_all.js' <'$work/files.txt'"; }
corvane warmup
parser warmup
for ((i = 1; i <= runs; i++)); do
  corvane a
  parser b
done
paste -d' ' "$work/a" "$work/b" | awk '
  { printf "run %d: corvane-extract %6.2f s wall %6.2f s CPU %4d MB | createSourceFile %6.2f s wall %6.2f s CPU %4d MB | ratio wall %.2f CPU %.2f\n",
           NR, $1, $2, $3 / 1024, $4, $5, $6 / 1024, $1 / $4, $2 / $5 }'
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
paste -d' ' "$work/a" "$work/b" | awk '{ print $1 / $4 }' | median | xargs printf "median ratio, wall: %.2f\n"
paste -d' ' "$work/a" "$work/b" | awk '{ print $2 / $5 }' | median | xargs printf "median ratio, CPU: %.2f\n"
for side in a b; do
  name=$([ $side = a ] && echo corvane-extract || echo "typescript createSourceFile")
  printf "%s: median %.2f s wall, %.2f s CPU, peak RSS %d MB (largest run)\n" "$name" \
    "$(cut -d' ' -f1 "$work/$side" | median)" "$(cut -d' ' -f2 "$work/$side" | median)" \
    "$(cut -d' ' -f3 "$work/$side" | sort -n | tail -1 | awk '{ print int($1 / 1024) }')"
done
uptime
