#!/usr/bin/env bash
# Makes the Windows archive from the staged files (x64/ and x86/, each with
# VST3/, CLAP/, VST2/ and "VST3 Presets"/, and Documentation/): a folder
# Parfelle-<version>-windows/ with a folder per format and architecture, the
# manual, and a short text saying where each goes.
#
# Usage: windows-zip.sh STAGE OUTPUT.zip      (name and version in the environment)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"
stage=$1 output=$2
: "${name:?}" "${version:?}"
top=$name-$version-windows

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/$top"
for arch in x64 x86; do
    bits=$([ $arch = x64 ] && echo 64 || echo 32)
    for format in VST3 CLAP VST2; do
        cp -r "$stage/$arch/$format" "$work/$top/$format $bits-bit"
    done
done
cp -r "$stage/Documentation" "$work/$top/Documentation"
cp -r "$stage/x64/VST3 Presets" "$work/$top/VST3 Presets"
sed "s/@VERSION@/$version/g" "$here/windows-readme.txt" | sed 's/$/\r/' >"$work/$top/README.txt"
settle "$work"
rm -f "$output"
(cd "$work" && listed . | zip -q -X -D -9 "$output" -@)
