#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under wine, as a user without administrator rights
# meets it: a silent per-user install into %LOCALAPPDATA%\Programs\Tallyfold
# with its Start-menu shortcut and its "Apps & features" entry, a book made by
# the installed copy, then a silent uninstall that leaves only the settings.
# Usage: installer.sh SETUP.exe   (WINEPREFIX set)
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "$0")/../lib/checks.sh"
setup=$1
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyfold'
unix() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
win() { winepath -w "$1" 2>/dev/null; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed=$(unix '%LOCALAPPDATA%')/Programs/Tallyfold
shortcut="$(unix '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Tallyfold.lnk"

status=0
wine "$setup" /S >/dev/null 2>&1 || status=$?
wineserver -w
check "install: exit 0 (got $status)" test "$status" -eq 0
for file in tallyfold.exe tallyfold-cli.exe uninstall.exe ReadMe.txt platforms/qwindows.dll; do
    check "install: $file" test -f "$installed/$file"
done
check "install: the Start-menu shortcut" test -f "$shortcut"
check "install: Apps & features shows the version" \
    grep -q '1\.2\.0' <<<"$(wine reg query "$key" /v DisplayVersion 2>/dev/null)"

mkdir -p "$work/Сказки" "$work/Книги"
for k in 1 2 3; do
    head -c $((k * 2000)) /dev/urandom >"$work/Сказки/Глава $k.mp3"
done
out=$(wine "$installed/tallyfold-cli.exe" --result "$(win "$work/Книги")" --name Сказки \
    "$(win "$work/Сказки")" 2>&1) || true
check "the installed copy makes a book ($out)" cmp -s "$work/Сказки/Глава 3.mp3" "$work/Книги/Сказки/0003.gkf"

# The program keeps its settings beside itself there (the folder is the
# user's): a silent uninstall keeps them and removes everything else.
printf '[General]\r\nbook=C:\\\r\n' >"$installed/Tallyfold.ini"
status=0
wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || status=$?
wineserver -w
check "uninstall: exit 0 (got $status)" test "$status" -eq 0
left=$(find "$installed" -mindepth 1 -printf '%P ')
check "uninstall: only the settings file is left ($left)" test "$left" = "Tallyfold.ini "
check "uninstall: no shortcut" test ! -e "$shortcut"
check "uninstall: no Apps & features entry" bash -c "! wine reg query '$key' >/dev/null 2>&1"
rm -rf "$installed"
summary
