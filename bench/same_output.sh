#!/usr/bin/env bash
# Checks that two builds of corvane give the same results on the generated graphs of
# bench/compare (build-bench/cmp/g*): every algorithm, with and without change frequency, compared
# on standard output (the "computation_time_ms" field masked), exit status and standard error (the
# date prefix masked). Sampled betweenness draws its sources from the clock, so over 1000 nodes it
# is compared through corvane-report -json, whose samples are seeded ("time_ms" masked).
#   bench/same_output.sh OLD_BUILD_DIR NEW_BUILD_DIR
# Each directory must hold corvane and corvane-report. Exits 1 on the first difference.
set -euo pipefail
cd "$(dirname "$0")/.."
old="${1:?usage: bench/same_output.sh OLD_BUILD_DIR NEW_BUILD_DIR}"
new="${2:?usage: bench/same_output.sh OLD_BUILD_DIR NEW_BUILD_DIR}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run() {  # run BUILD NAME ARGS...: stdout, stderr and status into $tmp/NAME.*
  local build="$1" name="$2"
  shift 2
  local status=0
  "$build/corvane" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err" || status=$?
  echo "$status" >"$tmp/$name.status"
  sed -i -E 's/"computation_time_ms":[0-9]+/"computation_time_ms":T/' "$tmp/$name.out"
  sed -i -E 's#^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8} ##' "$tmp/$name.err"
}

compared=0
for dir in build-bench/cmp/g*; do
  size="$(basename "$dir")"
  for algo in degree pagerank composite eigenvector betweenness; do
    for git in "" "-use-git -git $dir/git_frequency.json"; do
      # shellcheck disable=SC2086  # $git is two flags or none
      set -- -nodes "$dir/nodes.json" -edges "$dir/edges.json" -algorithm "$algo" $git
      run "$old" old "$@"
      nodes="$(grep -o '"total_nodes":[0-9]*' "$tmp/old.out" | cut -d: -f2 || true)"
      [ "$algo" = betweenness ] && [ "${nodes:-0}" -gt 1000 ] && continue
      run "$new" new "$@"
      for part in out err status; do
        if ! cmp -s "$tmp/old.$part" "$tmp/new.$part"; then
          echo "DIFFERENT: $size $algo ${git:+with change frequency} ($part)"
          exit 1
        fi
      done
      compared=$((compared + 1))
      echo "same: $size $algo ${git:+with change frequency} ($(wc -c <"$tmp/new.out") bytes)"
    done
  done
  for side in old new; do
    build="$old"
    [ "$side" = new ] && build="$new"
    "$build/corvane-report" -nodes "$dir/nodes.json" -edges "$dir/edges.json" \
      -git "$dir/git_frequency.json" -o "$tmp/report.html" -json "$tmp/report-$side.json" \
      >/dev/null 2>&1 || true
    touch "$tmp/report-$side.json"
    sed -i -E 's/"time_ms":[0-9]+/"time_ms":T/g' "$tmp/report-$side.json"
  done
  if ! cmp -s "$tmp/report-old.json" "$tmp/report-new.json"; then
    echo "DIFFERENT: $size corvane-report -json"
    exit 1
  fi
  compared=$((compared + 1))
  echo "same: $size corvane-report -json (every scorer, seeded betweenness)"
done
echo "$compared comparisons, no difference"
