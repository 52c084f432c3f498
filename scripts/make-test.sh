#!/usr/bin/env bash
# The steps of `make test` in turn, and at the end (also after a failure) the time each took.
# Usage: make-test.sh <preset> <jobs> <make>
set -uo pipefail
preset=$1
jobs=$2
make=$3
names=()
seconds=()
step() {
    local name=$1
    shift
    local begin
    begin=$(date +%s)
    "$@"
    local code=$?
    names+=("$name")
    seconds+=($(($(date +%s) - begin)))
    return $code
}
report() {
    echo "make test, time of each step:"
    for i in "${!names[@]}"; do
        printf '  %-13s %5d s\n' "${names[$i]}" "${seconds[$i]}"
    done
}
trap report EXIT
step dependencies bash scripts/install-deps.sh || exit
step configure "$make" --no-print-directory configure PRESET="$preset" || exit
step build cmake --build --preset "$preset" -j "$jobs" || exit
step tests ctest --preset "$preset" -j "$jobs" || exit
if command -v clang++ >/dev/null 2>&1; then
    step "fuzz smoke" "$make" --no-print-directory fuzz-smoke || exit
else
    echo "fuzz: clang++ not found, harnesses not run"
fi
