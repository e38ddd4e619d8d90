#!/usr/bin/env bash
# Makes a release: Release builds of the three targets, then in dist/
#   Parfelle-<version>-windows-setup.exe   the Windows installer (NSIS)
#   Parfelle-<version>-windows.zip         the same files, a folder per format and architecture
#   parfelle_<version>_amd64.deb           the Debian package
#   Parfelle-<version>-linux-x86_64.tar.gz the Linux files with install.sh
#   SHA256SUMS
# Every file is dated at the commit's time (SOURCE_DATE_EPOCH), so two runs
# on one commit give the same bytes wherever the checkout is.
#
# Usage: tools/release.sh [--jobs N]
#        tools/release.sh --check-reproducible [--jobs N]
#   --check-reproducible  release the committed HEAD twice, from two clones
#                         in different folders and without the compiler
#                         cache, and compare the two dist/ folders byte for byte
# Stops at the first failure and names it; dist/ then does not exist, so no
# half-made release looks complete.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
check=0
while [ $# -gt 0 ]; do
    case $1 in
        --jobs) [ $# -ge 2 ] || { echo "--jobs needs a value" >&2; exit 2; }; jobs=$2; shift 2 ;;
        --check-reproducible) check=1; shift ;;
        -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "release.sh: unknown argument: $1 (see --help)" >&2; exit 2 ;;
    esac
done

if [ $check -eq 1 ]; then
    exec "$here/check-reproducible.sh" --jobs "$jobs"
fi

step="set-up"
dist="$root/dist"
partial="$root/dist.partial"
fail() {
    echo "release.sh: FAILED at: $step" >&2
    rm -rf "$partial"
    exit 1
}
trap fail ERR
say() { printf '\n==== %s ====\n' "$*"; }
begin() { step=$1; say "$1"; }

cd "$root"
mkdir -p build
rm -rf "$dist" "$partial"
for tool in makensis dpkg-deb dpkg-shlibdeps zip lintian /usr/bin/python3; do
    command -v "$tool" >/dev/null || { step="set-up: $tool is missing (tools/install-deps.sh installs it)"; fail; }
done
/usr/bin/python3 -c 'import markdown' 2>/dev/null || { step="set-up: python3-markdown is missing (tools/install-deps.sh)"; fail; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        { step="set-up: not a git checkout; set SOURCE_DATE_EPOCH"; fail; }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "release.sh: note: the tree has uncommitted changes; this release is not the commit's"
fi
umask 022

begin "MinGW libraries"
"$here/build-mingw-deps.sh" --jobs "$jobs" >"$root/build/release-mingw-deps.log" 2>&1 ||
    { tail -n 20 "$root/build/release-mingw-deps.log"; false; }

presets=(release-linux-x64 release-windows-x64 release-windows-x86)
for p in "${presets[@]}"; do
    begin "build $p"
    cmake --preset "$p" >/dev/null
    cmake --build --preset "$p" --parallel "$jobs" --target Parfelle ParfelleVst3 ParfelleClap \
        $([ "$p" = release-linux-x64 ] && echo ParfelleLv2) parfelle-host
done

# The version and the names, as the build wrote them, for every package.
set -a
# shellcheck disable=SC1091
. "$root/build/release-linux-x64/release.env"
set +a
mkdir -p "$partial"
stage="$root/build/release-stage"
rm -rf "$stage"

pack="$root/packaging"
begin "Linux files"
DESTDIR="$stage/linux" cmake --install build/release-linux-x64 --prefix /usr --strip >/dev/null
/usr/bin/python3 "$pack/manual-html.py" "$stage/linux/usr/share/doc/parfelle"

begin "Windows files"
for arch in x64 x86; do
    for component in vst2 vst3 clap; do
        cmake --install "build/release-windows-$arch" --prefix "$stage/windows/$arch" --strip \
            --component "$component" >/dev/null
    done
done
cmake --install build/release-windows-x64 --prefix "$stage/windows" --component manual >/dev/null
/usr/bin/python3 "$pack/manual-html.py" "$stage/windows/Documentation"
"$pack/third-party-notices.sh" >"$stage/windows/Documentation/THIRD-PARTY-NOTICES.txt"

begin "Debian package"
"$pack/debian.sh" "$stage/linux" "$partial/parfelle_${version}_amd64.deb"

begin "Linux archive"
"$pack/linux-archive.sh" "$stage/linux/usr" "$partial/$name-$version-linux-x86_64.tar.gz"

begin "Windows archive"
"$pack/windows-zip.sh" "$stage/windows" "$partial/$name-$version-windows.zip"

begin "Windows installer"
"$pack/windows-installer.sh" "$stage/windows" "$partial/$name-$version-windows-setup.exe"

begin "checksums"
(cd "$partial" && sha256sum -- * >SHA256SUMS)
touch -d "@$SOURCE_DATE_EPOCH" "$partial"/*

step="moving dist.partial to dist"
mv "$partial" "$dist"
say "release $version in $dist"
(cd "$dist" && ls -l)
