#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user meets it: installed with dpkg, then used by an
# ordinary user with a fresh home: the CLI, the settings file where the
# user's settings belong, the window's first run and its help; and the
# package's own files checked by their validators. Removes the package again.
# Usage: installed.sh PACKAGE.deb   (as root)
set -uo pipefail

deb=$(realpath "$1")
[[ $(id -u) == 0 ]] || { echo "SKIP: installing a package needs root"; exit 77; }

work=$(mktemp -d)
chmod 755 "$work"
installed=
cleanup() {
    [[ -n "$installed" ]] && dpkg -r tallyfold >/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../lib/checks.sh"

dpkg -i "$deb" >/dev/null || { echo "FAIL: dpkg -i $deb"; echo "0 passed, 1 failed"; exit 1; }
installed=1

# An ordinary user with nothing of the program's yet.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config-xdg
mkdir -p "$HOME"
chown -R nobody:nogroup "$work"
as_user() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$@"
}

check "the programs are on PATH" test "$(command -v tallyfold-cli)" = /usr/bin/tallyfold-cli
check "tallyfold-cli --version" test "$(as_user tallyfold-cli --version | head -n 1)" = \
    "tallyfold-cli (Tallyfold) 1.2.0"
check "tallyfold --version without a display" \
    test "$(as_user env -u DISPLAY tallyfold --version | head -n 1)" = "tallyfold (Tallyfold) 1.2.0"

as_user mkdir -p "$work/src" "$work/res" "$work/res2"
for k in 1 2 3; do
    as_user sh -c "head -c 3000 /dev/urandom >'$work/src/$k.mp3'"
done
as_user tallyfold-cli --result "$work/res" --name Book7 "$work/src" >/dev/null
check "a book made by the installed CLI" test -f "$work/res/Book7/0003.gkf" -a -f "$work/res/BOOK_007.m3u"

# The settings file of the user, read by the CLI without --result.
as_user mkdir -p "$XDG_CONFIG_HOME/Tallyfold"
as_user sh -c "printf '[General]\r\nrezult=$work/res2/\r\n' >'$XDG_CONFIG_HOME/Tallyfold/Tallyfold.ini'"
as_user tallyfold-cli --name Book8 "$work/src" >/dev/null
check "the CLI reads \$XDG_CONFIG_HOME/Tallyfold/Tallyfold.ini" test -f "$work/res2/Book8/0001.gkf"
check "nothing written beside the installed program" test ! -e /usr/bin/Tallyfold.ini

# The window, on a virtual display.
window_checks() {
    if ! { command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; }; then
        echo "SKIP: no xvfb-run or xdotool for the window"
        return 0
    fi
    cat >"$work/window.sh" <<'SH'
wait_for() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}
export CANBERRA_DRIVER=null
# A first run: no settings yet, the picker asks for the result folder.
XDG_CONFIG_HOME=$FRESH tallyfold & pid=$!
wait_for "^Первый запуск!" || { echo "no first-run picker"; kill $pid; exit 1; }
kill $pid
# With settings: the main window, and F1 shows the installed help.
tallyfold & pid=$!
wait_for "^Tallyfold - 1\.2\.0$" || { echo "no main window"; kill $pid; exit 1; }
id=$(xdotool search --onlyvisible --name "^Tallyfold - 1\.2\.0$" | head -n 1)
for _ in $(seq 50); do
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key F1
    wait_for "^Помощь$" && break
done
wait_for "^Помощь$" || { echo "no help viewer"; kill $pid; exit 1; }
kill $pid
SH
    as_user env FRESH="$work/home/fresh" xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/window.sh"
}
check "the installed window: first-run picker, and the help from share/tallyfold" window_checks

check "desktop-file-validate" desktop-file-validate /usr/share/applications/tallyfold.desktop
check "appstreamcli validate" appstreamcli validate --no-net --pedantic \
    /usr/share/metainfo/org.example.tallyfold.metainfo.xml >/dev/null
# What a distribution runs on the package's tree: the file named after the
# component, the menu entry and the icons it refers to.
mkdir -p "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net --pedantic "$work/tree"
# Tab in bash: the options, the player's extensions, folders for --result.
completion_works() {
    mkdir -p "$work/complete/Книги" "$work/complete/Кино"
    touch "$work/complete/Книжка.txt"
    (cd "$work/complete" && bash -c '
        . /usr/share/bash-completion/bash_completion
        . /usr/share/bash-completion/completions/tallyfold-cli
        complete_for() {
            COMP_WORDS=("$@")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="$*"
            COMP_POINT=${#COMP_LINE}
            COMPREPLY=()
            _tallyfold_cli tallyfold-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
            printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
        }
        [[ "$(complete_for tallyfold-cli --ex)" == "--ext " ]] &&
            [[ "$(complete_for tallyfold-cli --ext g)" == "gkf gkl " ]] &&
            [[ "$(complete_for tallyfold-cli --result Кн)" == "Книги " ]] &&
            [[ "$(complete_for tallyfold-cli --name Book7 К)" == "Кино Книги " ]]
    ')
}
check "bash completion" completion_works
man_pages_render() {
    local page
    for page in /usr/share/man/man1/tallyfold.1.gz /usr/share/man/man1/tallyfold-cli.1.gz \
        /usr/share/man/ru/man1/tallyfold.1.gz /usr/share/man/ru/man1/tallyfold-cli.1.gz; do
        [[ -z "$(zcat "$page" | groff -k -ww -man -Tutf8 2>&1 >/dev/null)" ]] || return 1
    done
}
check "the manual pages render without warnings" man_pages_render

summary
