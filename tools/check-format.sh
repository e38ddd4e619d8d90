#!/usr/bin/env bash
# Checks C++ files against .clang-format: the files changed since the branch
# left its upstream and those changed but not committed; on a branch level
# with its upstream (a fresh clone), the files of the last commit; with
# --all, every file. Names each file that is off and how to fix it.
#
# Usage: tools/check-format.sh [--all]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "clang-format not found (tools/install-deps.sh installs it)"; exit 2; }

cxx() { grep -E '\.(cpp|h)$' || true; }
if [ "${1:-}" = "--all" ]; then
    files=$(git ls-files | cxx)
    what="every file"
elif ! git rev-parse --git-dir >/dev/null 2>&1; then
    files=$(find . -name '*.cpp' -o -name '*.h' | grep -v '^./build/' | sed 's|^\./||')
    what="every file (no git history)"
else
    base=$(git merge-base HEAD '@{upstream}' 2>/dev/null || true)
    if [ -n "$base" ] && [ "$base" != "$(git rev-parse HEAD)" ]; then
        what="the files changed since $(git rev-parse --short "$base")"
    elif git rev-parse --verify -q HEAD~1 >/dev/null; then
        base=HEAD~1
        what="the files of the last commit"
    else
        base=""
        what="every file"
    fi
    if [ -n "$base" ]; then
        files=$( { git diff --name-only --diff-filter=ACMR "$base"; git diff --name-only --diff-filter=ACMR; git ls-files --others --exclude-standard; } | sort -u | cxx)
    else
        files=$(git ls-files | cxx)
    fi
fi

off=0 checked=0
for f in $files; do
    [ -f "$f" ] || continue
    checked=$((checked + 1))
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f (fix: clang-format -i $f)"
        off=$((off + 1))
    fi
done
echo "format: $checked files checked ($what), $off off"
[ $off -eq 0 ]
