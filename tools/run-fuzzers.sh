#!/bin/sh
# Runs every fuzz target for the given number of seconds on a copy of its
# seed corpus; stops at the first finding.
set -e
build=$1
seconds=${2:-60}
for t in entry cmdline cli; do
    work="$build/corpus-$t"
    mkdir -p "$work"
    cp -n fuzz/corpus/$t/* "$work"/ 2>/dev/null || true
    echo "== fuzz_$t for ${seconds}s"
    "$build/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | \
        grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Test unit written|DONE' || true
    # libFuzzer exits non-zero on a finding; the grep above hides the code.
    "$build/fuzz_$t" -runs=0 "$work" >/dev/null 2>&1
done
