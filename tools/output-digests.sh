#!/bin/sh
# The digests of every file the command-line program writes for a few
# designs (carving and pocketing, inches and millimetres, a V-bit, a layout,
# an upright texture), one line each: run before and after a change that
# must not change any output, and compare.
#   tools/output-digests.sh BUILD_DIR > digests.txt
set -eu
cli="$(cd "$1" && pwd)/grovanta-cli"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
all="eps,bmp,svg,dxf,gcode,relief,stl,3mf"
printf 'name,width,height,x,y\nLeft,100,140,0,0\nRight,100,140,103,0\nDrawer,203,60,0,143\n' >"$out/cab.csv"
run() { # name args...
    name=$1
    shift
    mkdir -p "$out/$name"
    (cd "$out" && "$cli" "$@" --out "$name" --basename D >/dev/null 2>&1) || echo "$name: exit $?"
}
run inch --formats "$all"
run mm --mm --formats "$all"
run vbit --mm --border-x 30 --tool-shape vbit --vbit-angle 90 --vbit-tip 0 --tool-diameter 25 --wobbles-per-line 3 \
    --wobble-amplitude 40 --formats "$all"
run pocket --mm --panel-width 300 --panel-height 200 --groove-sets 6 --strategy pocket --tool-shape flat \
    --tool-diameter 6 --depth 3 --depth-l3 2 --trim material --overcut 2 --program job --formats "$all"
run layout --mm --groove-sets 8 --layout cab.csv --formats "$all"
run upright --panel-width 12 --panel-height 20 --orientation along-y --groove-sets 10 --formats "$all"
cd "$out" && find . -type f ! -name cab.csv | sort | while read -r f; do
    printf '%s  %s\n' "$(sha256sum "$f" | cut -c1-64)" "$f"
done
