#!/usr/bin/env bash
# Times two corvane-extract binaries over one database, alternately (A B A B ...), so that a
# change in machine load falls on both alike: wall time, CPU time (user + system, workers
# included) and peak RSS of the largest process, with the load average when each run began.
#
# Usage: bench/extract_compare.sh OLD NEW compile_commands.json ROOT [rounds] [extract args...]
# e.g. bench/extract_compare.sh old/corvane-extract build/corvane-extract \
#        build/compile_commands.json "$PWD" 1 -exclude 'tests/*' -exclude '*_test.cc'
set -euo pipefail
old=${1:?usage: bench/extract_compare.sh OLD NEW DATABASE ROOT [rounds] [args...]}
new=${2:?usage: bench/extract_compare.sh OLD NEW DATABASE ROOT [rounds] [args...]}
db=${3:?usage: bench/extract_compare.sh OLD NEW DATABASE ROOT [rounds] [args...]}
root=${4:?usage: bench/extract_compare.sh OLD NEW DATABASE ROOT [rounds] [args...]}
rounds=${5:-1}
shift $(($# < 5 ? $# : 5))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((r = 1; r <= rounds; r++)); do
  for label in old new; do
    binary=$old
    if [ "$label" = new ]; then binary=$new; fi
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$binary" -p "$db" -root "$root" -j 2 -quiet \
      -o "$work/$label" "$@" 2>"$work/err" || true
    read -r wall user sys rss <"$work/time"
    printf 'round %d %s: %s s wall, %s s CPU, peak RSS %d MB (load average %s); %s\n' "$r" "$label" \
      "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" $((rss / 1024)) "$load" \
      "$(grep -E '^Edges:' "$work/err")"
  done
done
