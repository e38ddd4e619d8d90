#!/usr/bin/env bash
# Installs Parfelle from this folder in the folders Linux hosts search.
#
#   ./install.sh               for you: ~/.lv2, ~/.vst3, ~/.clap, ~/.vst, and
#                              the VST3 presets in ~/.vst3/presets
#   ./install.sh --system      for everyone (as root): /usr/lib/lv2, /usr/lib/vst3,
#                              /usr/lib/clap, /usr/lib/vst, /usr/share/vst3/presets
#   ./install.sh --uninstall [--system]
#                              removes what this script installed there, and
#                              nothing else (a file changed since is left)
#
# What it installed is listed, with each file's checksum, in
# ~/.local/share/parfelle/installed-files (with --system:
# /var/lib/parfelle/installed-files).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
formats=(lv2 vst3 clap vst vst3-presets)
say() { printf 'install.sh: %s\n' "$*"; }
die() { printf 'install.sh: %s\n' "$*" >&2; exit 1; }
usage() { sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }

system=0 uninstall=0
while [ $# -gt 0 ]; do
    case $1 in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; printf '\ninstall.sh: unknown option: %s\n' "$1" >&2; exit 2 ;;
    esac
    shift
done

if [ $system -eq 1 ]; then
    base=/usr/lib
    manifest=/var/lib/parfelle/installed-files
    dest() { if [ "$1" = vst3-presets ]; then echo /usr/share/vst3/presets; else echo "$base/$1"; fi; }
    if dpkg-query -W -f='${Status}' parfelle 2>/dev/null | grep -q 'ok installed'; then
        die "the parfelle package is installed in the same folders; remove it first (sudo apt remove parfelle)"
    fi
else
    [ -n "${HOME:-}" ] && [ -d "$HOME" ] || die "your home folder (HOME=${HOME:-}) does not exist"
    manifest=${XDG_DATA_HOME:-$HOME/.local/share}/parfelle/installed-files
    dest() { if [ "$1" = vst3-presets ]; then echo "$HOME/.vst3/presets"; else echo "$HOME/.$1"; fi; }
fi

# remove_listed LIST: the files of a list (sha256sum's format) that still
# hold what was installed, then the folders they leave empty inside a
# format's folder; changed files stay and are named.
remove_listed() {
    local sum file dir format top
    while read -r sum file; do
        [ -n "$file" ] || continue
        if [ ! -e "$file" ]; then continue; fi
        if [ "$(sha256sum <"$file" | cut -d' ' -f1)" != "$sum" ]; then
            say "left in place, changed since it was installed: $file"
            continue
        fi
        rm -f -- "$file"
        dir=$(dirname "$file")
        for format in "${formats[@]}"; do
            top=$(dest "$format")
            case $dir/ in
                "$top"/*/)
                    while [ "$dir" != "$top" ] && rmdir -- "$dir" 2>/dev/null; do dir=$(dirname "$dir"); done
                    ;;
            esac
        done
    done <"$1"
}

if [ $uninstall -eq 1 ]; then
    [ -f "$manifest" ] || die "nothing to remove: $manifest does not exist"
    [ -w "$manifest" ] || die "cannot change $manifest (for everyone's install, run as root with --system)"
    remove_listed "$manifest"
    rm -f -- "$manifest"
    rmdir -- "$(dirname "$manifest")" 2>/dev/null || true
    say "removed Parfelle"
    exit 0
fi

for format in "${formats[@]}"; do
    [ -d "$here/$format" ] || die "this folder lacks $format/: unpack the whole archive and run its install.sh"
done

# Every folder first, so that a refusal leaves nothing behind.
for format in "${formats[@]}" manifest; do
    if [ "$format" = manifest ]; then dir=$(dirname "$manifest"); else dir=$(dest "$format"); fi
    probe=$dir
    while [ ! -e "$probe" ]; do probe=$(dirname "$probe"); done
    [ -d "$probe" ] || die "cannot install into $dir: $probe is not a folder"
    [ -w "$probe" ] || die "cannot install into $dir: $probe is not writable$([ $system -eq 0 ] || echo ' (--system needs root)')"
done

# Each file is copied beside its place under a temporary name, and renamed
# into place once all are copied.
new=$(mktemp)
staged=()
cleanup() {
    rm -f -- "$new"
    [ ${#staged[@]} -eq 0 ] || rm -f -- "${staged[@]}"
}
trap cleanup EXIT
for format in "${formats[@]}"; do
    while IFS= read -r -d '' source; do
        target=$(dest "$format")/${source#"$here/$format/"}
        mkdir -p -- "$(dirname "$target")" || die "cannot create $(dirname "$target")"
        cp -- "$source" "$target.parfelle-new" || die "cannot write $target"
        chmod --reference="$source" "$target.parfelle-new"
        staged+=("$target.parfelle-new")
        printf '%s  %s\n' "$(sha256sum <"$source" | cut -d' ' -f1)" "$target" >>"$new"
    done < <(find "$here/$format" -type f -print0 | LC_ALL=C sort -z)
done

# An earlier install's files that this one does not have go first.
if [ -f "$manifest" ]; then
    stale=$(mktemp)
    awk 'NR == FNR { keep[substr($0, 67)] = 1; next } !(substr($0, 67) in keep)' "$new" "$manifest" >"$stale"
    remove_listed "$stale"
    rm -f -- "$stale"
fi
for file in "${staged[@]}"; do mv -f -- "$file" "${file%.parfelle-new}"; done
staged=()
mkdir -p -- "$(dirname "$manifest")"
cp -- "$new" "$manifest"
for format in "${formats[@]}"; do say "installed $format: $(dest "$format")"; done
