#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build side by side for a while, each from its seeds and
# what earlier runs found, and prints the runs, the coverage and any finding of each.
# Usage: fuzz/run_fuzz.sh BUILD_DIR SECONDS
set -uo pipefail
build=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")" && pwd)
status=0
pids=()
names=()
for target in "$build"/fuzz/fuzz_*; do
    name=${target##*/fuzz_}
    found="$build/fuzz/found/$name"
    findings="$build/fuzz/findings/$name"
    mkdir -p "$found" "$findings"
    "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$found" "$source_dir/$name/corpus" >"$build/fuzz/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
for index in "${!pids[@]}"; do
    name=${names[$index]}
    log="$build/fuzz/$name.log"
    if ! wait "${pids[$index]}"; then status=1; fi
    runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*' | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
    findings=$(ls "$build/fuzz/findings/$name" | grep -c -E '^(crash|leak|timeout|oom|slow-unit)-')
    printf '%-16s runs %-12s coverage %-6s findings %s\n' "$name" "${runs:-?}" "${coverage:-?}" \
        "$findings"
done
exit $status
