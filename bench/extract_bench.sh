#!/usr/bin/env bash
# Measures corvane-extract against the compiler's own parse: the wall time of
# `corvane-extract -j 2` over a compilation database, against running `clang-14 -fsyntax-only`
# over every unit of the same database one after another (with the same arguments
# corvane-extract gives libclang), with the CPU time of each (user + system, child processes
# included: on a shared machine the wall time depends on the other load, the CPU time much less)
# and the peak RSS of the largest process (/usr/bin/time -f %M: for corvane-extract the parent
# or a worker, whichever was larger).
#
# Two code bases: this repository (its build/compile_commands.json, written by every CMake
# configure of this project) and the GoogleTest sources Debian ships in /usr/src/googletest
# (package googletest), configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON into a temporary
# directory. The tools run alternately, A B A B ..., so a change in machine load falls on both
# alike; each line states the load average when the round began.
#
# Usage: bench/extract_bench.sh [path/to/corvane-extract] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/corvane-extract}
rounds=${2:-3}

if [ ! -x "$binary" ]; then bash scripts/build >/dev/null; fi
if [ ! -d /usr/src/googletest ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends googletest >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
# GoogleTest's generated headers do not exist before a build; its sources need none.
if [ ! -f build/compile_commands.json ]; then bash scripts/build >/dev/null; fi

# Runs clang -fsyntax-only over every unit of a database, one after another.
cat >"$work/syntax_only.py" <<'PY'
import json, os, shlex, subprocess, sys
db = json.load(open(sys.argv[1]))
for e in sorted(db, key=lambda e: e["file"]):
    args = e.get("arguments") or shlex.split(e["command"])
    compiler = os.path.basename(args[0])
    cxx = "++" in compiler or e["file"].endswith((".cc", ".cpp", ".cxx"))
    # GCC's warning options are unknown to clang, which with -Werror would stop at once.
    out = ["clang++-14" if cxx else "clang-14", "-fsyntax-only", "-Wno-unknown-warning-option"]
    skip = False
    has_std = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        if a.startswith("-std="):
            has_std = True
        out.append(a)
    if cxx and not has_std and "clang" not in compiler:
        out.append("-std=gnu++17")
    subprocess.run(out, cwd=e["directory"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
PY

measure() {  # label, command...: wall time, CPU time (with the children), peak RSS
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  read -r wall user sys rss <"$work/time"
  python3 -c 'import sys; w, u, s, m = sys.argv[2:]; print("%s: %s s wall, %.1f s CPU, peak RSS %d MB" % (sys.argv[1], w, float(u) + float(s), int(m) // 1024))' \
    "$label" "$wall" "$user" "$sys" "$rss"
}

for target in "corvane:build/compile_commands.json:$PWD" \
  "googletest:$work/gtest/compile_commands.json:/usr/src/googletest"; do
  IFS=: read -r name db root <<<"$target"
  units=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))))" "$db")
  echo "== $name: $units units ($db)"
  for ((r = 1; r <= rounds; r++)); do
    echo "round $r, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    measure "  corvane-extract -j 2" "$binary" -p "$db" -root "$root" -j 2 -quiet -no-cache \
      -o "$work/out"
    measure "  clang-14 -fsyntax-only, sequential" python3 "$work/syntax_only.py" "$db"
  done
done
