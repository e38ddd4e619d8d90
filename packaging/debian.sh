#!/usr/bin/env bash
# Makes the Debian package from the files `cmake --install --prefix /usr`
# put under ROOT: the control file (dependencies from dpkg-shlibdeps), the
# copyright and changelog, the files' checksums; then lintian, which must
# report no error.
#
# Usage: debian.sh ROOT OUTPUT.deb      (name, version, vendor, address in the environment)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"
root=$1 output=$2
: "${version:?}" "${vendor:?}" "${address:?}"
package=parfelle
doc=$root/usr/share/doc/$package
maintainer="$vendor <support@$(sed -E 's|^[a-z]+://(www\.)?||; s|/.*||' <<<"$address")>"

install -m 644 "$here/copyright" "$doc/copyright"
{
    printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n' "$package" "$version" "$version"
    printf ' -- %s  %s\n' "$maintainer" "$(date -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package list from a debian/control of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" >"$work/debian/control"
mapfile -t modules < <(find "$root" -type f \( -name '*.so' -o -name '*.clap' \) | LC_ALL=C sort)
depends=$(cd "$work" && dpkg-shlibdeps -O -e"${modules[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') ||
    { cat "$work/shlibdeps.log" >&2; exit 1; }
[ -n "$depends" ] || { echo "debian.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Homepage: $address
Description: reverse delay audio effect (LV2, VST3, CLAP and VST 2.4 plug-in)
 Parfelle is a stereo reverse delay: each channel plays every window of its
 input backwards, through a saturator and a state-variable filter swept by
 an LFO. The window and the LFO can follow the host's tempo. It comes with a
 three-dimensional OpenGL editor.
 .
 This package installs the plug-in in the folders Linux hosts search:
 /usr/lib/lv2, /usr/lib/vst3, /usr/lib/clap and /usr/lib/vst.
CONTROL
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
settle "$root"
dpkg-deb --root-owner-group -Zxz --build "$root" "$output" >/dev/null

# Errors fail the release; what lintian still warns of is printed.
report=$(lintian --tag-display-limit 0 "$output" 2>&1 || true)
[ -z "$report" ] || echo "$report"
if grep -q '^E: ' <<<"$report"; then
    echo "debian.sh: lintian reports errors" >&2
    exit 1
fi
