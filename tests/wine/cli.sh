#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tallyfold-cli.exe of the portable zip under wine: a copy with the playlist's
# exact bytes (CP1251, CR LF, backslashes), a move between two drive letters
# that removes the sources and their folder, and a full drive that stops the
# run before anything is written; the texts beside the programs.
# Usage: cli.sh APP_DIR   (WINEPREFIX set; TALLYFOLD_TEST_DRIVE_4K and
# TALLYFOLD_TEST_DRIVE_8M the drives test-windows.sh maps, or the drive
# checks are skipped)
set -euo pipefail
# shellcheck source=../lib/checks.sh
. "$(dirname "$0")/../lib/checks.sh"
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A Russian Windows: wine takes the ANSI code page (1251) and the console's
# (866) from the locale, and needs it made to keep its paths UTF-8.
mkdir "$work/locales"
localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8"
russian() { env LOCPATH="$work/locales" LC_ALL=ru_RU.UTF-8 "$@"; }
# Into a pipe and no console, the CLI writes the ANSI code page.
cli() { russian wine "$app/tallyfold-cli.exe" "$@" 2>&1 | iconv -f CP1251 -t UTF-8; }
win() { winepath -w "$1" 2>/dev/null; }
# Lines of a batch file run by cmd in a console of its own, on a terminal.
in_console() {
    printf '@echo off\r\n%s\r\n' "$@" >"$work/run.bat"
    russian script -qec "wine cmd /c $(printf %q "$(win "$work/run.bat")")" /dev/null </dev/null
}
mkdir -p "$work/Загрузки/Сказки" "$work/Книги"
for k in 1 2 10; do
    head -c $((k * 3000)) /dev/urandom >"$work/Загрузки/Сказки/Глава $k.mp3"
done
cp -r "$work/Загрузки/Сказки" "$work/kept"

same_files() {
    local from=$1 book=$2
    cmp -s "$from/Глава 1.mp3" "$book/0001.gkf" && cmp -s "$from/Глава 2.mp3" "$book/0002.gkf" &&
        cmp -s "$from/Глава 10.mp3" "$book/0003.gkf"
}
# The entries name the book folder unless the playlist lies inside it.
playlist_is() {
    local file=$1 prefix=$2 expected
    expected=$(printf '#EXTM3U\r\n%s0001.gkf\r\n%s0002.gkf\r\n%s0003.gkf\r\n' "$prefix" "$prefix" "$prefix" |
        iconv -f UTF-8 -t CP1251 | od -An -tx1)
    [[ -f "$file" && "$(od -An -tx1 <"$file")" == "$expected" ]]
}

# Notepad's text files, and the settings place of Windows in the help.
notepad_text() {
    local file=$1
    [[ "$(head -c 3 "$file" | od -An -tx1)" == " ef bb bf" ]] &&
        [[ "$(grep -c $'\r$' "$file")" == "$(wc -l <"$file")" ]]
}
for text in ReadMe.txt LICENSE.txt THIRD-PARTY.txt; do
    check "$text: CR LF line ends and a byte-order mark" notepad_text "$app/$text"
done
# shellcheck disable=SC1003 # a backslash before the closing quote, as Windows writes paths
check "ReadMe.txt: the settings under %APPDATA%" grep -qF '%APPDATA%\Tallyfold\)' "$app/ReadMe.txt"
# shellcheck disable=SC1003 # as above
check "ReadMe.txt: the installed copy's settings under %APPDATA%" \
    grep -qF 'у установленной программы — в %APPDATA%\Tallyfold\' "$app/ReadMe.txt"
# The licences of the DLLs beside the programs (with the third-party code
# inside Qt's) and of TagLib inside them, and their sources.
for text in "GNU LESSER GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007" \
    "    qt6-base 6.4.2+dfsg-" "GCC RUNTIME LIBRARY EXCEPTION" \
    "    taglib 1.13-" "MOZILLA PUBLIC LICENSE" "Files: src/3rdparty/pcre2/src/*" \
    "Files: mingw-w64-libraries/winpthreads/*" "Permission is hereby granted, free of charge"; do
    check "THIRD-PARTY.txt: $text" grep -qF "$text" "$app/THIRD-PARTY.txt"
done

usage=$(cli --help | head -n 1 | tr -d '\r') || true
check "help: names the program, not the exe's path ($usage)" test "$(cut -d' ' -f2 <<<"$usage")" = tallyfold-cli

# The help into a file from a console of code page 866, as `more` reads it.
exe=$(win "$app/tallyfold-cli.exe")
in_console 'chcp 866 >nul' "\"$exe\" --help >\"$(win "$work")\\help.txt\"" >/dev/null || true
help=$(iconv -f CP866 -t UTF-8 "$work/help.txt" | tr -d '\r') || true
check "help in a CP866 console's file: Russian" grep -q '^Примеры:$' <<<"$help"
# shellcheck disable=SC1003 # Windows paths end with a backslash
check "help: Windows paths" grep -qF -e '"%USERPROFILE%\Downloads\' -e '--result E:\ ' <<<"$help"
check "help: Ctrl+C stops a run" grep -q 'Ctrl+C' <<<"$help"
# shellcheck disable=SC2088 # the text, not a home folder
check "help: no POSIX signals nor paths" test -z "$(grep -e SIG -e '~/' -e /media/ <<<"$help")"

out=$(cli --result "$(win "$work/Книги")" --name Сказки "$(win "$work/Загрузки/Сказки")") || true
check "copy: reports 3 files ($out)" grep -q 'Сохранено успешно 3gkf-файлов!' <<<"$out"
check "copy: the files in natural order" same_files "$work/Загрузки/Сказки" "$work/Книги/Сказки"
# shellcheck disable=SC1003 # the entries' prefix ends with a backslash
check "copy: the playlist's bytes" playlist_is "$work/Книги/СКАЗ_0ки.m3u" 'Сказки\'

# In a console whose escape sequences are shown as text (wine's), the progress
# line is cleared with spaces, and the run's last lines follow it.
mkdir "$work/console"
shown=$(in_console "\"$exe\" --result \"$(win "$work/console")\" --name Book9 \"$(win "$work/kept")\"") || true
lines=$(printf '%s' "$shown" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr '\r' '\n' | grep -v -e '^wine:' -e '^ *$') || true
check "console: the progress line drawn" grep -q '^\[#*\] 100% 3/3 0003.gkf *$' <<<"$lines"
check "console: no escape sequence after the progress line" test -z "$(grep -a $'gkf\e\\[K' <<<"$shown")"
check "console: the playlist and the count end it ($(tail -n 2 <<<"$lines" | tr '\n' '|'))" \
    test "$(tail -n 2 <<<"$lines")" = $'Создание плей листа.\nСохранено успешно 3gkf-файлов!'

if [[ -n "${TALLYFOLD_TEST_DRIVE_8M:-}" && -n "${TALLYFOLD_TEST_DRIVE_4K:-}" ]]; then
    other=$TALLYFOLD_TEST_DRIVE_8M
    out=$(cli --result "$other" --name Book7 --move --playlist-inside "$(win "$work/Загрузки/Сказки")") || true
    check "move between drives: reports 3 files ($out)" grep -q 'Сохранено успешно 3gkf-файлов!' <<<"$out"
    book=$(winepath -u "${other}Book7" 2>/dev/null)
    check "move between drives: the files arrived" same_files "$work/kept" "$book"
    check "move between drives: the playlist inside" playlist_is "$book/BOOK_007.m3u" ""
    check "move between drives: the emptied source folder is gone" test ! -e "$work/Загрузки/Сказки"

    status=0
    out=$(cli --result "$TALLYFOLD_TEST_DRIVE_4K" --name Book8 "$(win "$work/kept")") || status=$?
    check "full drive: the run stops with exit 3 (got $status)" test "$status" -eq 3
    check "full drive: says why ($out)" grep -q 'недостаточно места на диске: "S:' <<<"$out"
    check "full drive: nothing written" test -z "$(ls -A "$(winepath -u "$TALLYFOLD_TEST_DRIVE_4K" 2>/dev/null)")"
else
    echo "SKIP: no drive letters on tmpfs (test-windows.sh maps them as root): move between drives, full drive"
fi
summary
