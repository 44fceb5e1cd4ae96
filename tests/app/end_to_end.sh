#!/usr/bin/env bash
# The real tallyfold on a virtual display, driven by keys alone, as a user
# with a keyboard would: first run, one book, a second Open, help, quit.
# Usage: end_to_end.sh BIN_DIR   (the folder holding tallyfold and ReadMe.txt)
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$1"
fi
bin_dir=$2

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${E2E_SCREENSHOT:-}" ]] && import -window root "$E2E_SCREENSHOT" 2>/dev/null
    echo "0 passed, 1 failed"
    exit 1
}

# Polls for a window whose caption matches the regular expression; prints its id.
wait_for_window() {
    local caption=$1 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | head -n 1) || true
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.05
    done
    fail "no window \"$caption\""
}

wait_until_gone() {
    local caption=$1
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$caption" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "window \"$caption\" did not close"
}

# Gives the window the keyboard and waits until the X server says it has it.
focus_window() {
    local id=$1
    for _ in $(seq 100); do
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$id" ]] && return 0
        sleep 0.05
    done
    fail "window $id did not take the focus"
}

# Sends keys to the window with that caption.
keys_to() {
    local id
    id=$(wait_for_window "$1")
    shift
    focus_window "$id"
    xdotool key --clearmodifiers "$@"
}

# Presses key in the window with caption until a window with caption
# expected comes up: a window that has just appeared may not take keys yet.
press_until() {
    local caption=$1 key=$2 expected=$3 id
    for _ in $(seq 10); do
        id=$(wait_for_window "$caption")
        focus_window "$id"
        xdotool key --clearmodifiers "$key"
        for _ in $(seq 40); do
            xdotool search --onlyvisible --name "$expected" >/dev/null 2>&1 && return 0
            sleep 0.05
        done
    done
    fail "\"$key\" in \"$caption\" did not bring up \"$expected\""
}

# A message box ignores keys while it settles: press Return until it answers.
answer_message() {
    local caption=$1 id
    id=$(wait_for_window "$caption")
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$caption" >/dev/null 2>&1 || return 0
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key Return
        sleep 0.1
    done
    fail "message \"$caption\" was not answered"
}

app=$work/app
mkdir -p "$app/Results" "$app/Source"
cp "$bin_dir/tallyfold" "$bin_dir/ReadMe.txt" "$app/"
for k in 1 2 3; do
    head -c $((k * 7000)) /dev/urandom >"$app/Source/Глава $k.mp3"
done

# A real window on the virtual display, whatever the other tests use.
env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 "$app/tallyfold" &
pid=$!

# First run: the picker lists the program folder; Results is the first entry.
keys_to "^Первый запуск!" Tab Tab space
main="^Tallyfold - 1\.2\.0$"
wait_for_window "$main" >/dev/null

open_source() {
    press_until "$main" space "^Открыть папку с mp3-файлами\.$" # Open has the focus when idle
    # The picker starts in the folder saved last; one level up lies Source.
    keys_to "^Открыть папку с mp3-файлами\.$" Left
    keys_to "^Открыть папку с mp3-файлами\.$" Down Tab Tab space
    answer_message "^Сообщение\.$"
}

open_source
press_until "$main" Return "^Сообщение\.$" # Start with the proposed name Book1
answer_message "^Сообщение\.$"

book=$app/Results/Book1
for k in 1 2 3; do
    cmp -s "$app/Source/Глава $k.mp3" "$book/000$k.gkf" || fail "file $k differs"
done
expected_playlist=$(printf '#EXTM3U\r\nBook1\\0001.gkf\r\nBook1\\0002.gkf\r\nBook1\\0003.gkf\r\n' | od -An -tx1)
[[ "$(od -An -tx1 <"$app/Results/BOOK_001.m3u")" == "$expected_playlist" ]] || fail "playlist bytes"
expected_ini=$(printf '[General]\r\nbook=%s/\r\nrezult=%s/Results/\r\nfold=0\r\norig=0\r\nplay=0\r\nprior=0\r\n' "$app" "$app")
[[ "$(cat "$app/Tallyfold.ini")" == "$expected_ini" ]] || fail "settings file: $(cat -A "$app/Tallyfold.ini")"

# A second Open proposes Book2, and Start makes it.
open_source
press_until "$main" Return "^Сообщение\.$"
answer_message "^Сообщение\.$"
[[ -f "$app/Results/Book2/0003.gkf" ]] || fail "the second book was not named Book2"

press_until "$main" F1 "^Помощь$"
keys_to "^Помощь$" Escape
wait_until_gone "^Помощь$"

keys_to "$main" Tab space # from Open to Quit
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "Quit did not end the program"
wait "$pid" || fail "tallyfold exited with an error"
pid=
echo "1 passed, 0 failed"
