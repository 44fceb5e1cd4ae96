#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time from a click on Quit to the end of the process, after a message box
# was shown and without one, on a virtual display (under openbox with
# "openbox"). Usage: bench/quit-time.sh PROGRAM [openbox]
set -euo pipefail
if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# shellcheck source=../tests/lib/x_windows.sh
. "$(dirname "$0")/../tests/lib/x_windows.sh"
if [[ -n "${3:-}" ]]; then
    "$3" >/dev/null 2>&1 &
    sleep 1
fi
# A copy outside the build tree keeps its settings in XDG_CONFIG_HOME.
mkdir -p "$work/app" "$work/source" "$work/config/Tallyfold"
cp "$program" "$work/app/"
head -c 1000 /dev/urandom >"$work/source/a.mp3"
printf '[General]\r\nbook=%s/\r\nrezult=%s/\r\n' "$work" "$work" >"$work/config/Tallyfold/Tallyfold.ini"
export XDG_CONFIG_HOME=$work/config
for round in 1 2 3; do
    for shown in box none; do
        if [[ $shown == box ]]; then
            "$work/app/$(basename "$program")" "$work/source" &
            pid=$!
            answer_message "^Сообщение\.$"
        else
            "$work/app/$(basename "$program")" &
            pid=$!
        fi
        id=$(wait_for_window "^Tallyfold - ")
        sleep 1
        xdotool mousemove --window "$id" 417 252 # the middle of Quit
        start=$(date +%s%N)
        xdotool click 1
        while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
        echo "round $round, $shown shown before: $((($(date +%s%N) - start) / 1000000)) ms"
    done
done
