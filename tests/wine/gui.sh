#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The portable Windows program under wine on a virtual display, driven by
# keys as a user would: the first run's folder picker (the only window, so
# on the taskbar, with the program's icon), the main window with its
# caption (and its screenshot), the Open picker owned and off the taskbar,
# one book made with Open and Start, the settings file written beside the
# program, and a second instance 32 pixels down and right of the first.
# Usage: gui.sh APP_DIR SCREENSHOT   (WINEPREFIX set; APP_DIR the unpacked zip)
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
app=$2
screenshot=$3

fail() {
    echo "FAIL: $*" >&2
    /usr/bin/import -window root "${screenshot%.png}-failed.png" 2>/dev/null || true
    echo "windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
    [[ -f "$app/Tallyfold.ini" ]] && cat -A "$app/Tallyfold.ini" >&2
    ls -R "$app/Results" >&2
    exit 1
}
# shellcheck source=../lib/x_windows.sh
. "$(dirname "$0")/../lib/x_windows.sh"
# Wine takes seconds to start a program, and to make a book of three files.
# shellcheck disable=SC2034 # these four are read by x_windows.sh
{
WINDOW_WAIT_POLLS=1200
PRESS_ANSWER_POLLS=400
# The message box's settling pause is bounded by 0.3 s however slow wine's
# event loop; a box takes a while to go once answered.
MESSAGE_SETTLE_POLLS=120
MESSAGE_GONE_POLLS=40
}

mkdir -p "$app/Results" "$app/Source"
for k in 1 2 10; do
    head -c $((k * 5000)) /dev/urandom >"$app/Source/Глава $k.mp3"
done
wine "$app/tallyfold.exe" >"$app/wine.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# First run: the picker lists the program folder; Results is its second
# entry, after platforms. Under wine a window shows before it has filled its
# lists and given the focus: keys sent at once would land elsewhere.
first_run=$(wait_for_window "^Первый запуск!")
sleep 2
# What the desktop's taskbar reads: who owns a window, whether it is kept
# off the taskbar, its icon.
owner_of() { xprop -id "$1" WM_TRANSIENT_FOR | grep -c 'window id' || true; }
off_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -c _NET_WM_STATE_SKIP_TASKBAR || true; }
icon_of() { xprop -id "$1" _NET_WM_ICON | md5sum; }
[[ $(owner_of "$first_run") == 0 && $(off_taskbar "$first_run") == 0 ]] ||
    fail "the first run's picker, the only window, is not on the taskbar"
first_run_icon=$(icon_of "$first_run")
keys_to "^Первый запуск!" Down Tab Tab space
main="^Tallyfold - 1\.3\.0$"
id=$(wait_for_window "$main")
[[ "$(icon_of "$id")" == "$first_run_icon" && "$(xprop -id "$id" _NET_WM_ICON)" == *Icon* ]] ||
    fail "the first run's picker has not the main window's icon"
sleep 1
/usr/bin/import -window "$id" "$screenshot"
[[ $(/usr/bin/identify -format %k "$screenshot") -gt 20 ]] || fail "the main window shows nothing"

# Open: the picker starts in Results; one level up Source follows it.
press_until "$main" space "^Открыть папку с mp3-файлами\.$"
sleep 2
picker=$(wait_for_window "^Открыть папку с mp3-файлами\.$")
[[ $(owner_of "$picker") == 1 && $(off_taskbar "$picker") == 1 ]] ||
    fail "the Open picker is not owned by the main window, off the taskbar"
keys_to "^Открыть папку с mp3-файлами\.$" Left
sleep 1
keys_to "^Открыть папку с mp3-файлами\.$" Down Down Tab Tab space
wait_for_window "^Сообщение\.$" >/dev/null
shown=$(date +%s%N)
answer_message "^Сообщение\.$"
echo "the count message answered $((($(date +%s%N) - shown) / 1000000)) ms after it came up"
press_until "$main" Return "^Сообщение\.$" # Start with the proposed name Book1
answer_message "^Сообщение\.$"

book=$app/Results/Book1
for pair in "1 0001" "2 0002" "10 0003"; do
    read -r chapter number <<<"$pair"
    cmp -s "$app/Source/Глава $chapter.mp3" "$book/$number.gkf" || fail "Глава $chapter is not $number.gkf"
done
expected=$(printf '#EXTM3U\r\nBook1\\0001.gkf\r\nBook1\\0002.gkf\r\nBook1\\0003.gkf\r\n' | od -An -tx1)
[[ "$(od -An -tx1 <"$app/Results/BOOK_001.m3u")" == "$expected" ]] || fail "playlist bytes"
windows_app=$(winepath -w "$app" 2>/dev/null)
expected=$(printf '[General]\r\nbook=%s\\\r\nrezult=%s\\Results\\\r\nfold=0\r\norig=0\r\nplay=0\r\nprior=0\r\n' \
    "$windows_app" "$windows_app")
[[ "$(cat "$app/Tallyfold.ini")" == "$expected" ]] || fail "settings file: $(cat -A "$app/Tallyfold.ini")"

# A second instance: its frame 32 pixels down and right of the first's. Both
# frames are drawn alike, so their client windows stand as far apart.
wine "$app/tallyfold.exe" >"$app/wine2.log" 2>&1 &
second_pid=$!
trap 'kill $pid $second_pid 2>/dev/null || true' EXIT
second=
for _ in $(seq 1200); do
    second=$(xdotool search --onlyvisible --name "$main" 2>/dev/null | grep -vx "$id" | head -n 1) || true
    [[ -n "$second" ]] && break
    sleep 0.05
done
[[ -n "$second" ]] || fail "no second main window"
sleep 1
place() { xwininfo -id "$1" | awk '/Absolute upper-left (X|Y)/ { printf "%s ", $4 }'; }
read -r x1 y1 <<<"$(place "$id")"
read -r x2 y2 <<<"$(place "$second")"
((x2 - x1 == 32 && y2 - y1 == 32)) || fail "the second instance at $x2,$y2, the first at $x1,$y1"
echo "the main window, one book, the settings beside the program, a second instance: passed"
