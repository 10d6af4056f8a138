#!/bin/sh
# The Windows program under Wine writes the same files as the Linux one, byte
# for byte: designs not among the pinned ones, every format, a batch.
#   tools/check-windows.sh LINUX_CLI WINDOWS_CLI_EXE
set -eu
linux="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
exe="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
formats="--formats eps,bmp,svg,dxf,gcode,relief --report"
status=0
n=0
check() {
    n=$((n + 1))
    mkdir -p "$work/l$n" "$work/w$n"
    (cd "$work/l$n" && "$linux" "$@" >/dev/null 2>&1) || { echo "the Linux program failed: $*"; status=1; return; }
    (cd "$work/w$n" && "$wine" "$exe" "$@" >/dev/null 2>&1) || { echo "the Windows program failed: $*"; status=1; return; }
    if ! diff -r -q "$work/l$n" "$work/w$n" >"$work/diff$n"; then
        echo "files differ for: $*"
        cat "$work/diff$n"
        status=1
    else
        echo "same $(ls "$work/l$n" | wc -l) files: $*"
    fi
}
# (Pages of a few hundred square inches or a fraction of a square metre: the
# same arithmetic as a large page, in a fraction of the time under Wine.)
small="--panel-width 10 --panel-height 8"
check $formats $small --seed 707 --groove-sets 9
check $formats --mm --panel-width 260 --panel-height 200 --seed 4242 --wobbles-per-line -3 --wobble-amplitude 35 \
    --progressive-wobble-shift yes --groove-sets 6
check $formats $small --seed 3137 --symmetric-left-right no --variable-heights yes --evolutionary no --groove-sets 7
check $formats --mm --panel-width 300 --panel-height 220 --strategy pocket --tool-shape flat --tool-diameter 6 \
    --groove-sets 8 --seed 999
check $formats $small --strategy carve --tool-shape vbit --vbit-angle 60 --max-depth 0.5 --seed 505 --dialect linuxcnc --groove-sets 6
check $formats --mm --panel-width 1200 --panel-height 300 --border-x 80 --border-y 40 --seed 1234 --trim material \
    --overcut 3 --groove-sets 5
check --formats eps,svg,dxf,gcode --report $small --seeds 300-305 -j 2 --groove-sets 6
# A cabinet layout: each panel's files and the overview. (The layout file
# beside each run's files: a Windows program reads no Unix path.)
for side in l w; do
    mkdir -p "$work/$side$((n + 1))"
    printf 'name,width,height,x,y\nLeft,100,140,0,0\nRight,100,140,103,0\nTop,203,50,0,143\n' \
        >"$work/$side$((n + 1))/cabinet.csv"
done
check $formats --mm --border-x 20 --border-y 20 --groove-sets 3 --seed 2024 --layout cabinet.csv
exit $status
