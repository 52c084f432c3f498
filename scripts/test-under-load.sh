#!/usr/bin/env bash
# Runs the built test suite as `make test` runs it (ctest at the machine's cores) while busy
# loops keep every core the tests use loaded, so a test that depends on timing rather than on
# the event it checks shows red here before it shows red on a busy user's machine.
# Usage: test-under-load.sh <build dir> <jobs> [loops per core] [ctest arguments...]
set -uo pipefail
build=$1
jobs=$2
per_core=${3:-1}
shift $(($# >= 3 ? 3 : $#))
cores=$(nproc)
pids=()
stop_loops() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap stop_loops EXIT
for ((core = 0; core < cores; ++core)); do
    for ((i = 0; i < per_core; ++i)); do
        taskset -c "$core" sh -c 'while :; do :; done' &
        pids+=($!)
    done
done
echo "test-under-load: ${#pids[@]} busy loops on $cores cores, ctest -j $jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
