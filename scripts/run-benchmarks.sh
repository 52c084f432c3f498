#!/usr/bin/env bash
# The steps of `make bench`: every benchmark program of the build folder in turn. A program
# fails when it does not exit with 0, when one of its benchmarks reported an error (its own
# check failed, its fixture could not be made), or when it wrote no figure at all: the library
# still exits with 0 after such a run. At the end the failed programs are named and the script
# fails.
# Usage: run-benchmarks.sh <build folder>
set -uo pipefail
build=$1
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=""
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    out="$results/$name.json"
    if ! "$b" --benchmark_out="$out" --benchmark_out_format=json; then
        failed="$failed $name"
    elif grep -q '"error_occurred": true' "$out" 2>/dev/null; then
        echo "$name: a benchmark reported an error"
        failed="$failed $name"
    elif ! grep -q '"run_name"' "$out" 2>/dev/null; then
        echo "$name: no benchmark figures were written"
        failed="$failed $name"
    fi
done
if [ -n "$failed" ]; then
    echo "benchmarks that failed:$failed"
    exit 1
fi
