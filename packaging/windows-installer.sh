#!/usr/bin/env bash
# Makes the Windows installer from the staged files (x64/ and x86/, each
# with VST3/, CLAP/ and VST2/, and Documentation/) with Debian's makensis.
#
# Usage: windows-installer.sh STAGE OUTPUT.exe      (name, version, vendor, address in the environment)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"
stage=$1 output=$2
: "${name:?}" "${version:?}" "${vendor:?}" "${address:?}"

settle "$stage"
size_kb=$(du -sk --exclude=x86 "$stage" | cut -f1)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
makensis -V2 -INPUTCHARSET UTF8 -DNAME="$name" -DVERSION="$version" -DVENDOR="$vendor" -DADDRESS="$address" \
    -DSTAGE="$stage" -DSIZE_KB="$size_kb" -DOUTFILE="$output" "$here/Parfelle.nsi" >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
