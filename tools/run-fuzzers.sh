#!/bin/sh
# Runs every fuzz target for the given number of seconds on a copy of its
# seed corpus; stops with an error at the first finding.
set -e
build=$1
seconds=${2:-60}
for t in entry cmdline cli cli_run design save_faults post tools; do
    work="$build/corpus-$t"
    log="$build/fuzz_$t.log"
    mkdir -p "$work"
    cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
    echo "== fuzz_$t for ${seconds}s"
    dict=""
    [ -f "fuzz/$t.dict" ] && dict="-dict=fuzz/$t.dict"
    if ! "$build/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 $dict \
            -artifact_prefix="$build/fuzz_$t-" "$work" >"$log" 2>&1; then
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
        echo "fuzz_$t found a fault; the input is in $build/fuzz_$t-*, the log in $log" >&2
        exit 1
    fi
    grep -E 'stat::number_of_executed_units' "$log"
done
