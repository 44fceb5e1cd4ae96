#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages as a user meets them, on a fresh minbase system of this
# machine's release (tests/lib/fresh_root.sh), never on the machine itself:
# tallyfold-cli installed alone first by apt with its Depends only (no desktop
# comes with it), then the window's package beside a file manager, whose hold
# on folders it leaves alone; used by an ordinary user with a fresh home (the
# CLI, the settings file where the user's settings belong, the window's first
# run and its help, Tab in bash), then purged, leaving no file of either
# package. The packages' own files are checked by their validators.
# Usage: installed.sh PACKAGE.deb [CLI-PACKAGE.deb]   (as root; the CLI's
# package is by default the one beside the window's)
set -uo pipefail

deb=$(realpath "$1")
cli_deb=$(realpath "${2:-$(dirname "$deb")/$(basename "$deb" | sed 's/^tallyfold_/tallyfold-cli_/')}")
[[ $(id -u) == 0 ]] || { echo "SKIP: a fresh system for the package needs root"; exit 77; }

. "$(dirname "$0")/../lib/checks.sh"
. "$(dirname "$0")/../lib/fresh_root.sh"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    # The root's mounts end with each command; never delete through one left.
    if findmnt -rn -o TARGET | grep -q "^$work/"; then
        echo "left $work: something is still mounted there" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

started=$SECONDS
fresh_root_make "$work" || { echo "FAIL: no fresh system"; echo "0 passed, 1 failed"; exit 1; }
cp "$deb" "$cli_deb" "$fresh_root/tmp/"
# apt-get install of PACKAGE… (files in the root's /tmp, or names) with their
# Depends only.
installs() {
    if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "$@" >>"$work/install.log" 2>&1; then
        tail -n 20 "$work/install.log" >&2
        return 1
    fi
}
installed_packages() {
    # shellcheck disable=SC2016 # dpkg-query's own fields
    in_root dpkg-query -W -f '${db:Status-Status} ${Package} ${Installed-Size}\n' |
        awk '$1 == "installed" {print $2, $3}' | sort
}
in_root apt-get update -qq >"$work/install.log" 2>&1
installed_packages >"$work/before-cli"
check "apt installs tallyfold-cli alone and its Depends on a fresh system" \
    installs "/tmp/$(basename "$cli_deb")"
((failed == 0)) || { summary; exit 1; }
# What came with the CLI: Qt Core and what it needs, nothing of a desktop.
installed_packages | comm -13 "$work/before-cli" - >"$work/with-cli"
echo "tallyfold-cli brought $(wc -l <"$work/with-cli") packages," \
    "$(awk '{kib += $2} END {print int(kib / 1024)}' "$work/with-cli") MiB"
no_desktop_with_cli() {
    ! grep -E '^(libqt6(gui|widgets|dbus|opengl)|libx|libgl|libegl|libgbm|libdrm|libwayland|mesa-|libvulkan|fontconfig|libfontconfig|libfreetype|libgtk|xkb-data) ' \
        "$work/with-cli" >&2
}
check "tallyfold-cli brings no Qt GUI, X, GL or font packages" no_desktop_with_cli
in_root dpkg-query -L tallyfold-cli >"$work/files" 2>/dev/null
echo "fresh system and tallyfold-cli: $((SECONDS - started)) s"

# An ordinary user with nothing of the program's yet.
in_root useradd --create-home --shell /bin/bash reader
as_user() { in_root_as reader XDG_CONFIG_HOME=/home/reader/.config-xdg "$@"; }

check "tallyfold-cli is on PATH" test "$(as_user sh -c 'command -v tallyfold-cli')" = \
    /usr/bin/tallyfold-cli
check "tallyfold-cli --version" test "$(as_user tallyfold-cli --version | head -n 1)" = \
    "tallyfold-cli (Tallyfold) 1.3.0"
# The autopkgtest of the CLI, as the user.
cp "$(dirname "$0")/../../debian/tests/cli-book" "$fresh_root/tmp/cli-book"
check "a book made by the installed CLI" as_user AUTOPKGTEST_TMP=/home/reader sh /tmp/cli-book

as_user mkdir -p /home/reader/src2 /home/reader/res2
as_user sh -c "head -c 3000 /dev/urandom >/home/reader/src2/1.mp3"
# The settings file of the user, read by the CLI without --result.
as_user mkdir -p /home/reader/.config-xdg/Tallyfold
as_user sh -c "printf '[General]\r\nrezult=/home/reader/res2/\r\n' \
    >/home/reader/.config-xdg/Tallyfold/Tallyfold.ini"
as_user tallyfold-cli --name Book8 /home/reader/src2 >/dev/null
check "the CLI reads \$XDG_CONFIG_HOME/Tallyfold/Tallyfold.ini" \
    test -f "$fresh_root/home/reader/res2/Book8/0001.gkf"
check "nothing written beside the installed program" test ! -e "$fresh_root/usr/bin/Tallyfold.ini"

# The window's package beside a file manager that opens folders, as on a
# desktop: the file manager stays the one that opens them.
check "apt installs a file manager and xdg-utils" installs thunar xdg-utils desktop-file-utils
folder_opener() { as_user xdg-mime query default inode/directory; }
opener_before=$(folder_opener)
check "apt installs the window's package beside tallyfold-cli" installs "/tmp/$(basename "$deb")"
((failed == 0)) || { summary; exit 1; }
in_root dpkg-query -L tallyfold >>"$work/files" 2>/dev/null
check "the file manager still opens folders (\"$opener_before\")" \
    test "$(folder_opener)" = "$opener_before" -a "$opener_before" = thunar.desktop
check "tallyfold is no opener of folders in mimeinfo.cache" \
    bash -c "! grep '^inode/directory=.*tallyfold' '$fresh_root/usr/share/applications/mimeinfo.cache'"
check "tallyfold is on PATH" test "$(as_user sh -c 'command -v tallyfold')" = /usr/bin/tallyfold
check "tallyfold --version without a display" \
    test "$(as_user tallyfold --version | head -n 1)" = "tallyfold (Tallyfold) 1.3.0"
echo "the file manager and tallyfold: $((SECONDS - started)) s"

# The window, on a virtual display of this machine that the root reaches
# through /tmp/.X11-unix; xdotool looks at it from outside.
window_checks() {
    if ! { command -v Xvfb >/dev/null && command -v xdotool >/dev/null; }; then
        echo "SKIP: no Xvfb or xdotool for the window"
        return 0
    fi
    local display pid id
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        sleep 0.05
    done
    display=:$(cat "$work/display")
    wait_for() {
        for _ in $(seq 200); do
            DISPLAY=$display xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 |
                grep . && return 0
            sleep 0.05
        done
        echo "no window \"$1\"" >&2
        return 1
    }
    # The program is the child of the subshell that runs in_root_as.
    stop() {
        pkill -TERM -P "$1"
        wait "$1" 2>/dev/null
    }
    # A first run: no settings yet, the picker asks for the result folder.
    in_root_as reader DISPLAY="$display" XDG_CONFIG_HOME=/home/reader/fresh tallyfold \
        2>>"$work/window.log" &
    pid=$!
    wait_for "^Первый запуск!" >/dev/null
    local first_run=$?
    stop "$pid"
    ((first_run == 0)) || { cat "$work/window.log" >&2; return 1; }
    # With settings: the main window, and F1 shows the installed help.
    as_user env DISPLAY="$display" tallyfold 2>>"$work/window.log" &
    pid=$!
    id=$(wait_for "^Tallyfold - 1\.3\.0$") || { stop "$pid"; return 1; }
    for _ in $(seq 50); do
        DISPLAY=$display xdotool windowfocus --sync "$id" key F1 2>/dev/null
        wait_for "^Помощь$" >/dev/null && break
    done
    wait_for "^Помощь$" >/dev/null
    local help=$?
    stop "$pid"
    ((help == 0)) || { cat "$work/window.log" >&2; return 1; }
}
check "the installed window: first-run picker, and the help from share/tallyfold" window_checks

# Tab in bash, as the user's own interactive shell loads it: the options, the
# player's extensions, folders for --result and the operand.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq bash-completion \
    >>"$work/install.log" 2>&1
check "bash knows the completion" test "$(as_user bash -ic \
    '_completion_loader tallyfold-cli; complete -p tallyfold-cli' 2>/dev/null)" = \
    "complete -F _tallyfold_cli tallyfold-cli"
completion_works() {
    as_user mkdir -p /home/reader/complete/Книги /home/reader/complete/Кино
    as_user touch /home/reader/complete/Книжка.txt
    # shellcheck disable=SC2016 # expanded by the user's shell
    as_user bash -c '
        cd ~/complete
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
    '
}
check "bash completion" completion_works

# Purged, the packages leave no file behind. The user's own files stay, and so
# do the runs' lock files in /tmp.
purged_cleanly() {
    in_root apt-get purge -y -qq tallyfold tallyfold-cli >>"$work/install.log" 2>&1 || return 1
    local left=0 path
    while IFS= read -r path; do
        if [[ -f "$fresh_root$path" || -L "$fresh_root$path" ]]; then
            echo "left after purge: $path" >&2
            left=1
        fi
    done <"$work/files"
    path=$(cd "$fresh_root" && find . -xdev \( -path ./proc -o -path ./home -o -path ./tmp \) -prune -o \
        -iname '*tallyfold*' -print)
    [[ -z "$path" ]] || { echo "left after purge: $path" >&2; left=1; }
    [[ -s "$work/files" ]] && ((left == 0))
}
check "apt-get purge leaves no file of the packages" purged_cleanly

# What a distribution runs on the package's files: the menu entry, the
# metainfo named after its component, the icons it refers to, the manuals.
mkdir -p "$work/tree"
dpkg-deb -x "$cli_deb" "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
check "desktop-file-validate" desktop-file-validate "$work/tree/usr/share/applications/tallyfold.desktop"
check "appstreamcli validate" appstreamcli validate --no-net --pedantic \
    "$work/tree/usr/share/metainfo/org.example.tallyfold.metainfo.xml" >/dev/null
check "appstreamcli validate-tree" appstreamcli validate-tree --no-net --pedantic "$work/tree"
man_pages_render() {
    local page
    for page in man1/tallyfold.1.gz man1/tallyfold-cli.1.gz ru/man1/tallyfold.1.gz \
        ru/man1/tallyfold-cli.1.gz; do
        [[ -z "$(zcat "$work/tree/usr/share/man/$page" | groff -k -ww -man -Tutf8 2>&1 >/dev/null)" ]] ||
            return 1
    done
}
check "the manual pages render without warnings" man_pages_render
echo "in all: $((SECONDS - started)) s"

summary
