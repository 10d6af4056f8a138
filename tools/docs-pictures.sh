#!/bin/sh
# The README's pictures that the window program makes without a window:
#   tools/docs-pictures.sh BUILD DIR
# (under xvfb-run where there is no display: the 3D views need OpenGL).
set -e
build=$1
dir=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/grovanta" --render "$work/hanging.png" --size 1200x760
"$build/grovanta" --render "$work/raking.png" --view raking-top --size 1200x760
# The cabinet of the layout section, its five panels in 3D.
"$build/grovanta-cli" --mm --layout "$here/docs/cabinet.csv" --save-design "$work/cabinet.grovanta" \
  --out "$work/set" >/dev/null
"$build/grovanta" --render "$work/layout.png" "$work/cabinet.grovanta" --size 1200x560
"$build/grovanta" --proof-sheet "$work/proof.pdf" --seeds 200-203
pdftoppm -r 50 -png -f 2 -l 2 "$work/proof.pdf" "$work/proof"
for name in hanging raking layout; do
  /usr/bin/python3 "$here/tools/shrink-png.py" "$work/$name.png" "$dir/render-$name.png" 900
done
/usr/bin/python3 "$here/tools/shrink-png.py" "$work/proof-2.png" "$dir/proof-sheet-page.png" 425
echo "wrote $dir/render-hanging.png, render-raking.png, render-layout.png and proof-sheet-page.png"
