#!/usr/bin/env bash
# Times corvane-extract's TypeScript/JavaScript front end against the TypeScript compiler's own
# parser over the same files of a checkout: `corvane-extract -j 2` (the whole run: listing,
# parsing, resolution, both output files) against `node parse_all.js`, which only parses every
# file with ts.createSourceFile in one Node process (typescript 5.9.3 from the npm registry,
# installed once into bench/typescript/node_modules with its scripts disabled). hyperfine runs
# the two alternately; the peak RSS of each comes from /usr/bin/time. The load average is printed
# first: the machine is shared.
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

hyperfine --runs "$runs" --warmup 1 \
  -n corvane-extract "$binary -quiet -j 2 -o $work/out" \
  -n "typescript createSourceFile" "node $here/typescript/parse_all.js <$work/files.txt"
/usr/bin/time -f "corvane-extract: peak RSS %M KB" "$binary" -quiet -j 2 -o "$work/out" 2>&1 |
  tail -1
/usr/bin/time -f "typescript createSourceFile: peak RSS %M KB" \
  node "$here/typescript/parse_all.js" <"$work/files.txt" 2>&1 | tail -1
uptime
