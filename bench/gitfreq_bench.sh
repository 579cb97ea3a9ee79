#!/usr/bin/env bash
# Times corvane-gitfreq against the `git log` listing it reads, on a generated repository of
# 10000 commits (3 files changed per commit among 2000, a rename every 50 commits, one commit per
# hour). The repository is made once with git fast-import and kept for later runs.
#
# Usage: bench/gitfreq_bench.sh [path/to/corvane-gitfreq] [repository dir] [rounds]
set -euo pipefail
binary=${1:-build/corvane-gitfreq}
repo=${2:-/tmp/corvane-gitfreq-bench}
rounds=${3:-3}
commits=10000

if [ ! -d "$repo/.git" ]; then
  rm -rf "$repo"
  git init -q -b main "$repo"
  python3 - "$commits" <<'PY' | git -C "$repo" fast-import --quiet
import random, sys
commits = int(sys.argv[1])
rng = random.Random(42)
files = [f"src/mod{i % 40}/file{i}.c" for i in range(2000)]
lines = {f: 20 for f in files}
out = sys.stdout
t0 = 1600000000
for c in range(commits):
    t = t0 + 3600 * c
    msg = f"commit {c}\n"
    out.write(f"commit refs/heads/main\nmark :{c + 1}\n")
    out.write(f"committer Bench <bench@example.com> {t} +0000\n")
    out.write(f"data {len(msg)}\n{msg}")
    if c > 0:
        out.write(f"from :{c}\n")
    if c == 0:
        changed = files
    else:
        changed = rng.sample(files, 3)
    for f in changed:
        lines[f] += rng.randint(0, 5)
        body = "".join(f"line {k} of {f} at {c}\n" for k in range(lines[f]))
        out.write(f"M 100644 inline {f}\ndata {len(body)}\n{body}")
    if c > 0 and c % 50 == 0:
        old = rng.choice(files)
        new = old.replace(".c", f"_r{c}.c")
        files[files.index(old)] = new
        lines[new] = lines.pop(old)
        out.write(f"R {old} {new}\n")
    out.write("\n")
PY
  git -C "$repo" reset -q --hard main
fi

listing() {
  git --no-pager -C "$repo" -c log.showRoot=true log -z --numstat --format=%x01%ct --no-merges -M \
    --no-color --no-relative --no-textconv --no-ext-diff --no-show-signature HEAD -- >/dev/null
}
generate() {
  "$binary" -repo "$repo" -days-back 1000 -min-changes 1 -o /tmp/corvane-gitfreq-bench.json
}

echo "commits: $(git -C "$repo" rev-list --count HEAD)"
for ((i = 1; i <= rounds; i++)); do
  /usr/bin/time -f "git log --numstat    %e s %M KB" bash -c "$(declare -f listing); repo=$repo; listing"
  /usr/bin/time -f "corvane-gitfreq      %e s %M KB" bash -c "$(declare -f generate); repo=$repo; binary=$binary; generate"
done
echo "files written: $(grep -o '"change_count"' /tmp/corvane-gitfreq-bench.json | wc -l)"
