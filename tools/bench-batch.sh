#!/bin/sh
# A batch's cost per set as the folder fills: seconds per set of a batch of
# 200 seeds and of one of 5,000, each into a folder of its own on tmpfs
# where there is one (the disk's speed aside), and their ratio.
#   tools/bench-batch.sh BUILD_DIR
set -eu
cli="$(cd "$1" && pwd)/grovanta-cli"
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
out=$(mktemp -d "$base/grovanta-batch.XXXXXX")
trap 'rm -rf "$out"' EXIT
per_set() { # seeds
    last=$((100 + $1 - 1))
    /usr/bin/time -f "%e" -o "$out/t" "$cli" --seeds "100-$last" -j 4 --formats svg --out "$out/$1" >/dev/null 2>&1
    awk -v n="$1" '{ printf "%.3f", 1000 * $1 / n }' "$out/t"
}
small=$(per_set 200)
large=$(per_set 5000)
echo "batch of 200 seeds: $small ms a set; of 5000: $large ms a set; ratio $(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", a / b }')"
