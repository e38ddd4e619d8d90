#!/usr/bin/env bash
# The CLAP module as a host finds it: it exports clap_entry and nothing else,
# and Qtractor's plug-in scanner (headless) lists one plug-in, Parfelle, with
# a stereo input and output, no MIDI, 22 parameters (the bypass too), an editor
# and its state.
#
# Usage: clap-scan.sh MODULE
set -euo pipefail
module=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
failures=0
pass() { echo "PASS: $*"; }
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

exports=$(nm -D --defined-only "$module" | awk '{print $3}')
if [ "$exports" = clap_entry ]; then pass "exports clap_entry alone"; else fail "exports: $exports"; fi

[ -x "$scanner" ] || { echo "FAIL: $scanner is missing (tools/install-deps.sh installs qtractor)"; exit 1; }
# The scanner always exits 0: its line says what it found.
line=$(printf 'CLAP:%s\n' "$module" | QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>/dev/null | grep '^CLAP|' || true)
IFS='|' read -r type name audio midi params flags path _ <<<"$line"
if [ "$type|$name|$path" = "CLAP|Parfelle|$module" ]; then pass "Qtractor lists Parfelle"; else fail "Qtractor's line: $line"; fi
if [ "$audio|$midi" = "2:2|0:0" ]; then pass "two channels in and out, no MIDI"; else fail "ports $audio, MIDI $midi"; fi
if [ "${params%%:*}" = 22 ]; then pass "22 parameters: the 21 and the bypass"; else fail "parameters $params"; fi
case ",$flags," in
*,GUI,*) pass "an editor" ;;
*) fail "flags $flags: no GUI" ;;
esac
case ",$flags," in
*,EXT,*) pass "a state of its own" ;;
*) fail "flags $flags: no state" ;;
esac
exit $((failures > 0))
