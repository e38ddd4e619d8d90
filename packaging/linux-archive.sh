#!/usr/bin/env bash
# Makes the Linux archive from the files `cmake --install --prefix /usr`
# put under USR: a folder Parfelle-<version>-linux-x86_64/ holding lv2/,
# vst3/, clap/ and vst/, the VST3 presets in vst3-presets/, the manual in
# doc/, and install.sh.
#
# Usage: linux-archive.sh USR OUTPUT.tar.gz      (name and version in the environment)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"
usr=$1 output=$2
: "${name:?}" "${version:?}"
top=$name-$version-linux-x86_64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/$top"
for format in lv2 vst3 clap vst; do
    cp -r "$usr/lib/$format" "$work/$top/$format"
done
cp -r "$usr/share/vst3/presets" "$work/$top/vst3-presets"
mkdir -p "$work/$top/doc"
cp -r "$usr/share/doc/parfelle/MANUAL.md" "$usr/share/doc/parfelle/Manual.html" "$usr/share/doc/parfelle/images" \
    "$work/$top/doc/"
cp "$here/install.sh" "$work/$top/install.sh"
settle "$work"
listed "$work" | tar -C "$work" --no-recursion --owner=0 --group=0 --numeric-owner --format=gnu -cf - -T - |
    gzip -9n >"$output"
