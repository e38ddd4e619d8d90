# Sourced by the packaging scripts: what makes a package the same bytes on
# every run (SOURCE_DATE_EPOCH, set by tools/release.sh, dates every file).
set -euo pipefail
: "${SOURCE_DATE_EPOCH:?set by tools/release.sh}"
export TZ=UTC LC_ALL=C.UTF-8

# settle DIR: the commit's time on everything below DIR, and permissions that
# do not depend on the builder's umask (programs and modules executable).
settle() {
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod 644 {} +
    find "$1" -type f \( -name '*.so' -o -name '*.sh' -o -name '*.clap' -o -name '*.exe' \) -exec chmod 755 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# listed DIR: the files and folders below DIR, relative, in one order.
listed() {
    (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
}
