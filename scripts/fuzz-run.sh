#!/usr/bin/env bash
# Runs every fuzzing harness over its seeds (tests/fuzz/corpus/<Name>, left as they are) and
# <folder>/<Name>, where the inputs it finds go, several harnesses at once; a crash is kept in
# build-fuzz/artifacts/ and fails the run once every harness has ended.
# Usage: fuzz-run.sh <fuzz build folder> <folder> <jobs> <libFuzzer options...>
set -uo pipefail
dir=$1
out=$2
jobs=$3
shift 3
# run_one <fuzz build folder> <folder> <libFuzzer options...> <harness>: xargs puts the
# harness's name last.
run_one() {
    local dir=$1 out=$2 n=${!#}
    shift 2
    set -- "${@:1:$#-1}"
    mkdir -p "$out/$n" "$dir/artifacts"
    if "$dir/fuzz/fuzz_$n" "$out/$n" "tests/fuzz/corpus/$n" "$@" \
        -artifact_prefix="$dir/artifacts/$n-" >"$dir/fuzz_$n.log" 2>&1; then
        echo "fuzz_$n: $(grep -h '^Done' "$dir/fuzz_$n.log")"
    else
        tail -n 60 "$dir/fuzz_$n.log"
        echo "fuzz_$n failed"
        return 1
    fi
}
export -f run_one
# xargs ends with 123 when any harness failed; each one still runs to its end.
xargs -a "$dir/fuzz/harnesses.txt" -n 1 -P "$jobs" bash -c 'run_one "$@"' _ "$dir" "$out" "$@"
