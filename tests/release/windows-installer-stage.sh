#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine, in fresh prefixes:
#   64-bit Windows: /S puts every file where its hosts look (the same bytes
#   as the zip's); the uninstall entry names the version and the maker; the
#   64-bit and the 32-bit parfelle-host.exe load the installed VST3, CLAP and
#   VST 2.4 plug-ins from there and render what the build tree's DLL renders;
#   a VST 2.4 folder that cannot be written is refused with nothing changed;
#   installing again over it works, into other VST 2.4 folders, leaving
#   nothing in the old ones; the uninstaller removes every file and its
#   registry entries, and leaves the user's preferences alone.
#   32-bit Windows: only the 32-bit plug-ins, in Common Files.
# The installer is a 32-bit program: where the kernel runs none, exit 77.
#
# Usage: windows-installer-stage.sh SETUP.exe WINDOWS.zip BUILD-X64 BUILD-X86 SCRATCH
set -uo pipefail
setup=$1 zip=$2 build64=$3 build86=$4 scratch=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage-common.sh"

probe=$("$here/../../tools/probe-32bit.sh")
if [[ $probe == refused:* ]]; then
    echo "SKIP: the installer is a 32-bit program and this kernel runs none (${probe#refused: })"
    exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch/zip"
unzip -q "$zip" -d "$scratch/zip"
zipped=$(echo "$scratch"/zip/*)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

# prefix ARCH: a new Wine prefix of that kind, as WINEPREFIX.
prefix() {
    export WINEARCH=$1 WINEPREFIX=$scratch/$1
    local loader=/usr/lib/wine/wine64
    [ "$1" = win64 ] || loader=/usr/lib/wine/wine
    "$loader" wineboot -i >"$scratch/$1-boot.log" 2>&1 && /usr/lib/wine/wineserver -w ||
        { tail "$scratch/$1-boot.log"; echo "FAIL: no $1 prefix"; exit 1; }
}
# run ARGS: a program in the prefix (the installer and its uninstaller are
# 32-bit), waiting for every process it started.
run() {
    /usr/lib/wine/wine "$@" >>"$scratch/run.log" 2>&1
    local rc=$?
    /usr/lib/wine/wineserver -w
    return $rc
}
# What a user's install can change: drive C less Windows' own folders.
files_under() {
    find "$1" -mindepth 1 \( -path "$1/windows" -o -path "$1/users" -o -path "$1/ProgramData" \) -prune -o -print |
        LC_ALL=C sort
}
reg64() { /usr/lib/wine/wine reg query "$1" /s /reg:64 2>/dev/null | tr -d '\r'; }
no_key() { ! /usr/lib/wine/wine reg query "$1" /reg:64 >/dev/null 2>&1; }

common64=$scratch/win64/drive_c/Program\ Files/Common\ Files
common32=$scratch/win64/drive_c/Program\ Files\ \(x86\)/Common\ Files
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Parfelle'
presets=$scratch/win64/drive_c/ProgramData/VST3\ Presets

# Each installed file against the zip's copy; "" for a place that must stay empty.
check_placed() {
    local vst2_64=$1 vst2_32=$2 missing=0 pair place from
    for pair in "$common64/VST3/Parfelle.vst3|VST3 64-bit/Parfelle.vst3" \
        "$common32/VST3/Parfelle.vst3|VST3 32-bit/Parfelle.vst3" \
        "$common64/CLAP/Parfelle.clap|CLAP 64-bit/Parfelle.clap" \
        "$common32/CLAP/Parfelle.clap|CLAP 32-bit/Parfelle.clap" \
        "$vst2_64/Parfelle.dll|VST2 64-bit/Parfelle.dll" \
        "$vst2_32/Parfelle.dll|VST2 32-bit/Parfelle.dll" \
        "$scratch/win64/drive_c/Program Files/Haldrane/Parfelle/Documentation|Documentation"; do
        place=${pair%%|*} from=$zipped/${pair#*|}
        diff -r "$from" "$place" >/dev/null 2>&1 || { echo "  not in place: $place"; missing=1; }
    done
    [ -f "$scratch/win64/drive_c/Program Files/Haldrane/Parfelle/Uninstall.exe" ] || { echo "  no uninstaller"; missing=1; }
    diff -r "$zipped/VST3 Presets" "$presets" >/dev/null 2>&1 || { echo "  no presets in $presets"; missing=1; }
    return $missing
}

prefix win64
/usr/lib/wine/wine reg add 'HKCU\com.haldrane.Parfelle' /v 'Enable eye candy' /t REG_DWORD /d 0 /f >/dev/null 2>&1
before=$(files_under "$scratch/win64/drive_c")

run "$setup" /S
check "the installer ends with 0" [ $? -eq 0 ]
check "every file lands where its hosts look, the same bytes as the zip's" \
    check_placed "$common64/VST2" "$common32/VST2"
entry=$(reg64 "$uninstall_key")
check "the uninstall entry names the version and the maker" \
    grep -q "DisplayVersion.*REG_SZ.*$(sed -n 's/^version=//p' "$build64/release.env")" <<<"$entry"
check "  ... and the maker" grep -q 'Publisher.*REG_SZ.*Haldrane' <<<"$entry"

# Each architecture's host renders the installed plug-ins as the build tree's DLL.
render() {
    local loader=$1 host=$2 plugin=$3 out=$4
    shift 4
    [ $# -gt 0 ] || set -- --set "Host Tempo=On" --set "Filter Type=Band" --set "Saturation Amount=4"
    "$loader" "$host" render --plugin "$plugin" "$out" --tempo 120 --tail 1 "$@" >>"$scratch/render.log" 2>&1
}
for arch in 64 32; do
    if [ $arch = 64 ]; then loader=/usr/lib/wine/wine64 build=$build64 common=$common64; else
        loader=/usr/lib/wine/wine build=$build86 common=$common32; fi
    render "$loader" "$build/parfelle-host.exe" "$build/Parfelle.dll" "$scratch/ref$arch.wav"
    for plugin in "$common/VST3/Parfelle.vst3" "$common/CLAP/Parfelle.clap" "$common/VST2/Parfelle.dll"; do
        rm -f "$scratch/out.wav"
        render "$loader" "$build/parfelle-host.exe" "$plugin" "$scratch/out.wav"
        check "$arch-bit host: the installed ${plugin#"$common"/} renders as the build tree's" \
            same_audio "$scratch/ref$arch.wav" "$scratch/out.wav"
    done
done
# The installed VST3 plug-in finds its factory presets where the installer put them.
render /usr/lib/wine/wine64 "$build64/parfelle-host.exe" "$build64/Parfelle.clap" "$scratch/clap-preset.wav" --preset "Dark Reverse"
render /usr/lib/wine/wine64 "$build64/parfelle-host.exe" "$common64/VST3/Parfelle.vst3" "$scratch/vst3-preset.wav" --preset "Dark Reverse"
check "the installed VST3 plug-in loads a factory preset as the CLAP plug-in does" \
    same_audio "$scratch/clap-preset.wav" "$scratch/vst3-preset.wav"

# A VST 2.4 folder that is a file: refused, nothing changed.
touch "$scratch/win64/drive_c/not-a-folder"
snapshot=$(files_under "$scratch/win64/drive_c")
run "$setup" /S '/VST2DIR64=C:\not-a-folder'
check "a folder it cannot write is refused (exit 2)" [ $? -eq 2 ]
check "  ... with nothing changed" [ "$snapshot" = "$(files_under "$scratch/win64/drive_c")" ]

# Again over it, into other VST 2.4 folders.
run "$setup" /S '/VST2DIR64=C:\VST64' '/VST2DIR32=C:\VST32'
check "installing again ends with 0" [ $? -eq 0 ]
check "  ... every file in its new place" check_placed "$scratch/win64/drive_c/VST64" "$scratch/win64/drive_c/VST32"
check "  ... none left in the old VST 2.4 folders" \
    [ ! -e "$common64/VST2/Parfelle.dll" -a ! -e "$common32/VST2/Parfelle.dll" ]

run "$scratch/win64/drive_c/Program Files/Haldrane/Parfelle/Uninstall.exe" /S
check "the uninstaller ends with 0" [ $? -eq 0 ]
# Left: the folders hosts share (VST3, CLAP and the VST 2.4 ones), and the test's file.
left=$(comm -13 <(echo "$before") <(files_under "$scratch/win64/drive_c") |
    grep -v -e '/VST2$' -e '/VST64$' -e '/VST32$' -e '/VST3$' -e '/CLAP$' -e '/not-a-folder$')
check "  ... and leaves none of its files or folders" [ -z "$left" ]
[ -z "$left" ] || echo "$left"
check "  ... nor its presets" [ ! -e "$presets/Haldrane" ]
check "  ... nor its uninstall entry" no_key "$uninstall_key"
check "  ... nor its own key" no_key 'HKLM\Software\Haldrane'
check "  ... and keeps the user's preferences" \
    grep -q 'Enable eye candy' <<<"$(/usr/lib/wine/wine reg query 'HKCU\com.haldrane.Parfelle' 2>/dev/null)"

# 32-bit Windows: the 32-bit plug-ins alone, in its one Common Files.
prefix win32
run "$setup" /S
check "32-bit Windows: the installer ends with 0" [ $? -eq 0 ]
common=$scratch/win32/drive_c/Program\ Files/Common\ Files
check "  ... the 32-bit plug-ins in Common Files" \
    diff -r "$zipped/VST3 32-bit/Parfelle.vst3" "$common/VST3/Parfelle.vst3"
check "  ... the 32-bit CLAP module" \
    cmp -s "$zipped/CLAP 32-bit/Parfelle.clap" "$common/CLAP/Parfelle.clap"
check "  ... the 32-bit VST 2.4 module" cmp -s "$zipped/VST2 32-bit/Parfelle.dll" "$common/VST2/Parfelle.dll"
check "  ... and no 64-bit one" [ ! -e "$common/VST3/Parfelle.vst3/Contents/x86_64-win" ]

finish
