#!/usr/bin/env bash
# Makes the manual's pictures from the build, so they show what the plug-in
# looks and sounds like now: the editor at 1x and 2x (screenshots on a private
# X server), the demo before and after the effect, and the filter's response
# for each of its types (both plotted from renders through the plug-in).
#
# Usage: tools/manual-images.sh [OUT-FOLDER]   (default docs/images; the
#        host is build/linux-x64/parfelle-host, or $PARFELLE_HOST)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/docs/images}
host=${PARFELLE_HOST:-$root/build/linux-x64/parfelle-host}
[ -x "$host" ] || { echo "manual-images.sh: no $host: build first (tools/demo.sh)" >&2; exit 1; }
/usr/bin/python3 -c 'import matplotlib, numpy' 2>/dev/null ||
    { echo "manual-images.sh: needs python3-matplotlib and python3-numpy (tools/install-deps.sh)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The editor, on an X server of its own, after the demo has played a while.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1200x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display") LIBGL_ALWAYS_SOFTWARE=1 XDG_CONFIG_HOME=$work/config
for scale in 1 2; do
    "$host" editor --scale "$scale" --screenshot "$out/editor-${scale}x.png" --after 4 \
        --set "Filter Type=Band" --set "Filter LFO Amount=1.5" --set "Saturation Amount=3" >"$work/editor.log" 2>&1 ||
        { cat "$work/editor.log" >&2; exit 1; }
done

# Renders: the demo dry, its echoes alone (no feedback, so each window is
# heard once, backwards), and an impulse through each filter type.
render() { "$host" render "$@" >>"$work/render.log" 2>&1 || { cat "$work/render.log" >&2; exit 1; }; }
render "$work/dry.wav" --set "Effect Level=0" --tail 2
render "$work/wet.wav" --set "Dry Level=0" --set "Feedback=0" --tail 2
/usr/bin/python3 "$root/tools/manual-plots.py" impulse "$work/impulse.wav"
for type in Low Band High; do
    render "$work/impulse.wav" "$work/filter-$type.wav" --set "Dry Level=0" --set "Feedback=0" \
        --set "Delay Time=1" --set "Filter Type=$type" --set "Filter Cutoff=1000" --set "Filter Q=0.5" --tail 0
done
/usr/bin/python3 "$root/tools/manual-plots.py" reverse "$work/dry.wav" "$work/wet.wav" "$out/reverse.png"
/usr/bin/python3 "$root/tools/manual-plots.py" filter "$work"/filter-{Low,Band,High}.wav "$out/filter.png"
echo "manual-images.sh: pictures in $out"
ls -l "$out"
