#!/usr/bin/env bash
# Measures corvane-extract's cache and shards on a copy of a code base: the wall and CPU time of
# a cold run (-no-cache), of the first run that fills the cache, of a re-run with nothing
# changed, after one .cc file was touched and after one header was touched (a comment appended:
# the graph stays the same, so every run must write the cold run's bytes, which is checked), and
# the bytes of N = 3 shards merged against the cold run. Each step states the load average when
# it began; the runs follow each other, so compare the ratios of one invocation.
#
# Two code bases: leveldb (a clone of the repository given, configured with CMake without its
# tests and benchmarks) and this repository (its tracked files copied, configured with CMake).
#
# Usage: bench/extract_cache_bench.sh [path/to/corvane-extract] [leveldb-repository]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/corvane-extract}")
leveldb=${2:-https://github.com/google/leveldb}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

git clone -q "$leveldb" "$work/leveldb"
cmake -S "$work/leveldb" -B "$work/leveldb/build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DLEVELDB_BUILD_TESTS=OFF -DLEVELDB_BUILD_BENCHMARKS=OFF >/dev/null
mkdir "$work/corvane"
git archive HEAD | tar -x -C "$work/corvane"
git -C "$work/corvane" init -q
cmake -S "$work/corvane" -B "$work/corvane/build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >/dev/null

run() {  # label, out, extra flags...: one run, its time and the first line of its summary
  local label=$1 out=$2
  shift 2
  local load
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$binary" -p build -o "$out" -j 2 -quiet "$@" \
    2>"$work/err" || { cat "$work/err"; exit 1; }
  read -r wall user sys <"$work/time"
  echo "$wall" >"$work/last_wall"
  printf '  %-26s %7s s wall %7.1f s CPU  (load %s)  %s\n' "$label" "$wall" \
    "$(python3 -c "print($user + $sys)")" "$load" "$(grep -v '^Note\|^Warning' "$work/err" | head -1)"
}

same() {  # dir: the graph equals the cold run's
  if cmp -s "$1/nodes.json" cold/nodes.json && cmp -s "$1/edges.json" cold/edges.json; then
    echo "    same bytes as the cold run"
  else
    echo "    DIFFERENT from the cold run"
    exit 1
  fi
}

for target in "leveldb:db/c.cc:util/arena.h" "corvane:src/extract/facts.cc:src/base/error.h"; do
  IFS=: read -r name source header <<<"$target"
  cd "$work/$name"
  units=$(python3 -c "import json; print(len(json.load(open('build/compile_commands.json'))))")
  echo "== $name ($units entries)"
  run "cold (-no-cache)" cold -no-cache
  cold=$(cat "$work/last_wall")
  run "first run filling the cache" first
  same first
  run "nothing changed" unchanged
  same unchanged
  echo "    ratio to cold: $(python3 -c "print('%.3f' % ($(cat "$work/last_wall") / $cold))")"
  echo "// touched" >>"$source"
  run "$source touched" source
  same source
  echo "    ratio to cold: $(python3 -c "print('%.3f' % ($(cat "$work/last_wall") / $cold))")"
  echo "// touched" >>"$header"
  run "$header touched" header
  same header
  echo "    ratio to cold: $(python3 -c "print('%.3f' % ($(cat "$work/last_wall") / $cold))")"
  for k in 1 2 3; do run "shard $k/3 (-no-cache)" "shard$k" -no-cache -shard "$k/3"; done
  "$binary" -o merged -merge shard1 shard2 shard3 2>/dev/null
  echo "  merged 3 shards:"
  same merged
  cd - >/dev/null
done
