#!/usr/bin/env bash
# The manual's pictures can be made again from the build: tools/manual-images.sh
# makes every picture MANUAL.md shows, each the size of the one committed.
#
# Usage: manual-stage.sh PARFELLE-HOST SCRATCH
set -uo pipefail
host=$1 scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/stage-common.sh"
rm -rf "$scratch" "$scratch.log"
mkdir -p "$(dirname "$scratch")"
check "tools/manual-images.sh makes the pictures" \
    quietly "$scratch.log" env PARFELLE_HOST="$host" "$root/tools/manual-images.sh" "$scratch"
for picture in $(grep -o '(images/[^)]*)' "$root/docs/MANUAL.md" | tr -d '()' | sort -u); do
    check "  ... $picture, as large as the committed one" \
        [ "$(identify -format '%wx%h' "$scratch/${picture#images/}" 2>/dev/null)" = \
          "$(identify -format '%wx%h' "$root/docs/$picture")" ]
done
[ $failures -eq 0 ] || cat "$scratch.log"
finish
