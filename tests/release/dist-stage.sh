#!/usr/bin/env bash
# What a release holds against what the README promises: every file of
# dist/ is a row of the README's downloads table and every row a file;
# SHA256SUMS covers every other file and matches; each archive holds exactly
# the paths its row names (each path named holds something, and every file
# of the archive lies under a path named).
#
# Usage: dist-stage.sh DIST README.md VERSION
set -uo pipefail
dist=$1 readme=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage-common.sh"

# The table's rows: "`FILE` | ... `PATH` ... `PATH` ..." with <version> filled in.
rows=$(sed -n '/^<!-- downloads -->$/,/^<!-- end of downloads -->$/p' "$readme" | grep '^| `' |
    sed "s/<version>/$version/g")
check "the README has a downloads table" [ -n "$rows" ]
named=$(sed -E 's/^\| `([^`]+)`.*/\1/' <<<"$rows" | LC_ALL=C sort)
present=$(cd "$dist" && ls -1 | LC_ALL=C sort)
check "dist/ holds the files the README names, and no others" [ "$named" = "$present" ]
[ "$named" = "$present" ] || diff <(echo "$named") <(echo "$present")

check "SHA256SUMS matches every file" quietly /dev/null bash -c "cd '$dist' && sha256sum --strict -c SHA256SUMS"
summed=$(awk '{print $2}' "$dist/SHA256SUMS" | LC_ALL=C sort)
check "  ... and lists every other file" [ "$summed" = "$(grep -vx SHA256SUMS <<<"$present")" ]

# holds_exactly ARCHIVE-LISTING ROW: the archive's files (below its one top
# folder) against the paths the row names after the file's own name.
holds_exactly() {
    local listing=$1 row=$2 paths file path ok=0
    paths=$(grep -o '`[^`]*`' <<<"$row" | tr -d '`' | tail -n +2)
    while read -r path; do
        grep -q "^${path%/}\(/\|$\)" <<<"$listing" || { echo "  named but absent: $path"; ok=1; }
    done <<<"$paths"
    while read -r file; do
        while read -r path; do
            case $file in "${path%/}" | "${path%/}"/*) continue 2 ;; esac
        done <<<"$paths"
        echo "  in the archive but not named: $file"
        ok=1
    done <<<"$listing"
    return $ok
}
for archive in "$dist"/*.zip "$dist"/*.tar.gz; do
    base=$(basename "$archive")
    case $archive in
        *.zip) listing=$(unzip -Z1 "$archive") ;;
        *) listing=$(tar -tzf "$archive") ;;
    esac
    top=${base%.zip}
    top=${top%.tar.gz}
    listing=$(grep -v '/$' <<<"$listing" | sed -n "s|^$top/||p")
    check "$base holds what the README says, in the folder $top/" \
        holds_exactly "$listing" "$(grep "^| \`$base\`" <<<"$rows")"
done
finish
