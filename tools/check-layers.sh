#!/bin/sh
# Checks the layering of the sources and that the libraries a draw runs in
# hold no mutable global state.
#   tools/check-layers.sh SOURCE_DIR BUILD_DIR "DRAW_LIBRARIES" LAYER...
# The layers come lowest first, as CMakeLists.txt lists them; folders of one
# layer are joined by commas and may not include each other. A file may
# include headers of its own folder and of lower layers only.
set -e
src=$1
build=$2
drawlibs=$(echo "$3" | tr ';' ' ')
shift 3
status=0

# "folder level" lines, one per folder.
levels=""
level=0
for layer in "$@"; do
    for folder in $(echo "$layer" | tr ',' ' '); do
        levels="$levels$folder $level
"
    done
    level=$((level + 1))
done
level_of() { printf '%s' "$levels" | awk -v f="$1" '$1 == f { print $2 }'; }
folders=$(printf '%s' "$levels" | awk '{ print $1 }')

for dir in $folders; do
    mine=$(level_of "$dir")
    for file in "$src/$dir"/*.h "$src/$dir"/*.cpp; do
        [ -e "$file" ] || continue
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            other=${header%%/*}
            if [ "$other" = "$header" ]; then
                # Only the generated version header has no folder, and a
                # third party's sources include their own headers as they
                # were published.
                [ "$header" = Version.h ] && continue
                case "$dir" in third_party/*) [ -e "$src/$dir/$header" ] && continue ;; esac
                echo "include without its folder: $dir/$(basename "$file") includes \"$header\""
                status=1
                continue
            fi
            theirs=$(level_of "$other")
            [ -n "$theirs" ] || continue
            if [ "$other" != "$dir" ] && [ "$theirs" -ge "$mine" ]; then
                echo "upward include: $dir/$(basename "$file") includes $header"
                status=1
            fi
        done
    done
done

# Writable data in the libraries of the draw and the writers: only the
# easing tables, filled once on first use and never changed after, and the
# list of live temporary files a signal handler removes (atomic slots, as
# signals are process-wide by nature) and that handler's cleanup, set once
# at the start; and the sanitizers' own bookkeeping
# in a sanitizer build.
for lib in $drawlibs; do
    objdump -t -C "$build/$lib/lib$lib.a" | awk '$0 ~ /[ \t]\.(data|bss)[ \t]/ && $3 == "O"' |
        grep -v -e 'SharedEasingTables()::tables' -e '(anonymous namespace)::gFirstBlock' -e '(anonymous namespace)::gCreating' -e '(anonymous namespace)::gEnding' -e '(anonymous namespace)::gCleanup' -e '__odr_asan' -e '__asan_' -e '__ubsan_' > "$build/writable.txt" || true
    if [ -s "$build/writable.txt" ]; then
        echo "mutable global state in $lib:"
        cat "$build/writable.txt"
        status=1
    fi
done
rm -f "$build/writable.txt"
[ $status -eq 0 ] && echo "layers and globals: ok"
exit $status
