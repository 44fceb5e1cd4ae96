# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Finding windows on the X display and sending them keys, for the tests that
# drive a real program. The sourcing script defines fail MESSAGE.

# Polls for a window whose caption matches the regular expression; prints its
# id. WINDOW_WAIT_POLLS (of 50 ms) waits longer for a program slow to start.
wait_for_window() {
    local caption=$1 id
    for _ in $(seq "${WINDOW_WAIT_POLLS:-300}"); do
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
# Each press waits PRESS_ANSWER_POLLS (of 50 ms) for the answer.
press_until() {
    local caption=$1 key=$2 expected=$3 id
    for _ in $(seq 10); do
        id=$(wait_for_window "$caption")
        focus_window "$id"
        xdotool key --clearmodifiers "$key"
        for _ in $(seq "${PRESS_ANSWER_POLLS:-40}"); do
            xdotool search --onlyvisible --name "$expected" >/dev/null 2>&1 && return 0
            sleep 0.05
        done
    done
    fail "\"$key\" in \"$caption\" did not bring up \"$expected\""
}

# A message box ignores keys while it settles: press Return until it answers.
# MESSAGE_SETTLE_POLLS presses wait longer where the pause is slow, each for
# MESSAGE_GONE_POLLS (of 50 ms) to see the box go: a key pressed after it
# answered would reach the window under it.
answer_message() {
    local caption=$1 id
    id=$(wait_for_window "$caption")
    for _ in $(seq "${MESSAGE_SETTLE_POLLS:-200}"); do
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key Return
        for _ in $(seq "${MESSAGE_GONE_POLLS:-2}"); do
            xdotool search --onlyvisible --name "$caption" >/dev/null 2>&1 || return 0
            sleep 0.05
        done
    done
    fail "message \"$caption\" was not answered"
}
