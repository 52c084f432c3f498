#!/usr/bin/env bash
# make bench's runner against stand-in benchmark programs: a run that exits 0 but gives no
# figure fails the runner and is named, as an error or a failed exit is.
# Usage: RunBenchmarksTest.sh <source folder>
set -uo pipefail
runner=$1/scripts/run-benchmarks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

good='{"benchmarks": [{"name": "BM_X", "run_name": "BM_X", "real_time": 1.0}]}'
# name | what the stand-in does | expected runner exit (0 or 1)
cases=(
    "figures|printf '%s' '$good' > \"\$out\"; exit 0|0"
    "no_json|exit 0|1"
    "empty_json|printf '{\"benchmarks\": []}' > \"\$out\"; exit 0|1"
    "error|printf '{\"benchmarks\": [{\"run_name\": \"BM_X\", \"error_occurred\": true}]}' > \"\$out\"; exit 0|1"
    "exit_code|printf '%s' '$good' > \"\$out\"; exit 2|1"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name body expected <<<"$c"
    build=$work/$name
    mkdir -p "$build/bench"
    program=$build/bench/bench_$name
    cat >"$program" <<STANDIN
#!/usr/bin/env bash
out=\${1#--benchmark_out=}
$body
STANDIN
    chmod +x "$program"
    output=$(bash "$runner" "$build" 2>&1)
    code=$?
    code=$((code == 0 ? 0 : 1))
    if [ "$code" != "$expected" ]; then
        echo "FAIL $name: the runner exited $code, expected $expected"
        echo "$output"
        fail=1
    elif [ "$expected" = 1 ] && ! grep -q "benchmarks that failed:.*bench_$name" <<<"$output"; then
        echo "FAIL $name: the failed program is not named"
        echo "$output"
        fail=1
    fi
done
exit $fail
