#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real tallyfold on a virtual display, driven by keys alone, as a user
# with a keyboard would: first run, one book, a second Open, help, quit; Enter
# on a focused button; typing straight after Open; a volume that hangs.
# Usage: end_to_end.sh BIN_DIR [openbox|icewm]   (the folder holding tallyfold
# and ReadMe.txt; with a window manager named the windows run under it,
# without one under none)
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    for tool in xvfb-run xdotool xclip xprop xwininfo ${2:-}; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    # -noreset: with no client left between two programs the server would
    # reset, and a program starting then could not connect.
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" --inside "$1" "${2:-}"
fi
bin_dir=$2
window_manager=${3:-}

work=$(mktemp -d)
pid=
wm_pid=
cleanup() {
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; fi
    [[ -f "$work/stall.pid" ]] && kill -9 "$(cat "$work/stall.pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -n "$window_manager" ]]; then
    "$window_manager" >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
fi

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${E2E_SCREENSHOT:-}" ]] && import -window root "$E2E_SCREENSHOT" 2>/dev/null
    echo "0 passed, 1 failed"
    exit 1
}

# shellcheck source=../lib/x_windows.sh
. "$(dirname "$0")/../lib/x_windows.sh"

app=$work/app
mkdir -p "$app/Results" "$app/Source"
cp "$bin_dir/tallyfold" "$bin_dir/ReadMe.txt" "$app/"
for k in 1 2 3; do
    head -c $((k * 7000)) /dev/urandom >"$app/Source/Глава $k.mp3"
done

# No sound card here: libcanberra's null driver keeps ALSA's complaints out.
export CANBERRA_DRIVER=null
# Copied out of the build tree, the program keeps its settings with the user's.
export XDG_CONFIG_HOME=$work/config
ini=$XDG_CONFIG_HOME/Tallyfold/Tallyfold.ini
# A real window on the virtual display, whatever the other tests use.
env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$app/tallyfold" &
pid=$!

# First run: the picker lists the program folder; Results is the first entry.
keys_to "^Первый запуск!" Tab Tab space
main="^Tallyfold - 1\.3\.0$"
wait_for_window "$main" >/dev/null

# The client window's place on the screen, as X, Y, WIDTH and HEIGHT: from
# xwininfo, since xdotool's answer under a reparenting window manager can be
# off by the title bar.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 }
        /Absolute upper-left Y/ { print "Y=" $4 }
        /^ *Width:/ { print "WIDTH=" $2 } /^ *Height:/ { print "HEIGHT=" $2 }'
}

# The height of the frame above the client, the title bar: the window
# manager's _NET_FRAME_EXTENTS (left, right, top, bottom).
frame_top() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= [0-9]*, [0-9]*, \([0-9]*\), [0-9]*$/\1/p'
}

# Waits until the main window has the keyboard: keys typed go where the
# program put the focus.
main_active() {
    for _ in $(seq 100); do
        if [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" =~ $main ]]; then
            sleep 0.4 # keys pressed just after a box closed are not the window's
            return 0
        fi
        sleep 0.05
    done
}

open_source() {
    local key=${1:-space}
    press_until "$main" "$key" "^Открыть папку с mp3-файлами\.$" # Open has the focus when idle
    # The picker starts in the folder saved last; one level up lies Source.
    keys_to "^Открыть папку с mp3-файлами\.$" Left
    keys_to "^Открыть папку с mp3-файлами\.$" Down Tab Tab space
    answer_message "^Сообщение\.$"
}

open_source
press_until "$main" Return "^Сообщение\.$" # Start with the proposed name Book1

# The frames: the window manager is asked to offer no moving, resizing,
# minimising or maximising; the main window may be closed, the box not.
main_id=$(wait_for_window "$main")
box_id=$(wait_for_window "^Сообщение\.$")
[[ "$(xprop -id "$main_id" _MOTIF_WM_HINTS)" == *"= 0x3, 0x20, 0x1a, 0x0, 0x0" ]] ||
    fail "main window hints: $(xprop -id "$main_id" _MOTIF_WM_HINTS)"
[[ "$(xprop -id "$box_id" _MOTIF_WM_HINTS)" == *"= 0x3, 0x0, 0xa, 0x0, 0x0" ]] ||
    fail "message box hints: $(xprop -id "$box_id" _MOTIF_WM_HINTS)"
# A modal window stays off the taskbar; the main window is on it.
[[ "$(xprop -id "$box_id" _NET_WM_STATE)" == *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
    fail "message box state: $(xprop -id "$box_id" _NET_WM_STATE)"
[[ "$(xprop -id "$main_id" _NET_WM_STATE)" != *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
    fail "main window state: $(xprop -id "$main_id" _NET_WM_STATE)"
if [[ -n "$window_manager" ]]; then
    # icewm offers moving whatever the hints say (a drag still does not move
    # the window).
    refused=(_NET_WM_ACTION_RESIZE _NET_WM_ACTION_MAXIMIZE)
    [[ "$window_manager" == icewm ]] || refused+=(_NET_WM_ACTION_MOVE)
    for id in "$main_id" "$box_id"; do
        actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
        for action in "${refused[@]}"; do
            [[ "$actions" != *"$action"* ]] || fail "the window manager offers: $actions"
        done
    done
    # A drag by the title bar, halfway down the frame above the client,
    # leaves the main window where it is.
    title=$(frame_top "$main_id")
    [[ "${title:-0}" -gt 4 ]] || fail "no title bar above the main window: '$title'"
    eval "$(client_geometry "$main_id")"
    before="$X,$Y"
    xdotool mousemove $((X + 100)) $((Y - title / 2)) mousedown 1 \
        mousemove $((X + 60)) $((Y - title / 2 - 40)) sleep 0.2 \
        mousemove $((X - 150)) $((Y - 150)) sleep 0.2 mouseup 1
    sleep 0.5
    eval "$(client_geometry "$main_id")"
    [[ "$X,$Y" == "$before" ]] || fail "the main window was dragged from $before to $X,$Y"
fi
# A click on the main window while the box is up must not leave the box
# without its keys: one Return, sent to whoever has the focus, answers it.
sleep 1 # past the box's settling pause
eval "$(client_geometry "$main_id")"
xdotool mousemove $((X + 20)) $((Y + HEIGHT - 20)) click 1
sleep 0.5
xdotool key Return
for _ in $(seq 40); do
    xdotool search --onlyvisible --name "^Сообщение\.$" >/dev/null 2>&1 || break
    sleep 0.05
done
xdotool search --onlyvisible --name "^Сообщение\.$" >/dev/null 2>&1 &&
    fail "after a click on the main window Return did not reach the box"
if [[ "$window_manager" == icewm ]]; then
    # icewm's Alt+F11 asks for full screen, which the fixed window undoes.
    main_active
    xdotool key alt+F11
    sleep 0.7
    [[ "$(xprop -id "$main_id" _NET_WM_STATE)" != *FULLSCREEN* ]] ||
        fail "the main window stayed full-screen"
fi

book=$app/Results/Book1
for k in 1 2 3; do
    cmp -s "$app/Source/Глава $k.mp3" "$book/000$k.gkf" || fail "file $k differs"
done
expected_playlist=$(printf '#EXTM3U\r\nBook1\\0001.gkf\r\nBook1\\0002.gkf\r\nBook1\\0003.gkf\r\n' | od -An -tx1)
[[ "$(od -An -tx1 <"$app/Results/BOOK_001.m3u")" == "$expected_playlist" ]] || fail "playlist bytes"
expected_ini=$(printf '[General]\r\nbook=%s/\r\nrezult=%s/Results/\r\nfold=0\r\norig=0\r\nplay=0\r\nprior=0\r\n' "$app" "$app")
[[ "$(cat "$ini")" == "$expected_ini" ]] || fail "settings file: $(cat -A "$ini")"
[[ ! -e "$app/Tallyfold.ini" ]] || fail "settings written beside an installed program"

# A second Open proposes Book2, and Start makes it. Enter on the focused
# Open opens the picker (it does not start a run).
open_source Return
press_until "$main" Return "^Сообщение\.$"
answer_message "^Сообщение\.$"
[[ -f "$app/Results/Book2/0003.gkf" ]] || fail "the second book was not named Book2"

# Two Returns 20 ms apart on the count message: the first answers it, the
# second must not reach the main window, where Return is Start.
press_until "$main" space "^Открыть папку с mp3-файлами\.$"
keys_to "^Открыть папку с mp3-файлами\.$" Left
keys_to "^Открыть папку с mp3-файлами\.$" Down Tab Tab space
focus_window "$(wait_for_window "^Сообщение\.$")"
sleep 1 # past the box's settling pause
xdotool key --delay 20 Return Return
wait_until_gone "^Сообщение\.$"
sleep 1.5
! xdotool search --onlyvisible --name "^Сообщение\.$" >/dev/null 2>&1 ||
    fail "the second Return reached the main window and started a run"
[[ ! -e "$app/Results/Book3" ]] || fail "the second Return made Book3"
main_active
xdotool key Return # now it is Start
answer_message "^Сообщение\.$"
[[ -f "$app/Results/Book3/0003.gkf" ]] || fail "Return after the pause did not start Book3"

# After Open the book name has the focus, selected: what is typed replaces
# it, typed at once after the Return that answers the count message too
# (only a second Return is held back, never the name's keys). The keys go
# wherever the program put the focus.
press_until "$main" space "^Открыть папку с mp3-файлами\.$"
keys_to "^Открыть папку с mp3-файлами\.$" Left
keys_to "^Открыть папку с mp3-файлами\.$" Down Tab Tab space
focus_window "$(wait_for_window "^Сообщение\.$")"
sleep 1 # past the box's settling pause
xdotool key Return type --delay 60 "Book9"
wait_until_gone "^Сообщение\.$"
main_active
xdotool key Return
answer_message "^Сообщение\.$"
[[ -f "$app/Results/Book9/0003.gkf" ]] ||
    fail "typing after Open did not make Book9: $(ls "$app/Results")"

# Start into a folder that holds an earlier book asks first. Enter answers
# "Нет" (it has the focus) and nothing is touched; then "Дда" lets it go on.
# Without its playlist Book9 is no finished book: adding is not offered.
open_source
main_active
rm -f "$app/Results/BOOK_009.m3u" "$app/Results/Book9/BOOK_009.m3u"
touch -d 2001-01-01 "$app/Results/Book9/0001.gkf"
xdotool type --delay 30 "Book9" # made just now; the counter goes on to 10
xdotool key Return
answer_message "^Вопрос$"
sleep 0.5
[[ "$(stat -c %Y "$app/Results/Book9/0001.gkf")" == "$(date -d 2001-01-01 +%s)" ]] ||
    fail "\"Нет\" let the earlier book be replaced"
xdotool search --onlyvisible --name "^Сообщение\.$" >/dev/null 2>&1 && fail "\"Нет\" started a run"
press_until "$main" Return "^Вопрос$" # the name has the focus again: Enter is Start
sleep 2                               # past the box's settling pause
keys_to "^Вопрос$" shift+Tab Return   # from "Нет" to "Дда"
answer_message "^Сообщение\.$"
[[ "$(stat -c %Y "$app/Results/Book9/0001.gkf")" != "$(date -d 2001-01-01 +%s)" ]] ||
    fail "\"Дда\" did not replace the earlier book"
cmp -s "$app/Source/Глава 1.mp3" "$app/Results/Book9/0001.gkf" || fail "the replaced book differs"

# F2 shows the order before Start, Esc closes it, and Start then makes
# exactly that order (Book10: the counter went on from Book9).
open_source
press_until "$main" F2 "^Порядок файлов$"
keys_to "^Порядок файлов$" ctrl+c
for _ in $(seq 100); do
    xclip -o -selection clipboard 2>/dev/null | grep -q "←" && break
    sleep 0.05
done
order=$(xclip -o -selection clipboard)
keys_to "^Порядок файлов$" Escape
wait_until_gone "^Порядок файлов$"
[[ ! -e "$app/Results/Book10" ]] || fail "the order viewer made the book"
press_until "$main" Return "^Сообщение\.$"
answer_message "^Сообщение\.$"
lines=0
while IFS= read -r line; do
    [[ "$line" == *"  ←  "* ]] || continue
    cmp -s "$app/Source/${line#*  ←  }" "$app/Results/Book10/${line%%  ←  *}" ||
        fail "the order shown is not the order made: $line"
    lines=$((lines + 1))
done <<<"$order"
((lines == 3)) || fail "the order viewer showed $lines files: $order"
[[ "$order" == *"Плей лист: BOOK_010.m3u в папке результатов" ]] || fail "playlist line: $order"

# The Menu key in the help viewer opens our "Копировать" and copies it all.
press_until "$main" F1 "^Помощь$"
printf 'nothing yet' | xclip -selection clipboard
keys_to "^Помощь$" Menu
sleep 0.3
xdotool key Down Return # the menu's one entry
for _ in $(seq 100); do
    xclip -o -selection clipboard 2>/dev/null | grep -q "F1" && break
    sleep 0.05
done
xclip -o -selection clipboard | cmp -s - "$app/ReadMe.txt" ||
    [[ "$(xclip -o -selection clipboard | tr -d '\r')" == "$(tr -d '\r' <"$app/ReadMe.txt")" ]] ||
    fail "the Menu key did not copy the help text: $(xclip -o -selection clipboard | head -c 80)"
keys_to "^Помощь$" Escape
wait_until_gone "^Помощь$"

# Waits up to 10 s for the program to end; fails with the message if not.
ended_or_fail() {
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    fail "$1"
}

# Enter on the focused Quit ends the program, without a run.
entries() { find "$1" -mindepth 1 -maxdepth 1 | wc -l; }
before=$(entries "$app/Results")
sleep 0.4 # keys pressed just after the viewer closed are not the window's
keys_to "$main" Tab Return # from Open to Quit
ended_or_fail "Quit did not end the program"
wait "$pid" || fail "tallyfold exited with an error"
pid=
[[ "$(entries "$app/Results")" == "$before" ]] || fail "Enter on Quit started a run"

# A folder handed over on the command line (as "Open with" does): a book in
# disc folders is counted with its discs, and Start makes it.
mkdir -p "$app/Диски/CD1" "$app/Диски/CD2"
for disc in 1 2; do
    for k in 1 2; do
        head -c $((disc * 1000 + k)) /dev/urandom >"$app/Диски/CD$disc/0$k.mp3"
    done
done
env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$app/tallyfold" "$app/Диски" &
pid=$!
answer_message "^Сообщение\.$"
# A new program proposes Book1 again, which is taken: the name is typed.
main_active
xdotool type --delay 30 "Discs"
xdotool key Return
answer_message "^Сообщение\.$"
discs_book=$app/Results/Discs
[[ -d "$discs_book" ]] || fail "the disc book was not made: $(ls "$app/Results")"
k=1
for disc in 1 2; do
    for track in 1 2; do
        cmp -s "$app/Диски/CD$disc/0$track.mp3" "$discs_book/000$k.gkf" ||
            fail "CD$disc/0$track.mp3 is not 000$k.gkf"
        k=$((k + 1))
    done
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null || true
pid=

# Starts BOOK from FOLDER, 40 files of which each copy costs 0.15 s (its
# times are set once), so that the run lasts; returns while it is under way.
start_long_run() {
    local folder=$2
    mkdir -p "$folder"
    for k in $(seq -w 1 40); do
        head -c 3000 /dev/urandom >"$folder/$k.mp3"
    done
    env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null \
        -e trace=utimensat -e inject=utimensat:delay_exit=150000 \
        "$app/tallyfold" "$folder" &
    pid=$!
    WINDOW_WAIT_POLLS=600 answer_message "^Сообщение\.$"
    main_active
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 1.5 # the run is under way
}

# The run of BOOK from FOLDER stopped after a file: the files made are whole
# and the plan stays.
stopped_whole() {
    local book=$app/Results/$1 made
    made=$(find "$book" -name '*.gkf' | wc -l)
    ((made > 0 && made < 40)) || fail "the stopped run of $1 made $made of 40 files"
    [[ -f "$book/.tallyfold-plan" ]] || fail "the stopped run of $1 left no plan"
    for k in $(seq 1 "$made"); do
        cmp -s "$2/$(printf %02d "$k").mp3" "$book/$(printf %04d "$k").gkf" ||
            fail "file $k of the stopped run of $1 is not whole"
    done
}

# Esc during a long run (under a window manager: closing the window) asks;
# "Дда" stops it after the file in progress: the files made are whole, the
# plan stays, and a close ends the program after the message.
stop_a_run() {
    if ! command -v strace >/dev/null; then
        echo "SKIP: no strace"
        return 0
    fi
    start_long_run Long1 "$app/Длинная"
    if [[ -n "$window_manager" ]]; then
        keys_to "$main" alt+F4
    else
        keys_to "$main" Escape
    fi
    wait_for_window "^Вопрос$" >/dev/null
    sleep 1 # past the box's settling pause
    keys_to "^Вопрос$" shift+Tab Return # from "Нет" to "Дда"
    wait_until_gone "^Вопрос$"
    wait_for_window "^Сообщение\.$" >/dev/null # "Сохранено N из 40 gkf-файлов." and how to go on
    stopped_whole Long1 "$app/Длинная"
    answer_message "^Сообщение\.$"
    if [[ -n "$window_manager" ]]; then
        ended_or_fail "the program stayed after the close that stopped it"
    fi
    # The program is strace's child: ending strace alone would leave it.
    pkill -P "$pid" -x tallyfold 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
stop_a_run

# The main window destroyed outright (no close request, as xdotool's
# windowclose does) ends the program: at once when idle; during a run after
# the file in progress, with the plan kept and the run's message shown first.
destroyed_window() {
    env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$app/tallyfold" &
    pid=$!
    xdotool windowclose "$(wait_for_window "$main")"
    ended_or_fail "the program stayed without its window"
    wait "$pid" || fail "tallyfold ended with an error once its window was destroyed"
    pid=
    if ! command -v strace >/dev/null; then
        echo "SKIP: no strace"
        return 0
    fi
    start_long_run Long2 "$app/Длинная2"
    xdotool windowclose "$(wait_for_window "$main")"
    wait_for_window "^Сообщение\.$" >/dev/null # "Сохранено N из 40 gkf-файлов."
    stopped_whole Long2 "$app/Длинная2"
    answer_message "^Сообщение\.$"
    ended_or_fail "the program stayed after its run, without its window"
    wait "$pid" 2>/dev/null || true
    pid=
}
destroyed_window

# A volume whose statfs never answers does not hold up the picker: a FUSE
# server of our own, mounted in a mount namespace that only the program sees.
stalled_picker() {
    if ! { command -v unshare >/dev/null && command -v cc >/dev/null &&
        pkg-config --exists fuse3 2>/dev/null; }; then
        echo "SKIP: no unshare, cc or libfuse3"
        return 0
    fi
    cat >"$work/stall.c" <<'C'
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fuse.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int stall_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    memset(st, 0, sizeof *st);
    if (strcmp(path, "/") != 0)
        return -ENOENT;
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
}

static int stall_statfs(const char* path, struct statvfs* info)
{
    (void)path;
    (void)info;
    for (;;)
        pause(); /* a volume that never answers */
    return 0;
}

static const struct fuse_operations ops = {.getattr = stall_getattr, .statfs = stall_statfs};

int main(int argc, char* argv[])
{
    return fuse_main(argc, argv, &ops, NULL);
}
C
    local fuse_flags
    read -ra fuse_flags <<<"$(pkg-config --cflags --libs fuse3)"
    cc -o "$work/stall" "$work/stall.c" "${fuse_flags[@]}" || fail "stall.c"
    mkdir -p "$work/stalled"
    cat >"$work/in-namespace.sh" <<SH
mount --make-rprivate /
"$work/stall" -f "$work/stalled" &
echo \$! >"$work/stall.pid"
for _ in \$(seq 100); do grep -q " $work/stalled " /proc/self/mountinfo && break; sleep 0.05; done
grep -q " $work/stalled " /proc/self/mountinfo || exit 3
exec env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$app/tallyfold"
SH
    unshare -m bash "$work/in-namespace.sh" &
    pid=$!
    wait_for_window "$main" >/dev/null
    # Timed from the press the window took: a press lost while the window
    # settles brings nothing up, and is tried again.
    local start end id picker="^Открыть папку с mp3-файлами\.$"
    for _ in $(seq 5); do
        id=$(wait_for_window "$main")
        focus_window "$id"
        start=$(date +%s%N)
        xdotool key --clearmodifiers space
        end=
        for _ in $(seq 100); do
            xdotool search --onlyvisible --name "$picker" >/dev/null 2>&1 && end=$(date +%s%N) && break
            sleep 0.02
        done
        [[ -n "$end" ]] && break
    done
    [[ -n "$end" ]] || fail "the picker did not open beside a stalled volume"
    keys_to "^Открыть папку с mp3-файлами\.$" Escape
    wait_until_gone "^Открыть папку с mp3-файлами\.$"
    (((end - start) / 1000000 < 2000)) || fail "a stalled volume held the picker $(((end - start) / 1000000)) ms"
    kill "$pid" 2>/dev/null
    # The probe's thread waits in the kernel for the volume: only the end of
    # its server lets the program's process go.
    kill -9 "$(cat "$work/stall.pid")" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    pid=
}
stalled_picker

echo "1 passed, 0 failed"
