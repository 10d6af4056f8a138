#!/bin/sh
# The STL solid against the relief files of the same design, each written by
# the command-line program in a process of its own: seconds and peak memory
# (medians of RUNS runs), and their ratios.
#   tools/bench-solid.sh BUILD_DIR [RUNS]
set -eu
cli="$1/grovanta-cli"
runs=${2:-3}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() { # name formats args...: prints "seconds kilobytes"
    name=$1 formats=$2
    shift 2
    : >"$out/times"
    i=0
    while [ $i -lt "$runs" ]; do
        rm -rf "$out/set"
        /usr/bin/time -f "%e %M" -o "$out/t" "$cli" "$@" --formats "$formats" --out "$out/set" >/dev/null 2>&1
        cat "$out/t" >>"$out/times"
        i=$((i + 1))
    done
    s=$(cut -d' ' -f1 "$out/times" | median)
    k=$(cut -d' ' -f2 "$out/times" | median)
    echo "$s $k"
}
for case in start large; do
    if [ $case = start ]; then set --; else
        set -- --mm --panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 --groove-sets 200
    fi
    relief=$(measure relief relief "$@")
    stl=$(measure stl stl "$@")
    size=$(stat -c %s "$out/set/SaveFile.stl")
    echo "$case design: relief files $(echo "$relief" | awk '{ printf "%.2f s, %.0f MB", $1, $2 / 1024 }');" \
         "STL $(echo "$stl" | awk '{ printf "%.2f s, %.0f MB", $1, $2 / 1024 }'), $((size / 1000000)) MB file;" \
         "STL/relief time $(echo "$stl $relief" | awk '{ printf "%.2f", $1 / $3 }')," \
         "memory $(echo "$stl $relief" | awk '{ printf "%.2f", $2 / $4 }')"
done
