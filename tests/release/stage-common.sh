# Sourced by the release stages: one PASS or FAIL line a check, and the exit.
failures=0
# check WHAT COMMAND...: runs COMMAND; its status passes or fails WHAT.
check() {
    local what=$1
    shift
    if "$@"; then echo "PASS: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
finish() {
    [ $failures -eq 0 ] || echo "$failures check(s) failed"
    exit $((failures > 0))
}
# same_audio A B: the two files hold the same samples (float WAV files carry
# the time they were written in their PEAK chunk, so the bytes differ).
same_audio() {
    cmp -s <(sox "$1" -t f32 - 2>/dev/null) <(sox "$2" -t f32 - 2>/dev/null) && [ -s "$1" ]
}
# quietly LOG COMMAND...: COMMAND's output goes to LOG, its status is kept.
quietly() {
    local log=$1
    shift
    "$@" >>"$log" 2>&1
}
