#!/usr/bin/env bash
# A Windows build of a plug-in module exports its entry points by their plain
# names (no @0 on 32-bit), imports only DLLs that every Windows has, and
# needs no runtime DLL copied beside it; its version resource names the
# project's version and its header no link time (so a release is the same
# bytes on every build). With --only, it exports nothing else.
#   check-dll.sh OBJDUMP DLL VERSION [--only] EXPORT...
set -euo pipefail
objdump=$1
dll=$2
version=$3
shift 3
only=false
if [ "${1:-}" = --only ]; then
    only=true
    shift
fi
table=$("$objdump" -p "$dll")

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && NF==0{on=0} on' <<<"$table")
for name in "$@"; do
    grep -qE "\] ${name}\$" <<<"$exports" || { echo "export '$name' missing from $dll"; echo "$exports"; exit 1; }
done
if $only && [ "$(grep -c . <<<"$exports")" -ne $# ]; then
    echo "$dll exports more than $*:"; echo "$exports"; exit 1
fi

allowed='^(KERNEL32|msvcrt|USER32|GDI32|ADVAPI32|SHELL32|OPENGL32|GLU32|ole32|COMDLG32|WINMM|IMM32)\.dll$'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$table")
[ -n "$imports" ] || { echo "no import table found in $dll"; exit 1; }
bad=$(grep -viE "$allowed" <<<"$imports" || true)
if [ -n "$bad" ]; then
    echo "$dll depends on DLLs a user would not have:"; echo "$bad"; exit 1
fi
# A user copies one file: no runtime or library DLL may have been put
# beside it for the build's own programs to work.
beside=$(find "$(dirname "$dll")" -maxdepth 1 \( -iname 'lib*.dll' -o -iname 'zlib*.dll' -o -iname 'glew*.dll' \) -printf '%f\n')
if [ -n "$beside" ]; then
    echo "runtime DLLs beside $dll, which a user would have to copy too:"; echo "$beside"; exit 1
fi
# The version resource's texts are UTF-16: each name, then its value.
for key in FileVersion ProductVersion; do
    value=$(strings -el "$dll" | grep -A1 -x "$key" | sed -n 2p)
    [ "$value" = "$version" ] || { echo "$dll: $key is '$value', not $version"; exit 1; }
done
grep -qE '^Time/Date\s+Thu Jan  1 00:00:00 1970$' <<<"$table" ||
    { echo "$dll carries its link time:"; grep '^Time/Date' <<<"$table"; exit 1; }
echo "exports: $*; imports: $(tr '\n' ' ' <<<"$imports"); version $version"
