#!/usr/bin/env bash
# Measures corvane-extract's Java front end against javac compiling the same sources: the wall
# time and CPU time (user + system) of `corvane-extract -lang java -j 2` over a source root,
# against `javac -proc:none -implicit:none` over every .java file under it (Debian's JDK 17,
# package openjdk-17-jdk-headless), and the peak RSS of each (/usr/bin/time -f %M). The tools
# run alternately, A B A B ..., so a change in machine load falls on both alike; each line
# states the load average when the round began.
#
# javac needs every type the sources name; the annotations of Error Prone
# (com.google.errorprone.annotations.*), which Gson imports, are compiled from one-line stubs
# written here, so a checkout that needs nothing else compiles without downloading anything.
#
# Usage: bench/java_extract_bench.sh SOURCE_ROOT [path/to/corvane-extract] [rounds]
#   e.g. SOURCE_ROOT = a Gson checkout's gson/src/main/java, or commons-lang's src/main/java
set -euo pipefail
root=$(cd "$1" && pwd)
binary=$(realpath "${2:-$(dirname "$0")/../build/corvane-extract}")
rounds=${3:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$root" -name '*.java' ! -name module-info.java | sort >"$work/files"
mkdir -p "$work/stubs/com/google/errorprone/annotations"
for a in $(grep -rhoE 'com\.google\.errorprone\.annotations\.[A-Za-z]+' "$root" | sort -u |
  sed 's/.*\.//'); do
  echo "package com.google.errorprone.annotations; public @interface $a { String replacement() default \"\"; String[] imports() default {}; String[] staticImports() default {}; }" \
    >"$work/stubs/com/google/errorprone/annotations/$a.java"
  echo "$work/stubs/com/google/errorprone/annotations/$a.java" >>"$work/files"
done
# Maven's resource templates beside the sources (Gson's GsonBuildConfig), with their
# ${project.version} filled in.
if [ -d "$root/../java-templates" ]; then
  (cd "$root/../java-templates" && find . -name '*.java') | while read -r t; do
    mkdir -p "$work/templates/$(dirname "$t")"
    sed 's/\${[a-z.]*}/0/g' "$root/../java-templates/$t" >"$work/templates/$t"
    echo "$work/templates/$t" >>"$work/files"
  done
fi
echo "$(grep -c . "$work/files") files under $root"

run() {  # label command...: one timed run, "label wall_s cpu_s peak_MB"
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  read -r wall user sys peak <"$work/time"
  printf '%-16s wall %6.2f s  cpu %6.2f s  peak %5d MB\n' "$label" "$wall" \
    "$(echo "$user + $sys" | bc)" $((peak / 1024))
}

for ((i = 1; i <= rounds; i++)); do
  echo "round $i, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -rf "$work/classes" "$work/graph"
  run "javac" javac -proc:none -implicit:none -nowarn -encoding UTF-8 -d "$work/classes" \
    "@$work/files"
  run "corvane-extract" "$binary" -root "$root" -lang java -j 2 -quiet -o "$work/graph"
done
