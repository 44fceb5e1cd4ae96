#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the portable Windows zip build/windows/tallyfold-VERSION-win64.zip
# and the installer tallyfold-VERSION-win64-setup.exe beside it:
# both programs, the Qt and MinGW run-time DLLs, the qwindows platform plugin,
# ReadMe.txt and the licence, so that it starts on a Windows machine with
# nothing else installed. Builds Qt and TagLib for Windows first when they are
# not cached.
set -euo pipefail
cd "$(dirname "$0")/.."

# The installer of the files in folder STAGE, written to OUT; its
# uninstaller deletes exactly those (deepest folders last).
make_installer() {
    local stage=$1 out=$2 files size_kb
    files=$(realpath -m "${out%.exe}-files.nsh")
    {
        (cd "$stage" && find . -type f | sort) | while read -r file; do
            file=${file#./}
            echo "Delete \"\$INSTDIR\\${file//\//\\}\""
        done
        (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r folder; do
            folder=${folder#./}
            echo "RMDir \"\$INSTDIR\\${folder//\//\\}\""
        done
    } >"$files"
    # What "Apps & features" shows, in KiB.
    size_kb=$(du -sk --apparent-size "$stage" | cut -f1)
    local copyright
    copyright=$(sed -n 's/^set(TALLYFOLD_COPYRIGHT "\(.*\)")$/\1/p' CMakeLists.txt)
    makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" -DFILES="$files" \
        -DSIZE_KB="$size_kb" -DCOPYRIGHT="$copyright" -DICON="$PWD/packaging/tallyfold.ico" \
        -DOUTFILE="$(realpath "$(dirname "$out")")/$(basename "$out")" packaging/windows/tallyfold.nsi >/dev/null
    rm -f "$files"
}

version=$(sed -n 's/^project(Tallyfold VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# --setup-from STAGE OUT: only the installer of an unpacked zip (the tests
# make an older build's this way).
if [[ ${1:-} == --setup-from ]]; then
    make_installer "$2" "$3"
    exit 0
fi

bash scripts/install-deps.sh windows
bash scripts/build-qt-mingw.sh
bash scripts/build-taglib-mingw.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

name=tallyfold-$version-win64
stage=build/windows/$name
rm -rf "$stage"
cmake --install build/windows --prefix "$stage" >/dev/null
# Debug symbols would double the size; the export tables stay.
find "$stage" \( -iname "*.exe" -o -iname "*.dll" \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Every DLL that a file of the zip imports is in the zip or a part of Windows
# 10 (which Qt 6 needs), API sets (api-ms-win-*) included.
system_dlls=" advapi32 authz comctl32 comdlg32 d3d9 d3d11 dwmapi dxgi gdi32 imm32 kernel32 mpr 
 msvcrt netapi32 ole32 oleaut32 setupapi shcore shell32 shlwapi user32 userenv uxtheme version 
 winmm ws2_32 wtsapi32 "
missing=0
while IFS= read -r -d '' file; do
    while read -r dll; do
        base=${dll,,}
        base=${base%.dll}
        [[ $system_dlls == *" $base "* || $base == api-ms-win-* ]] && continue
        if ! find "$stage" -iname "$dll" | grep -q .; then
            echo "package-windows: ${file#"$stage"/} needs $dll, which the zip lacks" >&2
            missing=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$stage" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
((missing == 0)) || exit 1

zip=build/windows/$name.zip
rm -f "$zip"
(cd build/windows && zip -qr -9 "$name.zip" "$name")

# The installer beside the zip, holding the same files.
setup=build/windows/$name-setup.exe
make_installer "$stage" "$setup"
echo "$setup"
echo "$zip"
