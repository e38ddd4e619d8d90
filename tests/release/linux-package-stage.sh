#!/usr/bin/env bash
# The Linux downloads as a user installs them (as root: the package goes
# into the system and out again; one already installed is put back after):
#   the package: dpkg -i installs it; lv2ls lists the LV2 plug-in; Ardour,
#   headless and with no *_PATH variable, finds the VST 2.4 and VST3
#   plug-ins in /usr/lib/vst and /usr/lib/vst3; Qtractor's scanner loads the
#   CLAP module from /usr/lib/clap; dpkg -r leaves none of its files.
#   the archive's install.sh: installs into a scratch home and removes
#   exactly what it put there; an unknown option, a home that does not exist
#   and a folder it cannot write are refused with nothing installed.
# Not as root, exit 77: the package goes into the system.
#
# Usage: linux-package-stage.sh PACKAGE.deb ARCHIVE.tar.gz SCRATCH
set -uo pipefail
deb=$1 archive=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage-common.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
uri=https://www.haldrane.com/parfelle
unset LV2_PATH LXVST_PATH VST_PATH VST3_PATH CLAP_PATH

# ---- the package ---------------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing the package into the system needs root"
    exit 77
fi
previous=$(dpkg-query -W -f='${Status} ${Version}' parfelle 2>/dev/null | sed -n 's/^install ok installed //p')
restore() {
    dpkg -r parfelle >/dev/null 2>&1
    [ -z "$previous" ] || echo "NOTE: parfelle $previous was installed before this test: reinstall it"
}
trap restore EXIT

check "dpkg -i installs the package" quietly "$scratch/dpkg.log" dpkg -i "$deb"
dpkg -L parfelle | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$scratch/files"
check "  ... with all four formats where hosts look" grep -qx -e /usr/lib/lv2/Parfelle.lv2/manifest.ttl "$scratch/files"
for file in /usr/lib/vst3/Parfelle.vst3/Contents/x86_64-linux/Parfelle.so /usr/lib/clap/Parfelle.clap \
    /usr/lib/vst/Parfelle.so "/usr/share/vst3/presets/Haldrane/Parfelle/Filtered/Dark Reverse.vstpreset" \
    /usr/share/doc/parfelle/Manual.html /usr/share/doc/parfelle/copyright; do
    check "  ... $file" grep -qx "$file" "$scratch/files"
done
check "lv2ls lists $uri" grep -qx "$uri" <(lv2ls 2>/dev/null)

# Ardour headless reads Linux VST and VST3 plug-ins from its scan cache: the
# scanners fill it, then Ardour, searching only its own default folders,
# must find both.
export XDG_CONFIG_HOME=$scratch/ardour-config XDG_CACHE_HOME=$scratch/ardour-cache
for scanner in "ardour-vst-scanner -f /usr/lib/vst/Parfelle.so" "ardour-vst3-scanner -f /usr/lib/vst3/Parfelle.vst3"; do
    # shellcheck disable=SC2086
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/$scanner >>"$scratch/scan.log" 2>&1
done
# Ardour 7.3's Lua tool now and then dies of a fault of its own: up to three runs.
for _ in 1 2 3; do
    rm -rf "$scratch/session"
    found=$(PARFELLE_SESSION=$scratch/session ardour7-lua "$here/find-plugins.lua" 2>/dev/null) && break
done
check "Ardour finds the VST 2.4 plug-in in /usr/lib/vst" grep -q "^found LXVST /usr/lib/vst/Parfelle.so" <<<"$found"
check "Ardour finds the VST3 plug-in in /usr/lib/vst3" grep -q "^found VST3 /usr/lib/vst3/Parfelle.vst3" <<<"$found"
[ $failures -eq 0 ] || { echo "$found"; cat "$scratch/scan.log"; }
unset XDG_CONFIG_HOME XDG_CACHE_HOME
check "Qtractor's scanner loads the CLAP module from /usr/lib/clap" \
    quietly "$scratch/clap-scan.log" "$here/../clap/clap-scan.sh" /usr/lib/clap/Parfelle.clap
check "dpkg -r removes the package" quietly "$scratch/dpkg.log" dpkg -r parfelle
check "  ... and leaves none of its files" [ -z "$(while read -r f; do [ ! -e "$f" ] || echo "$f"; done <"$scratch/files")" ]
trap - EXIT
[ -z "$previous" ] || echo "NOTE: parfelle $previous was installed before this test: reinstall it"

# ---- the archive's install.sh --------------------------------------------------
# Somewhere a user without rights can reach, whatever folder the test runs in.
user_scratch=$(mktemp -d /tmp/parfelle-install.XXXXXX)
trap 'rm -rf "$user_scratch"' EXIT
chmod 755 "$user_scratch"
tar -xzf "$archive" -C "$user_scratch"
installer=$(echo "$user_scratch"/*/install.sh)
home=$user_scratch/home
mkdir -p "$home/.vst3"
echo "the user's own" >"$home/.vst3/Other.txt"
files_in() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
before=$(files_in "$home")
# as_user COMMAND...: a user's home and no root, so folders can be unwritable.
as_user() { HOME=$home XDG_DATA_HOME= setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
chown -R nobody:nogroup "$home"

as_user "$installer" --frobnicate >"$scratch/install.log" 2>&1
check "install.sh refuses an unknown option (exit 2)" [ $? -eq 2 ]
HOME=$user_scratch/nowhere setpriv --reuid=nobody --regid=nogroup --clear-groups "$installer" >>"$scratch/install.log" 2>&1
check "  ... a home folder that does not exist" [ $? -ne 0 ]
chmod 555 "$home/.vst3"
as_user "$installer" >>"$scratch/install.log" 2>&1
check "  ... a folder it cannot write" [ $? -ne 0 ]
check "  ... having installed nothing" [ "$before" = "$(files_in "$home")" ]
chmod 755 "$home/.vst3"

as_user "$installer" >>"$scratch/install.log" 2>&1
check "install.sh installs into the home folder" [ $? -eq 0 ]
for pair in ".lv2/Parfelle.lv2/manifest.ttl|lv2/Parfelle.lv2/manifest.ttl" \
    ".vst3/Parfelle.vst3/Contents/x86_64-linux/Parfelle.so|vst3/Parfelle.vst3/Contents/x86_64-linux/Parfelle.so" \
    ".clap/Parfelle.clap|clap/Parfelle.clap" ".vst/Parfelle.so|vst/Parfelle.so" \
    ".vst3/presets/Haldrane/Parfelle/Filtered/Dark Reverse.vstpreset|vst3-presets/Haldrane/Parfelle/Filtered/Dark Reverse.vstpreset"; do
    check "  ... ~/${pair%%|*}" cmp -s "$home/${pair%%|*}" "$(dirname "$installer")/${pair#*|}"
done
check "  ... and again over it" quietly "$scratch/install.log" as_user "$installer"
check "install.sh --uninstall removes what it put there" quietly "$scratch/install.log" as_user "$installer" --uninstall
left=$(comm -13 <(echo "$before") <(files_in "$home") | grep -v -x -e ./.lv2 -e ./.clap -e ./.vst -e ./.local \
    -e ./.local/share -e ./.vst3/presets)
check "  ... all of it, and the user's file stays" [ -z "$left" -a -f "$home/.vst3/Other.txt" ]
[ -z "$left" ] || echo "$left"
[ $failures -eq 0 ] || cat "$scratch/install.log"
finish
