#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under wine, as a user without administrator rights
# meets it: a silent per-user install into %LOCALAPPDATA%\Programs\Tallyfold
# with its Start-menu shortcut and its "Apps & features" entry, over an older
# build that had one more file (gone after, the settings kept); a book made by
# the installed copy, whose settings live under APPDATA; an install and an
# uninstall while the program runs (refused, nothing changed); a silent
# uninstall that leaves only the settings; and an install into a folder
# typed below one the user had, which the uninstall leaves as it was.
# Usage: installer.sh SETUP.exe APP_DIR   (WINEPREFIX set; APP_DIR the unpacked zip)
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    # The running program needs a display.
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash ${TRACE:+-x} "$0" --inside "$@"
fi
setup=$2
app=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/checks.sh
. "$here/tests/lib/checks.sh"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyfold'
unix() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
win() { winepath -w "$1" 2>/dev/null; }
# Runs a Windows program to its end; its exit status in $status.
run() {
    status=0
    wine "$@" >/dev/null 2>&1 || status=$?
    wineserver -w
}
# What an install is: its files and their bytes, the entry, the shortcut.
state() {
    (cd "$installed" && find . -type f -exec md5sum {} + | sort)
    wine reg query "$key" 2>/dev/null | tr -d '\r' | sort
    ls "$shortcut" 2>/dev/null
}
# The entry's silent uninstall as a caller runs it, into the array quiet
# (the test's paths have no blanks, so its words split as Windows passes them).
read_quiet_uninstall() {
    local line exe
    line=$(wine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
    exe=${line#\"}
    exe=${exe%%\"*}
    # shellcheck disable=SC2206 # the arguments are words
    quiet=("$exe" ${line#*\" })
}
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
has_text() { python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' "$@"; }

work=$(mktemp -d)
program=
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    [[ -n $program ]] && kill "$program" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
installed=$(unix '%LOCALAPPDATA%')/Programs/Tallyfold
appdata=$(unix '%APPDATA%')
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Tallyfold.lnk"
rm -rf "$appdata/Tallyfold" "$installed"

# An older build: the same files and one more, in a folder of its own.
cp -r "$app" "$work/older"
mkdir "$work/older/imageformats"
head -c 3000 /dev/urandom >"$work/older/imageformats/qold.dll"
bash "$here/scripts/package-windows.sh" --setup-from "$work/older" "$work/older-setup.exe"
run "$work/older-setup.exe" /S
check "older install: exit 0 (got $status)" test "$status" -eq 0
check "older install: its extra file" test -f "$installed/imageformats/qold.dll"
# Its settings beside it, as installs kept them before the mark.
printf '[General]\r\nrezult=C:\\Книги\\\r\n' | iconv -t CP1251 >"$installed/Tallyfold.ini"
cp "$installed/Tallyfold.ini" "$work/settings"

run "$setup" /S
check "install: exit 0 (got $status)" test "$status" -eq 0
for file in tallyfold.exe tallyfold-cli.exe uninstall.exe ReadMe.txt THIRD-PARTY.txt \
    platforms/qwindows.dll Tallyfold.installed; do
    check "install: $file" test -f "$installed/$file"
done
check "upgrade: the older build's extra file is gone" test ! -e "$installed/imageformats"
check "upgrade: the settings file is kept" cmp -s "$work/settings" "$installed/Tallyfold.ini"
check "upgrade: the settings move to APPDATA" cmp -s "$work/settings" "$appdata/Tallyfold/Tallyfold.ini"
check "install: the Start-menu shortcut" test -f "$shortcut"
check "install: the shortcut says what Tallyfold does" has_text "$shortcut" "Нумерует mp3-файлы книги"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
check "install: Apps & features shows the version" grep -Eq 'DisplayVersion\s+REG_SZ\s+1\.3\.0$' <<<"$entry"
size=$(sed -n 's/.*EstimatedSize\s*REG_DWORD\s*0x\([0-9a-f]*\)$/\1/p' <<<"$entry")
check "install: Apps & features shows the size ($((16#${size:-0})) KiB)" \
    test "$((16#${size:-0}))" -gt 10000

# The installed copy reads its settings under APPDATA, not the older ones
# beside it.
mkdir -p "$work/Сказки" "$work/Книги"
for k in 1 2 3; do
    head -c $((k * 2000)) /dev/urandom >"$work/Сказки/Глава $k.mp3"
done
printf '[General]\r\nrezult=%s\\\r\n' "$(win "$work/Книги")" | iconv -t CP1251 \
    >"$appdata/Tallyfold/Tallyfold.ini"
out=$(wine "$installed/tallyfold-cli.exe" --name Сказки "$(win "$work/Сказки")" 2>&1) || true
check "the installed copy makes a book where its settings say ($out)" \
    cmp -s "$work/Сказки/Глава 3.mp3" "$work/Книги/Сказки/0003.gkf"

# While the program runs, neither an install nor an uninstall changes a thing.
wine "$installed/tallyfold.exe" >/dev/null 2>&1 &
program=$!
for _ in $(seq 300); do
    shown Tallyfold && break
    sleep 0.1
done
check "the installed program runs" shown Tallyfold
before=$(state)
status=0
wine "$setup" /S >/dev/null 2>&1 || status=$?
check "install while it runs: refused (got $status)" test "$status" -ne 0
check "install while it runs: nothing changed" test "$(state)" = "$before"
# Started as the entry says, it goes on from a copy of itself in TEMP, and
# what it says is seen only when run in place (_?=).
read_quiet_uninstall
wine "${quiet[@]}" >/dev/null 2>&1
for _ in $(seq 300); do
    pgrep -f 'nsu.*\.tmp.Un\.exe' >/dev/null || break
    sleep 0.1
done
check "uninstall while it runs: nothing changed" test "$(state)" = "$before"
status=0
wine "$installed/uninstall.exe" /S "_?=$(win "$installed")" >/dev/null 2>&1 || status=$?
check "uninstall in place while it runs: refused (got $status)" test "$status" -ne 0
check "uninstall in place while it runs: nothing changed" test "$(state)" = "$before"
kill "$program"
wait "$program" 2>/dev/null || true
program=
wineserver -w

# A silent uninstall keeps the settings and removes everything else.
read_quiet_uninstall
run "${quiet[@]}"
check "uninstall: exit 0 (got $status)" test "$status" -eq 0
left=$(find "$installed" -mindepth 1 -printf '%P ')
check "uninstall: only the settings file is left ($left)" test "$left" = "Tallyfold.ini "
check "uninstall: the settings under APPDATA are kept" test -f "$appdata/Tallyfold/Tallyfold.ini"
check "uninstall: no shortcut" test ! -e "$shortcut"
check "uninstall: no Apps & features entry" bash -c "! wine reg query '$key' >/dev/null 2>&1"
rm -rf "$installed"

# A folder typed below one the user had: the uninstall removes the folders
# the install made, and only those. (NSIS takes /D= only unquoted: no blanks.)
mine=$work/Мои_программы
mkdir "$mine"
run "$setup" /S "/D=$(win "$mine")\\Аудио\\Tallyfold"
check "install into a typed folder" test -f "$mine/Аудио/Tallyfold/tallyfold.exe"
# Started as a user starts it, it goes on from a copy of itself.
run "$mine/Аудио/Tallyfold/uninstall.exe" /S
check "uninstall: the folders the install made are gone" test ! -e "$mine/Аудио"
check "uninstall: the user's own folder stays, empty as it was" test -d "$mine"
summary
