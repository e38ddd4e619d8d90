#!/usr/bin/env bash
# Runs the fuzz targets (tests/fuzz, the linux-fuzz preset: clang's
# libFuzzer with ASan and UBSan) for as long as asked, one after another.
# Each grows a working corpus in build/linux-fuzz/corpus/TARGET from the
# seeds kept in tests/fuzz/corpus/TARGET, and leaves what it finds (the input
# that crashed, leaked or broke a promise) in build/linux-fuzz/findings/TARGET.
# Ends with a table: executions, coverage (edges, features), corpus, findings.
#
# Usage: tools/fuzz.sh [--seconds N] [--no-build] [TARGET...]
#   --seconds N  per target (default 600)
#   --no-build   run what is built (the tests do)
#   TARGET       fuzz_layout_state, fuzz_format_state, ... (default: all)
# Exits 1 when any target found something, 2 on a usage or build error.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/linux-fuzz"
seconds=600 do_build=1 targets=()
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) [ $# -ge 2 ] || { echo "--seconds needs a value" >&2; exit 2; }; seconds=$2; shift 2 ;;
        --no-build) do_build=0; shift ;;
        -h|--help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "--seconds takes a whole number above 0" >&2; exit 2; }

cd "$root" || exit 2
if [ $do_build = 1 ]; then
    { cmake --preset linux-fuzz && cmake --build --preset linux-fuzz; } >/dev/null ||
        { echo "fuzz.sh: the linux-fuzz build failed (run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz)" >&2; exit 2; }
fi
[ ${#targets[@]} -gt 0 ] || targets=($(cd "$root/tests/fuzz/corpus" && ls))

found=0
rows=()
for t in "${targets[@]}"; do
    [ -x "$build/$t" ] || { echo "fuzz.sh: no fuzz target $t in $build" >&2; exit 2; }
    corpus="$build/corpus/$t" findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    log="$build/findings/$t.log"
    echo "== $t: $seconds s"
    # New inputs go into the first folder, the working corpus; the seeds are read only.
    ASAN_OPTIONS=detect_leaks=1 "$build/$t" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/" "$corpus" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1
    rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -n 1)
    n=$(find "$findings" -type f | wc -l)
    if [ $rc -ne 0 ] || [ "$n" -gt 0 ]; then
        found=1
        grep -E 'ERROR|runtime error|broken|SUMMARY' "$log" | head -n 5
        echo "   (log: $log; inputs: $findings)"
    fi
    rows+=("$(printf '%-20s %12s  %-40s %s' "$t" "${runs:-?}" "${cov:-?}" "$n")")
done

printf '\n%-20s %12s  %-40s %s\n' target executions "coverage (edges, features, corpus)" findings
printf '%s\n' "${rows[@]}"
exit $found
