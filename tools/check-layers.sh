#!/bin/sh
# Checks the layering of the sources and that the libraries a draw runs in
# hold no mutable global state.
#   tools/check-layers.sh SOURCE_DIR BUILD_DIR
# Layers, lowest first; a file may include headers of its own layer and of
# lower ones only. The window and the command line are separate fronts.
set -e
src=$1
build=$2
status=0

layer_of() {
    case "$1" in
    base) echo 0 ;;
    engine) echo 1 ;;
    writers) echo 2 ;;
    model) echo 3 ;;
    FloatSpin) echo 4 ;;
    app|cli) echo 5 ;;
    *) echo "" ;;
    esac
}

for dir in base engine writers model FloatSpin app cli; do
    mine=$(layer_of "$dir")
    for file in "$src/$dir"/*.h "$src/$dir"/*.cpp; do
        [ -e "$file" ] || continue
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            [ -e "$src/$dir/$header" ] && continue
            for other in base engine writers model FloatSpin app cli; do
                [ -e "$src/$other/$header" ] || continue
                theirs=$(layer_of "$other")
                if [ "$theirs" -gt "$mine" ] || { [ "$theirs" -eq "$mine" ] && [ "$other" != "$dir" ]; }; then
                    echo "upward include: $dir/$(basename "$file") includes $other/$header"
                    status=1
                fi
            done
        done
    done
done

# Writable data in the libraries of the draw and the writers: only the
# easing tables, filled once on first use and never changed after, and the
# list of live temporary files a signal handler removes (atomic slots, as
# signals are process-wide by nature); and the sanitizers' own bookkeeping
# in a sanitizer build.
for lib in base/libbase.a engine/libengine.a writers/libwriters.a; do
    objdump -t -C "$build/$lib" | awk '$0 ~ /[ \t]\.(data|bss)[ \t]/ && $3 == "O"' |
        grep -v -e 'SharedEasingTables()::tables' -e '(anonymous namespace)::gLive' -e '(anonymous namespace)::gCreating' -e '(anonymous namespace)::gEnding' -e '__odr_asan' -e '__asan_' -e '__ubsan_' > "$build/writable.txt" || true
    if [ -s "$build/writable.txt" ]; then
        echo "mutable global state in $lib:"
        cat "$build/writable.txt"
        status=1
    fi
done
rm -f "$build/writable.txt"
[ $status -eq 0 ] && echo "layers and globals: ok"
exit $status
