#!/usr/bin/env bash
# Makes the release of the committed HEAD twice, from two clones in folders
# of different names and lengths, without the compiler cache, and compares
# the two dist/ folders byte for byte. Run by tools/release.sh
# --check-reproducible; takes two full Release builds.
#
# Usage: tools/check-reproducible.sh [--jobs N] [--keep]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
keep=0
while [ $# -gt 0 ]; do
    case $1 in
        --jobs) jobs=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        *) echo "check-reproducible.sh: unknown argument: $1" >&2; exit 2 ;;
    esac
done

head=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
    echo "check-reproducible.sh: note: uncommitted changes are not part of the check (HEAD is $head)"
work=$(mktemp -d /tmp/parfelle-reproducible.XXXXXX)
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
clones=("$work/a/parfelle" "$work/second-build-folder/elsewhere/parfelle-source")
for clone in "${clones[@]}"; do
    mkdir -p "$(dirname "$clone")"
    git clone -q --no-local "$root" "$clone"
    git -C "$clone" checkout -q "$head"
    echo "== releasing $head in $clone"
    (cd "$clone" && env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER CCACHE_DISABLE=1 \
        tools/release.sh --jobs "$jobs" >"$clone.log" 2>&1) ||
        { tail -n 30 "$clone.log"; echo "check-reproducible.sh: the release failed in $clone"; exit 1; }
done

first=${clones[0]}/dist second=${clones[1]}/dist
different=0
if [ "$(cd "$first" && ls)" != "$(cd "$second" && ls)" ]; then
    echo "DIFFERENT: the two dist/ folders hold different files"
    different=1
fi
for file in "$first"/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$second/$name"; then
        echo "same bytes: $name ($(stat -c %s "$file") bytes)"
    else
        echo "DIFFERENT: $name ($(cmp -l "$file" "$second/$name" 2>/dev/null | wc -l) bytes differ)"
        different=1
    fi
done
[ $different -eq 0 ] && echo "reproducible: both releases of $head are the same bytes"
exit $different
